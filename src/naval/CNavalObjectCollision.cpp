#include "naval/CNavalObject.h"

#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace navalcollision {

// Slower impacts do no harm at all.
constexpr float kMinRelativeSpeed = 5.0f;
// A hull moving slower than this share of its speed limit only nudges.
constexpr float kMinOwnSpeedShare = 0.35f;
// Big ships at less than half their speed are eased in proportion.
constexpr float kFastShipSpeed = 27.0f;
constexpr float kHalfSpeedShare = 0.5f;
constexpr float kVesselBase = 0.8f;
constexpr float kMinAngleFactor = 0.02f;
// What the very bow and the very stern feel of a blow amidships.
constexpr float kBowFactor = 0.01f;
constexpr float kSternFactor = 0.4f;
constexpr float kHeadOnBonus = 0.2f;
constexpr float kIcebergMaterial = 0.0003f;
constexpr float kObjectMaterial = 0.00015f;
constexpr float kRammingTerm = 200.0f;
// A speed limit below this stops the vessel: it cannot ram at a share of it.
constexpr float kNoSpeedLimit = 0.001f;

float HullMass(const CNavalObject& vessel)
{
    const CPhysActor* pHull = vessel.GetHullActor();
    const float fMass = pHull ? pHull->GetMass() : 0.0f;
    return std::isfinite(fMass) && fMass > 0.0f ? fMass : 0.0f;
}

// Armour softens every collision; a negative strength is none.
float ArmourScale(const CArmor& armor)
{
    const float fMinK = armor.GetBulletMinK();
    return std::isfinite(fMinK) ? 1.0f / (1.0f + 0.5f * std::max(fMinK, 0.0f)) : 1.0f;
}

} // namespace navalcollision

float CNavalObject::GetHullEndFactor(const float3& vcPoint) const
{
    using namespace navalcollision;
    const float R = GetBoundingRadius();
    float z = R > 0.0f ? PointToLocal(vcPoint).z / R : 0.0f;
    z = std::isfinite(z) ? std::clamp(z, -1.0f, 1.0f) : 0.0f;
    if (z > 0.5f) {
        const float y = (z - 0.5f) * 2.0f;
        return (1.0f - y) + y * kBowFactor;
    }
    if (z < -0.5f) {
        const float y = (-z - 0.5f) * 2.0f;
        return (1.0f - y) + y * kSternFactor;
    }
    return 1.0f;
}

float CNavalObject::CollisionEnergy(const CNavalObject* pOther, const float3& vcPoint) const
{
    using namespace navalcollision;
    if (!pOther || pOther == this)
        return 0.0f;
    const float3 vcOwn = GetVelocity();
    const float3 vcRelative = pOther->GetVelocity() - vcOwn;
    const float fRelative = Length(vcRelative);
    if (!(fRelative >= kMinRelativeSpeed))
        return 0.0f;
    const float M = GetMaxPhysicalSpeed();
    const float fOwn = Length(vcOwn);
    if (fOwn < kMinOwnSpeedShare * M && Length(pOther->GetVelocity()) < kMinOwnSpeedShare * M)
        return 0.0f;
    float k = kVesselBase;
    if (M > kFastShipSpeed && fOwn < kHalfSpeedShare * M)
        k = kVesselBase * fOwn / M;
    const float fMass = HullMass(*this);
    const float fOtherMass = HullMass(*pOther);
    const float m = fOtherMass > fMass ? 0.5f * (fMass + fOtherMass) : fOtherMass;
    const float E = m * k * fRelative * fRelative;
    // Struck across the beam by a hull coming at it, the hull takes the
    // blow whole; glancing or parting contacts only graze it.
    const float3 n = vcRelative * (1.0f / fRelative);
    float r = kMinAngleFactor;
    if (Dot(GetPosition() - pOther->GetPosition(), n) > 0.0f)
        r = std::max(std::fabs(Dot(n, Normalize(GetWorldMatrix().Row(0)))), kMinAngleFactor);
    const float f = GetHullEndFactor(vcPoint);
    const float fEnergy = f * f * f * r * E;
    return std::isfinite(fEnergy) ? fEnergy : 0.0f;
}

float CNavalObject::GetCollisionStrength(const CNavalObject& other, const float3& vcPoint) const
{
    return CollisionEnergy(&other, vcPoint);
}

void CNavalObject::OnObjectCollision(CAbstract3DObject* pOther, const float3& vcPoint)
{
    using namespace navalcollision;
    if (!pOther)
        return;
    SetLastAttacker(pOther);
    const float3 d = Normalize(pOther->GetPosition() - GetPosition());
    const float s = Length(GetVelocity());
    const float M = GetMaxPhysicalSpeed();
    if (!(s >= kMinRelativeSpeed) || s < kMinOwnSpeedShare * M)
        return;
    float k1 = 1.0f;
    if (M > kFastShipSpeed && s < kHalfSpeedShare * M)
        k1 = s / M;
    const float E = HullMass(*this) * s * s;
    // Head-on impacts count most.
    const float c = std::max(Dot(GetDirection(), d), 0.0f) + kHeadOnBonus;
    const float D = GetHullEndFactor(vcPoint) * c * E * k1;
    const float q = pOther->GetTypeId() == WorldTypeIds::kIceberg ? kIcebergMaterial : kObjectMaterial;
    // Running at something at speed costs a hull more; a vessel without
    // weapons is built to ram and pays it in full.
    const float u = M < kNoSpeedLimit ? 0.0f : s / M;
    const bool bUnarmed = m_pNavalAI && m_pNavalAI->IsUnarmed();
    const float R = bUnarmed ? kRammingTerm * u : kRammingTerm * u * u;
    const float fDamage = q * ArmourScale(m_armor) * D + R;
    if (std::isfinite(fDamage))
        TakeDamage(fDamage, float3{});
}

void CNavalObject::OnLandCollision(CAbstract3DObject* pOther, const float3& vcPoint)
{
    OnObjectCollision(pOther, vcPoint);
}
