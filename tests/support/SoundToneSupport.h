#pragma once
// Tone files and waiting for the sound thread, for the tests that listen to
// the program's sound through the wave writer.
#include "platform/audio/WaveWriter.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace soundtone {

constexpr uint32_t kRate = 22050;

// A mono 16-bit WAV file of a sine tone.
inline std::string ToneWave(double hertz, double seconds)
{
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000 * std::sin(2 * 3.14159265 * hertz * double(i) / kRate));
    const std::vector<uint8_t> bytes = audio::EncodeWave(audio::PcmFormat(1, kRate), {}, pcm.data(), pcm.size() * 2);
    return std::string(bytes.begin(), bytes.end());
}

template <class F>
void WaitUntil(F condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace soundtone
