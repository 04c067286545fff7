#pragma once

namespace Gui {

// The entry point through which widgets play interface sounds (button
// clicks) by sample number. The sound engine lives above the GUI, so the
// program lends its entry point at start-up; until then nothing is played.
using InterfaceSoundHook = void (*)(int nSample);

void setInterfaceSoundHook(InterfaceSoundHook hook) noexcept;
InterfaceSoundHook interfaceSoundHook() noexcept;

// Plays the sample through the hook; -1 means "no sound" and plays nothing.
void playInterfaceSound(int nSample);

} // namespace Gui
