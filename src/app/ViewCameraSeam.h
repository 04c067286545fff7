#pragma once
#include "app/seams/CameraSeam.h"

// The client's camera kinds: the main camera with its screen-sized targets,
// the reflection and flare cameras and the cube-reflection cameras, each
// following its source camera.
class ViewCameraSeam final : public CameraSeam {
public:
    ICamera* CreateMainCamera() override;
    ICamera* CreateCubeReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource) override;
    ICamera* CreateReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource) override;
};
