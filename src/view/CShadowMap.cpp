#include "view/CShadowMap.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "view/RenderListDraw.h"
#include "view/TargetParams.h"
#include "view/ViewMatrix.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {

constexpr int32_t kDirect3D10Level = 9;
constexpr uint32_t kClearTargetAndDepth = 3;
constexpr uint32_t kCullModeState = 0;
constexpr uint32_t kDepthBiasState = 13;
constexpr uint32_t kSlopeScaleDepthBiasState = 14;
constexpr uint32_t kCullCounterClockwise = 1;
constexpr uint32_t kCullClockwise = 2;
// 2.3841861e-07 and 2.6: the depth and slope biases of a Direct3D 9 pass.
constexpr uint32_t kDepthBiasBits = 0x34800001u;
constexpr uint32_t kSlopeScaleBiasBits = 0x40266666u;
// The sun never stands lower than this over the casters.
constexpr float kHighestSunY = -0.3f;
constexpr float kDefaultFadeStart = 0.05f;
constexpr float kDefaultFadeEnd = 96.0f;

std::unique_ptr<CameraShadowMap> MakeShadowMap(CCamera& camera) { return std::make_unique<CShadowMap>(camera); }

// The rotation of a world matrix without its scale: the caster's corners go
// into its axes and back by the transpose, which only a rotation undoes.
float3x3 PureRotation(const float4x3& m)
{
    return {Normalize(m.Row(0)), Normalize(m.Row(1)), Normalize(m.Row(2))};
}

bool IsDirect3D10() { return g_pAPI3D && g_pAPI3D->m_nShaderLevel >= kDirect3D10Level; }

} // namespace

void CShadowMap::Register() { CameraShadowMap::SetMaker(&MakeShadowMap); }

CShadowMap::CShadowMap(CCamera& camera) : m_pCamera(&camera) {}

CShadowMap::~CShadowMap() = default;

bool CShadowMap::CreateBuffers(uint32_t nSize)
{
    m_nSize = nSize;
    m_ShadowTarget.Clear();
    if (!g_pAPI3D || nSize == 0)
        return false;
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->CreateTextureDesc(pTexture, MakeTargetParams(nSize, nSize, kFormatR32F));
    if (!pTexture)
        return false;
    m_ShadowTarget = RenderTargetSet(pTexture, true, -1);
    if (m_ShadowTarget.GetDepthStencil())
        return true;
    m_ShadowTarget.Clear();
    return false;
}

API3DBaseTexture* CShadowMap::GetCurrentTexture() const
{
    return m_ShadowTarget.GetTargetCount() ? m_ShadowTarget.GetTarget(0).Get() : nullptr;
}

void CShadowMap::AddLargeCaster(CAbstract3DObject* pObject, const float (&afBox)[6])
{
    if (!pObject)
        return;
    LargeShadowCaster& caster = *m_aLargeCasters.AddNew();
    caster.pObject = pObject;
    std::copy(std::begin(afBox), std::end(afBox), caster.afBox);
}

bool CShadowMap::OfferLargeCaster(ICamera& camera, CAbstract3DObject& object, const AABB& box)
{
    auto* pCamera = dynamic_cast<CCamera*>(&camera);
    auto* pMap = pCamera ? dynamic_cast<CShadowMap*>(pCamera->GetShadowMap()) : nullptr;
    if (!pMap || !box.IsValid())
        return false;
    const float4x3& mxWorld = object.GetWorldMatrixRelative();
    if (camera.IsBoxVisibleRelative(box, mxWorld) == -1)
        return false;
    // The view the shadow pass will take (Update), so depths agree with it.
    const float4x3& mxView = pCamera->HasRelativeSet() ? pCamera->m_mxRelView : pCamera->m_mxView;
    const AABB view = TransformAABB(box, mxWorld * mxView);
    const float afBox[6] = {view.m_vcMin.x, view.m_vcMin.y, -view.m_vcMin.z,
                            view.m_vcMax.x, view.m_vcMax.y, -view.m_vcMax.z};
    pMap->AddLargeCaster(&object, afBox);
    return true;
}

void CShadowMap::Update(CCamera& camera)
{
    // Objects draw relative to the world origin, so the light follows suit.
    m_mxCameraView = camera.HasRelativeSet() ? camera.m_mxRelView : camera.m_mxView;
    ProcessLargeCasters(camera);
    BuildProjection();
    Generate(camera);
}

void CShadowMap::ProcessLargeCasters(CCamera& camera)
{
    if (m_aLargeCasters.IsEmpty())
        return;
    std::sort(m_aLargeCasters.begin(), m_aLargeCasters.end(),
              [](const LargeShadowCaster& a, const LargeShadowCaster& b) { return a.afBox[2] < b.afBox[2]; });
    // The shadows reach as far as the nearest caster ends, or eleven times
    // its near depth.
    const LargeShadowCaster& first = m_aLargeCasters[0];
    const float d = std::max(11.0f * std::max(first.afBox[5], 1.0f), first.afBox[2]);
    m_fFocusFar = m_fFar = d;
    m_fFadeStart = kDefaultFadeStart;
    m_fFadeEnd = kDefaultFadeEnd;
    uint32_t nKept = 0;
    for (uint32_t i = 0; i < m_aLargeCasters.GetSize(); ++i)
        if (m_aLargeCasters[i].afBox[5] <= d)
            m_aLargeCasters[nKept++] = m_aLargeCasters[i];
    m_aLargeCasters.SetSize(nKept);

    PublishPass();
    const float3x3 mxViewRotation = m_mxCameraView.Rotation();
    for (const LargeShadowCaster& caster : m_aLargeCasters) {
        m_aCasterCorners.SetSize(0);
        caster.pObject->Render(camera, 0, -1, true);
        AddLargeCasterPoints(PureRotation(caster.pObject->GetWorldMatrixRelative()) * mxViewRotation);
    }
    m_aLargeCasters.SetSize(0);
}

