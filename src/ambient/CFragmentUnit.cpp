/*
 * Flies a loose piece by its own integration, with no physics body. Update works out the frame's
 * time, lets Step move the piece, starts a splash when Step reports a crossing, and returns false
 * once the life time is used up.
 */
#include "ambient/CFragmentUnit.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

#include <cmath>

namespace {

float Drag(float v, float fDamping, float dt)
{
    // Using v * |v| keeps the sign, so drag opposes motion either way: v = -10, damping 0.01 and
    // dt 0.1 give -10 + 0.1 = -9.9.
    return v - v * std::fabs(v) * fDamping * dt;
}

} // namespace

void CFragmentUnit::Transfer(EdaxArchive& ar)
{
    CSwarmUnit::Transfer(ar);
    RecordField(ar, m_sSplashEffect, "m_sSplashEffect");
    RecordField(ar, m_fLinearDamping, "m_fLinearDamping");
    RecordField(ar, m_fAngularDamping, "m_fAngularDamping");
    RecordField(ar, m_fLifeTime, "m_fLifeTime");
}

void CFragmentUnit::CopyKindFrom(const CSwarmUnit& other)
{
    CopyFrom(other);
    const auto* pOther = dynamic_cast<const CFragmentUnit*>(&other);
    if (!pOther)
        return;
    // The height history is left out, so the first step of a fresh copy reports no crossing.
    m_vcLinearVelocity = pOther->m_vcLinearVelocity;
    m_vcAngularVelocity = pOther->m_vcAngularVelocity;
    m_fLinearDamping = pOther->m_fLinearDamping;
    m_fAngularDamping = pOther->m_fAngularDamping;
    m_fLifeTime = pOther->m_fLifeTime;
    m_sSplashEffect = pOther->m_sSplashEffect;
}

void CFragmentUnit::SetVelocities(const float3& vcLinear, const float3& vcAngular) noexcept
{
    m_vcLinearVelocity = vcLinear;
    m_vcAngularVelocity = vcAngular;
}

bool CFragmentUnit::Step(float dt)
{
    m_fLifeTime -= dt;
    // Gravity comes before drag, and the position below uses the resulting velocity; another order
    // would change the path.
    m_vcLinearVelocity.y -= kGravity * dt;
    float3& v = m_vcLinearVelocity;
    v = {Drag(v.x, m_fLinearDamping, dt), Drag(v.y, m_fLinearDamping, dt), Drag(v.z, m_fLinearDamping, dt)};
    float3& w = m_vcAngularVelocity;
    w = {Drag(w.x, m_fAngularDamping, dt), Drag(w.y, m_fAngularDamping, dt), Drag(w.z, m_fAngularDamping, dt)};
    m_vcDisplacement = v * dt;
    m_vcRotationStep = w * dt;
    // The spin step multiplies on the right of the current rotation, with its angles passed in the
    // order y, x, z.
    const float3x3 turned =
        m_mxLocal.Rotation() * RotationMatrixFromAngles(m_vcRotationStep.y, m_vcRotationStep.x, m_vcRotationStep.z);
    const float3 vcPosition = m_mxLocal.Translation() + m_vcDisplacement;
    m_mxLocal = float4x3(turned, vcPosition);
    const float fHeight = vcPosition.y;
    // Both signs must be strict and a previous height known, so a piece starting below the plane
    // does not splash on its first step.
    const bool bCrossed = m_bHeightKnown && ((m_fPrevHeight < 0.0f && fHeight > 0.0f) ||
                                             (m_fPrevHeight > 0.0f && fHeight < 0.0f));
    m_fPrevHeight = fHeight;
    m_bHeightKnown = true;
    return bCrossed;
}

bool CFragmentUnit::Update(const float4x3& mParentWorld)
{
    const FrameValues& frame = CurrentFrame();
    float dt = frame.fGameTime - frame.fPrevGameTime;
    // A clock that is not finite or runs backwards counts as no time passed.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    CRootObject* pRoot = CRootObject::Current();
    // Step has to stay first in this condition, because it moves the piece; behind the other
    // tests, pieces without an effect would hang still.
    if (Step(dt) && !m_sSplashEffect.IsEmpty() && pRoot)
        StartObjectParticleEffect(pRoot, m_sSplashEffect, float3{1.0f, 1.0f, 1.0f},
                                  m_mxLocal.Translation(), 1);
    CSwarmUnit::Update(mParentWorld);
    // A life time of exactly 0 still counts as alive.
    return !(m_fLifeTime < 0.0f);
}
