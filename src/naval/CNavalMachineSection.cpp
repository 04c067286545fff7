/*
 * Turns speed orders into the speed an engine delivers, step by physics step. An order sets the
 * mode and target; OnPhysicsStep moves m_fSpeed towards that target and m_fDeliveredSpeed towards
 * m_fSpeed, each at its own rate. AttachToOwner finds the fuel tank by name, and ForgetComponent
 * drops the link when the tank goes. OnOwnerAttached must run before any step arrives, and the
 * first Update with an owner derives the rates from the vessel's figures.
 */
#include "naval/CNavalMachineSection.h"

#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

namespace navalmachine {

// Moves a value towards a goal by at most fDelta, landing on it.
float MoveTowards(float fValue, float fGoal, float fDelta) noexcept
{
    // A negative or NaN step leaves the value as it is.
    if (!(fDelta >= 0.0f))
        return fValue;
    const float fDiff = fGoal - fValue;
    // Landing on the goal prevents swinging about it: 9.5 moved towards 10 by at most 1 gives 10,
    // not 10.5.
    if (std::fabs(fDiff) <= fDelta)
        return fGoal;
    return fValue + (fDiff > 0.0f ? fDelta : -fDelta);
}

float Finite(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace navalmachine

CNavalMachineSection::CNavalMachineSection(CNavalObject* pOwner) : CNavalFormalComponent(pOwner) {}

CAbstract3DObject::TypeId CNavalMachineSection::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kMachineSection);
}

void CNavalMachineSection::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, m_acceleration, "acceleration");
    RecordField(ar, m_reversAcceleration, "revers_acceleration");
    RecordField(ar, m_maxSpeed, "max_speed");
    RecordField(ar, m_neutralSpeed, "neutral_speed");
    RecordField(ar, m_driveGear, "drive_gear");
    RecordField(ar, m_reverseGear, "reverse_gear");
    RecordField(ar, m_sFuelTank, "fuel_tank");
    RecordField(ar, m_fuelConsumption, "fuel_consumption");
    RecordField(ar, m_sBurningParticleName, "burning_particle_name");
    // Numbers from files feed every step: a non-finite one reads as 0.
    for (float* p : {&m_acceleration, &m_reversAcceleration, &m_maxSpeed, &m_neutralSpeed, &m_driveGear,
                     &m_reverseGear, &m_fuelConsumption})
        *p = navalmachine::Finite(*p);
    // A description without a usable reverse acceleration takes the forward one.
    if (m_reversAcceleration < 0.01f)
        m_reversAcceleration = m_acceleration;
    // These rates are provisional; DeriveAccelerations replaces them where the vessel gives the
    // figures it needs.
    m_fForceAcceleration = m_acceleration;
    m_fReversForceAcceleration = m_reversAcceleration;
    m_bFireAble = true;
}

bool CNavalMachineSection::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalFormalComponent::TransferState(pState))
        return false;
    pState->TransferFloat("m_fForceAcceleration", &m_fForceAcceleration);
    pState->TransferFloat("m_fReversForceAcceleration", &m_fReversForceAcceleration);
    pState->TransferFloat("m_maxSpeed", &m_maxSpeed);
    pState->TransferFloat("m_neutralSpeed", &m_neutralSpeed);
    pState->TransferFloat("m_driveGear", &m_driveGear);
    pState->TransferFloat("m_reverseGear", &m_reverseGear);
    pState->TransferInt("m_gear", &m_gear);
    pState->TransferFloat("m_fuelConsumption", &m_fuelConsumption);
    pState->TransferFloat("m_fSpeed", &m_fSpeed);
    pState->TransferFloat("m_fTargetSpeed", &m_fTargetSpeed);
    pState->TransferFloat("m_speedSlider", &m_speedSlider);
    pState->TransferInt("m_bFrobidTrottle", &m_bFrobidTrottle);
    pState->TransferFloat("m_fSpeedFactor", &m_fSpeedFactor);
    if (pState->GetDirection() == SaveLoadSystem::State::Load) {
        for (float* p : {&m_fForceAcceleration, &m_fReversForceAcceleration, &m_maxSpeed, &m_neutralSpeed,
                         &m_driveGear, &m_reverseGear, &m_fuelConsumption, &m_fSpeed, &m_fTargetSpeed,
                         &m_speedSlider, &m_fSpeedFactor})
            *p = navalmachine::Finite(*p);
        // Only modes 0 to 2 exist, and 0 has no gear, so a bad saved mode becomes neutral.
        if (m_gear < 0 || m_gear > 2)
            m_gear = 0;
    }
    return true;
}

void CNavalMachineSection::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    m_gear = 0;
}

