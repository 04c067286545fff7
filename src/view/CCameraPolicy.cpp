/*
 * Holds the state shared by the camera policies and mixes two of them into one frame. Blend turns
 * each policy into a rigid frame through PolicyFrame, interpolates the two and reads eye,
 * direction and up back from the resulting matrix.
 */
#include "view/CCameraPolicy.h"

#include "config/FrameValues.h"
#include "core/Matrix.h"
#include "core/State.h"
#include "scene/DecomposedTransform.h"

#include <algorithm>

const char CCameraPolicy::TYPEID[] = "CCameraPolicy::TYPEID";
const char CCameraPolicy::TYPEID_FREE_LOOK[] = "CCameraPolicy_FreeLook::TYPEID";
const char CCameraPolicy::TYPEID_FIXED_LOOK[] = "CCameraPolicy_FixedLook::TYPEID";
const char CCameraPolicy::TYPEID_FREE_LOCK_ON[] = "CCameraPolicy_FreeLockOn::TYPEID";
const char CCameraPolicy::TYPEID_FREE_LOOK_FROM[] = "CCameraPolicy_FreeLookFrom::TYPEID";
const char CCameraPolicy::TYPEID_CURVE_LOCK_ON[] = "CCameraPolicy_CurveLockOn::TYPEID";
const char CCameraPolicy::TYPEID_CURVE_LOOK_FROM[] = "CCameraPolicy_CurveLookFrom::TYPEID";
const char CCameraPolicy::TYPEID_CURVE_FLY[] = "CCameraPolicy_CurveFly::TYPEID";
const char CCameraPolicy::TYPEID_TACTIC[] = "CCameraPolicy_Tactic::TYPEID";
const char CCameraPolicy::TYPEID_EDITOR[] = "CCameraPolicy_Editor::TYPEID";

// Delegates to the assignment, so a new shared member has to be added there only.
CCameraPolicy::CCameraPolicy(const CCameraPolicy& other) : SaveLoadSystem::Saveable(other) { *this = other; }

CCameraPolicy& CCameraPolicy::operator=(const CCameraPolicy& other)
{
    if (this == &other)
        return *this;
    m_root = other.m_root;
    vcEye = other.vcEye;
    vcDirection = other.vcDirection;
    m_vcBaseDirection = other.m_vcBaseDirection;
    vcUp = other.vcUp;
    vcFOV = other.vcFOV;
    fStartTime = other.fStartTime;
    m_vcAreaMin = other.m_vcAreaMin;
    m_vcAreaMax = other.m_vcAreaMax;
    m_bInputSuspended = other.m_bInputSuspended;
    return *this;
}

bool CCameraPolicy::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    // Root, base direction, area and input flag are not part of the saved state.
    pState->TransferFloat3("vcEye", &vcEye);
    pState->TransferFloat3("vcDirection", &vcDirection);
    pState->TransferFloat3("vcUp", &vcUp);
    pState->TransferFloat4("vcFOV", &vcFOV);
    pState->TransferFloat("fStartTime", &fStartTime);
    return true;
}

float CCameraPolicy::GetCurrentTime() const
{
    return m_root ? m_root->Clock().fTime : CurrentFrame().fRealTime;
}

namespace {

// The frame of a policy: at the eye, z from the look-at point toward the eye.
DecomposedTransform PolicyFrame(const CCameraPolicy& policy)
{
    // The z axis points from the look-at point back to the eye, which is why Blend negates row 2
    // to recover the direction.
    DecomposedTransform frame;
    return DecomposeTransform(BuildDirectionMatrix(policy.vcEye + policy.vcDirection, policy.vcEye, policy.vcUp),
                              frame);
}

} // namespace

void CCameraPolicy::Blend(const CCameraPolicy& from, const CCameraPolicy& to, float t, CCameraPolicy& out)
{
    // Eases in and out: t = 0.25 gives 0.15625 and t = 0.5 gives 0.5.
    const float s = std::clamp(3.0f * t * t - 2.0f * t * t * t, 0.0f, 1.0f);
    const float4x3 m = InterpolateTransform(PolicyFrame(from), PolicyFrame(to), s).ToMatrix();
    const float4 vcFov = from.vcFOV * (1.0f - s) + to.vcFOV * s;
    // Written only after both inputs have been read, because UpdatePolicies passes the same object
    // as from and out.
    out = CCameraPolicy(-1.0f);
    out.vcEye = m.Translation();
    out.vcDirection = -m.Row(2);
    out.vcUp = m.Row(1);
    out.vcFOV = vcFov;
}
