/*
 * Poses a camera at the source's eye mirrored in the plane y = 0 and turns it to one cube face.
 * The pose is taken once at construction and again before each base Update. On the lower shader
 * level Render changes the device's cull mode and EndFrame puts it back, so each Render needs its
 * EndFrame before others draw.
 */
#include "view/CCubeReflectCamera.h"

#include "render/CAPID3D.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr uint32_t kCubeCullModeState = 0;
constexpr uint32_t kCubeCullClockwise = 2;
constexpr uint32_t kCubeCullCounterClockwise = 1;

bool CubeCameraOnDx9() { return g_pAPI3D && g_pAPI3D->m_nShaderLevel < 9; }

} // namespace

CCubeReflectCamera::CCubeReflectCamera(uint32_t dwId, const RenderTargetSet& targets, CCamera* pSource)
    : CCamera(dwId), m_pSource(pSource)
{
    SetRenderTargets(targets);
    m_fUpdateOrder = 2.0f;
    m_fRenderOrder = 1.0f;
    m_sName = "CUBEREFLECT";
    m_sourceGone = ForgetOnDestruction(m_pSource);
    FollowSource();
    DisableDynamicGeometry();
}

// Cut here so that a source that outlives this camera cannot signal into a dead object.
CCubeReflectCamera::~CCubeReflectCamera() { m_sourceGone.disconnect(); }

void CCubeReflectCamera::FollowSource()
{
    if (!m_pSource)
        return;
    static const float3 s_faceDirection[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const float3 s_faceUp[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const int32_t nFace = m_targets.GetTargetCount() ? m_targets.GetTargetFace(0) : -1;
    const bool bFace = nFace >= 0 && nFace < 6;
    const float3 d = bFace ? s_faceDirection[nFace] : float3();
    const float3 u = bFace ? s_faceUp[nFace] : float3();
    const CCamera& source = *m_pSource;
    float3 e = source.m_vcEye;
    // An eye 10 above the water is mirrored to -10; under water the source's own eye is used.
    if (!source.m_bUnderWater)
        e.y = -e.y;
    // The step to the look-at point grows with the distance from the origin so that rounding does
    // not swallow it: it is 1 up to a length of 1,000,000, and 5 at 5,000,000.
    const float s = std::max(Length(e) * 0.000001f, 1.0f);
    SetLookAt(e, e + d * s, u);
    // A square quarter turn whose negative aspect mirrors x, as cube faces need.
    SetProjection(std::numbers::pi_v<float> * 0.5f, -1.0f, source.m_fNear, source.m_fFar);
    if (source.HasRelativeSet())
        SetOrigin(source.m_vcOrigin);
}

bool CCubeReflectCamera::Update()
{
    FollowSource();
    return CCamera::Update();
}

void CCubeReflectCamera::Render()
{
    CCamera::Render();
    if (CubeCameraOnDx9())
        g_pAPI3D->SetRenderState(kCubeCullModeState, kCubeCullClockwise);
}

void CCubeReflectCamera::EndFrame()
{
    if (CubeCameraOnDx9())
        g_pAPI3D->SetRenderState(kCubeCullModeState, kCubeCullCounterClockwise);
    CCamera::EndFrame();
}
