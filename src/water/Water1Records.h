#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"

#include <cstdint>

// The per-frame records of the marks the first water surface draws in its
// own mesh: drops (projected textures) and foam paths. The worker fills
// them; materials and textures are borrowed from the water object's items
// and trails, which live until the frame is drawn, so the worker never
// touches a reference count.
struct Water1DrawRecord {
    static constexpr uint32_t kDrop = 3;
    static constexpr uint32_t kFoamPath = 4;

    const API3DMaterial* pMaterial = nullptr;
    // Up to two textures (a foam path: its start point's, then the trail's);
    // a drop names its item's whole list instead.
    const API3DBaseTexture* apTextures[2] = {};
    uint32_t nTextures = 0;
    // Index of the water object's render item of a drop (textures), or
    // ~0u.
    uint32_t dwItem = ~0u;
    uint32_t dwKind = kDrop;
    uint32_t dwRecord = 0;
};

struct Water1DropRecord {
    float4x4 mMatrix;
    float4 vcColor;
    // Drawn on the flat projected-texture mesh.
    bool bFlatMesh = false;
    int32_t iFirstIndex = -1;
    uint32_t dwIndexCount = 0;
};

struct Water1FoamPathRecord {
    // (across, along) = (x m0 + z m2 + m4, x m1 + z m3 + m5).
    float afFrame[6] = {};
    float fSkew = 0.0f;
    // Age, weight and along coordinate at p, the same at q, the trail width.
    float afSegment[7] = {};
    int32_t iFirstIndex = -1;
    uint32_t dwIndexCount = 0;
};

// The vertex of a flat foam strip: 24 bytes.
struct Water1StripVertex {
    float x = 0.0f;
    float z = 0.0f;
    float fWeight = 0.0f;
    // -1 on the p + offset edge, 1 on the p - offset edge.
    float fSide = 0.0f;
    float fAlong = 0.0f;
    float fAge = 0.0f;
};
static_assert(sizeof(Water1StripVertex) == 24);

// One trail's flat strip: a range of the frame's strip vertices and indices
// (indices relative to the strip's first vertex), drawn as a camera chunk.
struct Water1StripChunk {
    const API3DMaterial* pMaterial = nullptr;
    const API3DBaseTexture* apTextures[2] = {};
    uint32_t dwFirstVertex = 0;
    uint32_t dwVertexCount = 0;
    uint32_t dwFirstIndex = 0;
    uint32_t dwIndexCount = 0;
    float fWidth = 0.0f;
    float2 vcMin;
    float2 vcMax;
};

// The x range in which a convex polygon, given by its edges (x0, z0, x1,
// z1), meets the band z0 <= z <= z1 (a line when both are equal); false
// when it does not.
bool PolygonBandSpan(const float4* pEdges, uint32_t nEdges, float z0, float z1, float& lo, float& hi) noexcept;
