/*
 * Runs the land as a world object, from its stored description to its share of each frame's render
 * queue. Transfer moves the settings to or from an archive, and Init turns them into a land mesh,
 * an outer mesh, sea shadow materials, items and details. Edits do not touch the mesh at once:
 * they leave a pending key, and the next Update passes it to Refresh, which redoes the parts that
 * key stands for. Init uses the same path by setting the key to kRefreshAll and calling Update
 * itself. AddToRenderCycle then queues children, mesh, items, details and cloud shadows, and
 * FreeLand undoes Init so that it can run again.
 */
#include "environment/LandObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "edax/MemberKey.h"
#include "edax/EdaxObjectRef.h"
#include "environment/EnvironmentObject.h"
#include "environment/LandItem.h"
#include "environment/LandTrees.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"
#include "render/EffectCache.h"
#include "render/RedirectEntry.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectRegistry.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>

namespace landobject {

// The land a description record belongs to: the current environment's.
CLandObject* CurrentLand()
{
    CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    // Null when there is no current environment, so callers test the result before they use it.
    return pEnvironment ? pEnvironment->GetLand() : nullptr;
}

// Appends without looking for an existing channel of that name. Callers that rewrite a layer must
// empty its channel array first, or the semantic would be there twice.
void SetChannel(ARRAY<NamedFloatArray>& channels, const char* pszSemantic, const float* pValues, uint32_t nCount)
{
    NamedFloatArray& channel = *channels.AddNew();
    channel.m_sName = pszSemantic;
    for (uint32_t i = 0; i < nCount; ++i)
        channel.m_Values.Add(pValues[i]);
}

// Gives a null reference when there is no device or the name is empty. RefreshLayers stores that
// null too, which keeps the later textures in their expected slots.
RefPtr<API3DBaseTexture> LoadTexture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D && !sName.IsEmpty())
        g_pAPI3D->GetTexture(pTexture, sName, TextureLoadParams());
    return pTexture;
}

} // namespace landobject

// ---- description records ----------------------------------------------------

LANDSUBSETINITDATA::LANDSUBSETINITDATA()
{
    // A new piece is numbered after those the land holds already.
    CLandObject* pLand = landobject::CurrentLand();
    // The number is the held count plus one: with 4 pieces in m_vecSubsets the new name gets
    // number 5. Without a current land mesh_name is left as it was constructed.
    if (pLand)
        FormatNumberPattern(pLand->m_sMeshSequence.c_str(), int(pLand->m_vecSubsets.GetSize()) + 1, mesh_name,
                            "land piece names");
}

void LANDSUBSETINITDATA::Transfer(EdaxArchive& ar)
{
    MemberField(ar, mesh_name, "mesh_name");
    MemberField(ar, texture_name_0, "texture_name_0");
    MemberField(ar, texture_name_1, "texture_name_1");
    MemberField(ar, texture_name_2, "texture_name_2");
    MemberField(ar, noise_texture_name, "noise_texture_name");
    MemberField(ar, texture_scale_0, "texture_scale_0");
    MemberField(ar, texture_scale_1, "texture_scale_1");
    MemberField(ar, texture_scale_2, "texture_scale_2");
    MemberField(ar, noise_texture_scale, "noise_texture_scale");
}

// Reports the land's own member m_vecSubsets instead of dwFieldId, because the refresh compares
// the pending key with keys of the land's members and not with those of a nested record.
void LANDSUBSETINITDATA::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (CLandObject* pLand = landobject::CurrentLand())
        pLand->SetPendingKey(int32_t(MemberKey("m_vecSubsets").Id() & 0x7FFF));
}

void CLandObject::LANDDEFAULT::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sTextureName0, "sTextureName0");
    MemberField(ar, sTextureName1, "sTextureName1");
    MemberField(ar, sTextureName2, "sTextureName2");
    MemberField(ar, sShoreTextureName, "sShoreTextureName");
    MemberField(ar, sNoiseTexture, "sNoiseTexture");
    MemberField(ar, sBumpTexture, "sBumpTexture");
    MemberField(ar, fTextureScale0, "fTextureScale0");
    MemberField(ar, fTextureScale1, "fTextureScale1");
    MemberField(ar, fTextureScale2, "fTextureScale2");
    MemberField(ar, fShoreTextureScale, "fShoreTextureScale");
    MemberField(ar, fNoiseScale, "fNoiseScale");
    MemberField(ar, fBumpScale, "fBumpScale");
}

