/*
 * Builds SDL events by hand and puts them on SDL's own queue.
 */
#include "SdlEvents.h"

namespace testsupport {

void PushKeyEvent(SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // The symbol depends on the current keyboard layout, so it is looked up from the scancode.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

void PushTextEvent(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Text longer than the event's fixed buffer is cut.
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    SDL_PushEvent(&e);
}

} // namespace testsupport
