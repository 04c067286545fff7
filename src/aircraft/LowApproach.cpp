/*
 * Runs the shared way in as a small state machine whose phase the caller keeps. Each Step call
 * handles one phase and may move it on, so the one-off commands, the altitude guard and the lift,
 * are given once per entry.
 */
#include "aircraft/LowApproach.h"

#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/CAirplaneAI.h"

namespace AirplaneAI {

int32_t LowApproach::FirstPhase(float fDistance, float fFirstRadius, float fSecondRadius) noexcept
{
    // Both bounds are strict: with radii 800 and 300, a distance of 500 descends, while 300 or 800
    // climbs out first.
    return fSecondRadius < fDistance && fDistance < fFirstRadius ? kDescend : kClimbOut;
}

bool LowApproach::Step(CAirplaneAI& ai, int32_t& nPhase, const float3& vcAim, const float3& r, float fFirstRadius,
                       float fAzimuthPrecision)
{
    const SPlaneCharacteristics& c = ai.Characteristics();
    switch (nPhase) {
    case kClimbOut:
        ai.m_bAltitudeGuard = 1;
        nPhase = kOpenOut;
        ai.PushLift(c.m_fTorpedingInitialHight);
        return true;
    case kOpenOut:
        if (HorizontalLength(r) >= fFirstRadius) {
            nPhase = kTurnIn;
        } else {
            ai.FlyStraightOn(10.0f);
        }
        return true;
    case kTurnIn: {
        const bool bAligned = ai.TurnTowards(vcAim, fAzimuthPrecision);
        ai.HoldLevel(0.5f);
        if (bAligned)
            nPhase = kDescend;
        return true;
    }
    case kDescend:
        ai.m_bAltitudeGuard = 0;
        nPhase = kOpenBays;
        ai.PushLift(c.m_fTorpedingAttackHight);
        return true;
    default:
        return false;
    }
}

} // namespace AirplaneAI