// The key set here makes RefreshLayers rebuild the shader channels of every layer but foam, which
// is how changed texture scales reach the mesh.
void CLandObject::LANDDEFAULT::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (CLandObject* pLand = landobject::CurrentLand())
        pLand->SetPendingKey(int32_t(MemberKey("m_LandTexDefaults").Id() & 0x7FFF));
}

void CLandObject::LANDFOAMCONFIG::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sSequenceName, "sSequenceName");
    MemberField(ar, fPeriod, "fPeriod");
    MemberField(ar, fAmplitude, "fAmplitude");
    MemberField(ar, vcScale, "vcScale");
}

// This key makes RefreshLayers rewrite the foam layer's scale and amplitude channels. The sequence
// name and the period are handed to the mesh in Init, when it is built.
void CLandObject::LANDFOAMCONFIG::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (CLandObject* pLand = landobject::CurrentLand())
        pLand->SetPendingKey(int32_t(MemberKey("m_FoamCfg").Id() & 0x7FFF));
}

// ---- the land -----------------------------------------------------------------

const char CLandObject::TYPEID[] = "CLandObject::TYPEID";

// The land's body sits in the land's collision group, which vessels,
// aircraft and their shots run into and which hulls take as ground.
CLandObject::CLandObject(IEnvironment* pEnvironment)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_LAND), m_pItems(std::make_unique<CLandItem>(this)),
      m_pEnvironment(pEnvironment)
{
    m_pTypeId = TYPEID;
    m_sName = "LandObject";
    // The coast is no fighting object: the lists searched for targets leave it out.
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kAll, this);
    // Derives the fade pair from the default distances, so it is valid before the first refresh.
    ComputeFade();
}

CLandObject::~CLandObject()
{
    // Runs in the destructor body, while m_pItems still exists; FreeLand uses it without a null
    // test.
    FreeLand();
    m_vecDetails.Clear();
}

// Knows the class id "Trees" only and returns null for others. The object is made once and stays
// owned by m_pTrees, so a second request returns the same pointer and the caller must not delete
// it.
EdaxStruct* CLandObject::CreateItem(const StringA& sClassId)
{
    if (!(sClassId == StringA("Trees")))
        return nullptr;
    if (!m_pTrees) {
        m_pTrees = std::make_unique<CLandTrees>(sClassId);
        m_pTrees->m_sClassId = sClassId;
        m_pTrees->SetLand(this);
    }
    return m_pTrees.get();
}

// A detail's kind is tested as bits of m_eBehaviour. Null is accepted and counts as disabled, so
// loops over m_vecDetails need no null test of their own.
bool CLandObject::IsEnabled(const CAbstractLandEnvironment* pDetail) const
{
    return pDetail && (pDetail->GetKind() & m_eBehaviour) != 0;
}

// Returns the first detail whose kind equals dwFlag exactly, and null while the behaviour bit is
// off, even if such a detail exists. Pass a single kind: a mix of two bits matches only a detail
// whose kind is that same mix.
CAbstractLandEnvironment* CLandObject::GetDetail(uint32_t dwFlag) const
{
    if (!(m_eBehaviour & dwFlag))
        return nullptr;
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (pDetail && pDetail->GetKind() == dwFlag)
            return pDetail;
    return nullptr;
}

