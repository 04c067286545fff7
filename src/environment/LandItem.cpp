/*
 * Places, caches and draws the land's scattered items. Build loads the patches from a cache or
 * generates them, merges their vertices and indices into two shared buffers, wraps those in one
 * scene object and lays a circle tree over the patches. In a frame, AddToRenderCycle queues that
 * object for a camera, and DrawQueuedItem walks the patches, asks SelectPatchLod for level and
 * fade, and draws a range of the buffers for each patch that passes. The two drawing methods set
 * lod_bias for their camera's pass before SelectPatchLod reads it.
 */
#include "environment/LandItem.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/UserFolder.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "environment/AbstractLandEnvironment.h"
#include "environment/LandObject.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace landitem {

constexpr uint32_t kStaticBuffer = 0x10200000;
constexpr uint32_t kIndex32 = 102;
constexpr uint32_t kTriangleList = 4;
// Added to the level chosen by distance, so a patch at level 1 in the main pass takes level 3 in a
// reflection.
constexpr uint32_t kReflectionLodBias = 2;

// Turns world positions into origin-relative ones by a translation in the last row. Only x and z
// are shifted; heights stay in world space, which SelectPatchLod relies on as well.
float4x3 OriginShift()
{
    float4x3 m = float4x3::Identity();
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    m.m[3][0] = -vcOrigin.x;
    m.m[3][2] = -vcOrigin.z;
    return m;
}

} // namespace landitem

void CLandItem::LANDITEM::Transfer(EdaxArchive& ar)
{
    MemberField(ar, mesh, "mesh");
    MemberField(ar, prob_map, "prob_map");
    MemberField(ar, prob_factor, "prob_factor");
    MemberField(ar, pos_error, "pos_error");
    MemberField(ar, item_height_offs, "item_height_offs");
    MemberField(ar, rotate, "rotate");
    MemberField(ar, min_height, "min_height");
    MemberField(ar, max_angle, "max_angle");
    MemberField(ar, min_scale, "min_scale");
    MemberField(ar, max_scale, "max_scale");
    MemberField(ar, lod_bias, "lod_bias");
    MemberField(ar, max_visible_dist, "max_visible_dist");
    MemberField(ar, item_scale, "item_scale");
    MemberField(ar, dist, "dist");
}

CLandItem::CLandItem(CLandObject* pLand) : m_pLand(pLand)
{
    m_sName = "LandItem";
}

CLandItem::~CLandItem()
{
    Release();
}

void CLandItem::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_sFileName, "m_sFileName");
    MemberField(ar, items_effect, "items_effect");
    MemberField(ar, land_items, "land_items");
    MemberField(ar, reflect_enable, "reflect_enable");
    MemberField(ar, xsz, "xsz");
    MemberField(ar, ysz, "ysz");
    MemberField(ar, patch_size, "patch_size");
    MemberField(ar, lod_bias, "lod_bias");
    MemberField(ar, max_dist, "max_dist");
    MemberField(ar, texture, "texture");
    MemberField(ar, ambient, "ambient");
}

void CLandItem::Release()
{
    // The scene object is the set's alone: detached, then deleted at once.
    if (CSceneObject* pMesh = GetMesh()) {
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
    m_bBuilt = false;
    m_nItems = 0;
    // The tree's leaves and the camera list hold plain pointers into m_aPatches, so they must be
    // emptied together with it.
    m_pCircleTree.reset();
    m_aCameraPatches.clear();
    m_aJitter.clear();
    m_aPatches.clear();
    m_aPatchFirstVertex.clear();
    m_aPatchFirstIndex.clear();
    m_pVertexBuffer = nullptr;
    m_pIndexBuffer = nullptr;
    m_pMaterial = nullptr;
    m_aTextures.SetSize(0);
    m_pColourMap = nullptr;
}

// Keeps the folder part of the mesh sequence, with backslashes turned into slashes. With
// m_sFileName "Items", "Land\Hills\mesh" gives "Land/Hills/Items.itm" below the top search path. A
// sequence without a separator leaves nLast at -1, so the folder is empty and the file lies
// directly in the search path.
StringA CLandItem::GetCachePath(const StringA& sMeshSequence) const
{
    StringA sFolder = sMeshSequence;
    sFolder.ReplaceChar('\\', '/');
    int nLast = -1;
    for (int i = sFolder.Find('/'); i >= 0; i = sFolder.Find('/', i + 1))
        nLast = i;
    sFolder = sFolder.Left(uint32_t(nLast + 1));
    StringA sPath = CFileSystem::Instance().GetTopSearchPath();
    if (!sPath.IsEmpty() && sPath.c_str()[sPath.GetLength() - 1] != '/')
        sPath += '/';
    return sPath + sFolder + m_sFileName + ".itm";
}

bool CLandItem::CacheMatchesKinds(const StringA& sPath) const
{
    // A cache written for another list of item kinds is stale.
    if (m_aJitter.size() == land_items.GetSize())
        return true;
    Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                           "Item cache '%s' holds %u item kinds, not %u; the items are placed again", sPath.c_str(),
                           uint32_t(m_aJitter.size()), land_items.GetSize());
    return false;
}

