// The layers floating in the underwater view: specks and bubbles on the
// weather's rain quads, slanted light shafts of their own, and the water
// that runs down the lens after the camera surfaces.
#include "environment/UnderWater.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/LightProjection.h"
#include "environment/WeatherObject.h"
#include "platform/os/Random.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/DeviceLockGuard.h"
#include "render/TextureLoadParams.h"
#include "render/VERTEXDECLARATION.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "view/CCamera.h"
#include "view/CMainCamera.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace underwaterlayers {

float RandomUnit()
{
    // The divisor makes a draw of 32767 exactly 1, so the upper end is included; callers that
    // scale the result have to allow for it.
    return float(os::Random::Next()) / 32767.0f;
}

// The stream stride the material's vertex declaration asks for; the
// fallback without one.
uint32_t MaterialStride(const RefPtr<API3DMaterial>& pMaterial, uint32_t dwFallback)
{
    if (pMaterial && pMaterial->m_pDecl) {
        const uint32_t dwStride = GetStreamStride(*pMaterial->m_pDecl, 0);
        // A declaration with no size for stream 0 counts as none, so the subset never gets a
        // stride of zero from here.
        if (dwStride > 0)
            return dwStride;
    }
    return dwFallback;
}

RefPtr<API3DMaterial> LoadMaterial(const StringA& sName)
{
    // Without a device the result is null, and the layer is then built with no material.
    return g_pAPI3D ? g_pAPI3D->GetMaterial(sName, nullptr) : RefPtr<API3DMaterial>();
}

RefPtr<API3DBaseTexture> LoadTexture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, sName, TextureLoadParams());
    return pTexture;
}

void EnsureRainQuads(CWeatherObject& weather)
{
    // Specks and bubbles share these quads, so whichever layer is set up first builds them and the
    // other finds them ready.
    if (!weather.IsBuilt())
        weather.BuildRainGeometry();
}

// Named once: the frame looks the effect up without building a name.
const StringA& TrickleEffectName()
{
    static const StringA s_sName(CEnvironmentObject::UNDERWATER::TRICKLES::kEffectName);
    return s_sName;
}

PostEffectQueue* QueueOf(const ICamera& camera)
{
    // Only a CCamera can carry a queue; for another kind of camera, or one whose post effects are
    // no PostEffectQueue, the result is null, which callers test.
    const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
    return pCamera ? dynamic_cast<PostEffectQueue*>(pCamera->GetPostEffects()) : nullptr;
}

// The player's view draws straight into the back buffer unless something
// needs its frame; once it has dived, the water that will run down its lens
// as it surfaces needs the frame in a target of its own. Asked once: a
// camera that cannot give one is not asked again.
PostProcessing::PostEffect* GiveLens(ICamera& camera)
{
    auto* pMain = dynamic_cast<CMainCamera*>(&camera);
    if (!pMain || !g_pAPI3D)
        return nullptr;
    {
        // The device lock is held only while the camera changes its targets and is given back
        // before the queue is searched.
        DeviceLockGuard guard(g_pAPI3D->GetLock());
        pMain->KeepOwnTargets();
    }
    // Searched after KeepOwnTargets, so an effect that the call brought in is found in the same
    // frame.
    PostEffectQueue* pQueue = QueueOf(camera);
    return pQueue ? pQueue->FindEffect(TrickleEffectName()) : nullptr;
}

} // namespace underwaterlayers

// ---- specks -----------------------------------------------------------------------

