/*
 * Turns SDL events into DirectInput-style buffered events and state records for one device. The
 * event watch hands each event to OnEvent, which takes the mutex and passes it to the window
 * handler or the handler for this device's kind; those update the state record and call Record,
 * which buffers only while acquired. Callers must Acquire before reading, and again after each
 * focus loss, since regaining the focus only refreshes the state. Public methods and OnEvent lock
 * m_mutex, which is not recursive, so the private helpers below them rely on the lock being held
 * and must not take it.
 */
#include "platform/input/InputDevice.h"

#include "platform/input/InputClock.h"
#include "platform/window/KeyCodes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dinput {
namespace {

constexpr uint8_t kPressed = 0x80;
// Equals the length of MouseState::buttons, so the index of an accepted button stays inside that
// array.
constexpr uint32_t kMaxSdlButton = 8;

// SDL's button numbers (left, middle, right, X1, X2, ...) in DirectInput's
// order (left, right, middle, X1, X2, ...); -1 for none.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // X1 is SDL button 4 and maps to index 3, and button 8 maps to index 7. Button 0 and anything
    // above 8 give -1.
    default: return sdlButton >= SDL_BUTTON_X1 && sdlButton <= kMaxSdlButton ? sdlButton - 1 : -1;
    }
}

// Maps SDL's 16-bit axis range to -10000..10000. For example 16384 gives 5000, and -32768 gives
// -10000.3, which rounds to -10000.
int32_t ScaleAxis(int32_t sdlValue) {
    const double scaled = std::round(static_cast<double>(sdlValue) * 10000.0 / 32767.0);
    return static_cast<int32_t>(std::clamp(scaled, -10000.0, 10000.0));
}

// Angles run clockwise from up in hundredths of a degree, so right is 9000. The centred hat and
// any other combination fall to the default.
uint32_t HatToPov(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
    }
}

} // namespace

std::unique_ptr<InputDevice> InputDevice::Create(DeviceKind kind, SDL_Window* window) {
    if (!window)
        return nullptr;
    SDL_Joystick* joystick = nullptr;
    if (kind == DeviceKind::Joystick) {
        // SDL counts subsystem initialisations, so this one is matched by one SDL_QuitSubSystem,
        // either on the failure path below or in the destructor.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return nullptr;
        // Only the first joystick in SDL's list is ever opened.
        if (SDL_NumJoysticks() > 0)
            joystick = SDL_JoystickOpen(0);
        if (!joystick) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return nullptr;
        }
    }
    return std::unique_ptr<InputDevice>(new InputDevice(kind, window, joystick));
}

InputDevice::InputDevice(DeviceKind kind, SDL_Window* window, SDL_Joystick* joystick)
    : m_kind(kind), m_pWindow(window), m_pJoystick(joystick), m_dwWindowId(SDL_GetWindowID(window)) {
    // Zero would read as a hat held up, so hats the controller does not have must be marked
    // centred explicitly.
    for (uint32_t& pov : m_joystick.pov)
        pov = kPovCentred;
    // Joystick events carry the instance id, not the index the device was opened with, so the id
    // is what the handlers compare.
    if (m_pJoystick)
        m_nJoystickId = SDL_JoystickInstanceID(m_pJoystick);
    // A window that already has the focus sends no gain event, so the starting focus and state are
    // read here.
    m_bFocused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (m_bFocused)
        TakeSnapshot();
    // Registered last: the watch may run on another thread at once, and by then the members it
    // uses must be set.
    SDL_AddEventWatch(&InputDevice::Watch, this);
}

