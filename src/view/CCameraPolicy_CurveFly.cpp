/*
 * Moves the camera along a timed spline whose control points are rebuilt from the nodes on every
 * update, so moving node objects bend the path in flight. NodePoint turns one node into an eye, an
 * up and a look vector; Update blends four such points for the current segment. The frame is
 * written only after all three results pass the check, so a rejected one leaves the previous frame
 * standing.
 */
#include "view/CCameraPolicy_CurveFly.h"

#include "core/State.h"
#include "view/CameraCurveSegment.h"
#include "view/CameraCurves.h"
#include "view/CameraPolicyInput.h"

CCameraPolicy_CurveFly::CCameraPolicy_CurveFly(float fStartTime, float fWorldUpWeight)
    : CCameraPolicy(fStartTime), fWorldUpWeight(fWorldUpWeight)
{
}

bool CCameraPolicy_CurveFly::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    TransferCurveNodeState(pState, m_limiter, m_vcMouseSpeed, m_vecNodes, m_fDuration, fWorldUpWeight,
                           m_vcRelativeDirection);
    return true;
}

// The look vector runs from eye to target and is not normalised. An eye offset is added in world
// axes, unturned by the eye object, and goes with world up.
CCameraPolicy_CurveFly::FlyPoint CCameraPolicy_CurveFly::NodePoint(NODE& node) const
{
    FlyPoint p;
    if (m_bEyeOffsets && node.eye.m_object) {
        p.vcEye = node.eye.m_object->GetPosition() + node.vcEyeOffset;
        p.vcUp = {0.0f, 1.0f, 0.0f};
    } else {
        const float4x3& eye = node.eye.GetWorldMatrix();
        p.vcEye = eye.Translation();
        p.vcUp = eye.Row(1);
    }
    p.vcLook = node.target.GetWorldMatrix().Translation() - p.vcEye;
    return p;
}

void CCameraPolicy_CurveFly::Update(CCamera& camera)
{
    (void)camera;
    const uint32_t n = m_vecNodes.GetSize();
    if (n == 0)
        return;
    FlyPoint result;
    if (n == 1) {
        result = NodePoint(m_vecNodes.At(0));
    } else {
        // Node times are fractions of the duration: 4 seconds into a 10 second flight u is 0.4. A
        // single node needs no duration.
        const float u = (GetCurrentTime() - fStartTime) / m_fDuration;
        const auto timeAt = [this](uint32_t k) { return m_vecNodes.At(k).t; };
        const CameraCurveSegment segment = ChooseCameraCurveSegment(n, u, timeAt, false);
        const FlyPoint p0 = NodePoint(m_vecNodes.At(CameraCurveControl(segment, -1, n)));
        const FlyPoint p1 = NodePoint(m_vecNodes.At(segment.i));
        const FlyPoint p2 = NodePoint(m_vecNodes.At(segment.i + 1));
        const FlyPoint p3 = NodePoint(m_vecNodes.At(CameraCurveControl(segment, 2, n)));
        const auto cardinal = [&segment](const float3& a, const float3& b, const float3& c, const float3& d) {
            return HermitePoint(b, c, (c - a) * 0.49f, (d - b) * 0.49f, segment.s);
        };
        result.vcEye = cardinal(p0.vcEye, p1.vcEye, p2.vcEye, p3.vcEye);
        result.vcUp = cardinal(p0.vcUp, p1.vcUp, p2.vcUp, p3.vcUp);
        result.vcLook = cardinal(p0.vcLook, p1.vcLook, p2.vcLook, p3.vcLook);
    }
    if (!IsValidFloat3(result.vcEye) || !IsValidFloat3(result.vcUp) || !IsValidFloat3(result.vcLook))
        return;
    const float w = fWorldUpWeight;
    vcEye = result.vcEye;
    // The blended up vector need not have unit length, so it is normalised before weighting;
    // otherwise its length would shift the balance with world up.
    vcUp = Normalize(Normalize(result.vcUp) * (1.0f - w) + float3(0.0f, 1.0f, 0.0f) * w);
    vcDirection = result.vcLook;
    if (!m_bInputSuspended)
        m_vcRelativeDirection = m_limiter.Apply(TurnByDeflection(m_vcRelativeDirection, m_vcMouseSpeed));
    // An eye less than 0.001 units from its look-at point gives no usable direction, so the
    // player's own stands in.
    if (LengthSq(vcDirection) < 0.000001f)
        vcDirection = m_vcRelativeDirection;
}
