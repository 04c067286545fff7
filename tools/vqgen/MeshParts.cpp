/*
 * Builds the parts that generated meshes share and writes meshes and plain hull textures to disk.
 * AddMainLevel comes first, because AddCollisionLevel takes its triangles from level 0; the
 * subsets are then filled through SubsetBuilder, and FinishMesh or single calls add collision,
 * nodes, poses and bounds before Save. The returned references point into arrays that move as they
 * grow, so each is good only until the next addition to the same array.
 */
#include "MeshParts.h"

#include "scene/CCollisionSurface.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

XHierarchy& AddNode(XHierarchy& parent, const char* pszName)
{
    XHierarchy& node = *parent.m_aChildren.AddNew();
    node.m_sName = pszName;
    return node;
}

XLevel& AddMainLevel(XMesh& mesh)
{
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    // Drawn from any projected size; one group of detail.
    XLodInfo& lod = *level.m_aLods.AddNew();
    lod.m_sName = "Default";
    lod.m_sTarget = "MAIN";
    lod.m_fDistance = 0.0f;
    return level;
}

void SetBounds(XMesh& mesh)
{
    // A mesh without vertices keeps this empty box.
    AABB bounds = AABB::Empty();
    for (const XLevel& level : mesh.m_aLevels)
        for (const XSubset& subset : level.m_aSubsets) {
            const XVertexStream& stream = subset.m_aStreams[0];
            for (uint32_t i = 0; i < subset.m_nVertexCount; ++i) {
                float3 p;
                // Position is the first element of stream 0, so the first 12 bytes of a vertex are
                // its point. Node matrices are not applied: the searchlight's drum, which its node
                // lifts by 0.55, is bounded where it was modelled, about the origin.
                std::memcpy(&p, stream.m_aData.GetData() + i * stream.m_wStride, sizeof p);
                bounds.AddPoint(p);
            }
        }
    mesh.m_Bounds = bounds;
}

bool WriteHullTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    gpu::Image image;
    image.info.width = 64;
    image.info.height = 64;
    // Halving 64 down to 1 gives seven levels: 64, 32, 16, 8, 4, 2, 1.
    image.info.mipLevels = 7;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    uint32_t width = 64;
    size_t at = 0;
    // The offset runs on from level to level, which relies on the levels lying packed without
    // gaps: 5461 texels, 21844 bytes in all.
    for (uint32_t level = 0; level < image.info.mipLevels; ++level, width = width > 1 ? width / 2 : 1) {
        for (uint32_t y = 0; y < width; ++y)
            for (uint32_t x = 0; x < width; ++x, at += 4) {
                // Only the full-size level has seams; the smaller ones hold the plain base colour.
                const bool seam = level == 0 && (x % 8 == 0 || y % 8 == 0);
                const int shade = seam ? 40 : 0;
                // The format lies in memory as blue, green, red, alpha. The sum is done in int, so
                // a channel of 30 on a seam gives -10 and clamps to 0 rather than wrapping to 246.
                image.data[at] = uint8_t(std::max(0, b - shade));
                image.data[at + 1] = uint8_t(std::max(0, g - shade));
                image.data[at + 2] = uint8_t(std::max(0, r - shade));
                image.data[at + 3] = 255;
            }
    }
    if (gpu::WriteDds(path, image))
        return true;
    std::fprintf(stderr, "vqgen: cannot write %s\n", path.c_str());
    return false;
}

// A braced list cannot deduce the template parameter of AddPoseKey, so this overload names the
// list type for callers. A node left out of the list gets no transform in this key.
XKey& AddAnimationKey(XAnimation& anim, float fTime, std::initializer_list<std::pair<const char*, float4x3>> poses)
{
    return AddPoseKey(anim, fTime, poses);
}

XAnimation& AddAnimation(XMesh& mesh, const char* pszName)
{
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = pszName;
    return anim;
}

// A positive pitch tips +z downwards: the searchlight's drum runs from 10 (down) to -30 (up).
float4x3 Placed(const float3& position, float fPitchDegrees)
{
    return float4x3(MatrixRotationX3x3(fPitchDegrees * 3.14159265f / 180.0f), position);
}

float4x3 Turned(const float3& position, float fYawDegrees)
{
    return float4x3(MatrixRotationY3x3(fYawDegrees * 3.14159265f / 180.0f), position);
}

bool Save(XMesh& mesh, const std::string& folder, const char* pszRelative)
{
    const std::string path = folder + "/" + pszRelative;
    // Everything before the last slash is the folder, which has to exist before the file is
    // opened.
    os::CreateFolders(path.substr(0, path.rfind('/')));
    if (mesh.SaveToFile(path.c_str()))
        return true;
    std::fprintf(stderr, "vqgen: cannot write %s\n", path.c_str());
    return false;
}

// One key at time 0 posing every node at its local matrix.
void AddBindPose(XMesh& mesh, const Locator* pLocators, size_t nLocators)
{
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_sName = "Default";
    XKey& key = *anim.m_aKeys.AddNew();
    key.m_fTime = 0.0f;
    XTransform& hull = *key.m_aTransforms.AddNew();
    hull.m_sName = "hull";
    hull.m_mxTransform = float4x4::Identity();
    for (size_t i = 0; i < nLocators; ++i) {
        XTransform& pose = *key.m_aTransforms.AddNew();
        pose.m_sName = pLocators[i].name;
        pose.m_mxTransform = float4x4::Identity();
        // Row 3 holds the translation, the row TurnLocator in the submarine's code reads back.
        pose.m_mxTransform.m[3][0] = pLocators[i].position.x;
        pose.m_mxTransform.m[3][1] = pLocators[i].position.y;
        pose.m_mxTransform.m[3][2] = pLocators[i].position.z;
    }
}

// The "COLL" level: the hull's solids again, with the surface built from
// them and stored, so the game loads it instead of building it. Hit tests
// take a triangle's face from (C - A) x (B - A), the other way round from
// the drawn winding, so each triangle's last two corners swap.
void AddCollisionLevel(XMesh& mesh)
{
    XLevel coll;
    coll.m_sName = "COLL";
    coll.m_aSubsets = mesh.m_aLevels[0].m_aSubsets;
    for (XSubset& subset : coll.m_aSubsets)
        for (uint32_t i = 0; i + 2 < subset.m_aIndices.GetSize(); i += 3)
            std::swap(subset.m_aIndices[i + 1], subset.m_aIndices[i + 2]);
    CCollisionSurface surface(coll);
    surface.Store(coll.m_CollisionSurface);
    mesh.m_aLevels.Add(coll);
}

// Call this once the solids are complete, as triangles added later would miss the collision level.
// The same locator array names the nodes and their poses, which keeps the two in step.
void FinishMesh(XMesh& mesh, const Locator* pLocators, size_t nLocators)
{
    AddCollisionLevel(mesh);
    XHierarchy& hull = AddNode(mesh.m_Hierarchy, "hull");
    for (size_t i = 0; i < nLocators; ++i)
        AddNode(hull, pLocators[i].name);
    AddBindPose(mesh, pLocators, nLocators);
    SetBounds(mesh);
}
