/*
 * Lets triggers read the game time from the current frame's values.
 */
#include "config/ITrigger.h"

#include "config/FrameValues.h"

float ITrigger::GetGameTime() noexcept
{
    return CurrentFrame().fGameTime;
}

ITrigger::~ITrigger() = default;
