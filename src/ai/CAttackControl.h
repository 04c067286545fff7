#pragma once
#include "ai/CWeaponState.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace NAI {

// The gunnery officer of a computer-controlled vessel or shore base. This
// file pair holds its fire solutions (CAttackControlAim.cpp): the point on a
// target a gun or rocket aims at, with the hit-or-miss scatter that makes
// the fire fall around the target as the weapon's hit chance says; the
// point ahead of a moving target a torpedo is aimed at; and the tests that
// tell whether a weapon is aimed well enough to fire.
class CAttackControl : public IAimSolver {
public:
    // Object kinds the fire solutions tell apart.
    static constexpr int32_t kKindTorpedoBoat = 9;
    static constexpr int32_t kKindSubmarine = 14;
    // Beyond these shares of the distance a target's radius counts as large or wide.
    static constexpr float kLargeShare = 0.08f;
    static constexpr float kWideShare = 0.03f;
    // A projectile slower than this is taken at the fallback speed.
    static constexpr float kMinProjectileSpeed = 0.1f;
    static constexpr float kFallbackProjectileSpeed = 29.0f;
    static constexpr float kDefaultYawTolerance = 0.3490659f;

    explicit CAttackControl(CAbstractInteractiveObject* pOwner);
    virtual ~CAttackControl() = default;
    CAttackControl(const CAttackControl&) = delete;
    CAttackControl& operator=(const CAttackControl&) = delete;

    CAbstractInteractiveObject* GetOwner() const noexcept { return m_pOwner; }

    // ---- fire solutions (CAttackControlAim.cpp) ----
    void ComputeAimPoint(CWeaponState& state, CAbstractInteractiveObject*& pAimObject, float3& vOffset) override;
    float3 ComputeTorpedoLead(CWeaponState& state, CAbstractInteractiveObject* pTarget) override;
    bool IsAimed(CWeaponState& state, float fTolerance) override;
    // Whether a target of this radius at this distance counts as large or wide.
    static bool IsLargeTarget(float fRadius, float fDistance, int32_t nKind);
    static bool IsWideTarget(float fRadius, float fDistance);

private:
    CAbstractInteractiveObject* NearestBaseWeapon(const CWeaponState& state, CAbstractInteractiveObject& base) const;
    bool IsTorpedoAimed(CWeaponState& state, CAbstractInteractiveObject& target);
    bool IsGunAimed(const CWeaponState& state, const CAbstractInteractiveObject& target, float fTolerance) const;
    float3 Scatter(CWeaponState& state, const CAbstractInteractiveObject& target, const CAbstractInteractiveObject& aim,
                   bool bHit, bool bLarge, bool bWide, float fDistance) const;

    CAbstractInteractiveObject* m_pOwner;
};

} // namespace NAI