InputDevice::~InputDevice() {
    // SDL holds its watcher lock while it calls watchers, so no call is
    // running on another thread once this returns.
    SDL_DelEventWatch(&InputDevice::Watch, this);
    // Closed only after the watch is gone, because a focus event makes TakeSnapshot read through
    // this handle.
    if (m_pJoystick) {
        SDL_JoystickClose(m_pJoystick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

int InputDevice::Watch(void* self, SDL_Event* event) {
    static_cast<InputDevice*>(self)->OnEvent(*event);
    // SDL ignores the result of an event watch, so the event stays queued for the program's own
    // loop.
    return 1;
}

bool InputDevice::Acquire() {
    std::lock_guard lock(m_mutex);
    if (!m_bFocused || !m_bAttached)
        return false;
    // Acquiring a device that is already acquired succeeds without losing its buffered events.
    if (!m_bAcquired) {
        m_bAcquired = true;
        m_dwCount = 0;
        m_bOverflow = false;
    }
    return true;
}

// Discards what is buffered. The state record keeps following events while the window has the
// focus.
void InputDevice::Unacquire() {
    std::lock_guard lock(m_mutex);
    m_bAcquired = false;
    m_dwCount = 0;
    m_bOverflow = false;
}

bool InputDevice::IsAcquired() const {
    std::lock_guard lock(m_mutex);
    return m_bAcquired;
}

// count is the capacity of events on entry, so the array must have room for that many records. A
// failed read sets it to 0.
Result InputDevice::GetDeviceData(ObjectData* events, uint32_t& count) {
    std::lock_guard lock(m_mutex);
    const Result state = ReadableState();
    if (state != Result::Ok) {
        count = 0;
        return state;
    }
    const uint32_t n = std::min(count, m_dwCount);
    std::copy_n(m_events.begin(), n, events);
    // Moves the unread events to the front so that the oldest is always at index 0. With 5
    // buffered and count 3, the first three go out and the last two land at 0 and 1.
    std::copy(m_events.begin() + n, m_events.begin() + m_dwCount, m_events.begin());
    m_dwCount -= n;
    count = n;
    const bool overflow = m_bOverflow;
    // An overflow is reported once, by the next successful read, even if that read asked for no
    // events.
    m_bOverflow = false;
    return overflow ? Result::BufferOverflow : Result::Ok;
}

Result InputDevice::GetDeviceState(KeyboardState& state) {
    std::lock_guard lock(m_mutex);
    if (m_kind != DeviceKind::Keyboard)
        return Result::NoDevice;
    const Result result = ReadableState();
    if (result == Result::Ok)
        state = m_keyboard;
    return result;
}

Result InputDevice::GetDeviceState(MouseState& state) {
    std::lock_guard lock(m_mutex);
    if (m_kind != DeviceKind::Mouse)
        return Result::NoDevice;
    const Result result = ReadableState();
    if (result == Result::Ok) {
        state = m_mouse;
        // Movement is kept as a running sum, so clearing it here makes the next read relative to
        // this one. The buttons are levels and stay.
        m_mouse.x = m_mouse.y = m_mouse.z = 0;
    }
    return result;
}

Result InputDevice::GetDeviceState(JoystickState& state) {
    std::lock_guard lock(m_mutex);
    if (m_kind != DeviceKind::Joystick)
        return Result::NoDevice;
    const Result result = ReadableState();
    if (result == Result::Ok)
        state = m_joystick;
    return result;
}

Result InputDevice::ReadableState() const {
    // Checked first because removal also clears m_bAcquired, and a detached controller would
    // otherwise report InputLost as if it could be acquired again.
    if (!m_bAttached)
        return Result::NoDevice;
    return m_bAcquired ? Result::Ok : Result::InputLost;
}

void InputDevice::OnEvent(const SDL_Event& e) {
    std::lock_guard lock(m_mutex);
    // Focus changes matter to every kind of device, so window events are handled before the split
    // by kind.
    if (e.type == SDL_WINDOWEVENT) {
        OnWindowEvent(e);
        return;
    }
    switch (m_kind) {
    case DeviceKind::Keyboard: OnKeyboardEvent(e); break;
    case DeviceKind::Mouse: OnMouseEvent(e); break;
    case DeviceKind::Joystick: OnJoystickEvent(e); break;
    }
}

void InputDevice::OnWindowEvent(const SDL_Event& e) {
    if (e.window.windowID != m_dwWindowId)
        return;
    // The m_bFocused tests make repeated focus events do nothing, so a second gain takes no new
    // snapshot.
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !m_bFocused) {
        m_bFocused = true;
        TakeSnapshot();
    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_bFocused) {
        FocusLost();
    }
}

// Synthetic events may carry no window; others must be ours.
bool InputDevice::IsOurWindow(uint32_t windowId) const { return windowId == 0 || windowId == m_dwWindowId; }

void InputDevice::OnKeyboardEvent(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)
        return;
    // Auto-repeat is the GUI's business; the device reports changes only.
    if (!m_bFocused || e.key.repeat || !IsOurWindow(e.key.windowID))
        return;
    const int code = dxut::SdlScancodeToDik(e.key.keysym.scancode);
    // Codes of 0 or below stand for no key here and are dropped.
    if (code <= 0)
        return;
    const uint8_t data = e.type == SDL_KEYDOWN ? kPressed : 0;
    // The record is updated even when the device is not acquired, so the state is current at the
    // next Acquire; Record then skips the event.
    m_keyboard.keys[code] = data;
    Record(static_cast<uint32_t>(code), data);
}

void InputDevice::OnMouseEvent(const SDL_Event& e) {
    if (!m_bFocused)
        return;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (!IsOurWindow(e.motion.windowID))
            return;
        // A diagonal move becomes two events, X before Y, and an axis that did not move adds none.
        // Negative counts travel as two's complement, so -3 is stored as 0xFFFFFFFD and a reader
        // casts it back to int32_t.
        if (e.motion.xrel != 0) {
            m_mouse.x += e.motion.xrel;
            Record(kMouseX, static_cast<uint32_t>(e.motion.xrel));
        }
        if (e.motion.yrel != 0) {
            m_mouse.y += e.motion.yrel;
            Record(kMouseY, static_cast<uint32_t>(e.motion.yrel));
        }
        break;
    case SDL_MOUSEWHEEL: {
        if (!IsOurWindow(e.wheel.windowID) || e.wheel.y == 0)
            return;
        // SDL negates the wheel values when the direction is flipped, so the sign is turned back.
        // A flipped y of 2 gives -240.
        const int32_t sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        const int32_t counts = sign * e.wheel.y * 120;
        m_mouse.z += counts;
        Record(kMouseZ, static_cast<uint32_t>(counts));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = MouseButtonIndex(e.button.button);
        if (index < 0 || !IsOurWindow(e.button.windowID))
            return;
        const uint8_t data = e.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0;
        m_mouse.buttons[index] = data;
        // The offset names the exact byte of the record: the middle button has index 2, and the
        // buttons start at 12, so its events carry offset 14.
        Record(kMouseButton0 + static_cast<uint32_t>(index), data);
        break;
    }
    default:
        break;
    }
}

