/*
 * Sets up and draws the projected-grid sea that also reads scene depth and a copy of the back
 * buffer. Init publishes the grid size, then creates the reflection cube with its cameras, the
 * materials and the rest. Each frame AddToRenderCycle comes first: it fits the projector to the
 * camera and the highest water, gathers the patches and queues the grid. DrawQueuedItem then draws
 * the grid and the surface patches with that projector, and empties the patches and heights for
 * the next round.
 */
#include "water/Sea4Object.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/API3DCubeTexture.h"
#include "render/API3DSurface.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "view/TargetParams.h"
#include "water/HeightDesignerDX10.h"
#include "water/Sea4Helper.h"
#include "water/SeaGridValues.h"
#include "water/SeaProjector.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "world/CRootObject.h"
#include "world/CubeReflectCameras.h"
#include "world/RenderList.h"

#include <algorithm>

namespace sea4object {

constexpr uint32_t kDepthCubeUsage = 0x120000;
constexpr uint32_t kL8 = 28;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kBeginFlags = 6;
// Face 3, the downward one in Direct3D's face order, is left out and gets no camera; the clear in
// CreateReflection gives it defined contents.
constexpr int32_t kCubeFaces[5] = {0, 1, 2, 4, 5};

} // namespace sea4object

CSea4Object::CSea4Object(CWaterObject* pOwner) : CSea3Object(pOwner, std::make_unique<CSea4Helper>(), 4) {}

CSea4Object::~CSea4Object()
{
    CSea4Object::ReleaseResources();
    m_pDepthCube.Reset();
}

uint32_t CSea4Object::QualityGridSize(uint32_t dwQuality) noexcept
{
    switch (dwQuality) {
    case 0: return 120;
    case 1: return 170;
    case 2: return 240;
    default: return 150;
    }
}

// Init hands these sides to PublishSeaGrid, so call this before Init for the new size to take
// effect there.
void CSea4Object::SetQualityGridSize(uint32_t dwQuality) { quad_size_x = quad_size_z = QualityGridSize(dwQuality); }

// The edge follows the shorter side of the back buffer, capped at 1024. For 1920 x 1080, quality 0
// gives 270, quality 1 gives 360, and higher values give 1024 instead of 1080. A zero or negative
// side gives 0, and then no reflection is made.
uint32_t CSea4Object::GetSea4ReflectionSize(int32_t nWidth, int32_t nHeight, uint32_t dwQuality) noexcept
{
    const uint32_t s = uint32_t(std::max(std::min(nWidth, nHeight), 0));
    return std::min(dwQuality == 0 ? s / 4 : dwQuality == 1 ? s / 3 : s, 1024u);
}

HeightDesignerDX10* CSea4Object::GetDesignerDX10() const noexcept
{
    return dynamic_cast<HeightDesignerDX10*>(m_pHelper->GetDesigner());
}

bool CSea4Object::Init()
{
    // Releasing first makes a repeated Init start afresh, and it also sizes m_Textures, which
    // CreateReflection indexes. It has to precede PublishSeaGrid because it clears the grid.
    ReleaseResources();
    m_dwRenderFlags = 0;
    // Nothing draws without a device (a server, a tool): no sea, no fault.
    if (!g_pAPI3D || !PublishSeaGrid(quad_size_x, quad_size_z))
        return false;
    SetCurrentSea4(this);
    TextureLoadParams windParams;
    windParams.MipLevels = 1;
    windParams.Format = int32_t(sea4object::kL8);
    g_pAPI3D->GetTexture(m_pHelper->m_pWindMap, m_Properties.sWindMapTexture, windParams);
    CreateReflection();
    LoadMaterials("Environment/Sea4");
    return FinishInit();
}

void CSea4Object::CreateReflection()
{
    const uint32_t n =
        GetSea4ReflectionSize(g_pAPI3D->m_nBackBufferWidth, g_pAPI3D->m_nBackBufferHeight, WaterQuality::Get());
    if (n == 0)
        return;
    g_pAPI3D->CreateCubeTextureDesc(m_Textures[1], MakeTargetParams(n, n, kCubeFormat));
    if (!m_Textures[1])
        return;
    const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    g_pAPI3D->ClearTexture(m_Textures[1].Get(), &zero, nullptr);
    TextureLoadParams depth = MakeTargetParams(n, n, kDepthFormat);
    depth.Usage = sea4object::kDepthCubeUsage;
    g_pAPI3D->CreateCubeTextureDesc(m_pDepthCube, depth);
    ICamera* pSource = CurrentFrame().pCamera;
    for (int32_t face : sea4object::kCubeFaces)
        if (ICamera* pCamera = CreateCubeReflectCamera(RenderTargetSet(m_Textures[1], CubeDepth(n, face), face), pSource))
            m_CubeCameras.Add(pCamera);
}

RefPtr<API3DSurface> CSea4Object::CubeDepth(uint32_t n, int32_t face)
{
    API3DCubeTexture* pCube = m_pDepthCube ? m_pDepthCube->AsCubeTexture() : nullptr;
    // Prefers the matching face of the depth cube; if any step of that fails, the shared surface
    // is used. That one is created on the first such call and reused for the other faces, which
    // all have the same edge n.
    if (pCube)
        if (RefPtr<API3DBaseTexture> pFace = pCube->GetFaceSurface(uint32_t(face), 0))
            if (API3DSurface* pSurface = pFace->AsSurface())
                return RefPtr<API3DSurface>(pSurface);
    // A device without depth cubes: the faces share one depth surface.
    if (!m_pFaceDepth)
        g_pAPI3D->CreateDepthStencilSurface(m_pFaceDepth, n, n, kDepthFormat, 0, 0, true);
    return m_pFaceDepth;
}

