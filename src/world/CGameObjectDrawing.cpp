// The drawing side of CGameObject: a render record per mesh subset, blend
// shapes, lights, the level of detail, the draws it queues for a camera and
// its shadow casters, the draw of one queued subset, and its textures.
#include "world/CGameObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "world/CRootObject.h"
#include "world/CLight.h"
#include "world/DecalSet.h"
#include "world/ShadowPassRecord.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <string>
#include <cmath>

namespace {

// ApplyLights assigns this bit first and then adds the light and water bits. Shadow-caster draws
// are submitted with a mask of 0 and do not carry it.
constexpr uint32_t kGameObjectShadowReceiver = 0x80000000u;
constexpr uint32_t kGameObjectBelowWater = 64;

// The integer parameter "nBShapes" of an effect; false when it has none.
bool GameObjectBlendSlots(API3DEffect* pEffect, int32_t& nSlots)
{
    // Zeroed before any early return, because ApplyBlendShapeKey ignores the result and relies on
    // reading 0 slots when there is no effect or no such parameter.
    nSlots = 0;
    if (!pEffect)
        return false;
    const API3DHANDLE h = pEffect->GetParameterByName("nBShapes", API3DHANDLE::None());
    if (!h.IsValid())
        return false;
    // True means only that the parameter exists; the count may still be 0. BuildRenderSubsets then
    // copies the streams but adds no slots and no channel.
    pEffect->GetInt(h, nSlots);
    return true;
}

// A linear search by name that returns a pointer to the element itself, so callers write weights
// straight into the subset's channel; null when no channel has the name.
NamedFloatArray* FindGameObjectChannel(ARRAY<NamedFloatArray>& channels, const char* pszName)
{
    for (NamedFloatArray& channel : channels)
        if (channel.m_sName == pszName)
            return &channel;
    return nullptr;
}

// The radius of the sphere around the box centre that encloses the box: a box of 2 x 4 x 4 has a
// diagonal of 6 and gives 3.
float GameObjectHalfDiagonal(const AABB& box)
{
    return 0.5f * Length(box.m_vcMax - box.m_vcMin);
}

} // namespace

// ---- render records ------------------------------------------------------------

void CGameObject::BuildRenderSubsets()
{
    m_aSubsets.SetSize(0);
    if (!m_pMesh)
        return;
    // One record is added per mesh subset, in mesh order. The rest of the class depends on this,
    // using one index for both m_aSubsets and the mesh's own array.
    for (const SceneObjectSubset& source : m_pMesh->m_aSubsets) {
        GameObjectSubset& subset = *m_aSubsets.AddNew();
        subset.m_sName = source.m_sName;
        subset.m_pMaterial = source.m_pMaterial;
        subset.m_aTextures = source.m_aTextures;
        const RefPtr<API3DEffect> pEffect = source.m_pMaterial ? source.m_pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
        int32_t nSlots = 0;
        // Without the parameter m_aStreams stays empty, and SubmitLevel takes that as the sign to
        // draw with the mesh's own streams.
        if (GameObjectBlendSlots(pEffect.Get(), nSlots)) {
            subset.m_aStreams = source.m_aStreams;
            if (nSlots > 0) {
                NamedFloatArray* pChannel = FindGameObjectChannel(subset.m_aChannels, "BS_PARAM");
                if (!pChannel) {
                    pChannel = subset.m_aChannels.AddNew();
                    pChannel->m_sName = "BS_PARAM";
                }
                pChannel->m_Values.SetSize(0);
                // Each slot gets a weight and a stream entry after the mesh's own. With 2 mesh
                // streams and 4 slots the new entries are streams 2 to 5, so slot s sits at 2 + s,
                // where ApplyBlendShapeKey looks for it. The weights start at 0, so a shape has no
                // influence until a key sets it.
                for (int32_t i = 0; i < nSlots; ++i) {
                    pChannel->m_Values.Add(0.0f);
                    VertexStreamSlot& slot = *subset.m_aStreams.AddNew();
                    slot.nStream = int(subset.m_aStreams.GetSize() - 1);
                }
            }
        }
        if ((source.m_dwFlags & SceneObjectSubset::kHasPrt) && pEffect) {
            pEffect->GetParameterBySemantic("SS_PRTENVIRONMENTR", API3DHANDLE::None());
            // The index is taken before the record is appended, so it names the new record: with
            // two records present it is 2.
            subset.m_nPrtRecord = int32_t(m_aPrtRecords.GetSize());
            m_aPrtRecords.AddNew();
        }
    }
}

