#pragma once
#include "core/Vector.h"

#include <algorithm>
#include <cmath>

// The arithmetic the ambient group members steer and drift with.
namespace ambient {

inline constexpr float kGravityAccel = 9.81f;
inline constexpr float kPi = 3.14159265358979f;

// An angle brought into -2 pi..2 pi; 0 for one that is not a number.
inline float WrapTurns(float a) noexcept
{
    return std::isfinite(a) ? std::fmod(a, 2.0f * kPi) : 0.0f;
}

// c - k |c| c t, stopping at rest instead of reversing when the step is
// too long for the drag.
inline float QuadraticDrag(float c, float k, float t) noexcept
{
    return c * std::max(0.0f, 1.0f - k * std::fabs(c) * t);
}

// The angle from v to w in the horizontal plane, negative when w lies to
// the other side; 0 when either vector is zero. The cosine is clamped, as
// rounding can push it past 1.
inline float SignedAngle(const float3& v, const float3& w) noexcept
{
    const float fV = Length(v);
    const float fW = Length(w);
    if (!(fV > 0.0f) || !(fW > 0.0f) || !std::isfinite(fV) || !std::isfinite(fW))
        return 0.0f;
    const float3 a = v * (1.0f / fV);
    const float3 b = w * (1.0f / fW);
    const float fAngle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    return a.z * b.x - a.x * b.z < 0.0f ? -fAngle : fAngle;
}

} // namespace ambient

namespace ambient {

// What gulls and dolphins steer by: commands, speeds and decision timers,
// and the speed-matching and turning states they share.
struct Steering {
    // Steering states; 4 is the dolphin's jump.
    enum { kCruise = 0, kMatchSpeed = 1, kTurnOne = 2, kTurnOther = 3, kJump = 4 };

    int steer = kCruise;
    int thrust = 0;
    int vertical = 0;
    int turn = 0;
    float forwardSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    float turnRate = 0.0f;
    float desiredSpeed = 0.0f;
    float turnTimer = 0.0f;
    float speedTimer = 0.0f;

    // Thrust toward the desired speed; once there, cruise when the waypoint
    // is near, else turn toward it.
    void MatchSpeed(float fTolerance, float fDistance, float fLimit, float fAngle) noexcept
    {
        thrust = forwardSpeed < desiredSpeed ? 1 : 2;
        if (std::fabs(forwardSpeed - desiredSpeed) >= fTolerance)
            return;
        forwardSpeed = desiredSpeed;
        thrust = 3;
        steer = fDistance <= fLimit ? kCruise : (fAngle <= 0.0f ? kTurnOther : kTurnOne);
    }

    // Turning states: true when the time limit asks for a new waypoint.
    bool Turn(float fAngle, float t, float fTimeLimit) noexcept
    {
        const bool bOne = steer == kTurnOne;
        const bool bEasing = std::fabs(fAngle) < 4.0f * turnRate * turnRate;
        turn = bOne ? (bEasing ? 2 : 1) : (bEasing ? 1 : 2);
        if (bOne ? fAngle < 0.0f : fAngle > 0.0f) {
            turnRate = 0.0f;
            turn = 0;
            steer = kCruise;
        }
        turnTimer += t;
        if (!(turnTimer > fTimeLimit))
            return false;
        turn = 0;
        steer = kCruise;
        return true;
    }
};

} // namespace ambient
