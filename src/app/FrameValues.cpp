/*
 * Resets a frame's game clock, origin and scene pointers, and holds the one process-wide instance.
 */
#include "app/FrameValues.h"

void FrameValues::Unbind() {
    fGameTime = kUnboundTime;
    fPrevGameTime = kUnboundTime;
    fStep = 0.0f;
    vcOrigin = kUnboundOrigin;
    pRoot = nullptr;
    pCamera = nullptr;
    pEnvironment = nullptr;
}

FrameValues& CurrentFrame() {
    static FrameValues s_values;
    return s_values;
}