void CEnvironmentObject::UNDERWATER::DREG::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sTexture, "sTexture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, sTechnique, "sTechnique", EDAX_F_KEEP);
    MemberField(ar, vcEmmiterSize, "vcEmmiterSize", EDAX_F_KEEP);
    MemberField(ar, fScale, "fScale", EDAX_F_KEEP);
    MemberField(ar, fRandomScale, "fRandomScale", EDAX_F_KEEP);
    MemberField(ar, vcSpeed, "vcSpeed", EDAX_F_KEEP);
    MemberField(ar, vcRandomSpeed, "vcRandomSpeed", EDAX_F_KEEP);
    MemberField(ar, vcColor, "vcColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

void CEnvironmentObject::UNDERWATER::DREG::WriteFields()
{
    // The shader reads this block by position. Entries 0 to 2 are the eye, 15 to 30 the
    // projection, and the fields fill 31 to 39 and 43 to 49; moving one means changing the shader
    // too.
    float* d = m_afShaderData;
    d[31] = vcEmmiterSize.x;
    d[32] = vcEmmiterSize.y;
    d[33] = vcEmmiterSize.z;
    d[34] = vcSpeed.y;
    d[35] = vcSpeed.x;
    d[36] = vcSpeed.z;
    d[37] = vcColor.w;
    d[38] = fScale;
    d[39] = fScale;
    d[43] = fRandomScale;
    d[44] = vcRandomSpeed.x;
    d[45] = vcRandomSpeed.y;
    d[46] = vcRandomSpeed.z;
    d[47] = vcColor.x;
    d[48] = vcColor.y;
    d[49] = vcColor.z;
}

bool CEnvironmentObject::UNDERWATER::DREG::Init(CWeatherObject& weather)
{
    m_pTexture.Reset();
    m_pWeather = &weather;
    underwaterlayers::EnsureRainQuads(weather);
    m_pMaterial = underwaterlayers::LoadMaterial(sTechnique);
    m_pTexture = underwaterlayers::LoadTexture(sTexture);
    WriteFields();
    float4x4 projection = float4x4::Identity();
    // Without a current camera the identity matrix is used. The projection is taken here only,
    // while the eye is renewed on each AddToRenderCycle.
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        pCamera->GetProjection(projection);
    // Sixteen floats from entry 15 end at 30, just before the first entry of WriteFields.
    std::copy(&projection.m[0][0], &projection.m[0][0] + 16, m_afShaderData + 15);
    Rebuild();
    return true;
}

void CEnvironmentObject::UNDERWATER::DREG::Rebuild()
{
    // After Release there is no weather, so an edit then changes the fields without building a
    // subset.
    if (!m_pWeather)
        return;
    // The buffers belong to the weather and are shared with the bubbles; this layer only draws
    // them with its own material.
    BuildSubset(m_pMaterial, m_pTexture, m_pWeather->GetRainIndexBuffer(), m_pWeather->GetRainVertexBuffer(), kStride,
                m_pWeather->m_dwNumParticles);
}

void CEnvironmentObject::UNDERWATER::DREG::Release()
{
    m_pTexture.Reset();
    m_pMaterial.Reset();
    ClearSubset();
    // The weather is not owned, so the pointer is just forgotten; Rebuild and DrawQueuedItem test
    // it.
    m_pWeather = nullptr;
}

void CEnvironmentObject::UNDERWATER::DREG::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    // Has to come first: the branches below load by the name the base has just stored.
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (dwFieldId == MemberKey("sTechnique").Id())
        m_pMaterial = underwaterlayers::LoadMaterial(sTechnique);
    else if (dwFieldId == MemberKey("sTexture").Id())
        m_pTexture = underwaterlayers::LoadTexture(sTexture);
    else
        WriteFields();
    // The subset holds the material and texture it was built with, so a newly loaded one shows
    // only after a rebuild.
    Rebuild();
}

int32_t CEnvironmentObject::UNDERWATER::DREG::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    const float3 eye = camera.GetEyePosition();
    // The eye is written when the layer is queued, and the block is handed to the effect later, in
    // DrawQueuedItem. The visibility and level arguments are ignored because Queue forces its own.
    m_afShaderData[0] = eye.x;
    m_afShaderData[1] = eye.y;
    m_afShaderData[2] = eye.z;
    return Queue(camera) ? 1 : 0;
}

void CEnvironmentObject::UNDERWATER::DREG::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                                          uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    if (!pEffect || !m_pWeather)
        return;
    pEffect->SetValueBySemantic("SS_SHADERDATA", m_afShaderData, kShaderValues);
    // The same weather count that Rebuild gave to the subset, so all of its quads are drawn.
    DrawQuads(*pEffect, dwSubset, m_pWeather->m_dwNumParticles);
}

// ---- light shafts -----------------------------------------------------------------