void CLandItem::Build()
{
    // Build may run again on a built set, so the former patches, buffers and scene object go
    // first.
    Release();
    if (g_pAPI3D) {
        m_pMaterial = g_pAPI3D->GetMaterial("Environment/" + items_effect, nullptr);
        RefPtr<API3DBaseTexture> pTexture;
        g_pAPI3D->GetTexture(pTexture, texture, TextureLoadParams());
        m_aTextures.Add(pTexture);
    }
    // A cache shipped beside the land's meshes is used as it is; otherwise
    // the one this game wrote into the user's cache, made when there is none.
    const StringA sShipped = GetCachePath(m_pLand ? m_pLand->m_sMeshSequence : StringA());
    const StringA sPath = GetCacheFilePath(sShipped);
    // The order matters: each load replaces the patches and tables, and the kinds are checked
    // against what that load brought in. A shipped cache that fails either test leads to the
    // user's cache, and only when that fails too are the items generated.
    if ((!LoadItemCache(sShipped) || !CacheMatchesKinds(sShipped)) && (!LoadItemCache(sPath) || !CacheMatchesKinds(sPath))) {
        Generate(GatherSources());
        if (!SaveItemCache(sPath))
            Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Item cache '%s' could not be written",
                                   sPath.c_str());
        // What is drawn is what a later build reads back.
        if (!LoadItemCache(sPath)) {
            // When the file cannot be read back, the same bytes pass through the encoder and
            // decoder in memory, so the patches still come from decoded data.
            const std::vector<uint8_t> bytes = EncodeItemCache();
            DecodeItemCache(bytes.data(), bytes.size());
        }
    }
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Land items: %u placed in %u patches",
                           m_nItems, uint32_t(m_aPatches.size()));
    // The buffers must exist before the scene object is made, because it takes their pointers and
    // the totals from the offset tables.
    CreateBuffers();
    SetMesh(CreateSceneObject());
    BuildRenderSubsets();
    // The items are placed in world space already.
    m_mxLocal = float4x3::Identity();
    CGameObject::Update(float4x3::Identity());
    m_bBuilt = true;
    BuildPatchCircleTree();
}

CSceneObject* CLandItem::CreateSceneObject() const
{
    auto* pMesh = new CSceneObject();
    pMesh->m_sName = "LandItem";
    LodGroup& group = *pMesh->m_aLodGroups.AddNew();
    group.sName = "default";
    LodBucket& bucket = *group.aBuckets.AddNew();
    bucket.dwMask = 255;
    bucket.aSteps.Add(LodStep{0.0f, 0});
    // With no device or no items the object has its level group but no subset, so GetMesh still
    // returns an object.
    if (!m_pVertexBuffer || !m_pIndexBuffer)
        return pMesh;
    SceneObjectSubset& subset = *pMesh->m_aSubsets.AddNew();
    subset.m_sName = "LandItem";
    subset.m_nPrimitiveKind = SceneObjectSubset::kTriangleList;
    // CreateBuffers puts the totals behind the last patch's entry, so back() is the whole count
    // even when there are no patches.
    subset.m_nVertexCount = int(m_aPatchFirstVertex.back());
    subset.m_nTriangleCount = int(m_aPatchFirstIndex.back() / 3);
    VertexStreamSlot& slot = *subset.m_aStreams.AddNew();
    slot.pBuffer = m_pVertexBuffer;
    slot.dwStride = sizeof(LandItemVertex);
    subset.m_pIndexBuffer = m_pIndexBuffer;
    subset.m_pMaterial = m_pMaterial;
    subset.m_aTextures = m_aTextures;
    SceneObjectLevel& level = *pMesh->m_aLevels.AddNew();
    level.m_sName = "LandItem";
    level.m_aSubsets.Add(0);
    // The bounds cover all patches, so the object as a whole is not rejected while one of them may
    // be in view.
    AABB box = AABB::Empty();
    for (const std::unique_ptr<LandItemPatch>& pPatch : m_aPatches)
        box.Union(pPatch->box);
    pMesh->m_Bounds = box;
    return pMesh;
}

