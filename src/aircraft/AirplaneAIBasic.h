#pragma once
#include "aircraft/AirplaneAIManeuver.h"

// The maneuvers that hold a flight condition or make one simple change,
// all in free flight; the climb, turn and course maneuvers are also pushed
// by other maneuvers on top of themselves.
namespace AirplaneAI {

// Waits: the controller keeps its channels and thrust. Never ends.
struct SOrderAwaiting : SManeuver {
    explicit SOrderAwaiting(CAirplaneAI* pAI) noexcept : SManeuver(pAI, ORDER_AWAITING) {}
    void Start() override;
};

// Levels the wings and the nose. Never ends.
struct SIdle : SManeuver {
    explicit SIdle(CAirplaneAI* pAI) noexcept : SManeuver(pAI, IDLE) {}
    void Start() override;
    void Step() override;

    float3 m_vcPosition;
    float3 m_vcDirection;
};

// Flies on along the heading it started with, inside a height band, for a
// distance (0: for ever).
struct SForward : SManeuver {
    explicit SForward(CAirplaneAI* pAI) noexcept : SManeuver(pAI, FORWARD) {}
    // Each value but the distance takes its default when not above 0.
    void Set(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision);
    void Start() override;
    void Step() override;

    float m_fTime = 0.0f;
    float m_fDistance = 0.0f;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fAzimuthPrecision = 0.0f;
    float m_fWorkingHeight = 0.0f;
    float3 m_vcStartPosition;
    float3 m_vcStartDirection;
};

// Turns toward a point on the sea, by the bearing taken at the start; ends
// once the nose points there.
struct STurnTo : SManeuver {
    explicit STurnTo(CAirplaneAI* pAI) noexcept : SManeuver(pAI, TURN_TO) {}
    void Set(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision);
    void Start() override;
    void Step() override;

    float m_fTime = 0.0f;
    float3 m_vcTarget;
    float3 m_vcDirection;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fAzimuthPrecision = 0.0f;
    float m_fWorkingHeight = 0.0f;
    float3 m_vcStartPosition;
};

// A banked level turn to a direction set by the maneuver that pushes it.
struct STurn : SManeuver {
    explicit STurn(CAirplaneAI* pAI) noexcept : SManeuver(pAI, TURN) {}
    void Start() override;
    void Step() override;
    // The manual's turn table, from the identity pose at the manual's speed.
    void BuildTurnTable() override;

    float3 m_vcDirection;
};

// Climbs or descends to a height.
struct SLift : SManeuver {
    explicit SLift(CAirplaneAI* pAI) noexcept : SManeuver(pAI, LIFT) {}
    // The precision takes the manual's and the time 10000 when not above 0.
    void Set(float fHeight, float fPrecision, float fTime);
    void Step() override;
    // The pitch the climb commands at a height error.
    float CommandedPitch(float fError) const;

    float m_fTime = 0.0f;
    float m_fPrecision = 0.0f;
    float m_fHeight = 0.0f;
};

// Joins a course line and flies along it: the aim point starts ahead of the
// aircraft's foot on the line and slides on as the aircraft advances.
struct SSetCourse : SManeuver {
    explicit SSetCourse(CAirplaneAI* pAI) noexcept : SManeuver(pAI, SET_COURSE) {}
    void Set(const float3& vcDirection, const float3& vcPoint, float fDirectionPrecision,
             float fPerpendicularPrecision);
    void Start() override;
    void Step() override;

    float m_fTime = 0.0f;
    float3 m_vcDirection;
    float3 m_vcAim;
    float m_fDirectionPrecision = 0.0f;
    float m_fPerpendicularPrecision = 0.0f;
    float3 m_vcStartDirection;
    float3 m_vcStartPosition;
    float3 m_vcLastPosition;
    float3 m_vcNormal;
};

} // namespace AirplaneAI