void CEnvironmentObject::UNDERWATER::LIGHTS::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sTechnique, "sTechnique", EDAX_F_KEEP);
    MemberField(ar, dwNumParticles, "dwNumParticles", EDAX_F_KEEP);
    MemberField(ar, fDistance, "fDistance", EDAX_F_KEEP);
    MemberField(ar, vcScale, "vcScale", EDAX_F_KEEP);
    MemberField(ar, vcColor, "vcColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

void CEnvironmentObject::UNDERWATER::LIGHTS::FillShafts(const CAUSTICS& caustics, const FLOOR& floor,
                                                       std::vector<Vertex>& vertices, std::vector<uint16_t>& indices)
{
    // More shafts would overflow the 16-bit indices.
    dwNumParticles = std::min(dwNumParticles, kMaxShafts);
    // Fractions of a shaft's width and length, with the glow at that corner.
    struct Corner {
        float fSide, fHeight, fGlow;
    };
    // Three corners lie at the top and one at the bottom middle, so a shaft narrows to a point.
    // Only the top middle glows, fading to zero at both sides and at the tip.
    static constexpr Corner kCorners[4] = {{-0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}, {0.0f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    // Two triangles, 0 1 2 and 2 1 3, that share the middle edge from the glowing corner to the
    // tip.
    static constexpr uint16_t kOrder[6] = {0, 1, 2, 2, 1, 3};
    const float3 L = caustics.GetUnderDirection();
    float kx = 0.0f, kz = 0.0f;
    // The slope is the sideways shift per unit of height: a direction of (0.6, -0.8, 0) gives kx
    // -0.75. Light that is nearly level would divide by almost zero, so its shafts stand upright.
    if (std::fabs(L.y) >= 1e-6f) {
        kx = L.x / L.y;
        kz = L.z / L.y;
    }
    // The shafts reach no deeper than the nearer of the caustic depth and the floor: with the
    // defaults min(350, 100) x 1 = 100.
    const float fLength = std::min(std::fabs(caustics.fUnderDeepness), std::fabs(floor.fHeight)) * vcScale.y;
    const float fScale = caustics.fUnderScale;
    // Built from the same scale and direction as the under projection of the caustics, then
    // inverted, so positions chosen in the plane of the light pattern are carried back into the
    // world.
    const float4x3 toWorld = Inverse(BuildLightProjection(float3(fScale, 1.0f, fScale), float3(), L, 0.0f));
    const uint32_t n = dwNumParticles;
    vertices.resize(size_t(n) * 4);
    indices.resize(size_t(n) * 6);
    for (uint32_t i = 0; i < n; ++i) {
        const float r1 = underwaterlayers::RandomUnit();
        const float r2 = underwaterlayers::RandomUnit();
        const float r3 = underwaterlayers::RandomUnit();
        // A random number from 0 to 1 becomes an offset from +fDistance to -fDistance, 40 to -40
        // by default. The middle lies half a length down, at -50 for a length of 100.
        const float3 plane((1.0f - 2.0f * r2) * fDistance, -fLength * 0.5f, (1.0f - 2.0f * r1) * fDistance);
        const float3 base = TransformPoint(plane, toWorld);
        // With the default scale of 50 the width runs from 10 to 16.25.
        const float fWidth = fScale * (0.2f + 0.125f * r3) * vcScale.x;
        for (uint32_t k = 0; k < 4; ++k) {
            Vertex& v = vertices[size_t(i) * 4 + k];
            const float h = kCorners[k].fHeight * fLength;
            v.base = base;
            v.fSide = kCorners[k].fSide * fWidth;
            // The corner is moved along the light, not straight up: h 50 with kx -0.75 and kz 0
            // gives (-37.5, 50, 0).
            v.rise = float3(kx * h, h, kz * h);
            v.fGlow = kCorners[k].fGlow;
        }
        // Each shaft's indices start at its own four corners: shaft 2 gets 8 9 10 10 9 11. The
        // last allowed shaft, 16383, ends at 65535, the largest 16-bit index.
        for (uint32_t k = 0; k < 6; ++k)
            indices[size_t(i) * 6 + k] = uint16_t(i * 4 + kOrder[k]);
    }
}

bool CEnvironmentObject::UNDERWATER::LIGHTS::Init(const CAUSTICS& caustics, const FLOOR& floor)
{
    Release();
    m_pMaterial = underwaterlayers::LoadMaterial(sTechnique);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    // May lower dwNumParticles, so it has to run before the count is passed to BuildSubset.
    FillShafts(caustics, floor, vertices, indices);
    // With no shafts or no device the buffers stay null, and BuildSubset then leaves the layer
    // empty.
    if (g_pAPI3D && !vertices.empty()) {
        // The vertex buffer is sized in bytes, the index buffer below in number of indices.
        g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, uint32_t(vertices.size() * sizeof(Vertex)),
                                     SceneObjectSubsetBuilder::kBufferAccess, vertices.data());
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()),
                                    SceneObjectSubsetBuilder::kBufferAccess, indices.data());
    }
    BuildSubset(m_pMaterial, RefPtr<API3DBaseTexture>(), m_pIndexBuffer, m_pVertexBuffer,
                underwaterlayers::MaterialStride(m_pMaterial, sizeof(Vertex)), dwNumParticles);
    return true;
}

