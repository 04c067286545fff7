#include "platform/window/ContextHandoff.h"

#include "platform/window/Dxut.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

namespace dxut {
namespace {

std::atomic<bool> s_bHandoff{false};

bool MakeCurrent(void* pContext)
{
    Device* pDevice = GetDevice();
    if (!pDevice)
        return false;
    if (SDL_GL_MakeCurrent(pDevice->window, static_cast<SDL_GLContext>(pContext)) != 0) {
        std::fprintf(stderr, "GL context hand-over failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

void BeginContextHandoff()
{
    if (s_bHandoff.exchange(true, std::memory_order_acq_rel))
        return;
    MakeCurrent(nullptr);
}

void EndContextHandoff()
{
    if (!s_bHandoff.exchange(false, std::memory_order_acq_rel))
        return;
    if (Device* pDevice = GetDevice())
        MakeCurrent(pDevice->glContext);
}

bool IsHandingOffContext() { return s_bHandoff.load(std::memory_order_relaxed); }

void AcquireContext()
{
    if (!s_bHandoff.load(std::memory_order_acquire))
        return;
    if (Device* pDevice = GetDevice(); pDevice && SDL_GL_GetCurrentContext() != pDevice->glContext)
        MakeCurrent(pDevice->glContext);
}

void ReleaseContext()
{
    if (!s_bHandoff.load(std::memory_order_acquire))
        return;
    if (SDL_GL_GetCurrentContext())
        MakeCurrent(nullptr);
}

bool HasContext()
{
    const Device* pDevice = GetDevice();
    return pDevice && SDL_GL_GetCurrentContext() == pDevice->glContext;
}

} // namespace dxut
