#pragma once
#include "sound/CSoundSource.h"

// The sound track of a running video, read strictly in order.
class CSoundSourceOGGVideo : public CSoundSource {
public:
    // The track's size until it ends: larger than any video's sound.
    static constexpr uint32_t kOpenSize = 100000000;

    CSoundSourceOGGVideo() : CSoundSource(true) {}

    WAVEFORMATEX GetFormat() const override { return m_format; }
    void Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop) override;
    double GetDuration() const override { return PcmDuration(m_dwSize, m_format); }
    uint32_t GetSize() const override { return m_dwSize; }
    // The name is the video id in decimal.
    bool Open(const StringA& sName) override;

private:
    uint32_t m_dwReadPosition = 0;
    uint32_t m_dwSize = 0;
    WAVEFORMATEX m_format;
    int32_t m_nVideoId = -1;
};