void CLandObject::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    MemberField(ar, m_eBehaviour, "m_eBehaviour", EDAX_F_FLAGS, StringA(kBehaviourFlags));
    // m_pItems can be dereferenced here because the constructor creates it and FreeLand releases
    // its contents without resetting the pointer.
    MemberField(ar, static_cast<EdaxStruct&>(*m_pItems), "m_LandItems");
    MemberField(ar, m_vecDetails, "m_vecDetails");
    MemberField(ar, static_cast<EdaxStruct&>(m_LandTexDefaults), "m_LandTexDefaults");
    MemberField(ar, m_vecSubsets, "m_vecSubsets");
    MemberField(ar, m_sOuterLandMesh, "m_sOuterLandMesh");
    MemberField(ar, static_cast<EdaxStruct&>(m_FoamCfg), "m_FoamCfg");
    MemberField(ar, m_mxLocal, "m_mxLocal");
    MemberField(ar, m_sTextureColorMap, "m_sTextureColorMap");
    MemberField(ar, m_sRadarMapTexture, "m_sRadarMapTexture");
    MemberField(ar, m_sMeshSequence, "m_sMeshSequence");
    MemberField(ar, m_sLandPhysModel, "m_sLandPhysModel");
    MemberField(ar, m_vcAmbient, "m_vcAmbient", EDAX_F_COLOR);
    MemberField(ar, noise_blend_weight, "noise_blend_weight");
    MemberField(ar, noise_blend_dist, "noise_blend_dist");
    MemberField(ar, m_fBumpSpecularWeight, "m_fBumpSpecularWeight");
    MemberField(ar, m_fBumpSpecularPower, "m_fBumpSpecularPower");
    MemberField(ar, m_fBumpSpecularBottom, "m_fBumpSpecularBottom");
    MemberField(ar, m_fBumpSpecularTop, "m_fBumpSpecularTop");
    MemberField(ar, m_fDarknessFactor, "m_fDarknessFactor");
    MemberField(ar, land_fade_near_dist, "land_fade_near_dist");
    MemberField(ar, land_fade_far_dist, "land_fade_far_dist");
    MemberField(ar, land_cloud_shadow_alpha, "land_cloud_shadow_alpha");
    MemberField(ar, workaround_file_name, "workaround_file_name");
    MemberField(ar, m_vecAttachments, "m_vecAttachments");
    MemberField(ar, m_sSeaShadowD, "m_sSeaShadowD");
    MemberField(ar, m_sSeaShadowF, "m_sSeaShadowF");
    MemberField(ar, m_sSea3Shadow, "m_sSea3Shadow");
    MemberField(ar, m_vcSeaShadowColor, "m_vcSeaShadowColor", EDAX_F_COLOR);
    // After reading, m_mxLocal may have changed, so actors that are already loaded are moved to
    // it. Actors loaded later get the same pose in Init.
    if (!ar.IsWriting()) {
        CPhysModel* pModel = GetPhysModel();
        for (uint32_t i = 0; pModel && i < pModel->GetActorCount(); ++i)
            pModel->GetActor(i)->SetGlobalPose(m_mxLocal);
    }
}

void CLandObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    CAbstractInteractiveObject::ReadFromEditor(dwFieldId, pControl);
    // Keeps the low 15 bits only. The member keys this is compared with in Refresh and
    // RefreshLayers are masked the same way, and the masks must stay equal or no key would match.
    m_nPendingKey = int32_t(dwFieldId & 0x7FFF);
}

// The environment given at construction comes first, then the current one; with neither the floor
// is taken as -100.
float CLandObject::GetFloorHeight() const
{
    if (m_pEnvironment)
        return m_pEnvironment->GetFloorHeight();
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->GetFloorHeight() : -100.0f;
}

// Turns the two distances into a line, scale * d + offset, that is 1 at the near distance and 0 at
// the far one. With near 100 and far 300 the span is 200, the scale -0.005 and the offset 1.5: d =
// 100 gives 1, d = 300 gives 0. Equal distances make the span zero, hence SafeReciprocal.
void CLandObject::ComputeFade()
{
    const float fSpan = land_fade_far_dist - land_fade_near_dist;
    m_fFadeScale = -SafeReciprocal(fSpan);
    m_fFadeOffset = land_fade_far_dist * SafeReciprocal(fSpan);
}

