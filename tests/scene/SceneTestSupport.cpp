/*
 * Builds scene data in code, so the tests that use it need no mesh file on disk. MakeSubset
 * produces a subset with a repeatable byte pattern, and MakeFullMesh uses it twice while filling
 * in the other parts of a mesh. References returned by Add and AddNew are filled in place, and
 * each is finished with before its own array gets another element.
 */
#include "SceneTestSupport.h"

#include <cstring>

namespace scenetest {

XSubset MakeSubset(const char* pszName, uint32_t nVertices, uint32_t nIndices)
{
    XSubset subset;
    subset.m_sName = pszName;
    subset.m_sNodeName = "hull";
    subset.m_sMaterial = "lit";
    subset.m_aTextures.Add(StringA("hull.dds"));
    subset.m_nVertexCount = nVertices;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    // The elements come first because the size depends on the stride they add up to: 12 + 12 + 8 =
    // 32, so 4 vertices take 128 bytes.
    stream.m_aData.SetSize(nVertices * stream.m_wStride);
    // The bytes are a pattern, not meaningful floats: with 4 vertices they run 4, 11, 18 and wrap
    // at 256. The vertex count shifts the pattern, so "deck" and "mast" differ from the first
    // byte.
    for (uint32_t i = 0; i < stream.m_aData.GetSize(); ++i)
        stream.m_aData[i] = uint8_t(i * 7 + nVertices);
    // Wraps the indices into range: 6 indices over 4 vertices give 0, 1, 2, 3, 0, 1. nVertices
    // must not be 0 unless nIndices is 0 too.
    for (uint32_t i = 0; i < nIndices; ++i)
        subset.m_aIndices.Add(i % nVertices);
    return subset;
}

namespace {

// Returns an owning raw pointer, which the callers hand straight to a tree's smart pointer. x
// shifts the centre and the face, so leaves can be told apart.
LANDCIRCLENODE* Leaf(float x)
{
    auto* pLeaf = new LANDCIRCLENODE;
    pLeaf->m_bLeaf = 1;
    pLeaf->m_fRadius = 1.0f;
    pLeaf->m_vCentre = {x, 0};
    pLeaf->m_Face.m_Vertex0.m_vPosition = {x, 0, 0};
    pLeaf->m_Face.m_Vertex1.m_vPosition = {x + 1, 0, 0};
    pLeaf->m_Face.m_Vertex2.m_vPosition = {x, 0, 1};
    pLeaf->m_Face.m_Vertex2.m_vTexCoord = {0.5f, 0.25f};
    return pLeaf;
}

} // namespace

XMesh MakeFullMesh()
{
    XMesh mesh;
    mesh.m_Bounds = AABB({-1, -2, -3}, {4, 5, 6});
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    level.m_aSubsets.Add(MakeSubset("deck", 4, 6));
    XSubset& second = *level.m_aSubsets.Add(MakeSubset("mast", 3, 3));
    second.m_aBoneNames.Add(StringA("bone_a"));
    second.nWeightsPerVertex = 2;
    second.m_Material.Diffuse = {0.5f, 0.25f, 1, 1};
    second.m_Material.Power = 12.0f;
    second.m_PrtInfo.m_dwFlags = XSubsetPRTInfo::kHasParameters | 1;
    second.m_PrtInfo.m_dwPrtParam0 = 9;
    second.m_PrtInfo.m_dwPrtParam1 = 10;
    XLodInfo& lod = *level.m_aLods.AddNew();
    lod.m_sName = "Default";
    lod.m_sTarget = "MAIN";
    lod.m_fDistance = 2.0f;
    XCollisionSurface& coll = level.m_CollisionSurface;
    coll.m_aVertices.Add(XCollisionVertex{{1, 2, 3}, {0, 1, 0}, 0.5f});
    coll.m_aSubsetNames.Add(StringA("deck"));
    coll.m_aNeighbours.AddNew();
    coll.m_aCorners.Add(XCollisionCorner{1, 2, {0, 0, 0}, 3});
    coll.m_aPlanes.Add(XCollisionPlane{{0, 0, 1}, -1, 1, 2, 3, 4});
    coll.m_aTree.Add(SPHERENODERECORD{{0, 0, 0}, 2.0f, 0, -1, -1});
    mesh.m_aLevels.AddNew()->m_sName = "COLL";

    XHierarchy& hull = *mesh.m_Hierarchy.m_aChildren.AddNew();
    hull.m_sName = "hull";
    hull.m_aChildren.AddNew()->m_sName = "torpedo_tube";
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "camera";

    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = "Default";
    anim.m_sName2 = "take 1";
    anim.m_fSpeed = 2.0f;
    // Both matrices are the identity except for m[3][1], which equals the key's time, so the keys
    // differ in time and in transform.
    for (float t : {0.0f, 1.0f}) {
        XKey& key = *anim.m_aKeys.AddNew();
        key.m_fTime = t;
        XTransform& tr = *key.m_aTransforms.AddNew();
        tr.m_sName = "hull";
        tr.m_mxTransform = float4x4::Identity();
        tr.m_mxTransform.m[3][1] = t;
    }
    XAnimation& shapes = *mesh.m_aAnimations.AddNew();
    shapes.m_sName = "wave__1";
    XBSKey& bsKey = *shapes.m_aBlendShapeKeys.AddNew();
    bsKey.m_fTime = 0.5f;
    bsKey.m_aTargets.AddNew()->m_sName = "flag_bs";

    mesh.m_PhysicsLevel.m_aVertices.Add(float3(1, 2, 3));
    mesh.m_PhysicsLevel.m_aIndices.Add(0u);

    mesh.m_LandData.m_bHasLand = 1;
    mesh.m_LandData.m_pFirstTree.reset(Leaf(0));
    // The first tree is a lone leaf, while this one has an inner node. RebuildFaceList runs once
    // both children are attached, and the move comes last because it empties pSecond.
    auto pSecond = std::make_unique<LANDCIRCLENODE>();
    pSecond->m_pChild0.reset(Leaf(1));
    pSecond->m_pChild1.reset(Leaf(2));
    pSecond->RebuildFaceList();
    mesh.m_LandData.m_pSecondTree = std::move(pSecond);

    XWaypoint& wp = *mesh.m_aWaypoints.AddNew();
    wp.m_sName = "bow";
    wp.m_sType = "DOOR";
    wp.m_sName3 = "third";
    wp.m_aLinks.Add(StringA("stern"));
    return mesh;
}

} // namespace scenetest
