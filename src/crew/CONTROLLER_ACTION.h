#pragma once
// One step of a person's controller: the animation it plays and the
// controller state it stands for, with what that state needs to know.
#include "core/Vector.h"
#include "world/SCALED_ANI.h"

#include <cstdint>

struct CONTROLLER_ACTION {
    static constexpr float kOpenEnded = -1.0f;

    SCALED_ANI animation;
    // The controller's own state number; -1 for none.
    int32_t state = -1;
    // Seconds; kOpenEnded lasts until the step is finished.
    float stepDuration = 0.0f;
    float blend = 0.0f;
    // How far into the animation it starts, seconds.
    float startShift = 0.0f;
    // A script's parameter; without a script, non-zero plays the animation reversed.
    int32_t param = 0;
    // Carried to the next controller (the jump animation chosen).
    int32_t index = -1;
    // The vertical extent of a ladder step, metres.
    float height = 0.0f;
    // A target position, a direction or a velocity, as the state reads it.
    float3 vector;
    // Run the animation's name as an animation script instead.
    int32_t useScript = 0;
    int32_t spare = -1;
};
