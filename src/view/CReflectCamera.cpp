/*
 * Copies another camera's view and projection into this one, once on construction and again ahead
 * of each base update. The id bits choose between mirroring in the plane y = 0 and, for a
 * reflection whose source is under water, keeping the view and negating the aspect.
 */
#include "view/CReflectCamera.h"

#include "view/CameraIds.h"

namespace {

float3 MirroredInWater(const float3& v) { return float3(v.x, -v.y, v.z); }

} // namespace

CReflectCamera::CReflectCamera(uint32_t dwId, const RenderTargetSet& targets, CCamera* pSource)
    : CCamera(dwId), m_pSource(pSource)
{
    SetRenderTargets(targets);
    const bool bReflection = (dwId & CameraIds::kReflectGroup) != 0;
    m_fUpdateOrder = bReflection ? 2.0f : 2.1f;
    m_fRenderOrder = bReflection ? 1.0f : 1.1f;
    m_sName = bReflection ? "REFLECT" : "FLARE";
    m_fFovScale = 1.5f;
    // A source destroyed first is let go: the camera keeps its last view.
    m_sourceGone = ForgetOnDestruction(m_pSource);
    // Reads m_fFovScale, so the scale has to be set before this call.
    FollowSource();
    DisableDynamicGeometry();
}

// The connection works on m_pSource, so it must not outlive this object.
CReflectCamera::~CReflectCamera() { m_sourceGone.disconnect(); }

void CReflectCamera::FollowSource()
{
    if (!m_pSource)
        return;
    const CCamera& source = *m_pSource;
    const bool bReflection = (m_dwId & CameraIds::kReflectGroup) != 0;
    if (bReflection && source.m_bUnderWater) {
        // Under water the picture is mirrored left to right instead.
        SetLookAt(source.m_vcEye, source.m_vcTarget, source.m_vcUp);
        SetProjection(source.m_fFov * m_fFovScale, -source.m_fAspect, source.m_fNear, source.m_fFar);
    } else if (m_dwId & (CameraIds::kReflectGroup | CameraIds::kFlareGroup)) {
        // The up vector is mirrored as well: an eye at (3, 5, 2) goes to (3, -5, 2) and an up of
        // (0, 1, 0) to (0, -1, 0).
        SetLookAt(MirroredInWater(source.m_vcEye), MirroredInWater(source.m_vcTarget), MirroredInWater(source.m_vcUp));
        SetProjection(source.m_fFov * m_fFovScale, source.m_fAspect, source.m_fNear, source.m_fFar);
    }
    if (source.HasRelativeSet())
        SetOrigin(source.m_vcOrigin);
}

bool CReflectCamera::Update()
{
    // Comes before the base update, which then works with the source's current view.
    FollowSource();
    return CCamera::Update();
}
