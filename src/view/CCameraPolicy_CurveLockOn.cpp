/*
 * Places the eye around a target from keys that hold elevation, heading and distance, and lets the
 * player's look-around turn the view without moving the eye. Update asks CurveValues for the three
 * numbers, turns them into a direction and steps back from the target along it. CurveValues may
 * also move fStartTime forward when a loop wraps, so reading the curve changes the policy's state.
 */
#include "view/CCameraPolicy_CurveLockOn.h"

#include "core/State.h"
#include "view/CameraCurveSegment.h"
#include "view/CameraCurves.h"
#include "view/CameraPolicyInput.h"
#include "view/CameraPolicyNodes.h"

#include <cmath>

CCameraPolicy_CurveLockOn::CCameraPolicy_CurveLockOn(float fStartTime, bool bLoop, float fWorldUpWeight)
    : CCameraPolicy(fStartTime), fWorldUpWeight(fWorldUpWeight), m_bLoop(bLoop)
{
}

bool CCameraPolicy_CurveLockOn::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    TransferPolicyChild(pState, "m_target", m_target);
    TransferPolicyChild(pState, "m_limiter", m_limiter);
    pState->TransferFloat2("m_vcMouseSpeed", &m_vcMouseSpeed);
    pState->TransferFloat("m_fDuration", &m_fDuration);
    pState->TransferBool("m_bLocalSpaceRotate", &m_bLocalSpaceRotate);
    pState->TransferFloat("fWorldUpWeight", &fWorldUpWeight);
    return true;
}

void CCameraPolicy_CurveLockOn::SetTarget(CAbstract3DObject* pObject)
{
    m_target.SetObject(pObject, CRootObject::Current());
    m_target.m_nLocator = 0;
    m_target.mxLocal = float4x3::Identity();
    m_target.m_bFlatten = true;
    m_target.m_bKeepLastFrame = true;
    m_target.GetWorldMatrix();
}

// Needs at least one key, which Update checks first. The three values travel as x, y and z so that
// the vector curve functions can blend them together.
float3 CCameraPolicy_CurveLockOn::CurveValues()
{
    const uint32_t n = m_aKeys.GetSize();
    const auto value = [this](uint32_t k) {
        const CURVE_KEY& key = m_aKeys[k];
        return float3(key.fElevation, key.fHeading, key.fDistance);
    };
    if (n == 1)
        return value(0);
    const float fLast = m_aKeys[n - 1].fTime;
    const float now = GetCurrentTime();
    float u = (now - fStartTime) / m_fDuration;
    if (m_bLoop) {
        // A loop needs a positive duration and last key time; otherwise it
        // holds its last key instead of taking fmod of an infinity or by 0.
        if (!(m_fDuration > 0.0f) || !(fLast > 0.0f) || !std::isfinite(u)) {
            u = fLast;
        } else if (u > fLast) {
            // Wrapping moves the start time too, so later updates count from the current round.
            // With duration 10, last key 1, start 0 and time 25, u goes from 2.5 to 0.5 and the
            // start becomes 20; a second later u is 0.6.
            u = std::fmod(u, fLast);
            fStartTime = now - u * m_fDuration;
        }
    }
    const auto timeAt = [this](uint32_t k) { return m_aKeys[k].fTime; };
    const CameraCurveSegment segment = ChooseCameraCurveSegment(n, u, timeAt, true);
    // Loops run straight between two keys; a single pass also uses the outer neighbours for a
    // smooth curve.
    if (m_bLoop)
        return Lerp3(value(segment.i), value(segment.i + 1), segment.s);
    return CatmullRomPoint(value(CameraCurveControl(segment, -1, n)), value(segment.i), value(segment.i + 1),
                           value(CameraCurveControl(segment, 2, n)), segment.s);
}

void CCameraPolicy_CurveLockOn::Update(CCamera& camera)
{
    (void)camera;
    if (m_aKeys.GetSize() == 0)
        return;
    const float3 values = CurveValues();
    const float4x3 target = m_target.GetWorldMatrix();
    const float e = values.x * 1.57079633f;
    float h = values.y * 6.28318531f;
    if (m_bLocalSpaceRotate) {
        const float3 F = target.Row(2);
        h += std::atan2(F.z, F.x);
    }
    // Positive elevation tips the direction down and so puts the eye above the target: elevation 1
    // is a quarter turn, d becomes (0, -1, 0), and distance 10 sets the eye 10 units overhead.
    const float3 d(std::cos(e) * std::sin(h), -std::sin(e), std::cos(e) * std::cos(h));
    const float3 vcEyeNew = target.Translation() - d * values.z;
    if (!IsValidFloat3(vcEyeNew))
        return;
    vcEye = vcEyeNew;
    vcUp = {0.0f, 1.0f, 0.0f};
    if (!m_bInputSuspended)
        m_vcLookAround = m_limiter.Apply(TurnByDeflection(m_vcLookAround, m_vcMouseSpeed));
    // The look-around is applied to the curve's direction d, so it carries along as the eye
    // circles.
    vcDirection = DirectionInLookAround(d, m_vcLookAround);
}
