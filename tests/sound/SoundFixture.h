#pragma once
#include "core/FileSystem.h"

#include "TempDir.h"
#include "VorbisWriter.h"
#include "platform/audio/WaveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

// Waits, without a time limit of its own (the test's time-out catches a
// hang), until the condition holds.
template <class F>
void WaitUntil(F condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A game-data folder of its own for each test, with helpers that write
// sound files into it through the project's writers.
class SoundFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedFolder = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/").c_str();
    }
    void TearDown() override { ProgramFolder = m_savedFolder; }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return m_dir.write("gamedata/" + name, std::string(bytes.begin(), bytes.end())).string();
    }

    std::string WriteWav(const std::string& name, const std::vector<int16_t>& pcm, uint16_t channels = 1,
                         uint32_t rate = 22050)
    {
        return Write(name, audio::EncodeWave(audio::PcmFormat(channels, rate), {}, pcm.data(), pcm.size() * 2));
    }

    // A ramp that never repeats within a few seconds, so that any misplaced
    // byte shows.
    static std::vector<int16_t> Ramp(size_t count)
    {
        std::vector<int16_t> pcm(count);
        for (size_t i = 0; i < count; ++i)
            pcm[i] = static_cast<int16_t>(i * 7 % 65536 - 32768);
        return pcm;
    }

    static std::vector<int16_t> Tone(size_t frames, unsigned channels, double hertz = 440.0, uint32_t rate = 22050)
    {
        std::vector<int16_t> pcm(frames * channels);
        for (size_t i = 0; i < frames; ++i)
            for (unsigned c = 0; c < channels; ++c)
                pcm[i * channels + c] = static_cast<int16_t>(9000 * std::sin(2 * 3.14159265 * hertz * double(i) / rate));
        return pcm;
    }

    testsupport::TempDir m_dir;
    StringA m_savedFolder;
};
