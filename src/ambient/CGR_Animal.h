#pragma once
#include "ambient/CGR_Ancestor.h"
#include "ambient/GroupSteering.h"

#include <sigc++/connection.h>

class IExplosionHit;
class IWeaponHit;
struct PhysContactInfo;

// The living members of an ambient group, gulls and dolphins: a heading,
// pitch and roll, health, a waypoint around the group's target they steer
// toward, and a trigger sphere through which shots and blasts find them.
// They sleep far from the camera, leave with their group and stay dead when
// it goes.
class CGR_Animal : public CGR_Ancestor {
public:
    static constexpr float kSleepDistance = 1000.0f;

    struct SpawnRecord {
        float3 position;
        float heading = 0.0f;
        float health = 100.0f;
        float sphereRadius = 0.3f;
    };

    ~CGR_Animal() override;

    // Places the member and makes its trigger sphere, whose hits and
    // contacts come to OnHit and OnContact.
    void Create(const SpawnRecord& record);
    void StartMigration() override;
    void EndMigration() override;
    int OnObjectContact(CAbstractInteractiveObject* pObject) override;

    virtual void OnHit(const ProjectileHitReport& report) = 0;
    virtual void OnContact(const PhysContactInfo& info) = 0;
    virtual void OnExplosionNear(const IExplosionHit& explosion) = 0;
    // A vessel's hull running into it: nothing unless the kind says.
    virtual void OnRammed(const CAbstractInteractiveObject& vessel) { (void)vessel; }

    float GetHealth() const noexcept { return m_fHealth; }
    void SetHealth(float f) noexcept { m_fHealth = f; }
    float GetHeading() const noexcept { return m_fHeading; }
    float GetPitch() const noexcept { return m_fPitch; }
    float GetRoll() const noexcept { return m_fRoll; }
    const float3& GetWaypoint() const noexcept { return m_vcWaypoint; }
    const float3& GetVelocity3() const noexcept { return m_vcVelocity; }
    const ambient::Steering& GetSteering() const noexcept { return m_steer; }
    ambient::Steering& Steer() noexcept { return m_steer; }

protected:
    // How a kind steers toward its waypoints.
    struct CruiseRules {
        float fFarWaypoint;   // farther than this it first matches its speed
        float fTurnTimeLimit; // the longest a turn toward the waypoint lasts
        float fMatchRate;     // how fast it matches its speed to the way left
        float fThrustPeriod;  // how often it chooses its thrust anew
        float fMinSpeed;      // slower than this it thrusts
        bool bHoldMinSpeed;   // and is held at that speed
    };

    // The frame step, with what every update starts with: asleep far from
    // the camera, and a migration's arrival.
    float BeginUpdate();
    // The way to the waypoint on the sea's plane and the angle to turn.
    void AimAtWaypoint();
    // Cruising, matching speed and turning toward the waypoints, with k the
    // random choice of the frame; false in any other steering mode.
    bool SteerToWaypoint(float t, int k, const CruiseRules& rules);
    // The blow of a projectile object touching it: a share of its energy.
    static float ContactDamage(IWeaponHit* pOther);
    // The unit direction from a point to the member (zero at the point).
    float3 AwayFrom(const float3& vcPoint) const;
    // How far inside an explosion's reach the member is (its radius over
    // the distance, at most 10); 0 when it is out of reach.
    float BlastRatio(const IExplosionHit& explosion) const;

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
    ambient::Steering m_steer;

private:
    sigc::connection m_connContact;
    sigc::connection m_connHit;
};
