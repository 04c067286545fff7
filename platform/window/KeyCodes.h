#pragma once

namespace dxut {

// DirectInput key code (1..237, 0 when none) of an SDL scancode. Extended keys
// carry 0x80, as DirectInput numbers them.
int SdlScancodeToDik(int sdlScancode);
// Windows virtual-key code (0 when none) of an SDL scancode, US layout.
unsigned SdlScancodeToVk(int sdlScancode);

} // namespace dxut
