/*
 * Builds the two search trees over a land mesh's ground triangles. BuildLandData picks a level by
 * name, gathers the faces of its ground subsets and makes one tree by position and one by texture
 * coordinates from the same faces. The mesh is not written to until faces have been found, so a
 * failed call leaves it as it was.
 */
#include "environment/LandData.h"

#include "scene/XMesh.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace landdata {

namespace {

bool HoldsAny(const StringA& sName, std::initializer_list<const char*> words)
{
    // The words must be given in upper case, since only the name is converted. A match anywhere
    // counts: "Shore_02" becomes "SHORE_02" and holds "SHORE".
    StringA sUpper = sName;
    sUpper.MakeUpper();
    for (const char* pszWord : words)
        if (sUpper.Find(StringA(pszWord)) >= 0)
            return true;
    return false;
}

float3 UnitOrZero(const float3& v)
{
    if (v == float3())
        return v;
    // The lower bound keeps the division finite when the length of a tiny vector underflows to 0.
    return v / std::max(Length(v), 1e-20f);
}

} // namespace

bool IsReflectLevelName(const StringA& sName)
{
    return HoldsAny(sName, {"REFLECT", "RACE", "COLL"});
}

bool IsGroundLayerName(const StringA& sLayer)
{
    return HoldsAny(sLayer, {"TOP", "SHORE", "MID", "BOTTOM"});
}

int ChooseGroundLevel(const XMesh& mesh)
{
    // With levels named "Coll", "Land" and "Reflect" this returns 1.
    for (uint32_t i = 0; i < mesh.m_aLevels.GetSize(); ++i)
        if (!IsReflectLevelName(mesh.m_aLevels[i].m_sName))
            return int(i);
    return mesh.m_aLevels.IsEmpty() ? -1 : 0;
}

void CollectSubsetFaces(const XSubset& subset, ARRAY<LANDFACE>& faces)
{
    if (subset.m_aStreams.IsEmpty())
        return;
    const XVertexStream& stream = subset.m_aStreams[0];
    const XVertexStream::Span position = stream.FindElement(XVertexStream::Position, 0);
    const XVertexStream::Span normal = stream.FindElement(XVertexStream::Normal, 0);
    const XVertexStream::Span texCoord = stream.FindElement(XVertexStream::TexCoord, 0);
    if (!position.IsPresent() || !normal.IsPresent() || !texCoord.IsPresent())
        return;
    const uint32_t nVertices = subset.m_nVertexCount;
    const ARRAY<uint32_t>& indices = subset.m_aIndices;
    // An incomplete last group is dropped: 7 indices give 2 faces.
    for (uint32_t nFirst = 0; nFirst + 3 <= indices.GetSize(); nFirst += 3) {
        if (indices[nFirst] >= nVertices || indices[nFirst + 1] >= nVertices || indices[nFirst + 2] >= nVertices)
            continue;
        LANDFACE face;
        LANDVERTEX* corners[3] = {&face.m_Vertex0, &face.m_Vertex1, &face.m_Vertex2};
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t v = indices[nFirst + k];
            LANDVERTEX& corner = *corners[k];
            stream.ReadElement(v, position, &corner.m_vPosition, sizeof(float3));
            stream.ReadElement(v, normal, &corner.m_vNormal, sizeof(float3));
            corner.m_vNormal = UnitOrZero(corner.m_vNormal);
            stream.ReadElement(v, texCoord, &corner.m_vTexCoord, sizeof(float2));
            // Keeps the vertex's number within its subset, not within the whole mesh.
            corner.m_dwData = v;
        }
        // The face normal is computed once all three corners have been filled in.
        face.ComputeNormal();
        faces.Add(face);
    }
}

bool BuildLandData(XMesh& mesh)
{
    const int nLevel = ChooseGroundLevel(mesh);
    if (nLevel < 0)
        return false;
    ARRAY<LANDFACE> faces;
    for (const XSubset& subset : mesh.m_aLevels[uint32_t(nLevel)].m_aSubsets)
        if (IsGroundLayerName(subset.m_sName))
            CollectSubsetFaces(subset, faces);
    if (faces.IsEmpty())
        return false;
    XLandData& land = mesh.m_LandData;
    land.m_pFirstTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
    // The same faces arranged by texture coordinates, so that a face can also be looked up from a
    // point on the texture.
    land.m_pSecondTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::TexCoord);
    land.m_bHasLand = 1;
    return true;
}

} // namespace landdata
