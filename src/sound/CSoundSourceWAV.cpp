/*
 * Loads a whole WAVE file into one PCM buffer and serves reads from it at any offset. Open
 * resolves the path and hands the opened reader to Decode, which fills m_data and m_format
 * together. Read then only copies from m_data, wrapping or zero-filling past its end.
 */
#include "sound/CSoundSourceWAV.h"

#include "core/FileSystem.h"
#include "sound/AcmConvert.h"

#include "platform/os/PathResolver.h"

#include <algorithm>
#include <cstring>

bool CSoundSourceWAV::Open(const StringA& sName)
{
    m_sFileName = sName;
    StringA sPath = GetGameDataPath();
    sPath += sName;
    std::string hostPath;
    if (!os::PathResolver::Instance().Exists(sPath.View(), &hostPath))
        return false;
    auto file = std::make_unique<audio::RiffReader>();
    if (!file->OpenFile(hostPath))
        return false;
    return Decode(sName, std::move(file));
}

// Old samples are dropped first, so a failed decode leaves an empty buffer and a size of zero.
bool CSoundSourceWAV::Decode(const StringA& sName, RiffFile opened)
{
    m_sFileName = sName;
    m_data.SetSize(0, false);
    RiffFile file;
    std::unique_ptr<WaveFormatRecord> format;
    audio::RiffChunk riff, data;
    if (RiffWaveOpenFile(std::move(opened), file, format, riff) != kRiffOk)
        return false;
    bool ok = false;
    const WAVEFORMATEX& stored = format->format;
    // A format that moves no bytes would make an endless sound and no buffer.
    const bool usable = stored.nChannels > 0 && stored.nSamplesPerSec > 0 && stored.nBlockAlign > 0;
    if (usable && RiffWaveSeekData(*file, riff, data)) {
        uint32_t read = 0;
        if (stored.wFormatTag == audio::kFormatPcm) {
            // The chunk is bounded by the file, so its size is what it holds.
            m_data.SetSize(data.size, false);
            m_format = stored;
            // Plain PCM carries no extra format bytes, and m_format has no room for them.
            m_format.cbSize = 0;
            ok = stored.wBitsPerSample > 0 && RiffWaveRead(*file, data.size, m_data.GetData(), data, read) == kRiffOk;
        } else {
            ARRAY<uint8_t> packed;
            packed.SetSize(data.size, false);
            if (RiffWaveRead(*file, data.size, packed.GetData(), data, read) == kRiffOk) {
                m_format = audio::PcmFormat(stored.nChannels, stored.nSamplesPerSec);
                ok = AcmConvert(m_data, *format, m_format, packed);
            }
        }
    }
    // The reference stored points into format, so it must not be used after this call.
    RiffWaveClose(format, file);
    if (!ok)
        m_data.SetSize(0, false);
    return ok;
}

void CSoundSourceWAV::Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop)
{
    const uint32_t size = m_data.GetSize();
    const uint8_t* pcm = m_data.GetData();
    if (loop) {
        if (size == 0) {
            // Nothing to repeat: silence rather than a read that never advances.
            std::memset(buffer, 0, count);
            return;
        }
        // Whole passes go out first, so the rest wraps at most once. With size 100, offset 250 and
        // count 120, the inner call copies bytes 50-99 then 0-49, and the last 20 come from offset
        // 350 % 100 = 50.
        while (count > size) {
            Read(buffer, offset, size, true);
            buffer += size;
            offset += size;
            count -= size;
        }
        offset %= size;
        if (offset + count > size) {
            const uint32_t first = size - offset;
            std::memcpy(buffer, pcm + offset, first);
            std::memcpy(buffer + first, pcm, offset + count - size);
        } else {
            std::memcpy(buffer, pcm + offset, count);
        }
        return;
    }
    if (offset >= size) {
        std::memset(buffer, 0, count);
    } else if (count > size - offset) {
        // Comparing count with size - offset, not offset + count with size, avoids unsigned
        // overflow.
        const uint32_t first = size - offset;
        std::memcpy(buffer, pcm + offset, first);
        std::memset(buffer + first, 0, count - first);
    } else {
        std::memcpy(buffer, pcm + offset, count);
    }
}
