#pragma once
#include "platform/audio/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace audio {

// A RIFF/WAVE file in memory: "fmt " (16 bytes for PCM, else the record
// with its extra bytes) and "data".
std::vector<uint8_t> EncodeWave(const WaveFormat& format, const std::vector<uint8_t>& extra, const void* data,
                                size_t size);

// Writes the file whole or not at all (engine path).
bool WriteWaveFile(std::string_view enginePath, const WaveFormat& format, const std::vector<uint8_t>& extra,
                   const void* data, size_t size);

} // namespace audio
