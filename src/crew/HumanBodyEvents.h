#pragma once
// What the capsule's handlers queue during the physics step for the main
// thread to apply at the person's next update: blasts that reached the
// capsule, projectiles that struck it, and a hull that crushed it. A few of
// each per frame at most; more are dropped (a blast already in the queue
// judges the person alike).
#include "core/Vector.h"

#include <cstdint>

struct HumanBodyEvents {
    static constexpr int32_t kRoom = 4;

    struct Blast {
        float3 vcCentre;
        float fPower = 0.0f;
        bool bLocked = false;
    };
    struct Strike {
        float3 vcPoint;
        float3 vcVelocity;
        float fEnergy = 0.0f;
        bool bLocked = false;
    };

    void QueueBlast(const Blast& blast) noexcept
    {
        if (nBlasts < kRoom)
            blasts[nBlasts++] = blast;
    }
    void QueueStrike(const Strike& strike) noexcept
    {
        if (nStrikes < kRoom)
            strikes[nStrikes++] = strike;
    }
    bool IsEmpty() const noexcept { return nBlasts == 0 && nStrikes == 0 && !bHull; }
    void Clear() noexcept
    {
        nBlasts = 0;
        nStrikes = 0;
        bHull = false;
    }

    Blast blasts[kRoom];
    Strike strikes[kRoom];
    int32_t nBlasts = 0;
    int32_t nStrikes = 0;
    // A hull touched the capsule.
    bool bHull = false;
};
