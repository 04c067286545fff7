#pragma once
// Strafing runs with the forward guns, and the combined attack that bombs
// first and strafes after. The guns are handed the target once; while a
// gun's turret holds the lock the run keeps it firing in short bursts.
#include "aircraft/AirplaneAIManeuver.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace AirplaneAI {

struct SGroundFiring : SManeuver {
    enum Phase : int32_t {
        PH_APPROACH = 0,
        PH_TURN = 1,
        PH_LIFT = 2,
        PH_AIM_PREPARING = 3,
        PH_AIM = 4,
        PH_GO_AWAY = 5,
        kDone = -1,
    };
    // A burst lasts this long and up to this much more.
    static constexpr float kBurst = 0.1f;
    static constexpr float kBurstSpread = 0.05f;

    explicit SGroundFiring(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GROUND_FIRING) {}
    void SetTarget(CAbstractInteractiveObject* pTarget, float fAzimuthPrecision, float fElevationPrecision,
                   float fTime);
    // No target: the point, standing still, approached across the
    // aircraft's own heading.
    void SetPoint(const float3& vcPoint);
    void Start() override;
    void Step() override;
    void Finish() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    CAbstractInteractiveObject* GetTarget() const;
    // One draw: how long a gun holding the lock fires on.
    static float BurstLength();

    float m_fTime = 10000.0f;
    ObjectPtr m_pTarget;
    float3 m_vcPoint;
    int32_t m_nPointMode = 0;
    float m_fAzimuthPrecision = 0.05f;
    float m_fElevationPrecision = 0.075f;
    float m_fAimOffset = 0.0f;
    int32_t m_nPhase = PH_APPROACH;
    uint8_t m_bGunsArmed = 0;

private:
    // Where the run aims, which way the target heads and how it moves.
    struct Aim {
        float3 vcPosition;
        float3 vcDirection;
        float3 vcVelocity;
    };
    Aim AimNow(const CAbstractInteractiveObject* pTarget) const;
    void ArmAndFire(CAbstractInteractiveObject* pTarget);
    void PushLeg(const float3& vcPoint, float fArrival);
    void Dive(const Aim& aim);
    void EndAttack();
};

struct SAttack : SManeuver {
    enum State : int32_t { kBomb = 1, kStrafe = 2, kDone = -1 };

    explicit SAttack(CAirplaneAI* pAI) noexcept : SManeuver(pAI, ATTACK) {}
    void SetTarget(CAbstractInteractiveObject* pTarget) { m_pTarget.Reset(pTarget); }
    void Start() override;
    void Step() override;
    CAbstractInteractiveObject* GetTarget() const;

    ObjectPtr m_pTarget;
    int32_t m_nState = kBomb;
};

} // namespace AirplaneAI
