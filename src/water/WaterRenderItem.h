#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"

// A projected decal of a playing water effect, queued for the surface that
// draws it this frame.
struct WaterRenderItem {
    RefPtr<API3DMaterial> pDynamicMaterial;
    RefPtr<API3DMaterial> pFlatMaterial;
    RefPtr<API3DMaterial> pSeaMaterial;
    ARRAY<RefPtr<API3DBaseTexture>> aTextures;
    // Rows x, y, z of the decal's quad and its position (x, 0, z, 1).
    float4x4 mWorld;
    // Colour (red, green, blue, alpha) at the decal's own time.
    float4 vcColor;
};
