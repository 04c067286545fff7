#pragma once
#include "core/Vector.h"

#include <cstdint>

// Voice parameters with a mask saying which are valid (an update) or how the
// voice is made (a start).
struct SoundPlayParams {
    enum Mask : int32_t {
        Volume = 0x1,
        MinDistance = 0x2,
        MaxDistance = 0x4,
        Pitch = 0x8,
        Position = 0x10,
        Velocity = 0x20,
        HeadRelative = 0x40,
        Flat = 0x100,      // no 3D processing
        Streaming = 0x200, // the ring buffer
        VoiceCategory = 0x400,
        Rolloff = 0x800,
        HeadRelativeValid = 0x1000,
        MusicCategory = 0x2000,
        ThirdCategory = 0x4000,
    };

    int32_t nMask = 63;
    int32_t lVolume = 0;        // millibels
    float fMinDistance = 10.0f;
    float fMaxDistance = 0.0f;  // 0.1 or less: min + 1500
    float fPitch = 1.0f;
    float3 vcPosition{};
    float3 vcVelocity{};
    float fRolloff = 0.0f;

    // Mask 63, volume 0, pitch 1, zero velocity; the rolloff stays.
    void Set(const float3& vcPos, float fMin, float fMax)
    {
        nMask = 63;
        lVolume = 0;
        fMinDistance = fMin;
        fMaxDistance = fMax;
        fPitch = 1.0f;
        vcPosition = vcPos;
        vcVelocity = float3{};
    }
};

// Listener values with a mask saying which are valid.
struct LISTENER_PARAMS {
    enum Mask : int32_t { Orientation = 0x1, Position = 0x2, Velocity = 0x4, Environment = 0x8, RolloffFactor = 0x10 };

    int32_t nMask = 0;
    float3 vcPosition{};
    float3 vcVelocity{};
    float3 vcFront{};
    float3 vcUp{};
    int32_t nEnvironment = -1;
    int32_t lRoom = -1000;
    int32_t nSpare = 0;
    float fRolloffFactor = 0.0f;
};
