#pragma once
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DResource.h"

#include <cstdint>

// What the water object needs of each of its sea surfaces (the first water
// surface, the Direct3D 9 and the Direct3D 10 projected-grid seas). Each is
// stored as a nested record of the water object.
class IWaterSurface : public EdaxStruct {
public:
    // Starts the surface for the level; false when it cannot run here.
    virtual bool Init() = 0;
    virtual void ReleaseResources() = 0;
    virtual void Update() {}
    // The surface's share of a camera pass.
    virtual void AddToRenderCycle(const float3& vcEye, uint32_t dwRenderFlags) { (void)vcEye, (void)dwRenderFlags; }
    // The texture the water object publishes (the foam texture); may be empty.
    virtual RefPtr<API3DBaseTexture> GetPublishedTexture() const { return {}; }
    // Inner and outer size of the detailed area around the camera.
    virtual float2 GetDetailDistances() const { return {600.0f, 1000.0f}; }
};
