#pragma once
#include "aircraft/AirplaneAIManeuver.h"
#include "core/Array.h"
#include "world/ObjectPtr.h"

class CAbstractInteractiveObject;

// The maneuvers that take the aircraft somewhere: to a destination on a
// heading, round two circles to a point, to a point within a radius, after
// a target, around a patrol centre and along waypoints. The two free-flight
// ones push the basic maneuvers; the path ones hand the controller modes;
// the patrols only push the others. Each travel ends with its completion
// signal. Split by concern: the free-flight routes in AirplaneAIRoute.cpp,
// the path routes and the patrols in AirplaneAIRoutePath.cpp.
namespace AirplaneAI {

// A travel is over: finished, and the aircraft says so.
void CompleteRoute(SManeuver& route);

// To a destination, arriving along a heading. A destination too close
// along that heading is flown past on the reverse course first.
struct SGoTo : SManeuver {
    explicit SGoTo(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GO_TO) {}
    // Only the arrival direction's x and z count.
    void Set(const float3& vcDestination, const float3& vcArrival, float fTime);
    void Start() override;
    void Step() override;

    float m_fTime = 0.0f;
    float3 m_vcDestination;
    float3 m_vcArrival;
    float3 m_vcStartPosition;
    float3 m_vcStartDirection;
    float m_fFinishLength = 0.0f;
    float m_fA1 = 0.0f;
    float m_fA2 = 0.0f;
    float m_fA3 = 0.0f;
    // Destination, predicted turn offset and their difference across and
    // along the arrival line.
    float m_afLateral[3] = {};
    float m_afAlong[3] = {};
    float3 m_vcArrivalVector;
    float3 m_vcArrivalUnit;
    float3 m_vcArrivalNormal;
    int32_t m_bLoop = 0;
    int32_t m_bNear = 0;
    int32_t m_nPhase = 0;

private:
    void PushCourse(const float3& vcDirection, const float3& vcPoint);
    void PushClimbTo(float fHeight);
};

// Round a circle, along a tangent and round a second circle onto a point
// and heading; the turn sides are drawn anew at every start.
struct SGoToLanding : SManeuver {
    enum PHASE : int32_t {
        PH_MOVE_TO_SOURCE_CIRCLE = 0,
        PH_MOVE_BY_SOURCE_CIRCLE = 1,
        PH_MOVE_TO_TARGET_CIRCLE = 2,
        PH_MOVE_BY_TARGET_CIRCLE = 3,
    };

    explicit SGoToLanding(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GO_TO_LANDING) {}
    void Set(const float3& vcDestination, const float3& vcArrival);
    void Start() override;
    void Step() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    // The circles and the tangent for given sides (+1 or -1 each).
    void Plan(float fSourceSide, float fTargetSide);
    // The tangent from the source circle to the target circle, both of
    // radius r, for the turn sides: the exit and entry points.
    static void TangentPoints(const float2& vcSource, const float2& vcTarget, float r, float fSourceSide,
                              float fTargetSide, float2& vcExit, float2& vcEntry) noexcept;

    float3 m_vcDestination;
    float3 m_vcArrival;
    float2 m_vcSourceCentre;
    float2 m_vcTargetCentre;
    float2 m_vcLeadOutEnd;
    float2 m_vcExit;
    float2 m_vcEntry;
    int32_t m_nPhase = 0;
    // The exit point has been ahead on the first circle: only then does
    // falling behind mean it was passed.
    int32_t m_bExitAhead = 0;
};

// To a point on the sea within a radius, inside a height band; started
// too close it flies straight on until far enough to turn in.
struct SGoTo2 : SManeuver {
    explicit SGoTo2(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GO_TO_2) {}
    // Every value but the point takes its default when not above 0.
    void Set(const float2& vcTarget, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
             float fStraightDistance, float fAzimuthPrecision);
    void Start() override;
    void Step() override;

    float3 m_vcTarget;
    float3 m_vcStartPosition;
    float3 m_vcStartDirection;
    float m_fRadius = 0.0f;
    float m_fRadiusSq = 0.0f;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fWorkingHeight = 0.0f;
    float m_fTime = 0.0f;
    float m_fStraightDistance = 0.0f;
    float m_fAzimuthPrecision = 0.0f;
    int32_t m_nPhase = 0;

private:
    bool IsOutsideBand() const;
    // Onto the working height unless a climb already is on top.
    void PushBandClimb(float fPrecision);
};

// After a moving target by level turns, closing in from its side; or to a
// fixed point by path flight.
struct SGoToTarget : SManeuver {
    enum PHASE : int32_t {
        PH_AIMING = 0,
        PH_APPROACH = 1,
    };

    explicit SGoToTarget(CAirplaneAI* pAI) noexcept : SManeuver(pAI, GO_TO_TARGET) {}
    void Start() override;
    void Step() override;
    void DescribePhase(int32_t nIgnored, std::ostream& out) const override;
    CAbstractInteractiveObject* GetTarget() const;

    ObjectPtr m_pTarget;
    float m_fArrivalDistance = 0.0f;
    // (0,0,0) means none: the target is pursued.
    float3 m_vcFixedPoint;
    float m_fSide = 0.0f;
    int32_t m_nPhase = 0;

private:
    bool HasFixedPoint() const noexcept;
    float3 AimPoint(CAbstractInteractiveObject* pTarget) const;
    // Straight when aligned, else a level turn toward the aim.
    void Steer(const float3& vcAim);
};

// Random legs around a centre, for ever.
struct SPatrol : SManeuver {
    explicit SPatrol(CAirplaneAI* pAI) noexcept : SManeuver(pAI, PATROL) {}
    void Step() override;

    float3 m_vcCentre;
};

// Along a list of waypoints, once or round and round; once done it patrols
// where the last leg ended.
struct SPatrolPoints : SManeuver {
    explicit SPatrolPoints(CAirplaneAI* pAI) noexcept : SManeuver(pAI, PATROL_POINTS) {}
    void Start() override;
    void Step() override;
    // Appended by the main thread between steps.
    void AddWaypoint(const float3& vcPoint) { m_vecWaypoints.Add(vcPoint); }

    uint8_t m_bLoop = 0;
    ARRAY<float3> m_vecWaypoints;
    int32_t m_nNext = 0;
};

} // namespace AirplaneAI
