#pragma once
#include <cstdint>

// Window messages, virtual keys and system commands by their Windows numbers:
// the engine's message procedure and key queues speak these values.
namespace dxut {

enum Message : unsigned {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_SETCURSOR = 0x0020,
    WM_CHILDACTIVATE = 0x0022,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_XBUTTONDOWN = 0x020B,
    WM_XBUTTONUP = 0x020C,
    WM_USER = 0x0400,
};

enum ActivateState : unsigned { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

enum SystemCommand : unsigned {
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

enum VirtualKey : unsigned {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// Packs a key message's second parameter: repeat count 1, the scan code in
// bits 16..23 and the extended-key flag in bit 24 (from a DirectInput code).
inline int64_t KeyLParam(int dikCode, bool release) {
    int64_t l = 1 | (static_cast<int64_t>(dikCode & 0x7F) << 16);
    if (dikCode & 0x80)
        l |= int64_t(1) << 24;
    if (release)
        l |= (int64_t(1) << 30) | (int64_t(1) << 31);
    return l;
}

// The DirectInput key code back from a key message's second parameter.
inline int DikFromLParam(int64_t lParam) {
    return static_cast<int>(((lParam >> 16) & 0x7F) | ((lParam >> 24) & 1 ? 0x80 : 0));
}

inline int64_t MakeLParam(int lo, int hi) {
    return static_cast<int64_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF));
}

} // namespace dxut
