/*
 * Keeps the fuel that machine sections burn and decides when a hit sets the tank alight or blows
 * it up. OnCollision rolls for fire, while TakeDamage rolls for an explosion, on cutters only and
 * only while the vessel lives. Explode passes the blast to the vessel and sets the flag that stops
 * further rolls.
 */
#include "naval/CNavalFuelTank.h"

#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

namespace navalfueltank {

float IgnitionFactorFor(const CNavalObject* pOwner)
{
    if (!pOwner)
        return 0.01f;
    switch (pOwner->GetNavalType()) {
    case NAVAL_TYPE_CRUISER:
        return 0.002f;
    case NAVAL_TYPE_DESTROYER:
        return 0.003f;
    case NAVAL_TYPE_CUTTER:
        // Some cutters are told apart by name. For a mass of 20 the ignition chance is 0.16 at
        // 0.008 and 0.5 at 0.025.
        if (pOwner->GetName() == "s100" || pOwner->GetName() == "s26")
            return 0.008f;
        if (pOwner->GetName() == "Vosper")
            return 0.025f;
        return 0.02f;
    default:
        return 0.01f;
    }
}

} // namespace navalfueltank

CNavalFuelTank::CNavalFuelTank(CNavalObject* pOwner)
    : CNavalFormalComponent(pOwner), m_fIgnitionFactor(navalfueltank::IgnitionFactorFor(pOwner))
{
}

CAbstract3DObject::TypeId CNavalFuelTank::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kFuelTank);
}

void CNavalFuelTank::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, m_capacity, "capacity");
    RecordField(ar, m_fuelLevel, "fuel_level");
    RecordField(ar, m_detonationRk, "detonation_rk");
    RecordField(ar, m_detonationImpk, "detonation_impk");
    RecordField(ar, m_sExplosionEmitter, "explosion_emitter");
    RecordField(ar, m_sBurningParticleName, "burning_particle_name");
    for (float* p : {&m_capacity, &m_fuelLevel, &m_detonationRk, &m_detonationImpk})
        if (!std::isfinite(*p))
            *p = 0.0f;
    m_bFireAble = true;
}

bool CNavalFuelTank::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalFormalComponent::TransferState(pState))
        return false;
    pState->TransferBool("m_bExploded", &m_bExploded);
    pState->TransferFloat("m_capacity", &m_capacity);
    pState->TransferFloat("m_fuelLevel", &m_fuelLevel);
    if (!std::isfinite(m_fuelLevel))
        m_fuelLevel = 0.0f;
    return true;
}

void CNavalFuelTank::ConsumeFuel(float fAmount)
{
    // Refuses negative and NaN amounts, so that consumption can neither add fuel nor spoil the
    // level.
    if (!(fAmount >= 0.0f))
        return;
    m_fuelLevel = std::max(m_fuelLevel - fAmount, 0.0f);
}

void CNavalFuelTank::TakeDamage(float fAmount, const float3& vcPoint)
{
    CNavalObject* pOwner = m_pOwner;
    if (pOwner && pOwner->GetNavalType() == NAVAL_TYPE_CUTTER && !pOwner->IsDead() && !m_bExploded &&
        std::isfinite(fAmount) && fAmount >= 0.0f) {
        const float fInitial = pOwner->GetInitialHP();
        // Without initial hit points the vessel counts as whole, and only a strong fire can lead
        // to the roll.
        const float fRatio = fInitial > 0.0f ? pOwner->GetHP() / fInitial : 1.0f;
        // A fire lit at 80 by a collision grows past 95 after about 30 units of step time.
        if (fRatio < 0.4f || GetFireIntensity() > 95.0f) {
            const float p = std::max(0.5f, m_detonationImpk * std::pow(fAmount, m_detonationImpk));
            // As p is at least 0.5, the threshold never falls below 0.01; from p = 50 on it
            // reaches 1.
            if (p * 0.02f > static_cast<float>(os::Random::Next()) / 32767.0f)
                Explode(fAmount, vcPoint);
        }
    }
    signalDamage.emit();
}

void CNavalFuelTank::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    if (!pOther)
        return;
    CNavalFormalComponent::OnCollision(pOther, vcPoint);
    if (RollCollisionFire(pOther, m_fIgnitionFactor))
        StartBurn(80.0f);
}

void CNavalFuelTank::Explode(float fAmount, const float3& vcPoint)
{
    if (m_pOwner) {
        m_pOwner->TakeDamage(20.0f * fAmount, vcPoint);
        // An amount of 100 gives 0.6 x sqrt(2000), about 26.8. Amounts under about 13.9 get the
        // minimum radius of 10, and the inner maximum keeps a negative amount out of the root.
        const float fRadius = std::max(10.0f, 0.6f * std::sqrt(20.0f * std::max(fAmount, 0.0f)));
        m_pOwner->ExplodeAt(vcPoint, fRadius);
    }
    m_bExploded = true;
}
