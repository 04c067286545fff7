/*
 * Decodes an Ogg Vorbis file to PCM as it is read. Opening sets the format from the stream, and
 * Read, GetSize and GetDuration rely on it or on the decoder. m_dwReadPosition remembers where the
 * last read ended, so consecutive reads go on without a seek.
 */
#include "sound/CSoundSourceOGG.h"

#include "core/FileSystem.h"

#include "platform/os/PathResolver.h"

#include <algorithm>
#include <cstring>

StringA CSoundSourceOGG::GameDataHostPath(const StringA& sName) const
{
    StringA sPath = GetGameDataPath();
    sPath += sName;
    return StringA(os::ResolvePath(sPath.View()).c_str());
}

bool CSoundSourceOGG::Open(const StringA& sName)
{
    m_decoder.Clear();
    m_sFileName = sName;
    if (m_decoder.OpenPath(GameDataHostPath(sName).c_str()) < 0)
        return false;
    return TakeFormat();
}

bool CSoundSourceOGG::TakeFormat()
{
    const int channels = m_decoder.Channels();
    const long rate = m_decoder.Rate();
    // The channel count must fit 16 bits, and the rate is capped at 268435455. A refused stream is
    // closed again.
    if (channels <= 0 || channels > 0xFFFF || rate <= 0 || rate > 0x7FFFFFFF / 8) {
        m_decoder.Clear();
        return false;
    }
    m_format = audio::PcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate));
    m_dwReadPosition = 0;
    return true;
}

void CSoundSourceOGG::Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop)
{
    const uint32_t frameBytes = m_format.nBlockAlign;
    if (frameBytes == 0 || !m_decoder.IsOpen())
        return;
    // The decoder seeks in frames, not bytes: with 4-byte frames, offset 4096 is frame 1024.
    if (offset != m_dwReadPosition)
        m_decoder.PcmSeek(offset / frameBytes);
    m_dwReadPosition = offset;
    // Starts true so that the first end of stream gets a rewind; a second end with nothing decoded
    // in between means there are no samples.
    bool deliveredSinceWrap = true;
    while (m_dwReadPosition - offset < count) {
        const uint32_t done = m_dwReadPosition - offset;
        const int chunk = static_cast<int>(std::min<uint32_t>(count - done, 0x7FFFFFFF));
        const long got = m_decoder.Read(buffer + done, chunk, &m_nBitstream);
        // The position stays short of offset + count, so a caller asking for the next block
        // triggers a seek.
        if (got < 0)
            break;
        if (got == 0) {
            if (!loop)
                break;
            if (!deliveredSinceWrap) {
                // A stream without samples cannot fill the loop: silence.
                std::memset(buffer + done, 0, count - done);
                m_dwReadPosition = offset + count;
                break;
            }
            // The position isn't reset: it counts bytes delivered, so offsets that keep growing
            // past the end of a loop need no seek.
            m_decoder.PcmSeek(0);
            deliveredSinceWrap = false;
            continue;
        }
        deliveredSinceWrap = true;
        m_dwReadPosition += static_cast<uint32_t>(got);
    }
}

uint32_t CSoundSourceOGG::GetSize() const
{
    const int64_t frames = m_decoder.PcmTotal();
    if (frames <= 0)
        return 0;
    // 44100 stereo frames of 16 bits give 44100 * 2 * 2 = 176400 bytes.
    return static_cast<uint32_t>(frames * (m_format.wBitsPerSample / 8) * m_format.nChannels);
}

// A negative total from the decoder becomes 0.
double CSoundSourceOGG::GetDuration() const { return std::max(m_decoder.TimeTotal(), 0.0); }
