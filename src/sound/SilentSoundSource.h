#pragma once
#include "sound/CSoundSource.h"

#include <cstring>

// A tenth of a second of silence: what a sample becomes when even the
// default sound cannot be loaded.
class SilentSoundSource : public CSoundSource {
public:
    SilentSoundSource() : CSoundSource(false) { m_sFileName = "$SILENCE$"; }

    WAVEFORMATEX GetFormat() const override { return audio::PcmFormat(1, 22050); }
    void Read(uint8_t* buffer, uint32_t, uint32_t count, bool) override { std::memset(buffer, 0, count); }
    double GetDuration() const override { return PcmDuration(GetSize(), GetFormat()); }
    uint32_t GetSize() const override { return 4410; }
    bool Open(const StringA&) override { return true; }
};
