#pragma once
#include "core/Array.h"
#include "sound/CSoundSource.h"
#include "sound/RiffWave.h"

// A RIFF/WAVE file decoded whole into memory (compressed formats converted
// to 16-bit PCM).
class CSoundSourceWAV : public CSoundSource {
public:
    CSoundSourceWAV() : CSoundSource(true) {}

    WAVEFORMATEX GetFormat() const override { return m_format; }
    void Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop) override;
    double GetDuration() const override { return PcmDuration(GetSize(), m_format); }
    uint32_t GetSize() const override { return m_data.GetSize(); }
    bool Open(const StringA& sName) override;
    // Decodes a file already read into memory (stored under `sName`).
    bool Decode(const StringA& sName, RiffFile file);

private:
    WAVEFORMATEX m_format;
    ARRAY<uint8_t> m_data;
};