void CSea4Object::ReleaseResources()
{
    ClearSeaGrid();
    // Another sea may have become the current one since, and its registration must survive this
    // release.
    if (SeaGrid().pCurrentSea4 == this)
        SetCurrentSea4(nullptr);
    m_pSeaMaterial.Reset();
    m_PassMaterials.pPaths.Reset();
    m_PassMaterials.pFoamTrail.Reset();
    if (m_pHelper)
        m_pHelper->ReleaseResources();
    // The cameras were created to render into the reflection cube and its depth, so they go before
    // those are reset.
    DestroyCubeCameras();
    // The screen texture stays with the helper's target: entry 0 is kept.
    m_Textures.SetSize(m_nTextures);
    for (uint32_t i = 1; i < m_nTextures; ++i)
        m_Textures[i].Reset();
    m_pDepthCube.Reset();
    m_pFaceDepth.Reset();
}

void CSea4Object::EnableCubeCameras(bool bEnable)
{
    for (ICamera* pCamera : m_CubeCameras)
        pCamera->SetEnabled(bEnable);
}

int32_t CSea4Object::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if ((camera.GetPassFlags() & 0xF) == 0 || !m_pGridIndices)
        return 0;
    const CWaterObject* pWater = GetWater();
    // The projector needs the highest water the camera may meet, so the level starts at the
    // water's amplitude and GetUpperSeaLevel raises it.
    float level = pWater ? pWater->m_fAmplitude : 0.0f;
    GetUpperSeaLevel(camera, level);
    const bool bVisible = UpdateSeaProjector(camera, level, m_Properties.fMinProjAspect);
    // The reflection cameras draw only while some sea is in view.
    EnableCubeCameras(bVisible);
    if (!bVisible)
        return 0;
    // The passes add their patches before the index upload, and the upload comes before the grid
    // is queued, since the queued draw also draws the patches.
    AddWaveTrailPatches(camera);
    AddDropPatches(camera);
    AddFoamTrailPatches(camera);
    AddProjectedEffectPatches(camera);
    m_pHelper->AddToRenderCycle(camera, 1, -1);
    m_pHelper->UploadPatchIndices();
    if (RenderList* pList = camera.GetRenderList())
        SubmitDrawStream(*pList, m_pSeaMaterial, m_Textures, m_pGridIndices, this, CRootObject::Current(), 0, 0,
                         m_dwRenderFlags | kGridMask, m_GridStream);
    return 0;
}

void CSea4Object::PreparePatchEffect(API3DEffect& effect) const
{
    // The default technique is set explicitly in the other case, because an effect keeps the
    // technique chosen for an earlier draw.
    const bool bDepth = g_pAPI3D && g_pAPI3D->m_CurrentTargets.GetDepthStencil();
    if (bDepth && effect.m_mapTechniques.count(kAlternativeTechnique))
        effect.SetTechnique(kAlternativeTechnique);
    else
        effect.SetDefaultTechnique();
}

void CSea4Object::BindPatchHeights(API3DEffect& effect)
{
    CSea3Object::BindPatchHeights(effect);
    effect.SetTextureParameter(effect.GetParameterBySemantic("TEX_DEFERRED", API3DHANDLE::None()),
                               m_Textures[0].Get());
}

void CSea4Object::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    HeightDesigner* pDesigner = m_pHelper->GetDesigner();
    if (!pEffect || !g_pAPI3D || !pDesigner)
        return;
    const float3 look = camera.GetLookVector();
    ComputeSeaRotation(look.x, look.z);
    if (auto* pCamera = dynamic_cast<CCamera*>(&camera)) {
        // Entry 3 is refreshed before the list goes to the effect, so the grid samples this
        // camera's copy. Other camera types leave the effect's textures as they were.
        m_Textures[3] = pCamera->GetBackBufferCopy();
        pEffect->SetTextureList(m_Textures);
    }
    const float scattering = ScatteringIntensity();
    pDesigner->BindHeightTexture(*pEffect);
    // The scene's depth as the water object's depth pass drew it.
    pEffect->SetTextureParameter(pEffect->GetParameterByName("DEPTH_BUFFER", API3DHANDLE::None()),
                                 m_pHelper->GetTextures()[3].Get());
    pEffect->SetValueBySemantic("SS_SEA_SCATTERING_INTENSITY", &scattering, 1);
    SetCommonValues(*pEffect);
    const SEA_PROJECTOR& proj = SeaProjector();
    pEffect->SetValueBySemantic("SS_HORIZON_PROJ_MX", &proj.vcHorizonProj, 4);
    pEffect->SetValueBySemantic("SS_PROJ_MX", &proj.mxProj, 9);
    const CWaterObject* pWater = GetWater();
    const float amp = pWater ? pWater->m_fAmplitude : 0.0f;
    pEffect->SetValueBySemantic("SS_SEA_AMP", &amp, 1);
    SemanticValues values;
    values.pSpotLights = &m_SpotLights;
    pEffect->ApplySemanticValues(values);
    g_pAPI3D->DrawIndexedPrimitive(sea4object::kTriangleList, 0, 0, m_nVertices, 0, m_nTriangles);
    // The effect arrives already begun. It is closed here because DrawSurfacePatches begins
    // effects of its own, then reopened below so that the caller gets it back in the state it was
    // passed in.
    pEffect->EndPass();
    pEffect->End();
    DrawSurfacePatches(camera);
    uint32_t nPasses = 0;
    pEffect->Begin(&nPasses, sea4object::kBeginFlags);
    pEffect->BeginPass(0);
    // Patches and heights are cleared only now, as the draws above still read them.
    m_pHelper->ClearPatches();
    if (HeightDesignerDX10* pDesigner10 = GetDesignerDX10())
        pDesigner10->ClearHeights();
}
