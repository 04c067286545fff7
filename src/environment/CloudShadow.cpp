/*
 * Lays the clouds' shadows on sea and land and tells how much sunlight reaches a point. Init takes
 * the cloud count, loads the sea materials and reads the alpha of the shadow textures into memory,
 * so the clouds have to exist by then. Update hands the sea one item per cloud and the land a
 * patch for each cloud near it; the object queues no drawing of its own. GetShadowAt finds a cloud
 * for the point and samples its alpha through the same projection that the land patches use.
 */
#include "environment/CloudShadow.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/CloudObject.h"
#include "environment/CloudShadowPatch.h"
#include "environment/EnvironmentObject.h"
#include "environment/LandObject.h"
#include "environment/LightProjection.h"
#include "render/CAPID3D.h"
#include "render/EffectCache.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "water/WaterObject.h"
#include "water/WaterRenderItem.h"
#include "water/WaterTextures.h"

#include <algorithm>
#include <cmath>

const char CCloudShadow::TYPEID[] = "CCloudShadow::TYPEID";

CCloudShadow::CCloudShadow(CEnvironmentObject* pEnvironment) : m_pEnvironment(pEnvironment)
{
    m_pTypeId = TYPEID;
    SetName("CloudShadows");
    auto* pMesh = new CSceneObject();
    pMesh->m_sName = "CloudShadows";
    pMesh->BuildLodTable();
    SetMesh(pMesh);
}

CCloudShadow::~CCloudShadow()
{
    // Reset empties the mesh's lists, so it runs before the mesh is detached.
    Reset();
    if (CSceneObject* pMesh = GetMesh()) {
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
}

void CCloudShadow::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    MemberField(ar, m_sSeaFlatTechnique, "m_sSeaFlatTechnique", EDAX_F_KEEP);
    MemberField(ar, m_sSeaDynamicTechnique, "m_sSeaDynamicTechnique", EDAX_F_KEEP);
    MemberField(ar, m_sSea3Technique, "m_sSea3Technique", EDAX_F_KEEP);
    MemberField(ar, m_bShowShadows, "m_bShowShadows", EDAX_F_KEEP);
    MemberField(ar, m_fShadowAlpha, "m_fShadowAlpha", EDAX_F_KEEP);
    MemberField(ar, m_fDiffuseInfluence, "m_fDiffuseInfluence", EDAX_F_KEEP);
    MemberField(ar, m_fSpecularInfluence, "m_fSpecularInfluence", EDAX_F_KEEP);
}

const CCloudObject* CCloudShadow::Layer() const
{
    return m_pEnvironment ? m_pEnvironment->GetClouds() : nullptr;
}

uint32_t CCloudShadow::ShadedClouds() const
{
    const CCloudObject* pLayer = Layer();
    // A negative count means none has been taken, and no cloud is shaded.
    if (!pLayer || m_nClouds < 0)
        return 0;
    // A layer generated again with fewer clouds is not read past its end.
    return std::min(uint32_t(m_nClouds), pLayer->GetClouds().GetSize());
}

// ---- building -------------------------------------------------------------------

void CCloudShadow::LoadMaterials()
{
    const CWaterObject* pSea = m_pEnvironment ? m_pEnvironment->GetSea() : nullptr;
    if (!g_pAPI3D || !pSea)
        return;
    const auto load = [](const StringA& sName) {
        // An empty name gives a null material, which AddSeaItems later takes as a sea without
        // shadows.
        return sName.IsEmpty() ? RefPtr<API3DMaterial>() : g_pAPI3D->GetMaterial(sName, nullptr);
    };
    // Water mode 1 uses a flat and a dynamic material; the other modes share the single one loaded
    // at the end.
    if (pSea->m_dwWaterMode == 1) {
        EffectCache& effects = g_pAPI3D->GetEffectCache();
        m_pFlatMaterial = load(effects.ResolveShaderModelFileName(0, m_sSeaFlatTechnique));
        m_pDynamicMaterial = load(effects.ResolveShaderModelFileName(0, m_sSeaDynamicTechnique));
        return;
    }
    // The search text leaves out the first letter, so "Sea3/" and "sea3/" both match. The member
    // itself is changed, and a second run finds nothing left to replace.
    if (pSea->m_dwWaterMode == 4)
        m_sSea3Technique.Replace(StringA("ea3/"), StringA("ea4/"));
    m_pSea3Material = load(m_sSea3Technique);
}