// Joins the patches end to end and notes where each begins. Patches of 100 and 50 vertices give
// the first-vertex table 0, 100, 150, the last entry being the total.
void CLandItem::CreateBuffers()
{
    std::vector<LandItemVertex> vertices;
    std::vector<uint32_t> indices;
    m_aPatchFirstVertex.clear();
    m_aPatchFirstIndex.clear();
    for (const std::unique_ptr<LandItemPatch>& pPatch : m_aPatches) {
        m_aPatchFirstVertex.push_back(uint32_t(vertices.size()));
        m_aPatchFirstIndex.push_back(uint32_t(indices.size()));
        vertices.insert(vertices.end(), pPatch->aVertices.begin(), pPatch->aVertices.end());
        // The indices are copied unchanged; the draw call supplies the base vertex that moves them
        // to their place in the merged buffer.
        indices.insert(indices.end(), pPatch->aIndices.begin(), pPatch->aIndices.end());
        // The merged buffers hold them now.
        pPatch->aVertices = {};
        // The patches keep their offsets and boxes for drawing. A second call without loading the
        // patches again would find nothing to merge.
        pPatch->aIndices = {};
    }
    m_aPatchFirstVertex.push_back(uint32_t(vertices.size()));
    m_aPatchFirstIndex.push_back(uint32_t(indices.size()));
    // The offset tables are complete by now, so leaving here affects only the buffers, which stay
    // null.
    if (!g_pAPI3D || vertices.empty() || indices.empty())
        return;
    g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, uint32_t(vertices.size() * sizeof(LandItemVertex)),
                                 landitem::kStaticBuffer, vertices.data());
    g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, landitem::kIndex32, uint32_t(indices.size()),
                                landitem::kStaticBuffer, indices.data());
}

// The parent's transform is ignored because the vertices are in world space; DrawQueuedItem sets
// the transform from the current frame's origin instead.
bool CLandItem::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

// ---- the circle tree --------------------------------------------------------

namespace landitem {

// The smallest circle holding both.
void EncloseCircles(const LandItemCircleNode& a, const LandItemCircleNode& b, float2& vcCentre, float& fRadius)
{
    const float dx = b.vcCentre.x - a.vcCentre.x;
    const float dz = b.vcCentre.y - a.vcCentre.y;
    const float d = std::sqrt(dx * dx + dz * dz);
    const LandItemCircleNode& big = a.fRadius >= b.fRadius ? a : b;
    const LandItemCircleNode& small = a.fRadius >= b.fRadius ? b : a;
    // One circle lies inside the other, so the larger is the answer. Equal centres always end
    // here, whatever the radii.
    if (d + small.fRadius <= big.fRadius) {
        vcCentre = big.vcCentre;
        fRadius = big.fRadius;
        return;
    }
    // The new diameter runs from the far side of one circle to the far side of the other. Radius 1
    // at (0, 0) and radius 3 at (10, 0) give (10 + 1 + 3) / 2 = 7, t = (7 - 1) / 10 = 0.6 and the
    // centre (6, 0), spanning x from -1 to 13.
    fRadius = (d + a.fRadius + b.fRadius) * 0.5f;
    // From a's far side along the line to b: the centre lies fRadius - ra past a.
    const float t = d > 0.0f ? (fRadius - a.fRadius) / d : 0.0f;
    vcCentre = float2(a.vcCentre.x + dx * t, a.vcCentre.y + dz * t);
}

} // namespace landitem

