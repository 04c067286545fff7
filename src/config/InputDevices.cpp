#include "config/InputDevices.h"

using dinput::DeviceKind;
using dinput::InputDevice;

InputDevices::InputDevices(SDL_Window* pWindow) : m_pWindow(pWindow) {
    // A failure leaves the later devices absent too. Acquiring may fail while
    // the window lacks the focus; the polls retry it.
    m_pKeyboard = InputDevice::Create(DeviceKind::Keyboard, pWindow);
    if (!m_pKeyboard)
        return;
    m_pKeyboard->Acquire();
    m_pMouse = InputDevice::Create(DeviceKind::Mouse, pWindow);
    if (!m_pMouse)
        return;
    m_pMouse->Acquire();
    m_pJoystick = InputDevice::Create(DeviceKind::Joystick, pWindow);
    if (m_pJoystick)
        m_pJoystick->Acquire();
}

InputDevices::~InputDevices() {
    for (auto* device : {&m_pJoystick, &m_pMouse, &m_pKeyboard}) {
        if (*device)
            (*device)->Unacquire();
        device->reset();
    }
}
