#pragma once
// A drawable level of a scene object and the tables that choose a level for
// a projected size.

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

struct LodInfo {
    StringA sGroup;
    StringA sKind;
    float fThreshold = 0.0f;
};

struct SceneObjectLevel {
    StringA m_sName;                 // upper case
    ARRAY<uint32_t> m_aSubsets;      // indices into the scene object's subsets
    ARRAY<LodInfo> m_aLods;
};

struct LodStep {
    float fThreshold = 0.0f;
    int nLevel = 0;
};

// Steps in decreasing threshold order.
struct LodBucket {
    uint32_t dwMask = 0;
    ARRAY<LodStep> aSteps;
};

struct LodGroup {
    StringA sName;
    ARRAY<LodBucket> aBuckets;
};

struct MissingTexture {
    StringA sName;       // as written in the mesh
    int nLevel = -1;
    int nSlot = -1;
};

// What a build reports when asked: the bounds of the converted positions and
// the textures that could not be found under either extension.
struct SceneObjectBuildInfo {
    int bBoundsValid = 0;
    float3 vMin;
    float3 vMax;
    ARRAY<MissingTexture> aMissingTextures;
};