void CCloudShadow::BuildAlphaMaps()
{
    const CCloudObject* pLayer = Layer();
    if (!pLayer)
        return;
    for (uint32_t k = 0; k < ShadedClouds(); ++k) {
        const RefPtr<API3DBaseTexture>& pTexture = pLayer->GetClouds()[k].pShadowTexture;
        // Clouds may share a texture; the map is keyed by its pointer, so each texture that can be
        // read is read once.
        if (!pTexture || m_alphaMaps.count(pTexture.Get()) != 0)
            continue;
        WaterTexels texels;
        if (!ReadWaterTexels(pTexture->m_sName, texels)) {
            Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                                   "Cloud shadow texture '%s' could not be read; its clouds cast no point shadow",
                                   pTexture->m_sName.c_str());
            // Without an entry FindAlphaMap returns null and GetShadowAt reports full light.
            continue;
        }
        AlphaEntry& entry = m_alphaMaps[pTexture.Get()];
        // The held reference keeps the texture alive, so its address, which is the key, cannot
        // pass to another texture while the entry exists.
        entry.pTexture = pTexture;
        entry.map.width = texels.dwWidth;
        entry.map.height = texels.dwHeight;
        // Widened before multiplying, so a large texture does not overflow 32 bits.
        entry.map.alpha.resize(size_t(texels.dwWidth) * texels.dwHeight);
        // Texels are four bytes in the order blue, green, red, alpha; only the fourth is kept.
        for (size_t i = 0; i < entry.map.alpha.size(); ++i)
            entry.map.alpha[i] = texels.bgra[i * 4 + 3];
    }
}

void CCloudShadow::Init()
{
    // A count already taken stays until Reset. It comes from the description and may exceed the
    // clouds built, since Generate cuts 2000 to 1024; ShadedClouds limits it when it is used. It
    // has to be set before BuildAlphaMaps, which loops over that number.
    if (m_nClouds == kCountNotTaken)
        m_nClouds = Layer() ? int32_t(Layer()->num_clouds) : 0;
    LoadMaterials();
    BuildAlphaMaps();
    const float3 d = m_pEnvironment ? m_pEnvironment->m_DirLight.Direction : float3(0.0f, -1.0f, 0.0f);
    const ICamera* pCamera = CurrentFrame().pCamera;
    m_vcSunPoint = d * SafeReciprocal(Length(d)) * (pCamera ? pCamera->GetFarDistance() : 0.0f);
    m_bInitialized = true;
}

void CCloudShadow::Reset()
{
    if (!m_bInitialized)
        return;
    // Giving the count back lets the next Init take it from the layer again.
    m_nClouds = kCountNotTaken;
    if (CSceneObject* pMesh = GetMesh()) {
        pMesh->m_aSubsets.SetSize(0);
        pMesh->m_aLevels.SetSize(0);
    }
    BuildRenderSubsets();
    m_alphaMaps.clear();
    m_bInitialized = false;
}

// The result points into the map and is good until Reset clears it. A null texture finds nothing,
// as BuildAlphaMaps stores no null key.
const CloudShadowAlphaMap* CCloudShadow::FindAlphaMap(const API3DBaseTexture* pTexture) const
{
    const auto it = m_alphaMaps.find(pTexture);
    return it == m_alphaMaps.end() ? nullptr : &it->second.map;
}

// ---- the frame ------------------------------------------------------------------