// ---- blend shapes ------------------------------------------------------------------

void CGameObject::SampleBlendShapeAnimation(int nAnimation, float fTime, uint32_t dwSlot, float fWeight)
{
    if (!m_pMesh || nAnimation < 0 || uint32_t(nAnimation) >= m_pMesh->GetAnimationCount())
        return;
    const ARRAY<BlendShapeKey>& keys = m_pMesh->m_aAnimations[uint32_t(nAnimation)].aBlendShapeKeys;
    if (keys.IsEmpty())
        return;
    // NaN is replaced before the clamp, since it fails both of the clamp's comparisons and would
    // come through unchanged.
    const float f = std::clamp(std::isnan(fTime) ? 0.0f : fTime, 0.0f, 1.0f);
    uint32_t g = 0;
    uint32_t i = 0;
    float d = 1.0f;
    if (keys.GetSize() >= 2) {
        // Stops at the first key at or after the time, or at the last key; i is the key before it.
        // With keys at 0, 0.5 and 1 and a time of 0.6, g is 2 and i is 1, so d = (1 - 0.6) / 0.5 =
        // 0.8: key 1 gets 0.8 of the weight and key 2 gets 0.2.
        while (g + 1 < keys.GetSize() && keys[g].fTime < f)
            ++g;
        i = g > 0 ? g - 1 : 0;
        const float fSpan = keys[g].fTime - keys[i].fTime;
        // The span is 0 when g and i are the same key, as for a time at or before the first key,
        // or when two keys share a time. The guard avoids the division and gives key i the full
        // weight.
        d = fSpan > 0.0f ? (keys[g].fTime - f) / fSpan : 1.0f;
    }
    ApplyBlendShapeKey(keys[i], d * fWeight, dwSlot);
    // Applied even when its share is 0, so that a weight left in the second slot by an earlier
    // sample is overwritten for the subsets this key names.
    ApplyBlendShapeKey(keys[g], (1.0f - d) * fWeight, dwSlot + 1);
}

// For each subset the key names, binds a shape stream to the slot and stores the key's weight
// times the pair's. It reads m_pMesh without a test, so the caller must have a mesh, as
// SampleBlendShapeAnimation makes sure.
void CGameObject::ApplyBlendShapeKey(const BlendShapeKey& key, float fWeight, uint32_t dwSlot)
{
    for (uint32_t nPair = 0; nPair < key.aWeights.GetSize(); ++nPair) {
        const BlendShapeWeight& pair = key.aWeights[nPair];
        if (pair.nSubset < 0 || uint32_t(pair.nSubset) >= m_aSubsets.GetSize())
            continue;
        GameObjectSubset& subset = m_aSubsets[uint32_t(pair.nSubset)];
        const SceneObjectSubset& source = m_pMesh->m_aSubsets[uint32_t(pair.nSubset)];
        const RefPtr<API3DEffect> pEffect = subset.m_pMaterial ? subset.m_pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
        int32_t nSlots = 0;
        GameObjectBlendSlots(pEffect.Get(), nSlots);
        if (int64_t(dwSlot) >= nSlots)
            return;
        // The subset's own shape stream: the one of its position in the
        // key when the subset has several, else its only one.
        const ARRAY<VertexStreamSlot>& shapes = source.m_aBlendShapeStreams;
        // Counted from the mesh's streams, not the subset's, because the subset's array already
        // includes the blend slots: 2 mesh streams and slot 1 give stream 3.
        const uint32_t nStream = source.m_aStreams.GetSize() + dwSlot;
        if (!shapes.IsEmpty() && nStream < subset.m_aStreams.GetSize()) {
            VertexStreamSlot& slot = subset.m_aStreams[nStream];
            slot = shapes[std::min<uint32_t>(nPair, shapes.GetSize() - 1)];
            // The copy above also brought the shape's own stream number, which has to be set back
            // to this slot's position.
            slot.nStream = int(nStream);
        }
        if (NamedFloatArray* pChannel = FindGameObjectChannel(subset.m_aChannels, "BS_PARAM"))
            if (dwSlot < pChannel->m_Values.GetSize())
                pChannel->m_Values[dwSlot] = fWeight * pair.fWeight;
    }
}

