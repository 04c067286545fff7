#pragma once
#include "ambient/CGR_Ancestor.h"
#include "ambient/GroupSteering.h"

#include <sigc++/connection.h>

class IExplosionHit;
struct PhysContactInfo;

// A gull of an ambient group: it flies in a height band above the sea
// toward waypoints around its group's target, flaps its wings while it
// thrusts, dies at any bullet hit (sending its group away) and falls into
// the sea with a splash. A trigger sphere lets shots find it.
class CGR_Gull : public CGR_Ancestor {
public:
    static const char TYPEID[];

    static constexpr float kSleepDistance = 1000.0f;
    static constexpr float kLowHeight = 20.0f;
    static constexpr float kHighHeight = 100.0f;
    static constexpr float kMigrationLow = 98.0f;
    static constexpr float kFarWaypoint = 20.0f;
    static constexpr float kTurnTimeLimit = 10.0f;

    struct SpawnRecord {
        float3 position;
        float heading = 0.0f;
        float health = 100.0f;
        float sphereRadius = 0.3f;
    };

    CGR_Gull();
    ~CGR_Gull() override;

    void Create(const SpawnRecord& record);
    bool Update(const float4x3& mParentWorld) override;
    void StartMigration() override;
    void EndMigration() override;
    int OnObjectContact(CAbstractInteractiveObject* pObject) override;
    void ResetBehaviour() override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;

    void OnHit(const ProjectileHitReport& report);
    void OnContact(const PhysContactInfo& info);
    void OnExplosionNear(const IExplosionHit& explosion);

    float GetHealth() const noexcept { return m_fHealth; }
    float GetHeading() const noexcept { return m_fHeading; }
    float GetPitch() const noexcept { return m_fPitch; }
    float GetRoll() const noexcept { return m_fRoll; }
    float GetWingPhase() const noexcept { return m_fWingPhase; }
    const float3& GetWaypoint() const noexcept { return m_vcWaypoint; }
    const float3& GetVelocity3() const noexcept { return m_vcVelocity; }
    const ambient::Steering& GetSteering() const noexcept { return m_steer; }
    ambient::Steering& Steer() noexcept { return m_steer; }

private:
    void Decide(float t, int k);
    void Fall();
    void Integrate(float t);
    void AnimateWings(float t);
    // The blow of a bullet from the direction n: the gull always dies.
    void TakeBlow(float fDamage, const float3& n);
    void Die();

    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    float m_fRoll = 0.0f;
    float3 m_vcWaypoint;
    float m_fHealth = 0.0f;
    float m_fSphereRadius = 0.0f;
    float3 m_vcVelocity;
    float3 m_vcToWaypoint;
    float m_fAngle = 0.0f;
    float m_fStep = 0.0f;
    float m_fAltitudeTimer = 0.0f;
    float m_fWingPhase = 0.0f;
    float m_fPrevDepth = 0.0f;
    ambient::Steering m_steer;

    sigc::connection m_connContact;
    sigc::connection m_connHit;
};
