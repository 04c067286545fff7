/*
 * Streams a video's sound by asking the shared track provider for the next bytes at each read.
 * Open takes the id and format, and Read ignores offset and loop because data comes only in order.
 */
#include "sound/CSoundSourceOGGVideo.h"

#include "sound/VideoSoundTracks.h"

#include <cstdlib>
#include <cstring>

bool CSoundSourceOGGVideo::Open(const StringA& sName)
{
    m_sFileName = sName;
    m_nVideoId = static_cast<int32_t>(std::strtol(sName.c_str(), nullptr, 10));
    IVideoSoundTracks* pTracks = GetVideoSoundTracks();
    uint16_t channels = 0;
    uint32_t rate = 0;
    if (!pTracks || !pTracks->GetTrackFormat(m_nVideoId, channels, rate) || channels == 0 || rate == 0)
        return false;
    m_format = audio::PcmFormat(channels, rate);
    m_dwSize = kOpenSize;
    m_dwReadPosition = 0;
    return true;
}

void CSoundSourceOGGVideo::Read(uint8_t* buffer, uint32_t, uint32_t count, bool)
{
    IVideoSoundTracks* pTracks = GetVideoSoundTracks();
    if (pTracks && pTracks->ReadAudio(m_nVideoId, buffer, count) > 0) {
        m_dwReadPosition += count;
        return;
    }
    // The track has ended: silence, and the size shrinks to what was heard.
    std::memset(buffer, 0, count);
    // GetSize and GetDuration report kOpenSize until this point, then the length counted so far.
    m_dwSize = m_dwReadPosition;
}
