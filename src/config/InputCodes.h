#pragma once
// Input codes, device bits and binding behaviours. Every key, button and axis
// is one signed code; -1 means none.

#include <cstdint>

constexpr int32_t INPUT_NONE = -1;

// Keyboard keys are their DirectInput key codes 1..255.
constexpr int32_t IMOUSE_KEY0 = 1000;         // buttons 1000..1007
constexpr int32_t IMOUSE_AXISX = 1010;
constexpr int32_t IMOUSE_AXISY = 1011;
constexpr int32_t IMOUSE_AXISZ = 1012;        // wheel
constexpr int32_t IJOYSTICK_KEY0 = 2000;      // buttons 2000..2031
constexpr int32_t IJOYSTICK_SLIDER0 = 2100;   // 2100, 2101
constexpr int32_t IJOYSTICK_POVKEY0 = 2200;   // hats as keys 2200..2203
constexpr int32_t IJOYSTICK_POVSLIDER0 = 2250; // hats as axes 2250..2253
constexpr int32_t IJOYSTICK_AXISX = 2300;
constexpr int32_t IJOYSTICK_AXISY = 2301;
constexpr int32_t IJOYSTICK_AXISZ = 2302;
constexpr int32_t IJOYSTICK_AXISRX = 2303;
constexpr int32_t IJOYSTICK_AXISRY = 2304;
constexpr int32_t IJOYSTICK_AXISRZ = 2305;

// Which raw key events a block's channel receives.
constexpr uint32_t INPUT_DEVICE_KEYBOARD = 0x1;
constexpr uint32_t INPUT_DEVICE_MOUSE_BUTTONS = 0x10;
constexpr uint32_t INPUT_DEVICE_JOYSTICK_BUTTONS = 0x100;
constexpr uint32_t INPUT_DEVICE_JOYSTICK_HATS = 0x400;

// Binding behaviours (the names are those of the bindings file).
constexpr uint32_t IB_COMMMON = 0;
constexpr uint32_t IB_NOTIFY = 1;        // changes are posted on the block's channel
constexpr uint32_t IB_STICKY = 2;        // key: toggles on each release
constexpr uint32_t IB_REPEATED = 4;      // stored, without effect
constexpr uint32_t IB_WRAP = 8;          // deflection: wraps around instead of clamping
constexpr uint32_t IB_SPEEDY = 16;       // deflection: joystick axis is added, not set
constexpr uint32_t IB_JREVERSED = 32;    // deflection: axis input negated
constexpr uint32_t IB_KPOGRESSIVE = 64;  // deflection: returns towards 0 when no key is held

// The DirectInput key code of a keyboard scan code that may carry the
// extended-key flag 0x100.
int32_t ScanCodeToKeyCode(int32_t nScanCode);
