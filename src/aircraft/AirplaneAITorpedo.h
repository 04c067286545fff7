#pragma once
// The torpedo attacks: a beam attack on a moving ship from a computed
// approach point, its variant that first joins the ship's course, and the
// quick pattern that opens out, turns in, launches inside a fire radius and
// breaks away. Both repeat until no torpedo is ready, then patrol. The AI
// opens and closes the torpedo bays and asks for launches; the sockets
// launch.
#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/LowApproach.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace AirplaneAI {

struct STorpeding : SManeuver {
    enum Phase : int32_t { kApproach = 0, kDescend = 1, kOpenBays = 2, kRun = 3, kDone = -1 };

    explicit STorpeding(CAirplaneAI* pAI, int32_t nId = TORPEDING) noexcept : SManeuver(pAI, nId) {}
    // Target mode on a ship.
    void SetTarget(CAbstractInteractiveObject* pTarget);
    // Point mode, no target.
    void Set(const float3& vcPoint);
    void Start() override;
    void Step() override;

    CAbstractInteractiveObject* GetTarget() const;

    float m_fTime = 10000.0f;
    ObjectPtr m_pTarget;
    uint8_t m_bTargetMode = 0;
    float3 m_vcPoint;
    float m_fAzimuthPrecision = 0.025f;
    int32_t m_nPhase = kApproach;

protected:
    // What the attack is aimed at now: the ship's position or the point.
    float3 Aim(const CAbstractInteractiveObject* pTarget) const;
    // Setting up the approach leg: to a point off the ship's beam (or short
    // of the point), arriving toward it.
    void OrderApproach(const CAbstractInteractiveObject* pTarget, const float3& r);
    // The run at torpedo height: launches, abandons or holds the height.
    // Ends back at the approach after a launch or an abandoned run.
    void Run(const CAbstractInteractiveObject* pTarget, const float3& r, float fLevelTolerance);
    // Every torpedo gone or the ship lost: patrol here and tell.
    void EndAttack();
};

// The variant no order starts: joins the ship's course, flies an approach
// and a straight leg, then runs in like the beam attack.
struct STorpeding2 : STorpeding {
    enum Phase2 : int32_t { kJoinCourse = 0, kApproachLeg = 1, kStraightLeg = 2, kCheck = 3, kOpen = 4, kRun2 = 5 };

    explicit STorpeding2(CAirplaneAI* pAI) noexcept : STorpeding(pAI, TORPEDING_2) {}
    void Step() override;
};

struct SFastTorpeding : SManeuver {
    // The way in's phases, then the attack's own.
    using enum LowApproach::Phase;
    enum Phase : int32_t {
        kAfterRun = 6,
        kBreakAway = 7,
        kDone = -1,
    };
    // How far the break-away aims ahead.
    static constexpr float kBreakAwayReach = 200.0f;

    explicit SFastTorpeding(CAirplaneAI* pAI) noexcept : SManeuver(pAI, FAST_TORPEDING) {}
    // Values not above 0 take the aircraft's tuning.
    void SetTarget(CAbstractInteractiveObject* pTarget, uint8_t bModeFlag, float fFirstRadius, float fFireRadius,
                   float fSecondRadius, float fAzimuthPrecision);
    void SetPoint(const float3& vcPoint, float fFirstRadius, float fFireRadius, float fSecondRadius,
                  float fAzimuthPrecision);
    void Start() override;
    void Step() override;

    CAbstractInteractiveObject* GetTarget() const;

    float m_fTime = 10000.0f;
    ObjectPtr m_pTarget;
    uint8_t m_bModeFlag = 0;
    float3 m_vcPoint;
    float m_fAzimuthPrecision = 0.0f;
    uint8_t m_bTargetForm = 0;
    float m_fFirstRadius = 0.0f;
    float m_fFireRadius = 0.0f;
    float m_fSecondRadius = 0.0f;
    float3 m_vcBreakAway;
    int32_t m_nPhase = kClimbOut;

private:
    void SetRadii(float fFirstRadius, float fFireRadius, float fSecondRadius, float fAzimuthPrecision);
    float3 Aim(const CAbstractInteractiveObject* pTarget) const;
    void Run(CAbstractInteractiveObject* pTarget, const float3& r);
};

} // namespace AirplaneAI
