/*
 * Every tick read goes through one atomic function pointer, which falls back to SDL's counter when
 * a null source is set.
 */
#include "platform/input/InputClock.h"

#include <SDL.h>
#include <atomic>

namespace dinput {
namespace {

uint32_t SdlTicks() { return SDL_GetTicks(); }

std::atomic<TickSource> g_source{&SdlTicks};

} // namespace

uint32_t GetTickCount() { return g_source.load(std::memory_order_relaxed)(); }

void SetTickSource(TickSource source) { g_source.store(source ? source : &SdlTicks, std::memory_order_relaxed); }

} // namespace dinput
