#pragma once
#include "platform/audio/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

// Converts stored sound to 16-bit PCM of the same rate and channels: IMA
// ADPCM (0x11), Microsoft ADPCM (2) and WAVE_FORMAT_EXTENSIBLE with the PCM
// sub-format (8, 16, 24 or 32 bits). `extra` are the format's extra bytes.
// False for any other format or a format whose fields do not fit together;
// a last block cut short yields the samples it holds.
bool ConvertToPcm16(const WaveFormat& from, const std::vector<uint8_t>& extra, const uint8_t* data, size_t size,
                    std::vector<uint8_t>& pcm);

// What an encoder hands back: the format, its extra bytes, the blocks, and
// the samples a decoder must reproduce from them (interleaved).
struct EncodedSound {
    WaveFormat format;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> data;
    std::vector<int16_t> decoded;
};

// Encoders for the build's sample tool and for tests. `pcm` is interleaved.
EncodedSound EncodeImaAdpcm(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                            uint16_t blockAlign = 1024);
EncodedSound EncodeMsAdpcm(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                           uint16_t blockAlign = 1024);

} // namespace audio
