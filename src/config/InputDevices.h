#pragma once
// The devices read by the input system and the state it keeps of them. A
// device that could not be created is absent: its codes read 0.

#include "platform/input/InputDevice.h"

#include <array>
#include <memory>

struct SDL_Window;

struct InputDevices {
    // Creates keyboard, mouse and joystick in that order, stopping at the
    // first that cannot be created.
    explicit InputDevices(SDL_Window* pWindow);
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    SDL_Window* m_pWindow = nullptr;
    std::unique_ptr<dinput::InputDevice> m_pKeyboard;
    std::unique_ptr<dinput::InputDevice> m_pMouse;
    std::unique_ptr<dinput::InputDevice> m_pJoystick;

    std::array<dinput::ObjectData, dinput::kBufferSize> m_events{};
    dinput::KeyboardState m_keys{};
    int32_t m_aMouseCounts[3] = {};     // accumulated X, Y, wheel
    uint8_t m_aMouseButtons[8] = {};
    float m_aJoyAxes[6] = {};
    int32_t m_aJoyButtons[dinput::kJoystickButtons] = {};
    float m_aJoySliders[2] = {};
    int32_t m_aHatKeys[4] = {};
    float m_aHatAxes[4] = {};
};
