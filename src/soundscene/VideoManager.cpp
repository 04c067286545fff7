#include "soundscene/VideoManager.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "sound/SoundEngine.h"

#include "platform/os/PathResolver.h"

#include <cstdio>

namespace {
std::unique_ptr<VideoManager> g_pVideoManager;
} // namespace

VideoManager& VideoManager::Instance()
{
    if (!g_pVideoManager) {
        g_pVideoManager.reset(new VideoManager());
        SetVideoSoundTracks(g_pVideoManager.get());
    }
    return *g_pVideoManager;
}

bool VideoManager::HasInstance() { return g_pVideoManager != nullptr; }

void VideoManager::DestroyInstance() { g_pVideoManager.reset(); }

VideoManager::~VideoManager()
{
    if (GetVideoSoundTracks() == this)
        SetVideoSoundTracks(nullptr);
    std::map<int32_t, std::unique_ptr<VideoClip>> clips;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        clips.swap(m_clips);
    }
    // Destroyed outside the lock: a clip releases its sound through the
    // engine, whose thread may wait for this lock while holding its own.
    clips.clear();
}

int32_t VideoManager::Open(const StringA& sName)
{
    StringA sPath = ProgramFolder;
    sPath += "GAMEDATA/";
    sPath += sName;
    // The clip is opened before it joins the table: nothing else reads it yet.
    auto clip = std::make_unique<VideoClip>();
    if (!clip->Open(os::ResolvePath(sPath.View()).c_str())) {
        Logger::Instance().Log(Logger::Warning, "VideoManager", __LINE__, "Cannot open video \"%s\"", sName.c_str());
        return -1;
    }
    VideoClip* pClip = clip.get();
    int32_t id = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        id = m_nNextId++;
        m_clips[id] = std::move(clip);
    }
    // The sound starts once the clip is in the table, where the sound thread
    // finds it, and outside the lock, which that thread takes under its own.
    if (pClip->Stream().HasVorbis()) {
        char name[32];
        std::snprintf(name, sizeof(name), "%d.ptv", id);
        if (SoundEngine* pEngine = SoundEngine::Instance())
            pClip->SetSound(pEngine->PlayVideoSound(name));
    }
    return id;
}

VideoClip* VideoManager::Find(int32_t nId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_clips.find(nId);
    return it == m_clips.end() ? nullptr : it->second.get();
}

void VideoManager::Close(int32_t nId)
{
    std::unique_ptr<VideoClip> clip;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_clips.find(nId);
        if (it == m_clips.end())
            return;
        clip = std::move(it->second);
        m_clips.erase(it);
    }
    // Out of the table the sound thread no longer reads it: it releases its
    // sound through the engine without the lock.
    clip.reset();
}

int VideoManager::ReadAudio(int32_t nId, uint8_t* pBuffer, uint32_t count)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_clips.find(nId);
    if (it == m_clips.end() || !it->second)
        return 0;
    return it->second->ReadAudio(pBuffer, count);
}

bool VideoManager::GetTrackFormat(int32_t nId, uint16_t& nChannels, uint32_t& nRate)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_clips.find(nId);
    if (it == m_clips.end() || !it->second || !it->second->Stream().HasVorbis())
        return false;
    nChannels = static_cast<uint16_t>(it->second->Stream().Channels());
    nRate = static_cast<uint32_t>(it->second->Stream().Rate());
    return true;
}

bool VideoManager::Update(int32_t nId, RefPtr<API3DBaseTexture>& texture)
{
    // Clips come and go on this thread only: the one found stays while the
    // sound's position is asked, which must happen outside the lock.
    VideoClip* pClip = Find(nId);
    if (!pClip)
        return false;
    const double dClock = pClip->PictureClock(CurrentFrame().fRealStep);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return pClip->Update(texture, dClock);
}
