/*
 * Turns scan codes that may carry the extended flag into DirectInput key codes.
 */
#include "config/InputCodes.h"

int32_t ScanCodeToKeyCode(int32_t nScanCode) {
    if ((nScanCode & 0x100) != 0) {
        switch (nScanCode & 0xFF) {
        case 0x1D: return 0x9D; // right control
        case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D:
        case 0x4F: case 0x50: case 0x51: case 0x52: case 0x53:
            // Extended 0x148 gives 0xC8, while plain 0x48 stays 0x48.
            return (nScanCode & 0xFF) + 0x80; // the navigation block
        default: break;
        }
    }
    return nScanCode & 0xFF;
}
