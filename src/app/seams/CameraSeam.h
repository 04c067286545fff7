#pragma once
#include <cstdint>

class ICamera;
class RenderTargetSet;

// Creates the client's camera kinds. Unregistered, no camera is made.
class CameraSeam {
public:
    virtual ~CameraSeam() = default;
    virtual ICamera* CreateMainCamera() { return nullptr; }
    // A camera of the id that draws into the targets (none when null) and
    // follows the source camera.
    virtual ICamera* CreateCubeReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource)
    {
        (void)nType;
        (void)pTargets;
        (void)pSource;
        return nullptr;
    }
    virtual ICamera* CreateReflectCamera(int32_t nType, const RenderTargetSet* pTargets, ICamera* pSource)
    {
        (void)nType;
        (void)pTargets;
        (void)pSource;
        return nullptr;
    }
    // The process-wide camera-created and camera-destroyed signals.
    virtual void OnCreated(ICamera& camera) { (void)camera; }
    virtual void OnDestroyed(ICamera& camera) { (void)camera; }
};
