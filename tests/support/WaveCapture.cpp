/*
 * Points OpenAL at its wave-file driver through two environment variables, then loads the written
 * file and measures it. The object has to exist before OpenAL first reads its configuration.
 * read() fills the channel count, rate and interleaved 16-bit samples that the measuring methods
 * work on; their positions and lengths count frames, one sample for each channel.
 */
#include "WaveCapture.h"

#include "platform/audio/AudioConverter.h"
#include "platform/audio/RiffReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

// OpenAL reads its configuration once per process: every capture a process
// makes writes to the one file that the first configuration named.
const TempDir& CaptureDir()
{
    static const TempDir dir;
    return dir;
}

} // namespace

WaveCapture::WaveCapture() : m_path((CaptureDir().path() / "capture.wav").string())
{
    std::error_code ignored;
    // Otherwise read() could succeed on old sound when nothing new was written.
    std::filesystem::remove(m_path, ignored); // an earlier capture's
    const std::string config = (CaptureDir().path() / "alsoft.conf").string();
    // The temporary stream closes with this statement, so the file is complete before ALSOFT_CONF
    // names it.
    std::ofstream(config) << "[general]\nsample-type = int16\n[wave]\nfile = " << m_path << "\n";
    m_driver = std::make_unique<ScopedEnv>("ALSOFT_DRIVERS", "wave");
    m_config = std::make_unique<ScopedEnv>("ALSOFT_CONF", config);
}

WaveCapture::~WaveCapture() = default;

bool WaveCapture::read()
{
    audio::RiffReader file;
    if (!file.OpenFile(m_path))
        return false;
    audio::RiffChunk riff, fmt, data;
    if (!file.Descend(riff, nullptr, audio::RiffReader::Find::Riff, audio::FourCC('W', 'A', 'V', 'E')) ||
        !file.Descend(fmt, &riff, audio::RiffReader::Find::Chunk, audio::FourCC('f', 'm', 't', ' ')) || fmt.size < 16)
        return false;
    uint8_t head[16];
    file.Read(head, 16);
    audio::WaveFormat format;
    std::memcpy(&format.wFormatTag, head, 2);
    std::memcpy(&format.nChannels, head + 2, 2);
    std::memcpy(&format.nSamplesPerSec, head + 4, 4);
    std::memcpy(&format.nBlockAlign, head + 12, 2);
    std::memcpy(&format.wBitsPerSample, head + 14, 2);
    std::vector<uint8_t> extra;
    if (format.wFormatTag != audio::kFormatPcm && fmt.size >= 18) {
        uint8_t size[2];
        file.Read(size, 2);
        // The declared size is capped by what the chunk holds after its first 18 bytes: a 40-byte
        // chunk that declares 60 yields 22.
        extra.resize(std::min<uint32_t>(uint32_t(size[0] | size[1] << 8), fmt.size - 18));
        file.Read(extra.data(), static_cast<uint32_t>(extra.size()));
    }
    // Leaves the format chunk so that the next search runs among its siblings in the RIFF chunk.
    file.Ascend(fmt);
    if (!file.Descend(data, &riff, audio::RiffReader::Find::Chunk, audio::FourCC('d', 'a', 't', 'a')))
        return false;
    std::vector<uint8_t> bytes(data.size);
    file.Read(bytes.data(), data.size);
    std::vector<uint8_t> pcm;
    if (format.wFormatTag == audio::kFormatPcm && format.wBitsPerSample == 16)
        pcm = std::move(bytes);
    else if (!audio::ConvertToPcm16(format, extra, bytes.data(), bytes.size(), pcm))
        return false;
    m_nChannels = format.nChannels;
    m_nRate = format.nSamplesPerSec;
    m_samples.resize(pcm.size() / 2);
    std::memcpy(m_samples.data(), pcm.data(), m_samples.size() * 2);
    return m_nChannels > 0;
}

// The window is cut at the last whole frame and the mean taken over the frames read; an empty
// window gives 0. The channel must be below the channel count.
double WaveCapture::rms(unsigned channel, size_t first, size_t count) const
{
    double sum = 0;
    size_t n = 0;
    for (size_t f = first; f < first + count && (f + 1) * m_nChannels <= m_samples.size(); ++f, ++n) {
        const double v = m_samples[f * m_nChannels + channel];
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Correlates the window with a cosine and a sine of the given frequency; the magnitude of the pair
// does not depend on phase. The factor 2 scales it to the tone's amplitude, so a sine peaking at
// 9000 over whole periods gives about 9000.
double WaveCapture::toneLevel(unsigned channel, size_t first, size_t count, double hertz) const
{
    if (m_nRate == 0)
        return 0.0;
    const double w = 2.0 * 3.14159265358979 * hertz / double(m_nRate);
    double re = 0, im = 0;
    size_t n = 0;
    for (size_t f = first; f < first + count && (f + 1) * m_nChannels <= m_samples.size(); ++f, ++n) {
        const double v = m_samples[f * m_nChannels + channel];
        re += v * std::cos(w * double(n));
        im -= v * std::sin(w * double(n));
    }
    return n ? 2.0 * std::sqrt(re * re + im * im) / double(n) : 0.0;
}

// Each pair is the first loud frame and one past the last. With gap 3 and loud frames 10, 12 and
// 20 the runs are {10, 13} and {20, 21}: one quiet frame is bridged, seven are not.
std::vector<std::pair<size_t, size_t>> WaveCapture::loudRuns(int threshold, size_t gap) const
{
    std::vector<std::pair<size_t, size_t>> runs;
    if (m_nChannels == 0)
        return runs;
    const size_t frames = m_samples.size() / m_nChannels;
    size_t quiet = gap;
    for (size_t f = 0; f < frames; ++f) {
        bool loud = false;
        for (unsigned c = 0; c < m_nChannels; ++c)
            loud = loud || std::abs(m_samples[f * m_nChannels + c]) > threshold;
        if (loud) {
            if (quiet >= gap || runs.empty())
                runs.emplace_back(f, f + 1);
            else
                runs.back().second = f + 1;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return runs;
}

} // namespace testsupport
