/*
 * Carries an island's mesh, texture, tiling and scale settings through an archive under fixed
 * field names, and hands the tiling and scale on to the owner's mesh after an editor change.
 */
#include "environment/IslandDesc.h"

#include "edax/RecordField.h"
#include "environment/CIslandMesh.h"
#include "environment/CIslandObject.h"

void IslandDesc::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, mesh_name, "mesh_name");
    // The stored names count layers from 1 and the array from 0, so tex_name[2] goes under
    // "tex3_name".
    RecordField(ar, tex_name[0], "tex1_name");
    RecordField(ar, tex_name[1], "tex2_name");
    RecordField(ar, tex_name[2], "tex3_name");
    RecordField(ar, tex_name[3], "tex4_name");
    RecordField(ar, blend_tex_name, "blend_tex_name");
    RecordField(ar, nmap_tex_name, "nmap_tex_name");
    RecordField(ar, nmap_tex1_name, "nmap_tex1_name");
    RecordField(ar, tex_tile[0], "tex1_tile", EDAX_F_KEEP);
    RecordField(ar, tex_tile[1], "tex2_tile", EDAX_F_KEEP);
    RecordField(ar, tex_tile[2], "tex3_tile", EDAX_F_KEEP);
    RecordField(ar, tex_tile[3], "tex4_tile", EDAX_F_KEEP);
    RecordField(ar, tex_scale[0], "tex1_scale", EDAX_F_KEEP);
    RecordField(ar, tex_scale[1], "tex2_scale", EDAX_F_KEEP);
    RecordField(ar, tex_scale[2], "tex3_scale", EDAX_F_KEEP);
    RecordField(ar, tex_scale[3], "tex4_scale", EDAX_F_KEEP);
}

void IslandDesc::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // Both arrays go over whichever field was edited. Without an owner or a mesh the new values
    // stay in this description alone.
    if (m_pOwner && m_pOwner->GetIslandMesh())
        m_pOwner->GetIslandMesh()->SetTilesAndScales(tex_tile, tex_scale);
}
