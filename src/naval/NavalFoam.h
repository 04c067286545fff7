#pragma once
#include "core/Vector.h"
#include "naval/NavalEffectRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The water around a moving hull, as numbers: where the water line crosses
// a foam locator's track, how much foam its emitters owe, how loud and high
// the water sounds are, and how strongly exhaust and scaled foam emit. The
// vessel feeds these from its hull, its speed and the sea every frame.
namespace NavalFoam {

constexpr float kBothAboveTolerance = 0.3f;
constexpr int kShortSearch = 5;
constexpr int kLongSearch = 15;

// The water line on a locator's track from t = 0 to t = 1. pointAt(t) gives
// the locator's point at t; depthAt(p) the water height minus p.y (positive
// under water). Leaves the foam point, validity, stress and last height.
template <class PointAt, class DepthAt>
void SearchWaterLine(NavalFoamLocator& loc, PointAt&& pointAt, DepthAt&& depthAt, float fStep)
{
    const float3 P0 = pointAt(0.0f);
    const float3 P1 = pointAt(1.0f);
    const float fDrop = P0.y - P1.y;
    const float fTolerance = std::fabs(fDrop) > 1e-6f ? loc.precision / fDrop : 0.0f;
    const float h0 = depthAt(P0);
    const float h1 = depthAt(P1);
    if (P1.y > P0.y || (h0 > 0.0f && h1 > 0.0f)) {
        loc.m_vcPoint = P1;
        loc.m_bValid = false;
        return;
    }
    if (h0 < 0.0f && h1 < 0.0f) {
        loc.m_vcPoint = h0 > h1 ? P0 : P1;
        loc.m_bValid = std::min(std::fabs(h0), std::fabs(h1)) < kBothAboveTolerance;
        return;
    }
    float lo = 0.0f;
    float hi = 1.0f;
    float hLo = h0;
    float t = 0.0f;
    const int nProbes = loc.m_bLongSearch ? kLongSearch : kShortSearch;
    for (int i = 0; i < nProbes; ++i) {
        t = (i == 0 && loc.m_fLastT >= 0.0f) ? loc.m_fLastT : (lo + hi) * 0.5f;
        const float3 P = pointAt(t);
        const float h = depthAt(P);
        const float fProduct = h * hLo;
        if (!(std::fabs(fProduct) >= 1e-12f))
            break;
        if (fProduct < 0.0f) {
            hi = t;
        } else {
            lo = t;
            hLo = h;
        }
        if (hi - lo <= fTolerance)
            break;
    }
    loc.m_fLastT = t;
    loc.m_vcPoint = pointAt(t);
    const float v = (1.0f - t) * fDrop;
    if (fStep >= 0.000001f)
        loc.m_fStress = std::max(0.0f, (v - loc.m_fLastHeight) / fStep);
    loc.m_fLastHeight = v;
    loc.m_bValid = true;
}

// Adds one frame's foam to the emitter's accumulator and takes the whole
// bursts it owes: their number (already scaled by the time scale).
int TakeFoamBursts(NavalFoamEmitter& emitter, float fSpeed, float fStress, float fFade, float fTimeScale);

// The fade of an effect between its start and end distances.
float DistanceFade(float fDistance, float fStart, float fEnd);

// A foam sound's pitch and volume at a horizontal speed s for a speed limit
// S and the file's volume V0 (hundredths of a decibel). Without a limit the
// volume is the file's.
float FoamSoundPitch(float s);
int32_t FoamSoundVolume(float s, float S, int32_t lFileVolume);

// One machine section's engine-sound load: its effective power against its
// speed over its maximum, 0 without a maximum (below 0.001).
float EngineLoad(float fPower, float fSpeed, float fMax);

// The share of an exhaust's density at a camera distance.
float ExhaustDistanceFactor(float fDistance, float fFarFactor, float fFadeRange);

// The driving value of a scaled foam emitter at a locator.
float ScaledFoamDrive(const NavalScaledFoamEmitter& record, const NavalFoamLocator& loc, const float2& vcHeading,
                      const float2& vcVelocity);

// The water quality's factor of scaled foam; false for a quality without one.
bool ScaledFoamQuality(uint32_t dwWaterQuality, float& fFactor) noexcept;

} // namespace NavalFoam