// ---- lights and detail ----------------------------------------------------------------

void GameObjectSubset::AddLight(const CLight& light)
{
    // The point-light test comes first; any other light is taken only if its record is a spot
    // light's. A light of neither kind adds no record and no bit, so the mask stays in step with
    // the two arrays.
    if (light.IsPointLight()) {
        m_aPointLights.Add(light.GetLightRecord());
        m_dwFlags |= kPointLights;
    } else if (const auto* pSpot = dynamic_cast<const API3DSPOTLIGHT*>(&light.GetLightRecord())) {
        m_aSpotLights.Add(*pSpot);
        m_dwFlags |= kSpotLights;
    }
}

// Has to run before the draws are queued and drawn: SubmitLevel passes on the mask set here, and
// DrawQueuedItem reads the light arrays filled here.
void CGameObject::ApplyLights(const LightList& lights)
{
    if (!m_pMesh) {
        // With no mesh there is no box to test lights against, so the children are handed an empty
        // list.
        m_retainedLights.Clear();
        CAbstract3DObject::ApplyLights(m_retainedLights);
        return;
    }
    // The lights that reach this object; the list is rebuilt only when the
    // set changes, so a still scene allocates nothing.
    uint32_t nSame = 0;
    // Walks the reaching lights and the kept list in step, comparing pointers only. A new or
    // reordered light shows up as a mismatch. A light lost from the end shows up only in the
    // count: with A and B kept and only A reaching, bSame stays true but nSame is 1 against 2.
    bool bSame = true;
    auto pKept = m_retainedLights.begin();
    for (CLight* pLight : lights) {
        if (!pLight || !pLight->TouchesBox(m_bbMesh, m_mxWorld))
            continue;
        if (pKept == m_retainedLights.end() || *pKept != pLight) {
            bSame = false;
            break;
        }
        ++pKept;
        ++nSame;
    }
    if (!bSame || nSame != m_retainedLights.GetSize()) {
        m_retainedLights.Clear();
        for (CLight* pLight : lights)
            if (pLight && pLight->TouchesBox(m_bbMesh, m_mxWorld))
                m_retainedLights.AddTail(pLight);
    }
    const float fWaterLevel = WorldWater::Get().GetWaterLevel();
    for (uint32_t i = 0; i < m_aSubsets.GetSize(); ++i) {
        GameObjectSubset& subset = m_aSubsets[i];
        // The records are filled again on every call, even when the set of lights is unchanged,
        // because they are copies and would otherwise miss a light that moved or changed colour.
        subset.m_aPointLights.SetSize(0);
        subset.m_aSpotLights.SetSize(0);
        subset.m_dwFlags = kGameObjectShadowReceiver;
        for (CLight* pLight : m_retainedLights)
            subset.AddLight(*pLight);
        // -1 makes GetNodeMatrix give the object's own matrix. Only the height of the node's
        // origin is compared with the water: at a level of 10, a node at 9.5 sets the bit even if
        // part of its subset stands higher.
        const int nNode = i < m_pMesh->m_aSubsets.GetSize() ? m_pMesh->m_aSubsets[i].m_nNode : -1;
        if (fWaterLevel > GetNodeMatrix(nNode).Translation().y)
            subset.m_dwFlags |= kGameObjectBelowWater;
    }
    CAbstract3DObject::ApplyLights(m_retainedLights);
}

int32_t CGameObject::SelectLod(ICamera& camera)
{
    // -1 is not a level, so IsLevel refuses it and nothing is queued.
    if (!m_pMesh)
        return -1;
    const float3 vcCentre = m_bbMesh.Center() + m_mxWorld.Translation();
    const float fSize = camera.GetProjectedSize(vcCentre, GameObjectHalfDiagonal(m_bbMesh));
    if (!m_bDetail) {
        // The smallest size takes the coarsest level; a mesh without one for
        // that size keeps its own choice rather than vanishing.
        const int32_t nCoarse = m_pMesh->SelectLevel(0.0f, camera.GetPassFlags());
        if (nCoarse >= 0)
            return nCoarse;
    }
    return m_pMesh->SelectLevel(fSize, camera.GetPassFlags());
}

// ---- collecting draws ----------------------------------------------------------------------

