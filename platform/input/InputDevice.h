#pragma once
// A keyboard, mouse or joystick read the way DirectInput 8 offers it: a device
// that works only while acquired, acquisition only while the window has the
// input focus, a buffer of at most kBufferSize events between reads (with an
// overflow flag), and a full state on demand. Events reach it through an SDL
// event watch, so it sees them as they are queued, on whatever thread queues
// them, whoever runs the event loop.

#include "platform/input/DeviceData.h"

#include <array>
#include <memory>
#include <mutex>

struct SDL_Window;
union SDL_Event;
struct _SDL_Joystick;

namespace dinput {

class InputDevice {
public:
    // The device of that kind for the window, or null when there is none
    // (no window, no video, no game controller attached).
    static std::unique_ptr<InputDevice> Create(DeviceKind kind, SDL_Window* window);

    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    DeviceKind GetKind() const { return m_kind; }

    // Starts buffering; fails while the window lacks the focus.
    bool Acquire();
    void Unacquire();
    bool IsAcquired() const;

    // Moves up to count buffered events into events, oldest first, and sets
    // count to the number moved. BufferOverflow when events were dropped since
    // the last read; InputLost when not acquired (focus lost).
    Result GetDeviceData(ObjectData* events, uint32_t& count);

    // The whole current state. NoDevice for a record of another kind or a
    // detached controller. The mouse's counts are those since the last read.
    Result GetDeviceState(KeyboardState& state);
    Result GetDeviceState(MouseState& state);
    Result GetDeviceState(JoystickState& state);

private:
    InputDevice(DeviceKind kind, SDL_Window* window, _SDL_Joystick* joystick);

    static int Watch(void* self, SDL_Event* event);
    void OnEvent(const SDL_Event& e);
    void OnWindowEvent(const SDL_Event& e);
    void OnKeyboardEvent(const SDL_Event& e);
    void OnMouseEvent(const SDL_Event& e);
    void OnJoystickEvent(const SDL_Event& e);
    bool IsOurWindow(uint32_t windowId) const;
    // Buffers one event when acquired.
    void Record(uint32_t offset, uint32_t data);
    void FocusLost();
    void TakeSnapshot();
    Result ReadableState() const;

    const DeviceKind m_kind;
    SDL_Window* const m_pWindow;
    _SDL_Joystick* const m_pJoystick;
    const uint32_t m_dwWindowId;
    int32_t m_nJoystickId = -1;

    mutable std::mutex m_mutex;
    bool m_bFocused = false;
    bool m_bAcquired = false;
    bool m_bAttached = true;
    bool m_bOverflow = false;
    uint32_t m_dwSequence = 0;
    uint32_t m_dwCount = 0;
    std::array<ObjectData, kBufferSize> m_events{};
    KeyboardState m_keyboard{};
    MouseState m_mouse{};
    JoystickState m_joystick{};
};

} // namespace dinput