void CLandObject::InstallMaterialRedirects() const
{
    if (!g_pAPI3D)
        return;
    // Shader models are folded onto those the material names are built for: 12 and 13 become 11,
    // 21 to 29 become 20, others pass unchanged. Model 13 thus leads to
    // "Environment/Land/LandTop11". Shore and surf use one name for all models.
    int nModel = g_pAPI3D->GetShaderModel();
    if (nModel == 12 || nModel == 13)
        nModel = 11;
    else if (nModel >= 21 && nModel <= 29)
        nModel = 20;
    EffectCache& effects = g_pAPI3D->GetEffectCache();
    effects.SetMaterialRedirect({"LandTop", FormatString("Environment/Land/LandTop%02d", nModel)});
    effects.SetMaterialRedirect({"LandShore", "Environment/Land/LandShore"});
    effects.SetMaterialRedirect({"LandMid", FormatString("Environment/Land/LandMid%02d", nModel)});
    effects.SetMaterialRedirect({"LandBottom", FormatString("Environment/Land/LandBottom%02d", nModel)});
    effects.SetMaterialRedirect({"surf", "Environment/Land/surf"});
}

void CLandObject::LoadSeaShadows()
{
    // All three slots are emptied first, so materials of an earlier water mode do not linger. They
    // stay empty without a device or a sea; mode 1 fills slots 0 and 1, the other modes slot 2.
    for (RefPtr<API3DMaterial>& pMaterial : m_apSeaShadow)
        pMaterial = nullptr;
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    const CWaterObject* pSea = pEnvironment ? pEnvironment->GetSea() : nullptr;
    if (!g_pAPI3D || !pSea)
        return;
    EffectCache& effects = g_pAPI3D->GetEffectCache();
    if (pSea->m_dwWaterMode == 1) {
        // The templates' placeholders are resolved by name, never by printf.
        m_apSeaShadow[0] = g_pAPI3D->GetMaterial(effects.ResolveShaderModelFileName(0, m_sSeaShadowD), nullptr);
        m_apSeaShadow[1] = g_pAPI3D->GetMaterial(effects.ResolveShaderModelFileName(0, m_sSeaShadowF), nullptr);
        return;
    }
    StringA sName = m_sSea3Shadow;
    // Works on a copy, so the stored name keeps its form. The pattern leaves out the first letter,
    // so both "Sea3/" and "sea3/" are turned to their 4 counterparts.
    if (pSea->m_dwWaterMode == 4)
        sName.Replace("ea3/", "ea4/");
    m_apSeaShadow[2] = g_pAPI3D->GetMaterial(sName, nullptr);
}