void CGameObject::SubmitLevel(RenderList& list, int32_t nLod, bool bCasters)
{
    // The level is not checked here; both callers test it with IsLevel first.
    const SceneObjectLevel& level = m_pMesh->m_aLevels[uint32_t(nLod)];
    for (const uint32_t dwSubset : level.m_aSubsets) {
        if (dwSubset >= m_aSubsets.GetSize() || dwSubset >= m_pMesh->m_aSubsets.GetSize())
            continue;
        const GameObjectSubset& subset = m_aSubsets[dwSubset];
        const SceneObjectSubset& source = m_pMesh->m_aSubsets[dwSubset];
        if (bCasters) {
            // A subset casts a shadow only when its effect has a technique for the shadow map; the
            // others are left out and not counted.
            const RefPtr<API3DEffect> pEffect =
                subset.m_pMaterial ? subset.m_pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
            if (!pEffect || !pEffect->m_pGenShadowMapTechnique)
                continue;
        }
        SubmitDraw(list, subset.m_pMaterial, bCasters ? 0u : subset.m_dwFlags, subset.m_aTextures,
                   subset.m_aStreams.IsEmpty() ? source.m_aStreams : subset.m_aStreams, source.m_pIndexBuffer, this,
                   CRootObject::Current(), 0, dwSubset);
        // Render sets this to 0 beforehand and reads it afterwards to learn whether anything was
        // queued. AddToRenderCycle does not reset it, so the count has a meaning only within
        // Render.
        ++m_nSubmitted;
    }
}

bool CGameObject::IsLevel(int32_t nLod) const
{
    // The sign is tested before the cast, since -1 as an unsigned number would be huge.
    return m_pMesh && nLod >= 0 && uint32_t(nLod) < m_pMesh->m_aLevels.GetSize();
}

int32_t CGameObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (!m_pMesh)
        return CAbstract3DObject::AddToRenderCycle(camera, nVisibility, -1);
    if (nLod == -1)
        nLod = SelectLod(camera);
    // A caller's 1 is accepted as it is and saves the box test; any other value is worked out
    // again from this object's own box.
    if (nVisibility != 1)
        nVisibility = camera.IsBoxVisibleRelative(m_bbMesh, m_mxWorld);
    // Kept apart from nVisibility: an object under water drops its own subsets and decals in these
    // passes, while the base class and the caller still get the result of the box test.
    bool bOutside = nVisibility == -1;
    if (!bOutside && (camera.GetPassFlags() & 0xF0F0u) && WorldWater::Get().IsBoxUnderWater(m_mxWorld, m_bbMesh))
        bOutside = true;
    // Marks show only at the level they were cut from.
    if (m_pDecalSet)
        m_pDecalSet->SetVisible(!bOutside && nLod == GetDecalLod());
    // The base class gets -1 instead of nLod, because the number chosen above indexes this mesh's
    // levels only.
    CAbstract3DObject::AddToRenderCycle(camera, nVisibility, -1);
    RenderList* pList = camera.GetRenderList();
    if (!bOutside && pList && IsLevel(nLod))
        SubmitLevel(*pList, nLod, false);
    return nVisibility;
}