void CShadowMap::AddLargeCasterPoints(const float3x3& mxRotation)
{
    if (m_aCasterCorners.IsEmpty())
        return;
    // The caster's corners boxed in its own orientation: a tighter hull than
    // a view-aligned box for a turned caster.
    float3 vcMin{1e35f, 1e35f, 1e35f};
    float3 vcMax{-1e35f, -1e35f, -1e35f};
    for (const float3& p : m_aCasterCorners) {
        const float3 q = Transform(p, mxRotation);
        vcMin = float3(std::min(vcMin.x, q.x), std::min(vcMin.y, q.y), std::min(vcMin.z, q.z));
        vcMax = float3(std::max(vcMax.x, q.x), std::max(vcMax.y, q.y), std::max(vcMax.z, q.z));
    }
    const float3x3 mxBack = Transpose(mxRotation);
    for (uint32_t k = 0; k < 8; ++k) {
        const float3 corner{(k & 1) ? vcMin.x : vcMax.x, (k & 2) ? vcMin.y : vcMax.y, (k & 4) ? vcMin.z : vcMax.z};
        float3 p = Transform(corner, mxBack);
        p.z = -p.z;
        m_aFocusPoints.Add(p);
    }
    m_aCasterCorners.SetSize(0);
}

bool CShadowMap::UsesOrthographicFit() const { return m_dwMode == kOrthographicFit || IsDirect3D10(); }

void CShadowMap::BuildProjection()
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    float3 vcSun = pEnvironment ? pEnvironment->GetSunDirection() : float3{0.0f, -1.0f, 0.0f};
    vcSun.y = std::min(vcSun.y, kHighestSunY);
    m_vcLightDir = Normalize(vcSun);
    if (UsesOrthographicFit())
        FitOrthographic();
    else
        FitPerspective();

    // Clip space to texture space: u right, v down.
    float4x4 mxTexture;
    mxTexture.m[0][0] = 0.5f;
    mxTexture.m[1][1] = -0.5f;
    mxTexture.m[2][2] = 1.0f;
    mxTexture.m[3][0] = mxTexture.m[3][1] = 0.5f;
    mxTexture.m[3][3] = 1.0f;
    m_mxShadowMapTransform = m_mxLightViewProj * mxTexture;

    // One texel's shift in texture space, carried back to world space.
    float4x4 mxShift = float4x4::Identity();
    mxShift.m[3][0] = mxShift.m[3][1] = SafeReciprocal(float(m_nSize));
    m_mxGenerationTransform = m_mxShadowMapTransform * mxShift * InverseCofactor(m_mxShadowMapTransform);
    m_aFocusPoints.SetSize(0);
}

void CShadowMap::Generate(CCamera& camera)
{
    if (!g_pAPI3D || !GetCurrentTexture())
        return;
    CAPID3D& api = *g_pAPI3D;
    const bool bDirect3D10 = IsDirect3D10();
    m_SavedTarget = api.m_CurrentTargets;
    api.SetRenderTarget(m_ShadowTarget, true);
    // Nothing cast: as far as the texture can tell.
    const float fFar = bDirect3D10 ? 10.0f : 1.0f;
    const float4 clear(fFar, fFar, fFar, fFar);
    api.ClearTargets(kClearTargetAndDepth, &clear, 1, 1.0f, 0);
    api.BeginScene();
    if (!bDirect3D10) {
        api.SetRenderState(kDepthBiasState, kDepthBiasBits);
        api.SetRenderState(kSlopeScaleDepthBiasState, kSlopeScaleBiasBits);
        // The casters' back faces: their lit fronts do not shadow themselves.
        api.SetRenderState(kCullModeState, kCullClockwise);
    }
    PublishPass();
    ::DrawCasterList(m_CasterList, camera, *this);
    if (!bDirect3D10) {
        api.SetRenderState(kDepthBiasState, 0);
        api.SetRenderState(kSlopeScaleDepthBiasState, 0);
        api.SetRenderState(kCullModeState, kCullCounterClockwise);
    }
    api.EndScene();
    api.SetRenderTarget(m_SavedTarget, true);
    // The saved set would keep the previous targets alive until next frame.
    m_SavedTarget.Clear();
}

void CShadowMap::PublishPass()
{
    vcLightDirection = m_vcLightDir;
    mxLightView = m_mxCameraView;
    mxLightViewProj = m_mxLightViewProj;
    mxGenerationTransform = m_mxGenerationTransform;
    fNear = m_fNear;
    fFar = m_fFar;
}
