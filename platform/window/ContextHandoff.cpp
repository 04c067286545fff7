/*
 * Lets the device's GL context move from thread to thread. BeginContextHandoff releases it from
 * the calling thread; from then until EndContextHandoff takes it back, AcquireContext and
 * ReleaseContext do real work, and outside that span they return at once. A context can be current
 * in one thread only, so each user has to release it before the next acquires it, and no lock is
 * taken here to ensure that. ClaimContext and YieldToClaim are a separate signal by which one
 * thread makes others wait.
 */
#include "platform/window/ContextHandoff.h"

#include "platform/window/Dxut.h"

#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace dxut {
namespace {

using MakeCurrentFn = Bool (*)(Display*, GLXDrawable, GLXContext);
using GetCurrentContextFn = GLXContext (*)();
using SwapBuffersFn = void (*)(Display*, GLXDrawable);

// GLX of the window, found when a handoff begins; null members fall back
// on the windowing library's own calls.
struct Glx {
    Display* display = nullptr;
    ::Window window = 0;
    MakeCurrentFn makeCurrent = nullptr;
    GetCurrentContextFn currentContext = nullptr;
    SwapBuffersFn swapBuffers = nullptr;
};

std::atomic<bool> s_bHandoff{false};
std::atomic<bool> s_bClaimed{false};
// Plain data, filled before s_bHandoff is set with release order, so a thread that reads the flag
// as true with acquire order sees it complete. EndContextHandoff clears it, so other threads must
// be done with the context by then.
Glx s_glx;

Glx FindGlx(SDL_Window* pWindow)
{
    Glx glx;
    SDL_SysWMinfo info;
    // SDL reads the version to learn the layout of the struct, so it has to be filled in before
    // the query.
    SDL_VERSION(&info.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return glx;
    glx.makeCurrent = reinterpret_cast<MakeCurrentFn>(SDL_GL_GetProcAddress("glXMakeCurrent"));
    glx.currentContext = reinterpret_cast<GetCurrentContextFn>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    glx.swapBuffers = reinterpret_cast<SwapBuffersFn>(SDL_GL_GetProcAddress("glXSwapBuffers"));
    // The display is set only when all three functions were found, so a non-null display alone
    // tells the other code that it may call them.
    if (glx.makeCurrent && glx.currentContext && glx.swapBuffers) {
        glx.display = info.info.x11.display;
        glx.window = info.info.x11.window;
    }
    return glx;
}

void* CurrentContext()
{
    if (s_glx.display)
        return s_glx.currentContext();
    return SDL_GL_GetCurrentContext();
}

void MakeCurrent(void* pContext)
{
    Device* pDevice = GetDevice();
    if (!pDevice)
        return;
    bool ok = false;
    // A null context releases the current one, and GLX then wants drawable 0 with it.
    if (s_glx.display)
        ok = s_glx.makeCurrent(s_glx.display, pContext ? s_glx.window : 0, static_cast<GLXContext>(pContext));
    else
        ok = SDL_GL_MakeCurrent(pDevice->window, static_cast<SDL_GLContext>(pContext)) == 0;
    // A failure is only reported; callers get no result and can ask HasContext.
    if (!ok)
        std::fprintf(stderr, "GL context hand-over failed\n");
}

} // namespace

void BeginContextHandoff()
{
    if (s_bHandoff.load(std::memory_order_relaxed))
        return;
    const Device* pDevice = GetDevice();
    // Without a device the window is null and s_glx stays empty, which selects the SDL calls.
    s_glx = FindGlx(pDevice ? pDevice->window : nullptr);
    s_bHandoff.store(true, std::memory_order_release);
    MakeCurrent(nullptr);
}

void EndContextHandoff()
{
    if (!s_bHandoff.load(std::memory_order_relaxed))
        return;
    // The windowing library still takes the context for this thread's: it
    // is made current behind its back, the way it was before.
    if (const Device* pDevice = GetDevice())
        MakeCurrent(pDevice->glContext);
    s_bHandoff.store(false, std::memory_order_release);
    // Cleared only after MakeCurrent, which needs the display to take the same GLX route as during
    // the handoff.
    s_glx = Glx{};
}

bool IsHandingOffContext() { return s_bHandoff.load(std::memory_order_relaxed); }

void AcquireContext()
{
    if (!s_bHandoff.load(std::memory_order_acquire))
        return;
    const Device* pDevice = GetDevice();
    // Acquiring again in a thread that already holds the context costs only this comparison.
    if (pDevice && CurrentContext() != pDevice->glContext)
        MakeCurrent(pDevice->glContext);
}

void ReleaseContext()
{
    if (!s_bHandoff.load(std::memory_order_acquire))
        return;
    if (CurrentContext())
        MakeCurrent(nullptr);
}

void ClaimContext(bool bClaim)
{
    s_bClaimed.store(bClaim, std::memory_order_release);
    // Only lowering the claim wakes the waiters, since they sleep for as long as the flag is true.
    if (!bClaim)
        s_bClaimed.notify_all();
}

// A claim dropped just before the wait doesn't hang it, because wait compares the value first. The
// loop reads the flag again in case a new claim was raised meanwhile.
void YieldToClaim()
{
    // The claimant may be asleep in the lock's wait: block rather than spin
    // until it holds the device.
    while (s_bClaimed.load(std::memory_order_acquire))
        s_bClaimed.wait(true, std::memory_order_acquire);
}

bool HasContext()
{
    const Device* pDevice = GetDevice();
    if (!pDevice)
        return false;
    // During a handoff the context may have changed hands through GLX without SDL knowing, so
    // SDL's own record is used only outside one.
    return (s_bHandoff.load(std::memory_order_acquire) ? CurrentContext() : SDL_GL_GetCurrentContext()) ==
           pDevice->glContext;
}

void SwapHandedOffContext()
{
    if (s_glx.display)
        s_glx.swapBuffers(s_glx.display, s_glx.window);
    else if (const Device* pDevice = GetDevice())
        SDL_GL_SwapWindow(pDevice->window);
}

} // namespace dxut