float2 CCloudShadow::LightShift(const float3& vcLight)
{
    // For light that runs almost level the quotient would grow without bound, so no shift is used.
    if (std::fabs(vcLight.y) < 0.000001f)
        return {};
    const float r = SafeReciprocal(vcLight.y);
    // The sideways move along the light per unit of height. Light (0.5, -1, 0) gives (-0.5, 0):
    // each unit up leads half a unit towards the sun.
    return {vcLight.x * r, vcLight.z * r};
}

// Builds the matrix that lays a unit quad on the sea as the cloud's shadow, with row vectors and
// the translation in the last row.
float4x4 CCloudShadow::SeaFootprint(const CLOUD& cloud, const float2& vcShift, const float3& vcOrigin)
{
    const float3 ext = cloud.localBox.Size();
    // Half the box's size, because the scaled quad reaches this far to either side of its centre.
    const float hx = cloud.mxWorld.m[0][0] * std::fabs(ext.x) * 0.5f;
    const float hz = cloud.mxWorld.m[2][2] * std::fabs(ext.z) * 0.5f;
    const float3 t = cloud.mxWorld.Translation();
    float4x4 m;
    m.m[0][0] = hx;
    // These two entries swap y and z, which turns an upright quad flat onto the water.
    m.m[1][2] = hz;
    m.m[2][1] = hz;
    // Slides the centre down the light to height 0 and adds the frame's origin. A cloud at x = 100
    // and height 500 with a shift of -0.5 lands at 100 + 250 = 350 before the origin is added.
    m.m[3][0] = t.x - vcShift.x * t.y + vcOrigin.x;
    m.m[3][2] = t.z - vcShift.y * t.y + vcOrigin.z;
    m.m[3][3] = 1.0f;
    return m;
}

float4x3 CCloudShadow::ShadowProjection(const CLOUDSHADOWINFO& info, const float3& vcLight)
{
    // The projection slides a point along the light by its height above
    // the origin's; handing it the cloud's height negated carries a point
    // up to the cloud the same way the point query does, so the drawn
    // shadows and the queried ones fall in one place.
    return BuildLightProjection(float3(info.width, 1.0f, info.depth), float3(info.x, -info.height, info.z), vcLight,
                                info.rotation);
}

void CCloudShadow::AddSeaItems(const float2& vcShift)
{
    CWaterObject* pSea = m_pEnvironment ? m_pEnvironment->GetSea() : nullptr;
    const CCloudObject* pLayer = Layer();
    // An uninitialized sea is given no items.
    if (!pSea || !pLayer || !pSea->IsInitializedFlag())
        return;
    // A sea renderer without a shadow material of its own draws no shadows.
    if (pSea->m_dwWaterMode == 1 ? !m_pFlatMaterial && !m_pDynamicMaterial : !m_pSea3Material)
        return;
    const float3& origin = CurrentFrame().vcOrigin;
    WaterRenderItem& item = m_seaItem;
    item.pDynamicMaterial = m_pDynamicMaterial;
    item.pFlatMaterial = m_pFlatMaterial;
    item.pSeaMaterial = m_pSea3Material;
    // Black, with the shadow's strength in the alpha.
    item.vcColor = float4(0.0f, 0.0f, 0.0f, m_fShadowAlpha);
    item.aTextures.SetSize(1);
    for (uint32_t k = 0; k < ShadedClouds(); ++k) {
        const CLOUD& cloud = pLayer->GetClouds()[k];
        item.aTextures[0] = cloud.pShadowTexture;
        item.mWorld = SeaFootprint(cloud, vcShift, origin);
        pSea->AddRenderItem(item);
    }
    // The sea holds its own references; the kept item holds none.
    item.aTextures[0] = nullptr;
    item.pDynamicMaterial = nullptr;
    item.pFlatMaterial = nullptr;
    item.pSeaMaterial = nullptr;
}

