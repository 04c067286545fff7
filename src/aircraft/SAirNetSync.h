#pragma once
#include "core/RunningAverage.h"
#include "core/Vector.h"

#include <cstdint>

// One state of an aircraft as it travels between machines: the sender's
// pose, its rates and their accelerations. Angles are (pitch, yaw, roll).
struct SAirSnapshot {
    float3 vcPosition;
    float3 vcVelocity;
    float3 vcAccel;
    float3 vcAngles;
    float3 vcAngVelocity;
    float3 vcAngAccel;
    // Seconds since the snapshot before; the receiving side's clock.
    float fInterval = 0.0f;
};

// How an aircraft's state goes over the network. The machine that flies it
// gathers its motion between sends; a network copy of it blends toward
// each snapshot it receives, extrapolated a little ahead, and extrapolates
// from it afterwards.
struct SAirNetSync {
    enum SYNC_STATE : int32_t {
        // No snapshot yet: the copy stands still.
        SYNC_WAITING = 0,
        SYNC_EXTRAPOLATING = 1,
        SYNC_BLENDING = 2,
        // A snapshot has just arrived: the next frame starts its blend.
        SYNC_ARRIVED = 3,
    };

    // Sends averaged over this many.
    static constexpr uint32_t kSendTimes = 8;
    // Shorter intervals are taken as this: a zero or negative one from a
    // hostile packet must not divide the blend by nothing.
    static constexpr float kMinInterval = 0.001f;
    // Longer ones would carry the extrapolation past any sea.
    static constexpr float kMaxInterval = 60.0f;

    SAirNetSync() { m_SendTimes.SetSize(kSendTimes); }

    bool m_bServer = false;
    // Always a linear blend.
    int32_t m_eInterpolation = 1;
    int32_t m_eSyncState = SYNC_WAITING;
    float3 m_vcBlendStart;
    float3 m_vcBlendStartAngles;
    float3 m_vcBlendEnd;
    float3 m_vcBlendEndAngles;
    float3 m_vcSnapPos;
    // A copy: the snapshot's velocity; the sender: its motion since the
    // last send.
    float3 m_vcNetVelocity;
    float3 m_vcSnapAccel;
    float3 m_vcSnapAngles;
    // A copy: the snapshot's rates; the sender: its turning since the last
    // send.
    float3 m_vcNetAngVelocity;
    float3 m_vcSnapAngAccel;
    RunningAverage m_SendTimes;
    float m_fSnapInterval = 0.0f;
    float m_fBlendTime = 0.0f;
    float m_fBlendTimer = 0.0f;
    float m_fPredictTime = 0.0f;
};
