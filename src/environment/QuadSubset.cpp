/*
 * Wires ready-made quad buffers into a scene mesh as one subset with its own level; the buffers
 * are shared by reference, not filled here.
 */
#include "environment/QuadSubset.h"

#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "scene/CSceneObject.h"

void AddQuadSubset(CSceneObject& mesh, const QuadSubsetDesc& desc)
{
    SceneObjectSubset& subset = *mesh.m_aSubsets.AddNew();
    subset.m_sName = desc.pszSubset;
    subset.m_nPrimitiveKind = SceneObjectSubset::kTriangleList;
    // Three quads make 12 vertices and 6 triangles, drawn through 18 indices.
    subset.m_nVertexCount = int(4 * desc.nQuads);
    subset.m_nTriangleCount = int(2 * desc.nQuads);
    subset.m_nFirstIndex = 0;
    VertexStreamSlot& slot = *subset.m_aStreams.AddNew();
    slot.pBuffer = desc.pVertices;
    slot.nStream = 0;
    slot.dwOffset = 0;
    slot.dwStride = desc.dwStride;
    subset.m_pIndexBuffer = desc.pIndices;
    subset.m_pMaterial = desc.pMaterial;
    if (desc.pTexture)
        subset.m_aTextures.Add(desc.pTexture);
    SceneObjectLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = desc.pszLevel;
    // The subset was appended above, so its index is the last one.
    level.m_aSubsets.Add(mesh.m_aSubsets.GetSize() - 1);
    mesh.m_aLodGroups.SetSize(0);
    mesh.BuildLodTable();
}
