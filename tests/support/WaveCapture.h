#pragma once
#include "TempDir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Sends the process's OpenAL output into a WAV file. Make it before the
// first OpenAL call of the process (the driver is chosen once); read the
// file once the device has closed, since its sizes are written then. Later
// captures in the same process write the same file afresh.
class WaveCapture {
public:
    WaveCapture();
    ~WaveCapture();

    const std::string& path() const { return m_path; }
    // Loads the written file; false when it is missing or not 16-bit PCM.
    bool read();

    uint16_t channels() const { return m_nChannels; }
    uint32_t rate() const { return m_nRate; }
    // Interleaved samples.
    const std::vector<int16_t>& samples() const { return m_samples; }
    // Root mean square of one channel over [first, first + count) frames.
    double rms(unsigned channel, size_t first, size_t count) const;
    // The amplitude of a tone of `hertz` in one channel over
    // [first, first + count) frames (one frequency of a Fourier transform).
    double toneLevel(unsigned channel, size_t first, size_t count, double hertz) const;
    // Frames where the signal is above `threshold`, as [start, end) runs
    // separated by at least `gap` quiet frames.
    std::vector<std::pair<size_t, size_t>> loudRuns(int threshold, size_t gap) const;

private:
    std::string m_path;
    std::unique_ptr<ScopedEnv> m_driver, m_config;
    uint16_t m_nChannels = 0;
    uint32_t m_nRate = 0;
    std::vector<int16_t> m_samples;
};

} // namespace testsupport
