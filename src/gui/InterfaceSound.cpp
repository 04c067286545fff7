/*
 * Forwards sample numbers to a single hook kept in a file-local pointer, which is null until one
 * is set.
 */
#include "gui/InterfaceSound.h"

namespace Gui {

namespace {

InterfaceSoundHook s_hook = nullptr;

} // namespace

void setInterfaceSoundHook(InterfaceSoundHook hook) noexcept
{
    s_hook = hook;
}

InterfaceSoundHook interfaceSoundHook() noexcept
{
    return s_hook;
}

void playInterfaceSound(int nSample)
{
    if (nSample != -1 && s_hook)
        s_hook(nSample);
}

} // namespace Gui
