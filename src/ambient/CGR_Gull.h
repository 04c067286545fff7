#pragma once
#include "ambient/CGR_Animal.h"

// A gull of an ambient group: it flies in a height band above the sea
// toward waypoints around its group's target, flaps its wings while it
// thrusts, dies at any bullet hit (sending its group away) and falls into
// the sea with a splash. A trigger sphere lets shots find it.
class CGR_Gull : public CGR_Animal {
public:
    static const char TYPEID[];

    static constexpr float kLowHeight = 20.0f;
    static constexpr float kHighHeight = 100.0f;
    static constexpr float kMigrationLow = 98.0f;
    static constexpr float kFarWaypoint = 20.0f;
    static constexpr float kTurnTimeLimit = 10.0f;

    CGR_Gull();

    bool Update(const float4x3& mParentWorld) override;
    void ResetBehaviour() override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;

    void OnHit(const ProjectileHitReport& report) override;
    void OnContact(const PhysContactInfo& info) override;
    void OnExplosionNear(const IExplosionHit& explosion) override;

    float GetWingPhase() const noexcept { return m_fWingPhase; }

private:
    void Decide(float t, int k);
    void Fall();
    void Integrate(float t);
    void AnimateWings(float t);
    // The blow of a bullet from the direction n: the gull always dies.
    void TakeBlow(float fDamage, const float3& n);
    void Die();

    float m_fAltitudeTimer = 0.0f;
    float m_fWingPhase = 0.0f;
    float m_fPrevDepth = 0.0f;
};
