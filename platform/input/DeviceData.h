#pragma once
// The records the input devices hand out, laid out as DirectInput's keyboard,
// mouse (eight buttons) and extended joystick formats so that event offsets
// name the same fields.

#include <cstddef>
#include <cstdint>

namespace dinput {

// Events a device buffers between two reads.
constexpr uint32_t kBufferSize = 128;

enum class DeviceKind { Keyboard, Mouse, Joystick };

// Outcome of a read. Only Ok is complete success: an overflow still delivers
// the events it kept.
enum class Result { Ok, BufferOverflow, InputLost, NoDevice };

// One buffered event: the state field it changed (its offset in the device's
// state record), the new value, the tick it happened at (ms) and its order.
struct ObjectData {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
};

struct KeyboardState {
    uint8_t keys[256];           // 0x80 = pressed, indexed by key code
};

struct MouseState {
    int32_t x;                   // relative counts
    int32_t y;
    int32_t z;                   // wheel, 120 per notch
    uint8_t buttons[8];          // left, right, middle, X1, X2, ...
};

constexpr uint32_t kJoystickButtons = 32;

struct JoystickState {
    int32_t axes[6];             // X, Y, Z, RX, RY, RZ in -10000..10000
    int32_t sliders[2];          // -10000..10000
    uint32_t pov[4];             // hundredths of a degree, 0xFFFFFFFF centred
    uint8_t buttons[kJoystickButtons];
};

constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

// Event offsets.
constexpr uint32_t kMouseX = offsetof(MouseState, x);
constexpr uint32_t kMouseY = offsetof(MouseState, y);
constexpr uint32_t kMouseZ = offsetof(MouseState, z);
constexpr uint32_t kMouseButton0 = offsetof(MouseState, buttons);
constexpr uint32_t kJoyAxis0 = offsetof(JoystickState, axes);
constexpr uint32_t kJoySlider0 = offsetof(JoystickState, sliders);
constexpr uint32_t kJoyPov0 = offsetof(JoystickState, pov);
constexpr uint32_t kJoyButton0 = offsetof(JoystickState, buttons);

} // namespace dinput
