#pragma once
#include "core/Vector.h"

#include <cstdint>
#include <ostream>

class CAirplaneAI;
struct SPlaneManual;

namespace AirplaneAI {

// One kind of maneuver of an aircraft's AI. The AI owns one object of each
// kind in its pool and stacks borrowed pointers: the top steers the
// controller for a frame and is popped once finished, so the one below
// resumes. Steps run inside the physics step: no locks, no allocation.
struct SManeuver {
    // The ids of the maneuver kinds; a kind's id is also its place in the
    // order table.
    enum ID : int32_t {
        TURN = 0,
        LIFT = 1,
        BARREL = 2,
        LOOP = 3,
        COMBAT_TURN = 4,
        SET_COURSE = 5,
        ORDER_AWAITING = 6,
        ORDER_AWAITING_ON_WATER = 7,
        IDLE = 8,
        FORWARD = 9,
        TURN_TO = 10,
        GO_TO = 11,
        GO_TO_LANDING = 12,
        GO_TO_2 = 13,
        GROUND_FIRING = 14,
        BOMBING = 15,
        BOMBING_POINT = 16,
        BOMBING_TARGET = 17,
        TOP_MAST_BOMBING = 18,
        TORPEDING = 19,
        TORPEDING_2 = 20,
        FAST_TORPEDING = 21,
        ATTACK = 22,
        JUNKERS_BOMBING = 23,
        GO_TO_TARGET = 24,
        GO_TO_WATER = 25,
        WATER_LANDING = 26,
        WATER_TAKE_OFF = 27,
        CRASH_WATER_LANDING = 28,
        PATROL = 29,
        PATROL_POINTS = 30,
        DEMONSTRATOR = 31,
        COUNT = 32,
    };

    SManeuver() = default;
    SManeuver(CAirplaneAI* pAI, int32_t nId) noexcept : m_pAI(pAI), m_nId(nId) {}
    SManeuver(const SManeuver&) = delete;
    SManeuver& operator=(const SManeuver&) = delete;
    virtual ~SManeuver() = default;

    // Right after the push.
    virtual void Start() { m_bFinished = 0; }
    virtual void Step() {}
    virtual void BuildTurnTable() {}
    // When popped; never when the pool is destroyed.
    virtual void Finish() {}
    virtual bool IsBombRun() const { return false; }
    virtual bool IsDiveBombing() const { return false; }
    // " (PH_...)" of the current phase, for diagnostics; nothing without one.
    virtual void DescribePhase(int32_t nIgnored, std::ostream& out) const { (void)nIgnored, (void)out; }

    // Hands the controller the path-flight values of the manual: speed,
    // cruise height, climb limits, bank and the turn radius they give.
    void SetupPathFlight();

    CAirplaneAI* m_pAI = nullptr;
    int32_t m_nId = -1;
    int32_t m_bFinished = 0;

protected:
    CAirplaneAI& AI() const noexcept { return *m_pAI; }
    const SPlaneManual& Manual() const;
    // Writes " (" name ")" for a phase of a name table; -1 writes nothing.
    static void WritePhase(std::ostream& out, int32_t nPhase, const char* const* apNames, int32_t nNames);
};

// An angle into [-pi, pi]: the remainder of its size by a full turn, with
// its sign, less a full turn when beyond a half.
float WrapAngle(float fAngle) noexcept;
// The turn in the horizontal plane from one direction to another, positive
// from +z toward +x; 0 without a turn or for a zero vector.
float SignedHorizontalAngle(const float3& vcFrom, const float3& vcTo) noexcept;
// The length of a vector's x and z.
float HorizontalLength(const float3& v) noexcept;
// A vector's x and z made a unit vector, y 0; a zero one stays zero.
float3 FlatUnit(const float3& v) noexcept;

} // namespace AirplaneAI
