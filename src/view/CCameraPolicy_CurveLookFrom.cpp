/*
 * Keeps the eye on m_eye and aims it at a point that travels along a spline through the node
 * targets. Update fetches the eye matrix once and passes it to LookPoint, which resolves the
 * targets against that same matrix. The player's look-around is then laid over the resulting
 * direction.
 */
#include "view/CCameraPolicy_CurveLookFrom.h"

#include "core/State.h"
#include "view/CameraCurveSegment.h"
#include "view/CameraCurves.h"
#include "view/CameraPolicyInput.h"

CCameraPolicy_CurveLookFrom::CCameraPolicy_CurveLookFrom(float fStartTime, float fWorldUpWeight)
    : CCameraPolicy(fStartTime), fWorldUpWeight(fWorldUpWeight)
{
}

bool CCameraPolicy_CurveLookFrom::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    TransferPolicyChild(pState, "m_eye", m_eye);
    TransferCurveNodeState(pState, m_limiter, m_vcMouseSpeed, m_vecNodes, m_fDuration, fWorldUpWeight,
                           m_vcRelativeDirection);
    return true;
}

float3 CCameraPolicy_CurveLookFrom::LookPoint(const float4x3& M)
{
    const uint32_t n = m_vecNodes.GetSize();
    if (n == 0)
        return M.Translation() - M.Row(2);
    const auto point = [this, &M](uint32_t k) { return CurveTargetPoint(m_vecNodes.At(k).target, M); };
    if (n == 1)
        return point(0);
    // With two or more nodes the time is a fraction of the duration, on the same scale as the node
    // times: 3 seconds of 12 give 0.25.
    const float u = (GetCurrentTime() - fStartTime) / m_fDuration;
    const auto timeAt = [this](uint32_t k) { return m_vecNodes.At(k).t; };
    const CameraCurveSegment segment = ChooseCameraCurveSegment(n, u, timeAt, false);
    return CatmullRomPoint(point(CameraCurveControl(segment, -1, n)), point(segment.i), point(segment.i + 1),
                           point(CameraCurveControl(segment, 2, n)), segment.s);
}

void CCameraPolicy_CurveLookFrom::Update(CCamera& camera)
{
    (void)camera;
    const float4x3 M = m_eye.GetWorldMatrix();
    const float w = fWorldUpWeight;
    const float3 P = LookPoint(M);
    // Both points are checked before the first write, so a bad one leaves eye, up and direction as
    // they were.
    if (!IsValidFloat3(P) || !IsValidFloat3(M.Translation()))
        return;
    vcEye = M.Translation();
    vcUp = Normalize(M.Row(1) * (1.0f - w) + float3(0.0f, 1.0f, 0.0f) * w);
    if (!m_bInputSuspended)
        m_vcRelativeDirection = m_limiter.Apply(TurnByDeflection(m_vcRelativeDirection, m_vcMouseSpeed));
    // The gaze is measured from the eye just stored, so vcEye must be set before this line.
    vcDirection = DirectionInLookAround(P - vcEye, m_vcRelativeDirection);
}
