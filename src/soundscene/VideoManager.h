#pragma once
#include "core/StringA.h"
#include "sound/VideoSoundTracks.h"
#include "soundscene/VideoClip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// The table of open videos, keyed by ids counted from 0. The sound thread
// reads the videos' sound tracks through it (under its lock); the main thread
// opens, advances and closes them. The sound thread takes the lock while
// holding the engine's own, so nothing calls into the engine under it.
class VideoManager : public IVideoSoundTracks {
public:
    // Made on first use; registers itself as the sound tracks' reader.
    static VideoManager& Instance();
    static bool HasInstance();
    // Destroys every clip (the game client's end).
    static void DestroyInstance();
    ~VideoManager() override;

    // Opens "GAMEDATA/" + name under the program folder; the id or -1.
    int32_t Open(const StringA& sName);
    // Null for an id that is not in the table.
    VideoClip* Find(int32_t nId);
    // An id not in the table changes nothing.
    void Close(int32_t nId);
    // 1 when filled, 0 at the end or for an unknown id, -1 without sound.
    int ReadAudio(int32_t nId, uint8_t* pBuffer, uint32_t count) override;
    bool GetTrackFormat(int32_t nId, uint16_t& nChannels, uint32_t& nRate) override;
    // Advances a clip (under the lock, as the sound thread reads the same file).
    bool Update(int32_t nId, RefPtr<API3DBaseTexture>& texture);

private:
    VideoManager() = default;

    std::map<int32_t, std::unique_ptr<VideoClip>> m_clips;
    std::recursive_mutex m_mutex;
    int32_t m_nNextId = 0;
};
