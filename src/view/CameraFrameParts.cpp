/*
 * Holds one process-wide maker function each for shadow maps and post-effect queues; Create
 * forwards to it and yields null until SetMaker has supplied one, so callers must test the result.
 */
#include "view/CameraPostEffects.h"
#include "view/CameraShadowMap.h"

namespace {
CameraShadowMap::Maker s_pfnShadowMapMaker = nullptr;
CameraPostEffects::Maker s_pfnPostEffectsMaker = nullptr;
} // namespace

void CameraShadowMap::SetMaker(Maker pfnMaker) { s_pfnShadowMapMaker = pfnMaker; }

std::unique_ptr<CameraShadowMap> CameraShadowMap::Create(CCamera& camera) {
    return s_pfnShadowMapMaker ? s_pfnShadowMapMaker(camera) : nullptr;
}

void CameraPostEffects::SetMaker(Maker pfnMaker) { s_pfnPostEffectsMaker = pfnMaker; }

std::unique_ptr<CameraPostEffects> CameraPostEffects::Create(CCamera& camera) {
    return s_pfnPostEffectsMaker ? s_pfnPostEffectsMaker(camera) : nullptr;
}
