#include "soundscene/VideoManager.h"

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
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_clips.clear();
}

int32_t VideoManager::Open(const StringA& sName)
{
    StringA sPath = ProgramFolder;
    sPath += "GAMEDATA/";
    sPath += sName;
    auto clip = std::make_unique<VideoClip>();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!clip->Open(os::ResolvePath(sPath.View()).c_str())) {
        Logger::Instance().Log(Logger::Warning, "VideoManager", __LINE__, "Cannot open video \"%s\"", sName.c_str());
        return -1;
    }
    const int32_t id = m_nNextId;
    VideoClip* pClip = clip.get();
    m_clips[id] = std::move(clip);
    if (pClip->Stream().HasVorbis()) {
        char name[32];
        std::snprintf(name, sizeof(name), "%d.ptv", id);
        if (SoundEngine* pEngine = SoundEngine::Instance())
            pClip->SetSound(pEngine->PlayVideoSound(name));
    }
    ++m_nNextId;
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
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_clips.erase(nId);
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
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_clips.find(nId);
    return it != m_clips.end() && it->second && it->second->Update(texture);
}