void InputDevice::OnJoystickEvent(const SDL_Event& e) {
    switch (e.type) {
    // Handled without regard to focus. m_bAttached is never set again, so after this every read
    // returns NoDevice and Acquire fails; a controller plugged back in needs a new InputDevice.
    case SDL_JOYDEVICEREMOVED:
        if (e.jdevice.which == m_nJoystickId) {
            m_bAttached = false;
            m_bAcquired = false;
            m_dwCount = 0;
        }
        return;
    case SDL_JOYAXISMOTION: {
        if (!m_bFocused || e.jaxis.which != m_nJoystickId)
            return;
        const int32_t value = ScaleAxis(e.jaxis.value);
        // Axes 0 to 5 fill axes, 6 and 7 fill sliders, and higher ones are ignored. Each field is
        // 4 bytes wide, so axis 7 is reported at kJoySlider0 + 4.
        if (e.jaxis.axis < 6) {
            m_joystick.axes[e.jaxis.axis] = value;
            Record(kJoyAxis0 + e.jaxis.axis * 4u, static_cast<uint32_t>(value));
        } else if (e.jaxis.axis < 8) {
            m_joystick.sliders[e.jaxis.axis - 6] = value;
            Record(kJoySlider0 + (e.jaxis.axis - 6u) * 4u, static_cast<uint32_t>(value));
        }
        return;
    }
    case SDL_JOYHATMOTION: {
        // The record holds four hats, so the index is checked before it is used to write.
        if (!m_bFocused || e.jhat.which != m_nJoystickId || e.jhat.hat >= 4)
            return;
        const uint32_t pov = HatToPov(e.jhat.value);
        m_joystick.pov[e.jhat.hat] = pov;
        Record(kJoyPov0 + e.jhat.hat * 4u, pov);
        return;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        if (!m_bFocused || e.jbutton.which != m_nJoystickId || e.jbutton.button >= kJoystickButtons)
            return;
        const uint8_t data = e.type == SDL_JOYBUTTONDOWN ? kPressed : 0;
        m_joystick.buttons[e.jbutton.button] = data;
        Record(kJoyButton0 + e.jbutton.button, data);
        return;
    }
    default:
        return;
    }
}

