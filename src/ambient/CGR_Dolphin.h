#pragma once
#include "ambient/CGR_Ancestor.h"
#include "ambient/GroupSteering.h"

#include <sigc++/connection.h>

class IExplosionHit;
struct PhysContactInfo;

// A dolphin of an ambient group: it swims in a depth band under the sea
// level toward waypoints around its group's target, jumps now and then with
// a splash out and in, is pushed off the land, and when killed turns belly
// up and drifts at the surface. A trigger sphere lets shots find it.
class CGR_Dolphin : public CGR_Ancestor {
public:
    static const char TYPEID[];

    static constexpr float kSleepDistance = 1000.0f;
    static constexpr float kDeepest = 7.0f;
    static constexpr float kShallowest = 1.5f;
    static constexpr float kFarWaypoint = 40.0f;
    static constexpr float kTurnTimeLimit = 7.0f;
    // The sea level the depth band is measured from.
    static constexpr float kSeaLevel = 0.0f;

    struct SpawnRecord {
        float3 position;
        float heading = 0.0f;
        float health = 100.0f;
        float sphereRadius = 0.8f;
    };

    CGR_Dolphin();
    ~CGR_Dolphin() override;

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
    void OnRammed(const CAbstractInteractiveObject& vessel);

    float GetHealth() const noexcept { return m_fHealth; }
    void SetHealth(float f) noexcept { m_fHealth = f; }
    float GetRoll() const noexcept { return m_fRoll; }
    float GetRollTarget() const noexcept { return m_fRollTarget; }
    float GetJumpTimer() const noexcept { return m_fJumpTimer; }
    void SetJumpTimer(float f) noexcept { m_fJumpTimer = f; }
    int GetJumpPhase() const noexcept { return m_nJumpPhase; }
    float GetTailPhase() const noexcept { return m_fTailPhase; }
    const float3& GetPush() const noexcept { return m_vcPush; }
    const float3& GetVelocity3() const noexcept { return m_vcVelocity; }
    const ambient::Steering& GetSteering() const noexcept { return m_steer; }
    ambient::Steering& Steer() noexcept { return m_steer; }

private:
    void Decide(float t, int k);
    void Jump();
    void Integrate(float t);
    void KeepOffLand();
    void Drift(float t);
    void AnimateTail(float t);
    void CheckDead();
    void Push(const float3& n, float fScale);
    bool IsOutOfWater() const noexcept { return -m_vcPosition.y - kSeaLevel < 0.0f; }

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
    float m_fDepthTimer = 0.0f;
    float3 m_vcPush;
    float m_fJumpTimer = 0.0f;
    float m_fTailPhase = 0.0f;
    bool m_bTailRising = true;
    float m_fRollTarget = 0.0f;
    bool m_bDriftStarted = false;
    bool m_bFloating = false;
    int m_nJumpPhase = 0;
    ambient::Steering m_steer;

    sigc::connection m_connContact;
    sigc::connection m_connHit;
};
