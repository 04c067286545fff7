#pragma once
#include <SDL.h>

namespace testsupport {

// Queue input as if it came from the user, for the framework's next pump.
void PushKeyEvent(SDL_Scancode code, bool down);
void PushTextEvent(const char* text);

} // namespace testsupport
