/*
 * Passes the video screen's calls on to the shared video table and the current game client. Apart
 * from openVideo, a call whose target is absent does nothing, and advanceVideo then returns false.
 */
#include "app/VideoServicesSeam.h"

#include "app/GameClient.h"
#include "app/MissionManager.h"
#include "soundscene/VideoManager.h"

int32_t VideoServicesSeam::openVideo(const StringA& sName)
{
    return VideoManager::Instance().Open(sName);
}

bool VideoServicesSeam::advanceVideo(int32_t nId, TextureRef& texture)
{
    return VideoManager::HasInstance() && VideoManager::Instance().Update(nId, texture);
}

void VideoServicesSeam::closeVideo(int32_t nId)
{
    if (VideoManager::HasInstance())
        VideoManager::Instance().Close(nId);
}

void VideoServicesSeam::clearKeyQueues()
{
    if (CGameClient* pClient = CGameClient::Current())
        pClient->ClearKeyQueues();
}

void VideoServicesSeam::bindCurrentScene()
{
    CGameClient* pClient = CGameClient::Current();
    const CMissionManager* pMissions = CMissionManager::PeekInstance();
    // The mission manager can exist without a scene, so its root is tested too.
    if (pClient && pMissions && pMissions->GetSceneRoot())
        pClient->MakeCurrent(pMissions->GetSceneRoot(), false);
}
