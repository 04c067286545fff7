#pragma once
// The bombing attacks: level runs over a moving target releasing a stick,
// shallow dives on a fixed point one bomb a pass, throws at mast height into
// a ship's side, and the dive bomber's loop over its target. The AI writes
// requests and fire timers; the bomb racks release.
#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/LowApproach.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace AirplaneAI {

// The point off a target's beam a run starts from: on the line through the
// target across its heading, on the side the nose points to, at a distance
// and a height.
float3 SidePoint(const float3& vcTarget, const float3& vcTargetDirection, const float3& vcForward, float fDistance,
                 float fHeight) noexcept;

// The horizontal throw of a bomb released at a height in a dive at a pitch
// (positive nose down) at a speed.
float BombThrow(float fPitch, float fSpeed, float fHeight) noexcept;

struct SBombingTarget : SManeuver {
    enum Phase : int32_t { kSidePoint = 0, kRunIn = 1, kBombRun = 2, kRunOut = 3, kReturn = 4, kDone = -1 };

    explicit SBombingTarget(CAirplaneAI* pAI) noexcept : SManeuver(pAI, BOMBING_TARGET) {}
    void Set(CAbstractInteractiveObject* pTarget, int32_t bSharp);
    void Start() override;
    void Step() override;
    void Finish() override;
    bool IsBombRun() const override { return m_nPhase == kBombRun; }
    CAbstractInteractiveObject* GetTarget() const;

    float m_fTime = 10000.0f;
    float m_fApproachFactor = 4.0f;
    float m_fAzimuthPrecision = 0.05f;
    float m_fElevationPrecision = 0.05f;
    int32_t m_bSharp = 0;
    ObjectPtr m_pTarget;
    uint8_t m_bRun = 0;
    float m_fRunLength = 0.0f;
    // (0,0,0): not taken yet.
    float3 m_vcRunStart;
    int32_t m_nPhase = kSidePoint;

private:
    void BombRun(const CAbstractInteractiveObject& target);
};

struct SBombingPoint : SManeuver {
    enum Phase : int32_t { kClimb = 0, kOpenOut = 1, kApproach = 2, kDive = 3, kDone = -1 };

    explicit SBombingPoint(CAirplaneAI* pAI) noexcept : SManeuver(pAI, BOMBING_POINT) {}
    void Set(const float3& vcPoint, int32_t bSharp);
    void Start() override;
    void Step() override;
    // The distance the dive starts at: the pitch-aiming run down from the
    // initial to the critical height plus the throw from there.
    float DiveDistance() const;

    float3 m_vcPoint;
    float m_fAzimuthPrecision = 0.05f;
    float m_fElevationPrecision = 0.05f;
    float m_fDiveDistance = 0.0f;
    int32_t m_bSharp = 0;
    int32_t m_nPhase = kClimb;

private:
    void Dive();
};

// The older pitch-aimed attack only the demonstration flies: climb, open
// out, then aim the nose at where the bomb will fall and release close in.
struct SBombing : SManeuver {
    enum Phase : int32_t { kClimb = 0, kOpenOut = 1, kAim = 2, kDone = -1 };
    // Released only this close and this well aimed.
    static constexpr float kReleaseDistance = 200.0f;
    static constexpr float kReleaseAngle = 0.2f;

    explicit SBombing(CAirplaneAI* pAI) noexcept : SManeuver(pAI, BOMBING) {}
    void SetTarget(CAbstractInteractiveObject* pTarget, float fAzimuthPrecision, float fElevationPrecision,
                   float fTime);
    void Start() override;
    void Step() override;
    CAbstractInteractiveObject* GetTarget() const;

    float m_fTime = 10000.0f;
    ObjectPtr m_pTarget;
    float3 m_vcPoint;
    int32_t m_nPointMode = 0;
    float m_fAzimuthPrecision = 0.05f;
    float m_fElevationPrecision = 0.05f;
    int32_t m_nPhase = kClimb;

private:
    void Aim(const CAbstractInteractiveObject* pTarget);
};

struct STopMastBombing : SManeuver {
    // The way in's phases, then the attack's own.
    using enum LowApproach::Phase;
    enum Phase : int32_t {
        kAfterThrow = 6,
        kDone = -1,
    };

    explicit STopMastBombing(CAirplaneAI* pAI) noexcept : SManeuver(pAI, TOP_MAST_BOMBING) {}
    // Values not above 0 take the aircraft's tuning.
    void SetTarget(CAbstractInteractiveObject* pTarget, int32_t bSharp, uint8_t bFlag, float fFirstRadius,
                   float fSecondRadius, float fInitHeight, float fFinalMin, float fFinalMax, float fForestalling,
                   float fAzimuthPrecision, float fElevationPrecision, float fOptional);
    void SetPoint(const float3& vcPoint, int32_t bSharp, uint8_t bFlag, float fFirstRadius, float fSecondRadius,
                  float fInitHeight, float fFinalMin, float fFinalMax, float fAzimuthPrecision,
                  float fElevationPrecision, float fOptional);
    void Start() override;
    void Step() override;
    CAbstractInteractiveObject* GetTarget() const;

    float3 m_vcPoint;
    ObjectPtr m_pTarget;
    uint8_t m_bTargetForm = 0;
    int32_t m_bSharp = 0;
    uint8_t m_bFlag = 0;
    float m_fOptional = 0.0f;
    float m_fFirstRadius = 0.0f;
    float m_fSecondRadius = 0.0f;
    float m_fInitHeight = 0.0f;
    float m_fFinalMin = 0.0f;
    float m_fFinalMax = 0.0f;
    float m_fFinalMiddle = 0.0f;
    float m_fForestalling = 0.0f;
    float m_fAzimuthPrecision = 0.0f;
    float m_fElevationPrecision = 0.0f;
    int32_t m_nPhase = kClimbOut;

private:
    void SetCommon(int32_t bSharp, uint8_t bFlag, float fFirstRadius, float fSecondRadius, float fInitHeight,
                   float fFinalMin, float fFinalMax, float fAzimuthPrecision, float fElevationPrecision,
                   float fOptional);
    // The ship's position, or the point (a point form never reads a ship).
    float3 Aim(const CAbstractInteractiveObject* pTarget) const;
    void Run(const CAbstractInteractiveObject* pTarget);
};

struct SJunkersBombing : SManeuver {
    enum Phase : int32_t { PH_GOTO_INIT_POS = 0, PH_DROP = 1, PH_FLY_AWAY = 2, kDone = -1 };

    explicit SJunkersBombing(CAirplaneAI* pAI) noexcept : SManeuver(pAI, JUNKERS_BOMBING) {}
    void SetTarget(CAbstractInteractiveObject* pTarget) { m_pTarget.Reset(pTarget); }
    void Start() override;
    void Step() override;
    void Finish() override;
    bool IsDiveBombing() const override { return true; }
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    CAbstractInteractiveObject* GetTarget() const;

    ObjectPtr m_pTarget;
    float3 m_vcLoopPoint;
    uint8_t m_bLoopStarted = 0;
    uint8_t m_bBombsDropped = 0;
    float3 m_vcLoopAxis;
    // (0,0,0): not set yet.
    float3 m_vcFlyAway;
    int32_t m_nPhase = PH_GOTO_INIT_POS;

private:
    void Loop();
    void FlyAway(const CAbstractInteractiveObject& target);
};

} // namespace AirplaneAI