void CCloudShadow::AddLandPatches(const float2& vcShift)
{
    CLandObject* pLand = m_pEnvironment ? m_pEnvironment->GetLand() : nullptr;
    const CCloudObject* pLayer = Layer();
    if (!pLand || !pLayer || !pLand->GetLandMesh())
        return;
    AABB land;
    pLand->GetWorldBounds(land);
    // The patches of the last frame go first, or they would pile up with each Update.
    pLand->ClearCloudShadows();
    // Half the box's diagonal, so the circle drawn with it encloses the land's outline from above.
    const float rL = Length(land.Size()) * 0.5f;
    const float3 cL = land.Center();
    // The land's centre slid by its own height along the light, once each way. A cloud is passed
    // over only when it is out of reach of both points: with radii of 1000 and 300, when both are
    // 1300 or more away.
    const float2 p1 = float2(cL.x, cL.z) - vcShift * cL.y;
    const float2 p2 = float2(cL.x, cL.z) + vcShift * cL.y;
    // The land came from the environment, so the pointer is not null here.
    const float3 light = m_pEnvironment->m_DirLight.Direction;
    for (uint32_t k = 0; k < ShadedClouds(); ++k) {
        const CLOUD& cloud = pLayer->GetClouds()[k];
        const AABB box = TransformAABB(cloud.localBox, cloud.mxWorld);
        const float rC = Length(box.Size()) * 0.5f;
        const float2 cC(box.Center().x, box.Center().z);
        if (std::min(Length(cC - p1), Length(cC - p2)) >= rL + rC)
            continue;
        const CLOUDSHADOWINFO info = cloud.GetShadowInfo(*pLayer);
        CloudShadowPatch patch;
        patch.pTexture = info.pTexture;
        patch.width = info.width;
        patch.depth = info.depth;
        patch.x = info.x;
        patch.z = info.z;
        patch.mxProjection = ShadowProjection(info, light);
        pLand->AddCloudShadowPatch(patch);
    }
}

bool CCloudShadow::Update(const float4x3& mParentWorld)
{
    if (!m_bInitialized)
        return true;
    // Worked out once, so that sea and land use the same shift in a frame.
    const float2 shift = LightShift(m_pEnvironment ? m_pEnvironment->m_DirLight.Direction : float3(0.0f, -1.0f, 0.0f));
    if (m_bShowShadows) {
        AddSeaItems(shift);
        AddLandPatches(shift);
    }
    return CGameObject::Update(mParentWorld);
}

int32_t CCloudShadow::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    // Nothing is queued here; the shadows reach the screen through the sea's items and the land's
    // patches.
    return 0;
}

void CCloudShadow::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    (void)camera;
    (void)pEffect;
    (void)dwParam1;
    (void)dwSubset;
}

// ---- queries --------------------------------------------------------------------

CLOUDSHADOWINFO CCloudShadow::FindCloudAbove(const float3& vcPoint) const
{
    // A layer can only come from an environment, so the check below covers m_pEnvironment too.
    const CCloudObject* pLayer = Layer();
    if (!m_bInitialized || !m_bShowShadows || !pLayer)
        return {};
    const float2 shift = LightShift(m_pEnvironment->m_DirLight.Direction);
    const float3& S = pLayer->scale;
    const float H = pLayer->height;
    const ARRAY<CLOUD>& clouds = pLayer->GetClouds();
    float fBest = 1e12f;
    int32_t nTaken = -1;
    for (uint32_t k = 0; k < ShadedClouds(); ++k) {
        const CLOUD& cloud = clouds[k];
        // A point at or above the layer's height has no cloud over it; the negated test also turns
        // away a height that is not a number.
        if (!(H > vcPoint.y))
            continue;
        // Follows the light from the point up to the layer and measures from the cloud's centre
        // there. With H = 500, a point at x = 1000, y = 0 and a shift of -0.5 meets the layer at
        // 750.
        const float px = (H - vcPoint.y) * shift.x + vcPoint.x - cloud.vcPosition.x;
        const float pz = (H - vcPoint.y) * shift.y + vcPoint.z - cloud.vcPosition.y;
        const float d2 = px * px + pz * pz;
        const float fReach = (cloud.vcScale.x * cloud.vcScale.x + cloud.vcScale.z * cloud.vcScale.z) * (S.x * S.x + S.z * S.z);
        // A cloud is taken when it is nearer than the one held or when the point lies within its
        // own reach, so a later cloud can replace a nearer one: squared distance 400 with a reach
        // of 900 replaces 100. The cloud returned need not cover the point; GetShadowAt settles
        // that with its texture coordinates.
        if (d2 < fBest || d2 < fReach) {
            fBest = d2;
            nTaken = int32_t(k);
        }
    }
    return nTaken < 0 ? CLOUDSHADOWINFO() : clouds[uint32_t(nTaken)].GetShadowInfo(*pLayer);
}

