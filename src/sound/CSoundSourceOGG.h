#pragma once
#include "sound/CSoundSource.h"

#include "platform/audio/VorbisFile.h"

// An Ogg Vorbis file decoded from disk while it plays (music): it survives
// scene purges.
class CSoundSourceOGG : public CSoundSource {
public:
    CSoundSourceOGG() : CSoundSource(false) {}

    WAVEFORMATEX GetFormat() const override { return m_format; }
    void Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop) override;
    double GetDuration() const override;
    uint32_t GetSize() const override;
    bool Open(const StringA& sName) override;

protected:
    explicit CSoundSourceOGG(bool bSceneOnly) : CSoundSource(bSceneOnly) {}
    // Takes the format from the opened stream; false for one that has no
    // channels or no rate.
    bool TakeFormat();
    StringA GameDataHostPath(const StringA& sName) const;

    int m_nBitstream = 0;
    uint32_t m_dwReadPosition = 0;
    WAVEFORMATEX m_format;
    audio::VorbisFile m_decoder;
};