void CEnvironmentObject::UNDERWATER::LIGHTS::Release()
{
    // The subset refers to the buffers and the material, so it goes before they are dropped.
    ClearSubset();
    m_pVertexBuffer.Reset();
    m_pIndexBuffer.Reset();
    m_pMaterial.Reset();
}

int32_t CEnvironmentObject::UNDERWATER::LIGHTS::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    return Queue(camera) ? 1 : 0;
}

void CEnvironmentObject::UNDERWATER::LIGHTS::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                                           uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    if (!pEffect)
        return;
    // Colour and distance are read from the fields at each draw, so an edit shows without a
    // rebuild.
    pEffect->SetValueBySemantic("SS_LIGHTS_COLOR", &vcColor.x, 4);
    pEffect->SetValueBySemantic("SS_DISTANCE", &fDistance, 1);
    DrawQuads(*pEffect, dwSubset, dwNumParticles);
}

// ---- bubbles ----------------------------------------------------------------------

void CEnvironmentObject::UNDERWATER::BUBBLES::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sTechnique, "sTechnique", EDAX_F_KEEP);
    MemberField(ar, sTexture, "sTexture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, dwNumParticles, "dwNumParticles", EDAX_F_KEEP);
    MemberField(ar, fDistance, "fDistance", EDAX_F_KEEP);
    MemberField(ar, fScale, "fScale", EDAX_F_KEEP);
    MemberField(ar, fAttenuation, "fAttenuation", EDAX_F_KEEP);
    MemberField(ar, vcColor, "vcColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

bool CEnvironmentObject::UNDERWATER::BUBBLES::Init(CWeatherObject& weather)
{
    Release();
    underwaterlayers::EnsureRainQuads(weather);
    m_pMaterial = underwaterlayers::LoadMaterial(sTechnique);
    m_pTexture = underwaterlayers::LoadTexture(sTexture);
    // The bubbles borrow the weather's quads, so there can be no more of them than the rain has.
    dwNumParticles = std::min(dwNumParticles, weather.m_dwNumParticles);
    // The subset covers all the rain quads; how many are drawn is decided per frame from
    // m_fRemaining.
    BuildSubset(m_pMaterial, m_pTexture, weather.GetRainIndexBuffer(), weather.GetRainVertexBuffer(),
                underwaterlayers::MaterialStride(m_pMaterial, sizeof(RainVertex)), weather.m_dwNumParticles);
    return true;
}

void CEnvironmentObject::UNDERWATER::BUBBLES::Release()
{
    ClearSubset();
    m_pMaterial.Reset();
    m_pTexture.Reset();
}

void CEnvironmentObject::UNDERWATER::BUBBLES::Decay(float fStep)
{
    // The share lost in this step, held between 0 and 1: 10 bubbles with attenuation 1 and a step
    // of 0.1 become 9. A very long step takes them all instead of going below zero.
    const float k = std::clamp(fAttenuation * fStep, 0.0f, 1.0f);
    m_fRemaining -= m_fRemaining * k;
}

int32_t CEnvironmentObject::UNDERWATER::BUBBLES::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    // Runs before the tests, so the burst shrinks in the frame of the dive already: Refill sets
    // 10, a step of 0.016 leaves 9.84, and 9 are drawn.
    Decay(CurrentFrame().fStep);
    if (!camera.IsUnderWater()) {
        // Ends the burst at the surface, so what was left does not show up again below; the next
        // dive refills it.
        m_fRemaining = 0.0f;
        return 0;
    }
    // The decay takes a share of what is left and so may only approach zero; less than one whole
    // bubble counts as none.
    if (std::trunc(m_fRemaining) < 1.0f)
        return 0;
    return Queue(camera) ? 1 : 0;
}

void CEnvironmentObject::UNDERWATER::BUBBLES::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                                            uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    if (!pEffect)
        return;
    pEffect->SetValueBySemantic("SS_BUBBLES_COLOR", &vcColor.x, 4);
    pEffect->SetValueBySemantic("SS_DISTANCE", &fDistance, 1);
    pEffect->SetValueBySemantic("SS_SCALE", &fScale, 1);
    // No more than the quads built, whatever an editor set since.
    const uint32_t nBuilt = uint32_t(GetMesh() && !GetMesh()->m_aSubsets.IsEmpty()
                                         ? GetMesh()->m_aSubsets[0].m_nTriangleCount / 2
                                         : 0);
    // The fraction is cut off as in AddToRenderCycle, and the leading quads of the subset are
    // drawn, so the burst thins out from its end.
    DrawQuads(*pEffect, dwSubset, std::min(uint32_t(std::trunc(m_fRemaining)), nBuilt));
}