// Builds the land from the current settings and may be called again, since it frees the previous
// build first. The order matters: the mesh must exist before the full refresh, and the refresh
// runs before items are built and details are initialised.
void CLandObject::Init()
{
    FreeLand();
    CPhysModel* pModel = GetPhysModel();
    // FreeLand leaves the physics model alone, so the actor count is tested to keep a repeated
    // Init from loading the same model again.
    if (pModel && pModel->GetActorCount() == 0 && !m_sLandPhysModel.IsEmpty()) {
        pModel->Load(m_sLandPhysModel);
        for (uint32_t i = 0; i < pModel->GetActorCount(); ++i)
            pModel->GetActor(i)->SetGlobalPose(m_mxLocal);
    }
    InstallMaterialRedirects();
    ComputeFade();
    if (!m_sOuterLandMesh.IsEmpty()) {
        auto* pOuter = new CGameObject(GetSceneObject(m_sOuterLandMesh.c_str()));
        pOuter->GetLocalMatrix() = m_mxLocal;
        // The outer mesh hangs on the root and not on the land. The child loop in FreeLand
        // therefore does not reach it, and m_pOuterMesh is kept to release it there.
        if (CRootObject* pRoot = CRootObject::Current())
            pRoot->AttachChild(pOuter);
        m_pOuterMesh = pOuter;
    }
    // One entry per description record, in order, so a piece's index in the mesh is its index in
    // m_vecSubsets.
    ARRAY<StringA> aFiles;
    for (const LANDSUBSETINITDATA& piece : m_vecSubsets)
        aFiles.Add(piece.mesh_name);
    CLandMesh::BuildOptions options;
    options.bKeepTexCoordTrees = (m_eBehaviour & ItemsBit) != 0;
    options.sSurfFrames = m_FoamCfg.sSequenceName;
    options.fSurfPeriod = m_FoamCfg.fPeriod;
    options.surf.sMeshSequence = m_sMeshSequence;
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    if (const CWaterObject* pSea = pEnvironment ? pEnvironment->GetSea() : nullptr) {
        // A borrowed pointer: the sea keeps ownership of the height sequence. Without a sea the
        // surf source keeps its defaults apart from the mesh sequence.
        options.surf.pSequence = pSea->m_pHeightSequence.get();
        options.surf.fAmplitude = pSea->m_fAmplitude;
        options.surf.fHeightPeriod = pSea->m_fHeightPeriod;
        options.surf.sHeightSequence = pSea->m_sHeightSequence;
    }
    m_pLandMesh = new CLandMesh(aFiles, options);
    m_nPendingKey = kRefreshAll;
    LoadSeaShadows();
    InitCloudShadows();
    ClearQueryCaches();
    // Carries out the pending full refresh at once, so layer textures, channels and the land
    // matrices are set before the items and details below start.
    Update(float4x3::Identity());
    if (m_eBehaviour & ItemsBit)
        m_pItems->Build();
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (IsEnabled(pDetail))
            pDetail->Init();
    // Records the starting eye position, so a camera that has not moved since does not trigger the
    // movement work in AddToRenderCycle.
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        m_vcLastCameraPos = pCamera->GetEyePosition();
    m_pRadarMap = landobject::LoadTexture(m_sRadarMapTexture);
}

// Can be called on a land that was never built or is already freed, as each step copes with having
// nothing to release. Init and the destructor both rely on this.
void CLandObject::FreeLand()
{
    m_pItems->Release();
    if (m_pLandMesh) {
        m_pLandMesh->Release();
        m_pLandMesh = nullptr;
    }
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    if (CAbstract3DObject* pOuter = m_pOuterMesh.Get())
        pOuter->Release();
    m_pOuterMesh = nullptr;
    for (RefPtr<API3DMaterial>& pMaterial : m_apSeaShadow)
        pMaterial = nullptr;
    ClearCloudShadows();
    m_aPieceShadows.clear();
    ClearQueryCaches();
}

// The land is placed by m_mxLocal; the parent matrix is only passed on to the items. Until a mesh
// exists nothing happens and a pending key simply waits. It returns true in every case, which in a
// child loop like the one below means the object is kept.
bool CLandObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    if (!m_pLandMesh)
        return true;
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    float4x3 mShifted = m_mxLocal;
    // The mesh is shifted by the frame origin in x and z only, while children are shifted in y as
    // well. With the origin at (1000, 5, 2000) and the land at (1200, 0, 2000), the mesh goes to
    // (200, 0, 0) and the children's parent to (200, -5, 0).
    mShifted.m[3][0] -= vcOrigin.x;
    mShifted.m[3][2] -= vcOrigin.z;
    m_pLandMesh->Update(mShifted);
    if (m_eBehaviour & ItemsBit)
        m_pItems->Update(mParentWorld);
    m_mxWorld = m_mxLocal;
    if (m_nPendingKey != kNothingPending)
        Refresh();
    float4x3 mChildren = m_mxLocal;
    mChildren.m[3][0] -= vcOrigin.x;
    mChildren.m[3][1] -= vcOrigin.y;
    mChildren.m[3][2] -= vcOrigin.z;
    for (uint32_t i = 0; i < GetChildCount();) {
        if (GetChild(i)->Update(mChildren))
            ++i;
        else
            ReleaseChildAt(i);
    }
    return true;
}

