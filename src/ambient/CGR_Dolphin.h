#pragma once
#include "ambient/CGR_Animal.h"

// A dolphin of an ambient group: it swims in a depth band under the sea
// level toward waypoints around its group's target, jumps now and then with
// a splash out and in, is pushed off the land, and when killed turns belly
// up and drifts at the surface. A trigger sphere lets shots find it.
class CGR_Dolphin : public CGR_Animal {
public:
    static const char TYPEID[];

    static constexpr float kDeepest = 7.0f;
    static constexpr float kShallowest = 1.5f;
    static constexpr float kFarWaypoint = 40.0f;
    static constexpr float kTurnTimeLimit = 7.0f;
    // The sea level the depth band is measured from.
    static constexpr float kSeaLevel = 0.0f;

    CGR_Dolphin();

    bool Update(const float4x3& mParentWorld) override;
    void ResetBehaviour() override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;

    void OnHit(const ProjectileHitReport& report) override;
    void OnContact(const PhysContactInfo& info) override;
    void OnExplosionNear(const IExplosionHit& explosion) override;
    void OnRammed(const CAbstractInteractiveObject& vessel) override;

    float GetRollTarget() const noexcept { return m_fRollTarget; }
    float GetJumpTimer() const noexcept { return m_fJumpTimer; }
    void SetJumpTimer(float f) noexcept { m_fJumpTimer = f; }
    int GetJumpPhase() const noexcept { return m_nJumpPhase; }
    float GetTailPhase() const noexcept { return m_fTailPhase; }
    const float3& GetPush() const noexcept { return m_vcPush; }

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

    float m_fDepthTimer = 0.0f;
    float3 m_vcPush;
    float m_fJumpTimer = 0.0f;
    float m_fTailPhase = 0.0f;
    bool m_bTailRising = true;
    float m_fRollTarget = 0.0f;
    bool m_bDriftStarted = false;
    bool m_bFloating = false;
    int m_nJumpPhase = 0;
};