void CGameObject::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    ShadowPassRecord* pPass = camera.GetShadowPass();
    if (!pPass || !m_pMesh)
        return;
    // Remembered before -1 is replaced, so that the base class receives the caller's request and
    // not a level picked for this mesh.
    const int32_t nCallerLod = nLod;
    if (nLod == -1)
        nLod = SelectLod(camera);
    if (nVisibility != 1)
        nVisibility = camera.IsBoxVisibleRelative(m_bbMesh, m_mxWorld);
    CAbstract3DObject::Render(camera, nVisibility, nCallerLod, bCollect);
    if (nVisibility == -1) {
        // Out of view, its shadow may still fall into it.
        const float3 vcCentre = TransformPoint(m_bbMesh.Center(), m_mxWorld);
        const float fRadius = GameObjectHalfDiagonal(m_bbMesh);
        if (vcCentre.y + fRadius < 0.0f)
            return;  // wholly under the sea plane
        // Tests the bounding sphere along the light's direction, so an object off screen is kept
        // when its shadow can reach the view.
        if (!camera.IsSegmentVisible(vcCentre, fRadius, pPass->vcLightDirection, 50.0f))
            return;
    }
    if (!IsLevel(nLod))
        return;
    m_nSubmitted = 0;
    SubmitLevel(pPass->m_CasterList, nLod, true);
    // With bCollect false the draws stay queued, but the object adds nothing to the caster boxes
    // and corners of the pass.
    if (m_nSubmitted == 0 || !bCollect)
        return;
    const float4x3 m = m_mxWorld * pPass->mxLightView;
    AABB box = TransformAABB(m_bbMesh, m);
    // Depth in light space runs along negative z, so the sign flips and the ends swap: z from -30
    // to -10 becomes depths 10 to 30.
    const float fMinZ = -box.m_vcMax.z;
    const float fMaxZ = -box.m_vcMin.z;
    // Keeps a caster whose depths overlap the pass's range even partly: depths 10 to 30 pass for a
    // near of 1 and a far of 20, since 20 > 10 and 30 > 1.
    if (!(pPass->fFar > fMinZ && fMaxZ > pPass->fNear))
        return;
    box.m_vcMin.z = fMinZ;
    box.m_vcMax.z = fMaxZ;
    pPass->m_aCasterBoxes.Add(box);
    pPass->m_bbCasters.Union(box);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the minimum or maximum on each axis: i = 5 takes minimum x,
        // maximum y and minimum z. These points keep their light-space z sign, unlike the boxes
        // added above, whose z was turned into depth.
        const float3 corner{(i & 1) ? m_bbMesh.m_vcMin.x : m_bbMesh.m_vcMax.x,
                            (i & 2) ? m_bbMesh.m_vcMin.y : m_bbMesh.m_vcMax.y,
                            (i & 4) ? m_bbMesh.m_vcMin.z : m_bbMesh.m_vcMax.z};
        pPass->m_aCasterCorners.Add(TransformPoint(corner, m));
    }
}

// ---- drawing one subset ----------------------------------------------------------------------

void CGameObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    if (!m_pMesh || !pEffect || !g_pAPI3D || dwSubset >= m_aSubsets.GetSize() ||
        dwSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    const SceneObjectSubset& source = m_pMesh->m_aSubsets[dwSubset];
    const GameObjectSubset& subset = m_aSubsets[dwSubset];
    // Read through GetNodeMatrix: a mesh without "Default" has its node
    // matrices only once asked for.
    SetWorldTransform(source.m_nNode == -1 ? m_mxWorld : GetNodeMatrix(source.m_nNode));
    // One palette shared by every draw, grown to the largest bone count.
    static ARRAY<float4x3> s_bonePalette;
    const uint32_t nBones = source.m_aBoneNodes.GetSize();
    // The palette only grows, so entries from nBones on may be left over from another draw. Being
    // static, it is overwritten by the next skinned draw, and draws must not run on two threads at
    // once.
    if (s_bonePalette.GetSize() < nBones)
        s_bonePalette.SetSize(nBones);
    for (uint32_t i = 0; i < nBones; ++i) {
        // A bone that names no node of the mesh stays where its offset puts it.
        const float4x3* pNode = NodeObjectMatrix(int(source.m_aBoneNodes[i]));
        const float4x3& offset = i < source.m_aBoneOffsets.GetSize() ? source.m_aBoneOffsets[i] : float4x3::Identity();
        // The offset is applied first and the node's object-space pose second; swapping the
        // factors would move the vertices wrongly.
        s_bonePalette[i] = pNode ? offset * *pNode : offset;
    }
    SemanticValues values;
    values.pPointLights = &subset.m_aPointLights;
    values.pSpotLights = &subset.m_aSpotLights;
    values.pHoles = m_avShaderParams;
    values.pSkinTransforms = nBones > 0 ? &s_bonePalette : nullptr;
    values.pValues = &subset.m_aChannels;
    // The object's box, so that providers reading a point per item (the
    // cloud above it) see this object rather than the render origin.
    AABB box;
    // The box is declared outside this branch because values keeps a pointer to it, which must
    // still be valid when ApplySemanticValues reads it below.
    if (m_bbMesh.IsValid()) {
        box = TransformAABB(m_bbMesh, m_mxWorld);
        values.pBounds = &box;
    }
    pEffect->ApplySemanticValues(values);
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(source.m_nPrimitiveKind), source.m_nBaseVertex, 0,
                                   uint32_t(source.m_nVertexCount), uint32_t(source.m_nFirstIndex),
                                   uint32_t(source.m_nTriangleCount));
}

