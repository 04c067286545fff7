/*
 * Builds the main and reflection cameras as raw pointers that the caller takes over, and gives
 * back null when no camera id is free or the type is negative.
 */
#include "app/ViewCameraSeam.h"

#include "app/GameClient.h"
#include "render/RenderTargetSet.h"
#include "view/CCubeReflectCamera.h"
#include "view/CMainCamera.h"
#include "view/CReflectCamera.h"
#include "view/CameraIds.h"

namespace {

const GameSettings::ShakeConfig* ClientShakeConfig() {
    // Null without a client or with one that is no CGameClient; otherwise it points into the
    // client's own settings, not a copy.
    auto* pClient = dynamic_cast<CGameClient*>(CClient::Current());
    return pClient ? &pClient->GetGameSettings().game_setting.camera_shake : nullptr;
}

} // namespace

ICamera* ViewCameraSeam::CreateMainCamera() {
    const uint32_t dwId = FindFreeMainCameraId();
    if (dwId == CameraIds::kNone)
        return nullptr;
    auto* pCamera = new CMainCamera(dwId, ClientShakeConfig());
    // Its targets (or none, drawing into the back buffer) from the start, so
    // it draws before an environment sets up the post effects.
    pCamera->EnablePostEffects(false);
    return pCamera;
}

ICamera* ViewCameraSeam::CreateCubeReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource) {
    // Refused before the cast, which would turn -1 into 4294967295.
    if (nType < 0)
        return nullptr;
    return new CCubeReflectCamera(uint32_t(nType), pTargets ? *pTargets : RenderTargetSet(),
                                  dynamic_cast<CCamera*>(pSource));
}

// A source that is not a CCamera reaches the new camera as null, and null targets as an empty set.
ICamera* ViewCameraSeam::CreateReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource) {
    if (nType < 0)
        return nullptr;
    return new CReflectCamera(uint32_t(nType), pTargets ? *pTargets : RenderTargetSet(),
                              dynamic_cast<CCamera*>(pSource));
}
