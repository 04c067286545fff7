#pragma once
// The system tick counter of the input layer (milliseconds). Device events are
// stamped with it, so a frame that reads it sees stamps on the same scale.

#include <cstdint>

namespace dinput {

using TickSource = uint32_t (*)();

uint32_t GetTickCount();
// Replaces the counter (null restores SDL's); tests use it to step time.
void SetTickSource(TickSource source);

} // namespace dinput