bool CNavalMachineSection::Update(const float4x3& mParentWorld)
{
    // Derived here and not in the constructor, because the vessel's own figures have to be loaded
    // first. The flag keeps it to one time.
    if (m_pOwner && !m_bAccelerationsDerived)
        DeriveAccelerations();
    return CNavalFormalComponent::Update(mParentWorld);
}

void CNavalMachineSection::TakeDamage(float fAmount, const float3& vcPoint)
{
    (void)vcPoint;
    if (!IsDamageLocked() && std::isfinite(fAmount)) {
        const float fSpread = 0.8f + 0.2f * static_cast<float>(os::Random::Next()) / 32767.0f;
        m_fHP = std::max(m_fHP - fAmount * fSpread, 0.0f);
        OnDamageChanged();
    }
    signalDamage.emit();
}

void CNavalMachineSection::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    CNavalFormalComponent::OnCollision(pOther, vcPoint);
    // The ignition chance comes from the linked tank, so a section without one does not catch fire
    // from a collision.
    if (pOther && m_pFuelTank && RollCollisionFire(pOther, m_pFuelTank->GetIgnitionFactor()))
        StartBurn(60.0f);
}

void CNavalMachineSection::AttachToOwner()
{
    CNavalFormalComponent::AttachToOwner();
    // Attaching may happen again, so the old link is cleared before the search and cannot outlast
    // a change of owner.
    m_pFuelTank = nullptr;
    if (m_pOwner)
        m_pFuelTank = dynamic_cast<CNavalFuelTank*>(m_pOwner->FindComponentByName(m_sFuelTank));
}

void CNavalMachineSection::ForgetComponent(const CNavalComponent& gone)
{
    // OnPhysicsStep uses this pointer on each step and must not reach a released tank.
    if (m_pFuelTank == &gone)
        m_pFuelTank = nullptr;
}

void CNavalMachineSection::OnOwnerAttached()
{
    // Without this a second attachment would connect the handler twice, and each step would burn
    // fuel and change speed two times.
    m_connPhysicsStep.disconnect();
    m_connPhysicsStep = PhysicsAPI::Instance().m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalMachineSection::OnPhysicsStep));
}

float CNavalMachineSection::GetDamageFactor() const
{
    float f = m_fSpeedFactor;
    // Damage counts only below three quarters of the hit points: 800 of 1000 costs nothing, while
    // 700 of 1000 scales the factor by 0.7.
    if (m_fInitialHP > 0.0f && m_fHP < 0.75f * m_fInitialHP)
        f *= m_fHP / m_fInitialHP;
    return f;
}

float CNavalMachineSection::GetEffectiveMaxSpeed() const
{
    return m_maxSpeed * GetDamageFactor();
}

float CNavalMachineSection::GetGearForMode(int nMode) const noexcept
{
    return nMode == 1 ? m_driveGear : (nMode == 2 ? m_reverseGear : 0.0f);
}

float CNavalMachineSection::GetPowerRatio() const
{
    // The small addition keeps the division valid when the maximum speed is 0.
    const float e = GetEffectiveMaxSpeed() + 0.000001f;
    const float fGear = m_driveGear != 0.0f ? m_driveGear : 1.0f;
    // Dividing by the gear brings the speed back to engine terms: speed 50 with gear 0.5 is 100,
    // half of a maximum of 200. The ratio is capped at 1.
    return std::min(m_fSpeed / fGear, e) / e;
}

float CNavalMachineSection::GetModePowerRatio() const
{
    const float e = GetEffectiveMaxSpeed() + 0.000001f;
    // Reverse mode divides by its own gear, so a negative speed under a negative gear still yields
    // a positive ratio.
    float fGear = m_gear == 2 ? m_reverseGear : m_driveGear;
    if (fGear == 0.0f)
        fGear = 1.0f;
    return std::min(m_fSpeed / fGear, e) / e;
}

float CNavalMachineSection::GetReverseRatio() const
{
    return m_driveGear < 0.001f ? 0.0f : m_reverseGear / m_driveGear;
}

void CNavalMachineSection::SetSpeedSlider(float x)
{
    if (!m_pOwner || m_pOwner->IsControlledByTeam())
        m_speedSlider = x;
}

void CNavalMachineSection::SetOrder(int nMode, float fTarget) noexcept
{
    // Only the order changes here; both speeds catch up in OnPhysicsStep.
    m_gear = nMode;
    m_fTargetSpeed = fTarget;
}

void CNavalMachineSection::SetOrderImmediate(int nMode, float fTarget) noexcept
{
    m_gear = nMode;
    m_fTargetSpeed = fTarget;
    // Setting both speeds as well leaves the next step no gap to close.
    m_fSpeed = fTarget;
    m_fDeliveredSpeed = fTarget;
}

