/*
 * Transfers an iceberg's mesh, texture, tiling and scale fields to or from an archive, and passes
 * editor changes on to the iceberg's mesh.
 */
#include "environment/IcebergDesc.h"

#include "edax/RecordField.h"
#include "environment/CIceberg.h"
#include "environment/CIcebergMesh.h"

void IcebergDesc::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, mesh_name, "mesh_name");
    RecordField(ar, main_tex, "main_tex");
    RecordField(ar, top_tex, "top_tex");
    RecordField(ar, nmap_tex, "nmap_tex");
    RecordField(ar, nmap_top, "nmap_top");
    RecordField(ar, main_tex_tile, "main_tex_tile", EDAX_F_KEEP);
    RecordField(ar, top_tex_tile, "top_tex_tile", EDAX_F_KEEP);
    RecordField(ar, main_tex_scale, "main_tex_scale", EDAX_F_KEEP);
    RecordField(ar, top_tex_scale, "top_tex_scale", EDAX_F_KEEP);
}

void IcebergDesc::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // A description may have no owner, and the owner no mesh yet; the edit then stays in the
    // fields alone.
    if (m_pOwner && m_pOwner->GetIcebergMesh())
        m_pOwner->GetIcebergMesh()->SetTilesAndScales(*this);
}