void CLandObject::Refresh()
{
    // Must come before RefreshLayers, which copies the fade pair into the layers' channels.
    ComputeFade();
    RefreshLayers();
    if (m_nPendingKey == kRefreshAll || m_nPendingKey == int32_t(MemberKey("m_vecAttachments").Id() & 0x7FFF))
        RefreshAttachments();
    // Matrices and caches are renewed before the two point lookups below, so these run with the
    // current placement and no earlier results.
    m_mxLandToWorld = m_mxLocal;
    m_mxWorldToLand = InverseAdjugate(m_mxLocal);
    ClearQueryCaches();
    float3 vcNormal;
    float3 p1;
    float3 p2;
    GetPointAtTexCoord({0.5f, 0.5f}, vcNormal, p1);
    GetPointAtTexCoord({0.57f, 0.57f}, vcNormal, p2);
    m_vcColorMapAnchor = {p1.x, p1.z};
    m_vcColorMapStep = {(p2.x - p1.x) * 0.07f, (p2.z - p1.z) * 0.07f};
    // Cleared last, since RefreshLayers and the attachment test above still read the key.
    m_nPendingKey = kNothingPending;
}

// Replaces all children of the land, not just those made from m_vecAttachments, so a child
// attached by other means is lost at a full refresh.
void CLandObject::RefreshAttachments()
{
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    for (const StringA& sFile : m_vecAttachments)
        AttachChild(new CGameObject(GetSceneObject(sFile.c_str())));
}

// Needs m_pLandMesh, which Update has tested before calling Refresh. The key selects the work:
// layer channels for the colour map and default textures, foam channels for the foam settings,
// everything for kRefreshAll. The specular values are copied whatever the key is.
void CLandObject::RefreshLayers()
{
    const int32_t nKey = m_nPendingKey;
    const int32_t nColorMapKey = int32_t(MemberKey("m_sTextureColorMap").Id() & 0x7FFF);
    const int32_t nDefaultsKey = int32_t(MemberKey("m_LandTexDefaults").Id() & 0x7FFF);
    const int32_t nFoamKey = int32_t(MemberKey("m_FoamCfg").Id() & 0x7FFF);
    const bool bAll = nKey == kRefreshAll;
    if (bAll || nKey == nColorMapKey)
        m_pColorMap = BlendColorMap(m_sTextureColorMap);
    const LANDDEFAULT& tex = m_LandTexDefaults;
    const float fNoiseDistr = SafeReciprocal(noise_blend_dist);
    const float afFade[2] = {m_fFadeScale, m_fFadeOffset};
    if (bAll || nKey == nDefaultsKey || nKey == nColorMapKey) {
        for (uint32_t nLayer = 0; nLayer < CLandMesh::kLayerCount; ++nLayer) {
            CLandMesh::LandLayer& layer = m_pLandMesh->GetLayer(nLayer);
            const bool bShoreOrMid = nLayer == CLandMesh::Shore || nLayer == CLandMesh::Mid;
            // Foam takes its values from m_FoamCfg in the block further down.
            if (nLayer == CLandMesh::Foam)
                continue;
            if (bAll) {
                layer.aTextures.SetSize(0);
                // The order of the Add calls fixes the slots. Shore and mid get colour map 0,
                // shore texture 1, noise 2, bump 3; the other layers get colour map 0, three
                // textures 1 to 3, noise 4, bump 5.
                layer.aTextures.Add(m_pColorMap);
                if (bShoreOrMid) {
                    layer.aTextures.Add(landobject::LoadTexture(tex.sShoreTextureName));
                } else {
                    for (const StringA* pName : {&tex.sTextureName0, &tex.sTextureName1, &tex.sTextureName2})
                        layer.aTextures.Add(landobject::LoadTexture(*pName));
                }
                layer.aTextures.Add(landobject::LoadTexture(tex.sNoiseTexture));
                layer.aTextures.Add(landobject::LoadTexture(tex.sBumpTexture));
            }
            layer.aChannels.SetSize(0);
            // Shore gets one texture scale, mid none, and the remaining layers three.
            if (nLayer == CLandMesh::Shore) {
                landobject::SetChannel(layer.aChannels, "SS_TEXSCALE", &tex.fShoreTextureScale, 1);
            } else if (!bShoreOrMid) {
                landobject::SetChannel(layer.aChannels, "SS_TEXSCALE0", &tex.fTextureScale0, 1);
                landobject::SetChannel(layer.aChannels, "SS_TEXSCALE1", &tex.fTextureScale1, 1);
                landobject::SetChannel(layer.aChannels, "SS_TEXSCALE2", &tex.fTextureScale2, 1);
            }
            landobject::SetChannel(layer.aChannels, "SS_NOISESCALE", &tex.fNoiseScale, 1);
            landobject::SetChannel(layer.aChannels, "SS_NOISEWEIGHT", &noise_blend_weight, 1);
            landobject::SetChannel(layer.aChannels, "SS_NOISEDISTR", &fNoiseDistr, 1);
            landobject::SetChannel(layer.aChannels, "SS_HIDEDISTSQ", afFade, 2);
        }
    }
    if (bAll || nKey == nFoamKey) {
        CLandMesh::LandLayer& foam = m_pLandMesh->GetLayer(CLandMesh::Foam);
        // Gives the foam layer one empty texture slot, but leaves textures it already has in
        // place.
        if (bAll && foam.aTextures.IsEmpty())
            foam.aTextures.AddNew();
        foam.aChannels.SetSize(0);
        // Reads two floats starting at x, so y must directly follow x in the type of vcScale.
        landobject::SetChannel(foam.aChannels, "SS_SCALE", &m_FoamCfg.vcScale.x, 2);
        landobject::SetChannel(foam.aChannels, "SS_AMP", &m_FoamCfg.fAmplitude, 1);
    }
    // The five values must keep this order, as m_afSpecular is a plain array with no names for its
    // entries.
    const float afSpecular[5] = {m_fBumpSpecularWeight, m_fBumpSpecularPower, m_fBumpSpecularBottom,
                                 m_fBumpSpecularTop, m_fDarknessFactor};
    std::copy(afSpecular, afSpecular + 5, m_pLandMesh->m_afSpecular);
}

