#pragma once
#include <cstdint>

namespace audio {

// The wave-format record of RIFF/WAVE files and sound buffers (its 18 bytes
// without the extra format bytes that some formats append).
struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatMsAdpcm = 2;
inline constexpr uint16_t kFormatIeeeFloat = 3;
inline constexpr uint16_t kFormatImaAdpcm = 0x11;
inline constexpr uint16_t kFormatExtensible = 0xFFFE;

// 16-bit PCM with the given channels and rate.
constexpr WaveFormat PcmFormat(uint16_t channels, uint32_t rate)
{
    WaveFormat f;
    f.wFormatTag = kFormatPcm;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<uint16_t>(channels * 2);
    f.nAvgBytesPerSec = rate * channels * 2u;
    f.cbSize = 0;
    return f;
}

} // namespace audio