// ---- textures and decals ------------------------------------------------------------------------

void CGameObject::ApplyTextureFolder(const StringA& sPrefix, const StringA& sSuffix)
{
    // Only this object's records change, not the mesh's, so a later BuildRenderSubsets brings the
    // mesh's textures back.
    if (!g_pAPI3D)
        return;
    TextureLoadParams params;
    for (GameObjectSubset& subset : m_aSubsets)
        for (RefPtr<API3DBaseTexture>& pTexture : subset.m_aTextures) {
            if (!pTexture)
                continue;
            // Textures are registered under the path they were read from:
            // the base is the file's own name without folders or extension.
            std::string sName(pTexture->m_sName.c_str());
            if (const size_t nSlash = sName.find_last_of("\\/"); nSlash != std::string::npos)
                sName.erase(0, nSlash + 1);
            // Cuts at the last dot only, so "wood.oak.dds" gives "wood.oak". A dot in first place
            // is kept, as cutting there would leave an empty name.
            if (const size_t nDot = sName.find_last_of('.'); nDot != std::string::npos && nDot > 0)
                sName.erase(nDot);
            const StringA sBase(sName.c_str());
            for (const char* pszExtension : {".dds", ".tga"}) {
                const StringA sFile = sPrefix + sBase + sSuffix + pszExtension;
                if (!CFileSystem::Instance().IsFilePathExist(sFile, true))
                    continue;
                // Loaded into a separate pointer so that a failed load leaves the present texture
                // in place. The first file that exists ends the search either way, so ".tga" is
                // tried only when there is no ".dds".
                RefPtr<API3DBaseTexture> pLoaded;
                g_pAPI3D->GetTexture(pLoaded, sFile, params);
                if (pLoaded)
                    pTexture = pLoaded;
                break;
            }
        }
}

bool CGameObject::ReplaceTexture(const StringA& sFrom, const StringA& sTo)
{
    if (!g_pAPI3D)
        return false;
    TextureLoadParams params;
    RefPtr<API3DBaseTexture> pFrom;
    RefPtr<API3DBaseTexture> pTo;
    g_pAPI3D->GetTexture(pFrom, sFrom, params);
    g_pAPI3D->GetTexture(pTo, sTo, params);
    // A texture that could not be had arrives as null and is refused there, so false covers a
    // failed load as well as no match.
    return ReplaceTextureRef(pFrom, pTo);
}

bool CGameObject::ReplaceTextureRef(const RefPtr<API3DBaseTexture>& pFrom, const RefPtr<API3DBaseTexture>& pTo)
{
    if (!pFrom || !pTo || pFrom.Get() == pTo.Get())
        return false;
    if (g_pAPI3D) {
        // The default texture is refused on both sides; as pFrom it would match every slot that
        // holds it, whatever the slot belongs to.
        const RefPtr<API3DBaseTexture> pDefault = g_pAPI3D->GetDefaultTexture();
        if (pFrom.Get() == pDefault.Get() || pTo.Get() == pDefault.Get())
            return false;
    }
    bool bChanged = false;
    // Matches by name without regard to case, not by pointer, so a separate texture object with
    // the same name is replaced too. Every matching slot in every subset changes.
    for (GameObjectSubset& subset : m_aSubsets)
        for (RefPtr<API3DBaseTexture>& pTexture : subset.m_aTextures)
            if (pTexture && pTexture->m_sName.CompareNoCase(pFrom->m_sName.c_str()) == 0) {
                pTexture = pTo;
                bChanged = true;
            }
    return bChanged;
}

DecalSet* CGameObject::CreateDecalSet()
{
    // The set lives among the children and m_pDecalSet is only a shortcut to it. ForgetDecalSet
    // has to clear the shortcut when the set goes away; the next call here then makes a new one.
    if (!m_pDecalSet) {
        m_pDecalSet = new DecalSet;
        AttachChildNow(m_pDecalSet);
    }
    return m_pDecalSet;
}

int32_t CGameObject::GetDecalLod() const
{
    // Decals are cut from the level the mesh shows at its finest.
    return m_pMesh ? m_pMesh->m_iMainDetailLevel : -1;
}