// ---- trickles ---------------------------------------------------------------------

void CEnvironmentObject::UNDERWATER::TRICKLES::Transfer(EdaxArchive& ar)
{
    MemberField(ar, fPeriod, "fPeriod", EDAX_F_KEEP);
    // These four keep the names they were first declared with.
    MemberField(ar, fDisplacement, "(float&)fDisplacement", EDAX_F_KEEP);
    MemberField(ar, fSpeed, "(float&)fSpeed", EDAX_F_KEEP);
    MemberField(ar, vcSize, "(float2&)vcSize", EDAX_F_KEEP);
    MemberField(ar, vcColor, "(float4&)vcColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

bool CEnvironmentObject::UNDERWATER::TRICKLES::Init(CCamera* pCamera)
{
    // The camera is tested first because QueueOf takes a reference. The result is only a first
    // answer, since AddToRenderCycle sets the flag again.
    m_bHasEffect = pCamera && underwaterlayers::QueueOf(*pCamera) &&
                   underwaterlayers::QueueOf(*pCamera)->FindEffect(underwaterlayers::TrickleEffectName()) != nullptr;
    return true;
}

float CEnvironmentObject::UNDERWATER::TRICKLES::GetProgress() const
{
    // A period that is zero, negative or NaN counts as finished, so nothing is divided by it.
    if (!(fPeriod > 0.0f))
        return 1.0f;
    // Half a second after surfacing with a period of 2 gives 0.25. Before any dive the stored time
    // lies so far back that the result is 1.
    return std::min(1.0f, (CurrentFrame().fRealTime - m_fLastUnderWater) / fPeriod);
}

void CEnvironmentObject::UNDERWATER::TRICKLES::AddToRenderCycle(ICamera& camera, CWeatherObject* pWeather)
{
    const float fNow = CurrentFrame().fRealTime;
    // Measured before the time is renewed at the end, so below the surface it is the gap since the
    // last frame that noted it.
    const float dt = fNow - m_fLastUnderWater;
    PostEffectQueue* pQueue = underwaterlayers::QueueOf(camera);
    // Drops fall during the first fifth of the period, 0.2 seconds for a period of 1. The cast
    // cuts the fraction off, so a random 0.5 adds 2 drops, and 5 come only from a draw of exactly
    // 1.
    if (pQueue && pQueue->IsEnabled() && dt < 0.2f * fPeriod && pWeather)
        pWeather->AddPendingDrops(uint32_t(underwaterlayers::RandomUnit() * 5.0f));
    // Found again each frame: the queue may have dropped the effect since.
    PostProcessing::PostEffect* pEffect = pQueue ? pQueue->FindEffect(underwaterlayers::TrickleEffectName()) : nullptr;
    // The camera is asked for the effect only while under water, so one that never dives is left
    // as it is.
    if (!pEffect && camera.IsUnderWater())
        pEffect = underwaterlayers::GiveLens(camera);
    m_bHasEffect = pEffect != nullptr;
    // A camera without the effect leaves the time alone, so it does not start the trickles for
    // another camera.
    if (!pEffect)
        return;
    const bool bUnder = camera.IsUnderWater();
    // Off below the surface and again once the period has passed; the effect runs only between the
    // two.
    pEffect->SetEnabled(!bUnder && dt < fPeriod);
    // Renewed on each frame below, so the period starts to count from the last one before
    // surfacing.
    if (bUnder)
        m_fLastUnderWater = fNow;
}
