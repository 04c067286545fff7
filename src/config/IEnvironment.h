#pragma once
#include "config/UnifiedFogParams.h"
#include "core/Vector.h"

#include <cstdint>

class ICamera;

// The environment object of a scene root, as far as the client reads it.
class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // The sea bottom's height; vessels sinking to 15 above it are removed.
    virtual float GetBottomLevel() const { return -100000.0f; }
    // How far vessels' info bars show at least.
    virtual float GetInfoBarDistance() const { return 0.0f; }
    // Whether a point (game coordinates) lies below the water surface.
    virtual bool IsPointUnderWater(const float3& vcPoint) const
    {
        (void)vcPoint;
        return false;
    }
    // Whether the environment lets particles be lit (its lighting flag).
    virtual bool IsParticleLightingAllowed() const { return false; }
    // The height band around the water surface particles keep clear of.
    virtual float GetWaterClearance() const { return 0.0f; }
    // The lights around a point for particles: seven values of the light set;
    // false when none reach it.
    virtual bool QueryLights(const float3& vcCentre, float fRadius, float (&afValues)[7]) const
    {
        (void)vcCentre;
        (void)fRadius;
        (void)afValues;
        return false;
    }
    // Height of the land surface at (x, z); far below any eye where there is
    // no land.
    virtual float GetLandHeight(float x, float z) const
    {
        (void)x;
        (void)z;
        return -1.0e9f;
    }
    // The land objects as a radar shows them: object i's box centre taken
    // through the environment's world matrix (game coordinates) and half
    // its box's diagonal; false past the last one, and always without land.
    virtual bool GetLandBox(uint32_t dwIndex, float3& vcCentre, float& fRadius) const
    {
        (void)dwIndex;
        (void)vcCentre;
        (void)fRadius;
        return false;
    }
    // Height of the sea floor; far below any eye where the sea has none.
    virtual float GetSeaFloorHeight() const { return -1.0e9f; }
    // The water object's distance to the camera, when the environment has
    // water; false otherwise.
    virtual bool GetWaterDistanceToCamera(const ICamera& camera, float& fDistance) const
    {
        (void)camera;
        (void)fDistance;
        return false;
    }
    // Counts one report of a low frame rate.
    virtual void CountLowFrameRate() {}
    // The fog's extent (the first component of its size): objects nearer to
    // the camera than this count as near.
    virtual float GetFogSize() const { return 0.0f; }
    // Before a camera draws its scene passes: the environment's own
    // render-to-texture pass, then those of the objects that asked for one.
    virtual void RunPrePasses(ICamera& camera) { (void)camera; }
    // The reverb environment of the camera's medium (preset index and room
    // level in millibels); false when the environment sets none.
    virtual bool GetSoundEnvironment(int32_t& nIndex, int32_t& lRoom) const
    {
        (void)nIndex;
        (void)lRoom;
        return false;
    }
    // The fog record the cameras hand to the shaders: fog start, fog end,
    // word 2, the colour (red, green, blue) in words 3 to 5 and words 6 to
    // 8; the under-water record when asked for it. False without fog.
    virtual bool GetFog(bool bUnderWater, float (&afFog)[9]) const
    {
        (void)bUnderWater;
        (void)afFog;
        return false;
    }
    // The water running down the lens after the camera surfaced: its start
    // (real time), duration, displacement and speed; false when none runs.
    virtual bool GetTrickle(float& fStart, float& fDuration, float& fDisplacement, float& fSpeed) const
    {
        (void)fStart;
        (void)fDuration;
        (void)fDisplacement;
        (void)fSpeed;
        return false;
    }
    // Whether the camera's eye is under the water surface; the environment
    // may also give a detail byte that the camera keeps for it.
    virtual bool TestCameraUnderWater(const ICamera& camera, uint8_t& detail)
    {
        (void)camera;
        (void)detail;
        return false;
    }
    // The wind (x and z), read by the weather, the land and the flags.
    virtual float2 GetWind() const { return {}; }
    // The direction the sun's light travels along.
    virtual float3 GetSunDirection() const { return float3{0.0f, -1.0f, 0.0f}; }
    // The sea floor's height under the water.
    virtual float GetFloorHeight() const { return 0.0f; }
    // Counts one client frame while the environment's root is in the client.
    virtual void CountClientFrame() {}
    // The fog record for a camera above or under the water.
    virtual const UnifiedFogParams& GetFog(bool bUnderWater) const
    {
        (void)bUnderWater;
        static const UnifiedFogParams s_noFog;
        return s_noFog;
    }
};
