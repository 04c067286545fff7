/*
 * Keeps the eye at a zoomable distance from a target, looking along a direction the player turns.
 * Update first turns and zooms, then finds the centre to orbit, and last corrects the eye for
 * ground, water and sea floor. Two directions are kept: vcDirection is the one shown,
 * m_vcLookDirection the one steered, and a water correction may change the first without the
 * second. Later corrections build on earlier ones, so their order matters.
 */
#include "view/CCameraPolicy_FreeLockOn.h"

#include "config/FMIDeflection.h"
#include "config/ForumReader.h"
#include "config/FrameValues.h"
#include "core/State.h"
#include "view/CameraCollisionQueries.h"
#include "view/CameraPolicyInput.h"
#include "view/CameraPolicyNodes.h"
#include "view/PolicySurroundings.h"
#include "view/PolicyTracker.h"

#include <algorithm>
#include <cmath>

namespace {

float LockOnSign(float f) { return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f); }

} // namespace

CCameraPolicy_FreeLockOn::CCameraPolicy_FreeLockOn(float fStartTime) : CCameraPolicy(fStartTime)
{
    BuildPolicyInputBlock(m_input, "CCameraPolicy_FreeLockOn", {INPUT_DEFLECTION(3000, 1, 1012, -1, 45, 44)});
}

bool CCameraPolicy_FreeLockOn::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    pState->TransferFloat("m_fViewDistance", &m_fViewDistance);
    pState->TransferFloat("m_fMinDistance", &m_fMinDistance);
    pState->TransferFloat("m_fMaxDistance", &m_fMaxDistance);
    TransferPolicyChild(pState, "m_target", m_target);
    return true;
}

void CCameraPolicy_FreeLockOn::ReadZoomInput()
{
    ForumReader reader(m_input.m_dwChannel);
    ForumKind kind = nullptr;
    CForumMessage* pMessage = nullptr;
    while (reader.Next(kind, pMessage)) {
        if (kind != FCOM_INPUT_DEFLECTION)
            continue;
        const auto* pDeflection = static_cast<const CFMIDeflection*>(pMessage);
        if (pDeflection->m_dwCommand != 3000)
            continue;
        const float v = pDeflection->m_fValue;
        // A notch against the current zoom only stops it; the next one starts the other way.
        // Suspended input can still stop a zoom but cannot speed it up.
        if (v * m_fZoomVelocity < 0.0f)
            m_fZoomVelocity = 0.0f;
        else if (!m_bInputSuspended)
            m_fZoomVelocity += v > 0.0f ? 1.0f : -1.0f;
    }
}

// The smoothed height may hang up to 3 above the target. Started at target height 10 it is 13 and
// stays there while the target rises to 12; a target at 20 lifts it to 13.3 in a 0.1 second step,
// and one at 5 pulls it down to 8.
float3 CCameraPolicy_FreeLockOn::SmoothedCentre(const float3& P)
{
    if (m_nLiftMode == 0)
        return P;
    float3 S = m_vcSmoothTarget;
    if (m_nLiftMode != kLiftRunning) {
        S = {P.x, P.y + 3.0f, P.z};
        m_nLiftMode = kLiftRunning;
    }
    S.x = P.x;
    S.z = P.z;
    // Rises 3 units per second of game time to 3 below the new target
    // height; small rises do not move it, a drop takes it along at once.
    if (P.y > S.y)
        S.y = std::min(S.y + 3.0f * CurrentFrame().fStep, P.y);
    S.y = std::min(S.y, P.y + 3.0f);
    return S;
}

void CCameraPolicy_FreeLockOn::Update(CCamera& camera)
{
    (void)camera;
    float3 L = m_vcLookDirection;
    if (L == float3())
        L = vcDirection;
    float d = m_fViewDistance;
    // The old eye offset is taken before turning and zooming, because the water step below
    // compares the new offset with it.
    const float3 o = -vcDirection * d;
    if (!m_bInputSuspended) {
        L = TurnByDeflection(L, {1.0f, 1.0f});
        vcDirection = L;
    }
    ReadZoomInput();
    d += m_fZoomVelocity;
    const float fStep = CurrentFrame().fRealStep;
    // The velocity is added once per update and fades by 1 per second of real time, stopping
    // exactly at zero from either side.
    m_fZoomVelocity = m_fZoomVelocity > 0.0f ? std::max(m_fZoomVelocity - fStep, 0.0f)
                                             : std::min(m_fZoomVelocity + fStep, 0.0f);
    d = std::clamp(d, m_fMinDistance, std::max(m_fMinDistance, m_fMaxDistance));
    // A distance that is not finite is dropped and the last stored one is used again.
    if (std::isfinite(d))
        m_fViewDistance = d;
    d = m_fViewDistance;

    const float3 P = m_target.GetWorldMatrix().Translation();
    const float3 S = SmoothedCentre(P);
    m_vcSmoothTarget = S;

    float3 C = S - vcDirection * d;
    const float W2 = 2.0f * PolicyWaterBand();
    const float fWater = PolicyWaterHeight(C.x, C.z);
    float r = C.y - fWater;
    // This tests the eye of the previous update. The ray starts 300 above it and is 500 long, so
    // an eye at -5 is probed from 295 down to -205. Ground above the eye lifts it, and r is
    // measured again for the water test.
    if (vcEye.y < 0.0f) {
        CameraCollisionQueries::Hit hit;
        if (CameraCollisionQueries::Current().CastRay(vcEye + float3(0.0f, 300.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 500.0f,
                                                      kCameraGroundMask, hit)
            && hit.vcPoint.y > vcEye.y) {
            vcEye.y = C.y = hit.vcPoint.y;
            vcDirection = L = Normalize(S - C);
            r = hit.vcPoint.y - fWater;
        }
    }
    // Turned down towards the sea the eye stops two bands above it: the
    // player never looks at his boat from under the water.
    if (r < W2) {
        C.y = fWater + W2;
        const float3 vcNewDirection = Normalize(S - C);
        bool bFollow = false;
        if (LockOnSign(m_fWaterSide) != LockOnSign(C.y)) {
            m_fWaterSide = LockOnSign(C.y);
            bFollow = true;
        } else {
            const float3 delta = -vcNewDirection * d - o;
            // The steered direction follows when less than half of the squared shift is vertical:
            // a shift of (3, 2, 0) gives 4 < 6.5 and follows, (2, 3, 0) gives 9 and does not.
            // Otherwise the player's steering carries on from where it was.
            bFollow = delta.y * delta.y < 0.5f * LengthSq(delta);
        }
        vcDirection = vcNewDirection;
        if (bFollow)
            L = vcDirection;
    }
    vcEye = S - vcDirection * d;
    const float F = PolicySeaFloorHeight();
    // The floor limit comes last, so it overrides the water step. Raising the eye changes its
    // angle to the centre, hence the new aim for both directions.
    if (vcEye.y < F + 2.0f) {
        vcEye.y = F + 2.0f;
        vcDirection = L = Normalize(S - vcEye);
    }
    m_vcLookDirection = L;
}
