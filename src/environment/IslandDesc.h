#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

class CIslandObject;

// Which mesh and terrain textures an island is drawn with: four blended
// layers (the fourth also covers the sea floor round the island), their
// blend map, two normal maps, and each layer's tiling and scale.
class IslandDesc : public EdaxStruct {
public:
    static constexpr int kLayers = 4;

    explicit IslandDesc(CIslandObject* pOwner = nullptr) : m_pOwner(pOwner) {}

    void Transfer(EdaxArchive& ar) override;
    // The edited fields, then the tiles and scales into the owner's mesh,
    // so that its next draw shows them.
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    void SetOwner(CIslandObject* pOwner) noexcept { m_pOwner = pOwner; }
    CIslandObject* GetOwner() const noexcept { return m_pOwner; }

    StringA mesh_name;
    StringA tex_name[kLayers];
    StringA blend_tex_name;
    StringA nmap_tex_name;
    StringA nmap_tex1_name;
    float tex_tile[kLayers] = {1.0f, 1.0f, 1.0f, 1.0f};
    float tex_scale[kLayers] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    CIslandObject* m_pOwner = nullptr;
};