// Children are queued first, even when there is no mesh or the camera has no pass flags. A pass
// with none of the low four flags gets the mesh in addition and nothing more; items, details and
// cloud shadows need one of those flags.
int32_t CLandObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->AddToRenderCycle(camera, 0, -1);
    if (!m_pLandMesh || camera.GetPassFlags() == 0)
        return 0;
    m_pLandMesh->AddToRenderCycle(camera, 0, CLandMesh::SelectLevel(camera));
    if ((camera.GetPassFlags() & 0xFu) == 0)
        return 0;
    if ((m_eBehaviour & ItemsBit) && !camera.IsUnderWater())
        m_pItems->AddToRenderCycle(camera, nVisibility, -1);
    const float3 vcEye = camera.GetEyePosition();
    // Any change of the eye position counts as movement. The work is done before the details are
    // queued below, so they are queued for the new position. The stored position is shared by all
    // cameras that get this far, so alternating between two distant ones counts as movement each
    // time.
    if (!(vcEye == m_vcLastCameraPos)) {
        if (m_eBehaviour & ItemsBit)
            m_pItems->CollectPatchesAt(vcEye.x, vcEye.z);
        for (CAbstractLandEnvironment* pDetail : m_vecDetails)
            if (IsEnabled(pDetail))
                pDetail->OnCameraMoved(vcEye, camera);
        m_vcLastCameraPos = vcEye;
    }
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (IsEnabled(pDetail))
            pDetail->AddToRenderCycle(camera, 1, -1);
    QueueCloudShadows(camera);
    return 0;
}

// Returns one of three coarse steps instead of a measured distance: 0 if IsNearLand accepts the
// eye at 25, 15 if only at 60, else 50. The narrow test must come first, because an eye near
// enough for 25 should not end up with 15.
float CLandObject::GetDistanceToCamera(ICamera& camera)
{
    const float3 vcEye = camera.GetEyePosition();
    if (IsNearLand(vcEye, 25.0f))
        return 0.0f;
    return IsNearLand(vcEye, 60.0f) ? 15.0f : 50.0f;
}
