#pragma once
#include "core/Vector.h"

#include <cstdint>

class ISceneRoot;

// What the client needs of a camera. The camera subsystem implements it; the
// client keeps the cameras in its list, sorts them by their orders and owns
// them (deleting a camera goes through the virtual destructor).
class ICamera {
public:
    virtual ~ICamera() = default;

    virtual int32_t GetType() const = 0;
    virtual int32_t GetUpdateOrder() const { return 0; }
    virtual int32_t GetRenderOrder() const { return 0; }
    virtual bool IsActive() const { return true; }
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

    // The camera's policy for the frame; true: the frame is not to be drawn.
    virtual bool Update() { return false; }
    virtual void Render() {}
    virtual void CollectRenderList() {}
    virtual void ResetRenderList() {}
};