void CNavalMachineSection::SetSpeedImmediate(int nMode, float x)
{
    // A forbidden throttle still accepts values near 0, so the engine can be stopped.
    if (m_bFrobidTrottle && std::fabs(x) > 0.01f)
        return;
    // Without hit points described the section runs at full health.
    const float k = m_fInitialHP > 0.000001f ? std::max(m_fHP, 0.0f) / m_fInitialHP : 1.0f;
    float fTarget = 0.0f;
    // Gear 0.5, half the hit points and x = 100 give 25. Modes other than 1 and 2 leave the target
    // at 0.
    if (nMode == 1)
        fTarget = m_driveGear * k * x;
    else if (nMode == 2)
        fTarget = m_reverseGear * k * x;
    SetOrderImmediate(nMode, navalmachine::Finite(fTarget));
}

void CNavalMachineSection::DeriveAccelerations()
{
    if (!m_pOwner)
        return;
    const float f = GetDamageFactor();
    const float F = m_driveGear * m_maxSpeed;
    // The rate reaches full speed in the given time: a speed of 100 in 50 gives 2. Damage lowers
    // it in proportion.
    if (m_pOwner->full_speed_time > 0.001f)
        m_fForceAcceleration = F * f / m_pOwner->full_speed_time;
    const float M = m_pOwner->GetMaxPhysicalSpeed();
    if (m_pOwner->stop_distance > 0.001f && M > 0.000001f) {
        const float t = m_acceleration > 0.01f ? F / m_acceleration : 0.0f;
        // The engine's own run-down covers M x t / 2, and the rest of the distance sets the
        // braking time. With M = 10, F = 100 and acceleration 10, t is 10 and covers 50; a stop
        // distance of 250 leaves 200, so q is 40 and the undamaged rate 2.5. The floor of 1 guards
        // against a distance already used up.
        const float q = std::max(2.0f * (m_pOwner->stop_distance - M * t * 0.5f) / M, 1.0f);
        m_fReversForceAcceleration = F * f / q;
    }
    m_bAccelerationsDerived = true;
}

void CNavalMachineSection::OnPhysicsStep(float fStep)
{
    using navalmachine::MoveTowards;
    if (!m_pOwner || !(fStep > 0.0f))
        return;
    // The absolute speed makes running astern use fuel as well.
    if (m_pFuelTank)
        m_pFuelTank->ConsumeFuel(std::fabs(m_fSpeed) * m_fuelConsumption * fStep / 3600000.0f);
    const bool bFuelled = m_pFuelTank && std::fabs(m_pFuelTank->GetFuelLevel()) >= 0.000001f;
    // A missing or empty tank lets the engine run down to 0, but the order itself is kept and
    // takes effect again once there is fuel.
    const float fTarget = bFuelled ? m_fTargetSpeed : 0.0f;
    if (std::fabs(m_fSpeed - fTarget) >= 0.000001f)
        m_fSpeed = MoveTowards(m_fSpeed, fTarget, m_acceleration * fStep);
    if (std::fabs(m_fDeliveredSpeed - m_fSpeed) < 0.000001f)
        return;
    const float s = m_fSpeed > m_fDeliveredSpeed ? 1.0f : -1.0f;
    const float u = std::sqrt(LengthSq(m_pOwner->GetVelocity()));
    const float M = std::max(m_pOwner->GetMaxPhysicalSpeed(), u);
    float fRate = m_fForceAcceleration;
    // The delivered speed is shrinking towards 0 here, ahead or astern, so the braking rate
    // applies instead of the driving one.
    if (m_fDeliveredSpeed * s < 0.0f) {
        const float r = M > 0.000001f ? std::fabs(u / M) : 0.0f;
        // Braking grips harder at speed: the factor is 0.5 up to r = 0.3, 1.3 at 0.8 and 1.62 at
        // 1. M is never below u, so r does not pass 1.
        const float C = r > 0.3f ? 0.5f + (r - 0.3f) * 1.6f : 0.5f;
        fRate = m_fReversForceAcceleration * C;
    }
    m_fDeliveredSpeed = MoveTowards(m_fDeliveredSpeed, m_fSpeed, fRate * fStep);
    // Once the vessel is nearly still and no speed is ordered, both speeds jump to the target,
    // which ends the last slow creep.
    if (u / (M + 0.001f) < 0.025f && std::fabs(m_fSpeed) < 0.01f && std::fabs(m_fTargetSpeed) < 0.001f) {
        m_fSpeed = m_fTargetSpeed;
        m_fDeliveredSpeed = m_fTargetSpeed;
    }
}