float CCloudShadow::SampleAlpha(const CloudShadowAlphaMap& map, float u, float v)
{
    // An empty or short map reads as alpha 0, which means no shadow.
    if (map.width == 0 || map.height == 0 || map.alpha.size() < size_t(map.width) * map.height)
        return 0.0f;
    const float x = float(map.width) * u, y = float(map.height) * v;
    // u or v of 1 lands one past the last texel: it reads the last one.
    const uint32_t x0 = std::min(uint32_t(std::max(x, 0.0f)), map.width - 1);
    const uint32_t y0 = std::min(uint32_t(std::max(y, 0.0f)), map.height - 1);
    const uint32_t x1 = std::min(x0 + 1, map.width - 1), y1 = std::min(y0 + 1, map.height - 1);
    // The fractions blend the four neighbouring texels. A width of 4 and u = 0.6 give x = 2.4, so
    // texel 2 counts 0.6 and texel 3 counts 0.4. At u = 1 the fraction is 0 and the last texel
    // counts alone.
    const float fx = std::fmod(x, 1.0f), fy = std::fmod(y, 1.0f);
    const auto A = [&map](uint32_t xx, uint32_t yy) { return float(map.alpha[size_t(yy) * map.width + xx]); };
    return (1.0f - fy) * ((1.0f - fx) * A(x0, y0) + fx * A(x1, y0)) + fy * ((1.0f - fx) * A(x0, y1) + fx * A(x1, y1));
}

// Returns 1 for full light down to 0 for full shadow; each case without a usable cloud or texture
// gives 1.
float CCloudShadow::GetShadowAt(const float3& vcPoint) const
{
    if (!m_bInitialized || !m_bShowShadows)
        return 1.0f;
    // The point is relative to the frame's origin, while the search compares with the clouds'
    // plain positions, so the origin is added for this call only.
    const CLOUDSHADOWINFO info = FindCloudAbove(vcPoint + CurrentFrame().vcOrigin);
    // Also catches the empty result, whose height lies far below any point.
    if (vcPoint.y > info.height + 1.0f)
        return 1.0f;
    const CloudShadowAlphaMap* pMap = FindAlphaMap(info.pTexture.Get());
    if (!pMap)
        return 1.0f;
    const float4x3 M = ShadowProjection(info, m_pEnvironment->m_DirLight.Direction);
    // Only the x and z results are needed, as they are the texture coordinates.
    const float u = vcPoint.x * M.m[0][0] + vcPoint.y * M.m[1][0] + vcPoint.z * M.m[2][0] + M.m[3][0];
    const float v = vcPoint.x * M.m[0][2] + vcPoint.y * M.m[1][2] + vcPoint.z * M.m[2][2] + M.m[3][2];
    // Written as a negated range, so coordinates that are not numbers count as outside too.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return 1.0f;
    // Fades the shadow over two units around the cloud's height: 0 at one unit above, 0.5 level
    // with it and 1 from one unit below.
    const float t = std::clamp((info.height + 1.0f - vcPoint.y) * 0.5f, 0.0f, 1.0f);
    // Dividing by 255 brings the byte alpha to 0 to 1. Alpha 128 with strength 0.5 and t = 1 gives
    // about 0.25, so about 0.75 of the light remains.
    const float a = SampleAlpha(*pMap, u, v) * m_fShadowAlpha * t / 255.0f;
    return std::clamp(1.0f - a, 0.0f, 1.0f);
}
