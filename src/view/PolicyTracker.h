#pragma once
#include "core/Vector.h"

#include <cstdint>

class CCamera;

// Its presence on a camera switches on ground following for the tactical
// view and collision avoidance for the tactical and lock-on views.
struct PolicyTracker {
    explicit PolicyTracker(CCamera& owner) : pCamera(&owner) {}
    CCamera* pCamera;
};

// Where the eye is to be moved: weight 1 moves it to the position, 0
// corrects nothing.
struct CameraCorrection {
    float3 vcPosition;
    float fWeight = 0.0f;
};

// Groups the camera keeps clear of: static meshes, land and groups 25, 26.
constexpr uint32_t kCameraGroundMask = 0x6001040u;
// Group 15, the vertical clearance.
constexpr uint32_t kCameraClearanceMask = 0x8000u;

// The mean ground height of four vertical casts 40 units around the point;
// hits below -20 and misses count as -20.
float SampleGroundHeight(const float3& vcPoint);
// Keeps the eye out of the ground and clear of static geometry (radius 10
// when wide, else 3).
CameraCorrection ResolveCameraCollision(const float3& vcEye, const float3& vcPreviousEye, bool bWide);
