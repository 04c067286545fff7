/*
 * Holds one process-wide function pointer that makes the cameras for reflection cubes; while it is
 * null, creation simply yields null.
 */
#include "world/CubeReflectCameras.h"

namespace cubereflectcameras {

CubeReflectCameraMaker g_pfnMaker = nullptr;

} // namespace cubereflectcameras

void SetCubeReflectCameraMaker(CubeReflectCameraMaker pfnMaker) noexcept { cubereflectcameras::g_pfnMaker = pfnMaker; }

ICamera* CreateCubeReflectCamera(const RenderTargetSet& targets, ICamera* pSource)
{
    return cubereflectcameras::g_pfnMaker ? cubereflectcameras::g_pfnMaker(targets, pSource) : nullptr;
}
