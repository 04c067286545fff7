#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

class CIceberg;

// Which mesh and textures an iceberg is drawn with: its ice sides and snow
// top, each with a normal map, a tiling and a scale.
class IcebergDesc : public EdaxStruct {
public:
    explicit IcebergDesc(CIceberg* pOwner = nullptr) : m_pOwner(pOwner) {}

    void Transfer(EdaxArchive& ar) override;
    // The edited fields, then the tiles and scales into the owner's mesh.
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    CIceberg* GetOwner() const noexcept { return m_pOwner; }

    StringA mesh_name;
    StringA main_tex;
    StringA top_tex;
    StringA nmap_tex;
    StringA nmap_top;
    float main_tex_tile = 1.0f;
    float top_tex_tile = 1.0f;
    float main_tex_scale = 1.0f;
    float top_tex_scale = 1.0f;

private:
    CIceberg* m_pOwner = nullptr;
};
