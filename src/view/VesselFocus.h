#pragma once
#include "core/Vector.h"

class CAbstractInteractiveObject;
class CCamera;

// The view a network game turns to when it shows a vessel (the preview, a
// wreck) or the open sea: a slow looping orbit of a lock-on curve round a
// point at height 0, far enough to show the whole vessel.
namespace VesselFocus {

// Where the vessel will be, so that a moving one sails into the picture.
constexpr float kLeadSeconds = 3.0f;
// The vessel's size for the distance when it has no extent.
constexpr float kDefaultRadius = 30.0f;
// Quarter turns below the horizon.
constexpr float kElevation = 0.2f;
// Seconds for one full circle.
constexpr float kTurnSeconds = 90.0f;

// The vessel's position plus kLeadSeconds of its horizontal velocity, or
// the point's x and z without a vessel; always at height 0.
float3 Centre(const float3& vcPoint, const CAbstractInteractiveObject* pVessel);
// (r + 10) * 1.2, r being 1.5 times the largest half-extent of the vessel's
// box as it lies, or kDefaultRadius without a vessel or a box.
float Distance(const CAbstractInteractiveObject* pVessel);

// Pushes the orbit on the camera, fading in over fBlend seconds (0 cuts).
// A blend starts the orbit at the camera's heading, so the view swings
// instead of jumping round; a cut starts it looking north. Bound, the orbit
// follows the vessel itself instead of the point it was given.
void Focus(CCamera& camera, const float3& vcPoint, CAbstractInteractiveObject* pVessel, float fBlend, bool bBind);

} // namespace VesselFocus
