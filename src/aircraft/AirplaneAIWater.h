#pragma once
// A seaplane on the water: floating, taxiing to a point, the prepared
// landing, the take-off run and the forced landing that hands the aircraft
// to the physics engine. Except for the forced landing the controller's
// path modes lay the hull on the water.
#include "aircraft/AirplaneAIManeuver.h"
#include "world/ObjectPtr.h"

#include <cstdint>

namespace AirplaneAI {

// Floats and waits, the engines idling.
struct SOrderAwaitingOnWater : SManeuver {
    explicit SOrderAwaitingOnWater(CAirplaneAI* pAI) noexcept : SManeuver(pAI, ORDER_AWAITING_ON_WATER) {}
    void Start() override;
    void Finish() override;
};

// Taxis to a point on the water: straight when the point lies ahead, in a
// turn toward it otherwise; the guns engage the attack target meanwhile.
struct SGoToWater : SManeuver {
    enum PHASE : int32_t { PH_GOTO = 0 };

    explicit SGoToWater(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GO_TO_WATER) {}
    void Set(const float2& vcPoint, bool bStopAtPoint) noexcept
    {
        m_vcPoint = vcPoint;
        m_bStopAtPoint = bStopAtPoint ? 1 : 0;
    }
    void Start() override;
    void Step() override;
    void Finish() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    // The sine of the angle from the heading to the point below which the
    // aircraft taxis straight; once straight it keeps on up to the wider.
    static constexpr float kStraightSine = 0.02f;
    static constexpr float kKeepStraightSine = 0.12f;
    static constexpr float kTaxiSpeed = 15.0f;
    static constexpr float kMaxTurnRadius = 10.0f;

    float2 m_vcPoint{0.0f, 0.0f};
    uint8_t m_bStopAtPoint = 0;
    float m_fTurnRadius = 0.0f;
    // The attack target last handed to the guns; not reset by Start.
    ObjectPtr m_pArmedTarget;
    int32_t m_nPhase = PH_GOTO;

private:
    void Steer();
};

// The prepared landing: an approach at cruise height ending before the
// point, a glide down, the touchdown and a run that slows to a float.
struct SWaterLanding : SManeuver {
    enum PHASE : int32_t { PH_GOTO_INIT_POS = 0, PH_GLISSADE = 1, PH_LANDING = 2 };

    explicit SWaterLanding(CAirplaneAI* pAI) noexcept : SManeuver(pAI, WATER_LANDING) {}
    // The direction is made a unit vector.
    void Set(const float3& vcPoint, const float3& vcDirection);
    void Start() override;
    void Step() override;
    void Finish() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    // Where the approach ends: before the point against the direction, at
    // the height.
    static float3 ApproachPoint(const float3& vcPoint, const float3& vcDirection, float fDistance, float fHeight);
    // Seven tenths of the way from the position to the point, at the height.
    static float3 GlideEnd(const float3& vcPosition, const float3& vcPoint, float fHeight);
    // Two thirds of the way, at the height.
    static float3 TouchdownEnd(const float3& vcPosition, const float3& vcPoint, float fHeight);

    float3 m_vcPoint;
    float3 m_vcDirection{0.0f, 0.0f, 1.0f};
    float m_fAzimuthPrecision = 0.05f;
    float m_fTime = 10000.0f;
    float3 m_vcGlideEnd;
    float3 m_vcTouchdownEnd;
    uint8_t m_bGlideStarted = 0;
    uint8_t m_bTouchdownStarted = 0;
    int32_t m_nPhase = PH_GOTO_INIT_POS;
};

// The run until the point six seconds of cruise speed ahead, then the
// climb to cruise height.
struct SWaterTakeOff : SManeuver {
    enum PHASE : int32_t {
        PH_ACCELERATION = 0,
        PH_PROCESS_ACCELERATION = 1,
        PH_TAKEOFF = 2,
        PH_PROCESS_TAKEOFF = 3,
    };
    static constexpr float kRunSeconds = 6.0f;

    explicit SWaterTakeOff(CAirplaneAI* pAI) noexcept : SManeuver(pAI, WATER_TAKE_OFF) {}
    void Start() override;
    void Step() override;
    void Finish() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;

    float3 m_vcRunEnd;
    float3 m_vcClimbEnd;
    int32_t m_nPhase = PH_ACCELERATION;
};

// Puts the aircraft down wherever it is: down to a low height, slow and
// wings level until a few metres up, then the body takes over and is
// pushed along while the engines wind down.
struct SCrashWaterLanding : SManeuver {
    // Below this the aircraft is handed to the physics engine.
    static constexpr float kTouchHeight = 3.0f;
    static constexpr float kSinkSpeed = 30.0f;

    explicit SCrashWaterLanding(CAirplaneAI* pAI) noexcept : SManeuver(pAI, CRASH_WATER_LANDING) {}
    void Start() override;
    void Step() override;
    void Finish() override;

    float3 m_vcAheadPoint;
    float3 m_vcStartDirection;
    float3 m_vcPushDirection;
    int32_t m_bSpeedReached = 0;
    int32_t m_nPhase = 0;

private:
    void Settle();
    void RunOut();
};

// Whether a point lies behind a position facing a direction.
bool IsBehind(const float3& vcPoint, const float3& vcPosition, const float3& vcForward) noexcept;
// The on-water flag of the main part and every part below it.
void SetOnWater(CAirplaneAI& ai, bool bOn);

} // namespace AirplaneAI