// Builds the tree from the leaves up. Each round takes the first node left, pairs it with the one
// that gives the smallest enclosing circle, and carries an odd last node up unchanged, so five
// leaves become three nodes, then two, then the root. The patches must stay in place while the
// tree exists, as the leaves point to them.
void CLandItem::BuildPatchCircleTree()
{
    m_pCircleTree.reset();
    m_aCameraPatches.clear();
    std::vector<std::unique_ptr<LandItemCircleNode>> current;
    for (const std::unique_ptr<LandItemPatch>& pPatch : m_aPatches) {
        auto pLeaf = std::make_unique<LandItemCircleNode>();
        const float3 vcCentre = pPatch->box.Center();
        const float3 vcSize = pPatch->box.Size();
        const float fDiagonalSq = vcSize.x * vcSize.x + vcSize.y * vcSize.y + vcSize.z * vcSize.z;
        pLeaf->vcCentre = float2(vcCentre.x, vcCentre.z);
        // Half the box's full diagonal, height included, so the circle covers the footprint with
        // some room to spare. A box of 6 by 0 by 8 has a squared diagonal of 100, a radius of 5
        // and a squared radius of 25.
        pLeaf->fRadius = 0.5f * std::sqrt(fDiagonalSq);
        pLeaf->fRadiusSq = 0.25f * fDiagonalSq;
        pLeaf->pPatch = pPatch.get();
        current.push_back(std::move(pLeaf));
    }
    while (current.size() > 1) {
        std::vector<std::unique_ptr<LandItemCircleNode>> next;
        while (!current.empty()) {
            if (current.size() == 1) {
                next.push_back(std::move(current.front()));
                current.clear();
                break;
            }
            size_t nBest = 1;
            float2 vcBest;
            float fBest = 0.0f;
            for (size_t i = 1; i < current.size(); ++i) {
                float2 vcCentre;
                float fRadius = 0.0f;
                landitem::EncloseCircles(*current[0], *current[i], vcCentre, fRadius);
                // The first candidate is taken unconditionally, since fBest holds no real radius
                // yet. Of equal radii the earlier one stays.
                if (i == 1 || fRadius < fBest) {
                    nBest = i;
                    fBest = fRadius;
                    vcBest = vcCentre;
                }
            }
            auto pParent = std::make_unique<LandItemCircleNode>();
            pParent->vcCentre = vcBest;
            pParent->fRadius = fBest;
            pParent->fRadiusSq = fBest * fBest;
            pParent->apChildren[0] = std::move(current[0]);
            pParent->apChildren[1] = std::move(current[nBest]);
            // The partner goes first: erasing the front would move it down one place and make
            // nBest point to its neighbour.
            current.erase(current.begin() + ptrdiff_t(nBest));
            current.erase(current.begin());
            next.push_back(std::move(pParent));
        }
        current = std::move(next);
    }
    // Without patches the tree stays null, and CollectPatchesAt then finds nothing.
    if (!current.empty())
        m_pCircleTree = std::move(current.front());
}

void LandItemCircleNode::CollectPatchesAt(float x, float z, std::vector<LandItemPatch*>& out) const
{
    const float dx = x - vcCentre.x;
    const float dz = z - vcCentre.y;
    // A parent's circle encloses those of its children, so a miss here rules out the whole branch.
    // A point exactly on the edge counts as inside.
    if (dx * dx + dz * dz > fRadiusSq)
        return;
    if (pPatch) {
        out.push_back(pPatch);
        return;
    }
    for (const std::unique_ptr<LandItemCircleNode>& pChild : apChildren)
        if (pChild)
            pChild->CollectPatchesAt(x, z, out);
}

void CLandItem::CollectPatchesAt(float x, float z)
{
    // The pointers collected here are valid until the patches are next released or replaced.
    m_aCameraPatches.clear();
    if (m_pCircleTree)
        m_pCircleTree->CollectPatchesAt(x, z, m_aCameraPatches);
}

// ---- drawing ----------------------------------------------------------------

bool CLandItem::SelectPatchLod(LandItemPatch& patch, const float3& vcEye, const float3& vcOrigin) const
{
    patch.fFade = 0.0f;
    patch.dwLevel = ~0u;
    if (land_items.IsEmpty())
        return false;
    // The kinds are merged within a patch and cannot be switched one by one, so the first kind's
    // distances decide for all of them.
    const LANDITEM& first = land_items[0];
    const float3 vcCentre = TransformPoint(patch.box.Center(), m_mxWorld);
    // The centre is brought to the eye's space by taking the origin off x and z only, as in
    // OriginShift.
    const float3 d(vcCentre.x - vcOrigin.x - vcEye.x, vcCentre.y - vcEye.y, vcCentre.z - vcOrigin.z - vcEye.z);
    const float fDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negated test so that a distance that is not a number is rejected too.
    if (!(fDistance <= first.max_visible_dist))
        return false;
    // The first distance beyond the eye's, at most the last entry.
    const uint32_t nDistances = first.dist.GetSize();
    uint32_t nLevel = 0;
    for (const float fStep : first.dist) {
        // With distances 100, 300 and 600, an eye 50 away gets level 0, one at 200 gets level 1,
        // and anything from 300 on gets level 2. The entries must ascend, because the search stops
        // at the first one beyond the eye.
        if (nLevel + 1 >= nDistances || fStep > fDistance)
            break;
        ++nLevel;
    }
    // This is the set's own lod_bias, not the item kind's. The sum may pass the patch's last
    // level, which DrawQueuedItem checks before it uses it.
    patch.dwLevel = nLevel + lod_bias;
    // Without steps the one level shows at full strength up to the limit.
    if (nDistances == 0) {
        patch.fFade = 1.0f;
        return true;
    }
    const float fFirst = first.dist.GetHead()->value;
    const float fFade = (fFirst - fDistance) * SafeReciprocal(first.max_visible_dist - fFirst);
    patch.fFade = std::clamp(fFade, 0.0f, 1.0f);
    return true;
}