void InputDevice::Record(uint32_t offset, uint32_t data) {
    if (!m_bAcquired)
        return;
    if (m_dwCount == kBufferSize) {
        // A full buffer keeps what it has and drops the newcomers.
        m_bOverflow = true;
        return;
    }
    // The sequence number runs on across reads and acquisitions. A dropped event returns above and
    // uses no number, so gaps do not reveal an overflow.
    m_events[m_dwCount++] = ObjectData{offset, data, GetTickCount(), m_dwSequence++};
}

// Ends the acquisition along with the focus, so reads give InputLost until the caller acquires
// again. Joystick values may stay stale here, because they cannot be read before a focus gain has
// taken a new snapshot.
void InputDevice::FocusLost() {
    m_bFocused = false;
    m_bAcquired = false;
    m_dwCount = 0;
    m_bOverflow = false;
    // What is released while another window has the focus is never seen.
    std::memset(m_keyboard.keys, 0, sizeof m_keyboard.keys);
    std::memset(m_mouse.buttons, 0, sizeof m_mouse.buttons);
}

// The state as SDL knows it when the focus comes back, so that keys pressed
// or released meanwhile read correctly.
void InputDevice::TakeSnapshot() {
    // Only the state record is rewritten. No events are recorded for keys or buttons that changed
    // while the focus was away.
    switch (m_kind) {
    case DeviceKind::Keyboard: {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        for (int sc = 0; keys && sc < count; ++sc) {
            const int code = dxut::SdlScancodeToDik(sc);
            if (code > 0)
                m_keyboard.keys[code] = keys[sc] ? kPressed : 0;
        }
        break;
    }
    case DeviceKind::Mouse: {
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        // Buttons 1 to 8 all have an index in MouseButtonIndex, so -1 cannot reach the array here.
        for (uint8_t b = 1; b <= kMaxSdlButton; ++b)
            m_mouse.buttons[MouseButtonIndex(b)] = (buttons & SDL_BUTTON(b)) ? kPressed : 0;
        break;
    }
    case DeviceKind::Joystick:
        if (!m_pJoystick)
            break;
        // Each loop stops at the smaller of the record's size and what the controller has. Entries
        // beyond the controller's own keep their initial values.
        for (int a = 0; a < 8 && a < SDL_JoystickNumAxes(m_pJoystick); ++a) {
            const int32_t v = ScaleAxis(SDL_JoystickGetAxis(m_pJoystick, a));
            (a < 6 ? m_joystick.axes[a] : m_joystick.sliders[a - 6]) = v;
        }
        for (int h = 0; h < 4 && h < SDL_JoystickNumHats(m_pJoystick); ++h)
            m_joystick.pov[h] = HatToPov(SDL_JoystickGetHat(m_pJoystick, h));
        for (int b = 0; b < static_cast<int>(kJoystickButtons) && b < SDL_JoystickNumButtons(m_pJoystick); ++b)
            m_joystick.buttons[b] = SDL_JoystickGetButton(m_pJoystick, b) ? kPressed : 0;
        break;
    }
}

} // namespace dinput
