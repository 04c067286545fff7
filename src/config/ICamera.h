#pragma once
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

class ISceneRoot;
class RenderList;
struct ShadowPassRecord;

// What the client needs of a camera. The camera subsystem implements it; the
// client keeps the cameras in its list, sorts them by their orders and owns
// them (deleting a camera goes through the virtual destructor).
class ICamera {
public:
    virtual ~ICamera() = default;

    virtual int32_t GetType() const = 0;
    // Fractional orders exist (a flare camera draws at 2.1, after 2.0).
    virtual float GetUpdateOrder() const { return 0.0f; }
    virtual float GetRenderOrder() const { return 0.0f; }
    virtual bool IsActive() const { return true; }
    // Whether the client draws the camera; a camera that is always drawn
    // ignores it.
    virtual void SetEnabled(bool bEnabled) { (void)bEnabled; }
    // Asks for CollectRenderList after Render.
    virtual bool WantsLateCollect() const { return false; }
    virtual void SetOrigin(const float3& vcOrigin) = 0;
    virtual float3 GetEyePosition() const { return {}; }
    // Where the camera looks, its up vector and its velocity (the listener's).
    virtual float3 GetLookVector() const { return float3{0.0f, 0.0f, 1.0f}; }
    virtual float3 GetUpVector() const { return float3{0.0f, 1.0f, 0.0f}; }
    virtual float3 GetVelocity() const { return {}; }
    virtual ISceneRoot* GetSceneRoot() const { return nullptr; }
    // Marks the camera as the one bound to the current values, or not.
    virtual void SetCurrent(bool bCurrent) { (void)bCurrent; }

    // The view-projection matrix relative to the world origin, and its
    // inverse; false (and the identity) for a camera that has none.
    virtual bool GetViewProjection(float4x4& out) const { out = float4x4::Identity(); return false; }
    virtual bool GetInverseViewProjection(float4x4& out) const { out = float4x4::Identity(); return false; }
    // The flag word of the camera's pass: its low four bits mark the
    // camera's scene passes; scene roots test it against their layer mask.
    virtual uint32_t GetPassFlags() const { return 0; }
    // 0 when the sphere (centre relative to the world origin) is inside all
    // six frustum planes, -1 when it is outside one.
    virtual int32_t IsSphereVisibleRelative(const float3& vcCentre, float fRadius) const
    {
        (void)vcCentre;
        (void)fRadius;
        return 0;
    }
    // The screen size of an object of that size at that point; the largest
    // float for a camera that is not active.
    virtual float GetProjectedSize(const float3& vcPoint, float fSize) const
    {
        (void)vcPoint;
        (void)fSize;
        return 3.402823466e38f;
    }
    // The projection alone: right-handed, view depth -near maps to 0 and -far
    // to 1; false (and the identity) for a camera that has none.
    virtual bool GetProjection(float4x4& out) const { out = float4x4::Identity(); return false; }
    // The point the camera looks at (game coordinates).
    virtual float3 GetTargetPosition() const { return GetEyePosition() + GetLookVector(); }
    virtual float GetFarDistance() const { return 0.0f; }
    // Vertical field of view (radians) and width over height.
    virtual float GetFieldOfView() const { return 0.0f; }
    virtual float GetAspect() const { return 1.0f; }
    // The camera's id word: main cameras 1, 2, 4, 8, reflection cameras 0x10
    // to 0x80, flare cameras 0x100 to 0x800.
    virtual uint32_t GetCameraId() const { return 0; }
    // The first three points (game coordinates) against the frustum: -1 all
    // behind one plane, 1 none behind any, else 0.
    virtual int32_t IsPolygonVisible(const float3* pPoints) const
    {
        (void)pPoints;
        return 0;
    }
    // 1 when the box under the matrix (relative to the world origin) lies
    // wholly inside the view, 0 when partly, -1 when outside.
    virtual int32_t IsBoxVisibleRelative(const AABB& box, const float4x3& mWorld) const
    {
        (void)box;
        (void)mWorld;
        return 1;
    }
    // Whether a sphere swept along the direction for the length can be seen.
    virtual bool IsSegmentVisible(const float3& vcCentre, float fRadius, const float3& vcDirection,
                                  float fLength) const
    {
        (void)vcCentre;
        (void)fRadius;
        (void)vcDirection;
        (void)fLength;
        return true;
    }
    // The list the objects queue their draws into this frame; null for a
    // camera that draws no objects.
    virtual RenderList* GetRenderList() { return nullptr; }
    // The shadow map's pass of this frame; null without a shadow map.
    virtual ShadowPassRecord* GetShadowPass() { return nullptr; }
    // Whether the eye is below the water surface (the environment sets it).
    virtual bool IsUnderWater() const { return false; }
    // Whether players' names may be put up over the vessels this camera
    // shows: only the player's own view does; reflections, flares and the
    // like show no names.
    virtual bool AllowsNameLabels() const { return false; }

    // The camera's policy for the frame; true: the frame is not to be drawn.
    virtual bool Update() { return false; }
    virtual void Render() {}
    virtual void CollectRenderList() {}
    virtual void ResetRenderList() {}
};