int32_t CLandItem::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (!m_bBuilt || !GetMesh())
        return 0;
    const uint32_t dwFlags = camera.GetPassFlags();
    // Main-pass cameras are always accepted; the passes under 0xFF0 need reflect_enable, and
    // others are refused. The lod_bias read from the description is overwritten here.
    if (dwFlags & 0xFu)
        lod_bias = 0;
    else if (!(dwFlags & 0xFF0u) || reflect_enable == 0)
        return 0;
    // The patches are culled one by one as they are drawn.
    return CGameObject::AddToRenderCycle(camera, 1, -1);
}

void CLandItem::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    if (!m_bBuilt || !pEffect || !g_pAPI3D)
        return;
    // Set again at drawing time, because another camera may have been queued in between and left
    // its own bias.
    lod_bias = (camera.GetPassFlags() & 0xFu) ? 0 : landitem::kReflectionLodBias;
    const float4x3 mxShift = landitem::OriginShift();
    SetWorldTransform(mxShift);
    if (m_pLand && (m_pLand->m_eBehaviour & CLandObject::TreesBit)) {
        // With the trees bit set, the fade distances come from the tree detail; when there is
        // none, no item is drawn.
        const CAbstractLandEnvironment* pTrees = m_pLand->GetDetail(CLandObject::TreesBit);
        if (!pTrees)
            return;
        pEffect->SetValueBySemantic("SS_FADEDIST", &pTrees->m_vcDistance.x, 3);
    } else {
        static const float s_afNoFade[2] = {-1.0f, -1.0f};
        pEffect->SetValueBySemantic("SS_FADEDIST", s_afNoFade, 2);
    }
    const float3 vcEye = camera.GetEyePosition();
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    for (size_t n = 0; n < m_aPatches.size(); ++n) {
        LandItemPatch& patch = *m_aPatches[n];
        // The box is in world space, so the shift goes along with it to match the origin-relative
        // camera. A negative result means the patch is out of view.
        if (camera.IsBoxVisibleRelative(patch.box, mxShift) < 0)
            continue;
        // The eye is origin-relative; the patch centre is in world space.
        if (!SelectPatchLod(patch, vcEye, vcOrigin))
            continue;
        // A level's size is the difference between its offset and the next, so both entries must
        // exist. Three levels have four offsets, and level 3 is skipped because 3 + 1 >= 4.
        if (patch.dwLevel + 1 >= patch.aVertexOffsets.size() || !(patch.fFade > 0.0f))
            continue;
        const uint32_t l = patch.dwLevel;
        // Offsets 0, 100, 140 give level 1 a count of 140 - 100 = 40 vertices.
        const uint32_t nVertices = patch.aVertexOffsets[l + 1] - patch.aVertexOffsets[l];
        const uint32_t nIndices = patch.aIndexOffsets[l + 1] - patch.aIndexOffsets[l];
        if (nIndices < 3)
            continue;
        // The fade differs from patch to patch, so it is set and applied before each draw call.
        pEffect->SetValueBySemantic("SS_PATCHALPHA", &patch.fFade, 1);
        pEffect->ApplySemanticValues(SemanticValues{});
        // The patch's place in the merged buffers plus the level's place in the patch gives the
        // base vertex and the first index. The level's indices therefore count from its own first
        // vertex.
        g_pAPI3D->DrawIndexedPrimitive(landitem::kTriangleList,
                                       int32_t(m_aPatchFirstVertex[n] + patch.aVertexOffsets[l]), 0, nVertices,
                                       m_aPatchFirstIndex[n] + patch.aIndexOffsets[l], nIndices / 3);
    }
}
