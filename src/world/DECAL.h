#pragma once
// One mark cut out of a hit mesh: the patch triangles around the hit with
// projected decal texture coordinates, and what the mark shaders read.

#include "world/ObjectPtr.h"

#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>

class GeometricDecal;

// 24 floats: the layout of the relief decal stream.
struct DECALVERTEX {
    float3 vPosition;
    float3 vNormal;
    float2 vDecalUv;
    float2 vMarkUv;
    float4 vTexCoords0;
    float fSpecularIntensity = 0.0f;
    float fSpecularPower = 0.0f;
    float fOpacity = 0.0f;
    float fPatchRadius = 0.0f;
    float3 vUp;
    float fDecalIndex = 0.0f;   // written when the set uploads
    float2 vRatios;
};
static_assert(sizeof(DECALVERTEX) == 96);

struct DECAL {
    // The patch index no corner has yet.
    static constexpr uint16_t kEmptyIndex = 0xFFFF;

    float3 vCentre;
    float fSize = 0.0f;
    float3 vNormal;
    float3 vSecond;
    float fFrameWidth = 0.0f;
    float fReserved = 0.0f;
    float fNumFrames = 0.0f;
    float fPeriod = 0.0f;
    float fCreationTime = 0.0f;
    float fSpecularIntensity = 0.0f;
    float fSpecularPower = 0.0f;
    GeometricDecal* pGeometric = nullptr;
    ObjectPtr pEmitter;
    ARRAY<DECALVERTEX> aVertices;
    ARRAY<uint16_t> aIndices;

    // Stops the mark's particle effect, if it still runs.
    void ReleaseEmitter();
};
