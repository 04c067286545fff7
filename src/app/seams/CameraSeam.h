#pragma once
#include <cstdint>

class ICamera;

// Creates the client's camera kinds. Unregistered, no camera is made.
class CameraSeam {
public:
    virtual ~CameraSeam() = default;
    virtual ICamera* CreateMainCamera() { return nullptr; }
    virtual ICamera* CreateCubeReflectCamera() { return nullptr; }
    virtual ICamera* CreateReflectCamera(int32_t nType) { (void)nType; return nullptr; }
    // The process-wide camera-created and camera-destroyed signals.
    virtual void OnCreated(ICamera& camera) { (void)camera; }
    virtual void OnDestroyed(ICamera& camera) { (void)camera; }
};
