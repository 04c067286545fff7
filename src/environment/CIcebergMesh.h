#pragma once
#include "world/CGameObject.h"

#include <cstdint>

class IcebergDesc;
class XMesh;

// An iceberg's visible mass: a ".vq" mesh whose "MAIN" object holds the ice,
// drawn in its "main" subset with the side and top textures blended.
class CIcebergMesh : public CGameObject {
public:
    static constexpr const char* kLogSource = "ENVIRONMENT/IcebergMesh";
    static constexpr const char* kMaterial = "Environment\\Iceberg";

    // Builds what it can: a missing mesh, or one without a "main" subset,
    // leaves it empty; a missing texture ends the build at that texture.
    explicit CIcebergMesh(const IcebergDesc& desc);

    bool LoadGeometry(const StringA& sFileName);
    // Names the ice effect on the "MAIN" object's "main" material; false
    // when the mesh has none.
    static bool MarkIceMaterial(XMesh& mesh);

    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    void SetTilesAndScales(const IcebergDesc& desc);
    int32_t GetMainSubset() const noexcept { return m_nMainSubset; }
    const float (&GetTiles() const)[2] { return m_afTiles; }
    const float (&GetScales() const)[2] { return m_afScales; }

private:
    void LoadTextures(const IcebergDesc& desc);
    void SetMainParameters();

    int32_t m_nMainSubset = -1;
    // Sides first, then the top.
    float m_afTiles[2] = {1.0f, 1.0f};
    float m_afScales[2] = {1.0f, 1.0f};
};
