#pragma once
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DResource.h"
#include "water/HeightMap.h"

#include <vector>

// A height map with a normal per texel of each level, built on request, and
// written back as an 8-bit ARGB normal texture.
class CNormalMap : public CHeightMap {
public:
    CNormalMap(const StringA& sTextureName, uint32_t dwLevels);
    ~CNormalMap() override;

    // Normals from the neighbouring heights (wrapping at the edges); false
    // for an index at or beyond the level count.
    bool BuildNormals(uint32_t dwLevel);
    // Null until the level is built.
    const float3* GetLevelNormals(uint32_t dwLevel) const noexcept;
    // A texture of the first dwLevels levels (all for 0, at most all):
    // red 128 + 127 x, green 128 + 127 z, blue 128 + 127 y, alpha 1. Levels
    // not built yet are built first. Empty without levels or graphics API.
    void CreateNormalTexture(RefPtr<API3DBaseTexture>& out, uint32_t dwLevels);

private:
    std::vector<std::vector<float3>> m_normals;
};
