#pragma once
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DResource.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

class ICamera;

// What the water object needs of each of its sea surfaces (the first water
// surface, the Direct3D 9 and the Direct3D 10 projected-grid seas). Each is
// a scene object stored as a nested record of the water object; its share of
// a camera pass is the scene object's AddToRenderCycle.
class IWaterSurface : public CAbstract3DObject {
public:
    // Starts the surface for the level; false when it cannot run here.
    virtual bool Init() = 0;
    virtual void ReleaseResources() = 0;
    // Once a frame on the main thread.
    virtual void UpdateSurface() {}
    // Hands the camera of a main pass over before the pass is collected.
    virtual void StartFrame(ICamera& camera) { (void)camera; }
    // Right before the scene root's main camera draws: the frame's geometry
    // is complete and goes to the camera.
    virtual void WaitForWorker(ICamera& camera) { (void)camera; }
    // The texture the water object publishes (the foam texture); may be empty.
    virtual RefPtr<API3DBaseTexture> GetPublishedTexture() const { return {}; }
    // Inner and outer size of the detailed area around the camera.
    virtual float2 GetDetailDistances() const { return {600.0f, 1000.0f}; }
    // The projected-grid seas' detail distance (the nearer of their height
    // fade and far bump ends) that sizes the spot limit of wave crests;
    // 0 for a surface without one.
    virtual float GetSeaDetailDistance() const { return 0.0f; }
};
