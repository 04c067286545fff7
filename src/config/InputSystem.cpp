/*
 * Turns buffered keyboard, mouse and joystick events into key and deflection messages, and keeps
 * the state that GetInputValue reads. Update is the per-frame entry: it takes the frame's times
 * and ticks, runs the three polls, moves the deflections driven by keys and then bounds the
 * pointer. The polls store device state and pass events to PostKey and PostDeflection, which
 * change the registered blocks in place and post to their channels. Blocks are held by pointer, so
 * each must stay alive until RemoveBlock takes it out.
 */
#include "config/InputSystem.h"

#include "config/FMIDeflection.h"
#include "config/FMIKey.h"
#include "config/InputHold.h"
#include "config/Forum.h"
#include "config/InputDevices.h"
#include "platform/input/InputClock.h"
#include "platform/window/Dxut.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kPressedBit = 0x80;
// The first update's previous tick lies this far back (ms).
constexpr uint32_t kFirstFrameSpan = 10000;
// Subtracted from the magnitude, so the output starts from 0 at the edge of the zone instead of
// jumping to 0.2.
constexpr float kDeadZone = 0.2f;
constexpr float kLiveScale = 1.3333334f;   // full value from |v| = 0.95

InputSystem::FrameTimes UnboundTimes() { return {}; }
bool NoPointerClaim(float, float) { return false; }

// A joystick reading (-10000..10000) with the dead zone and the scale applied.
float ShapeAxis(uint32_t dwData) {
    // The signed cast restores readings below centre. A reading of -5000 gives -0.5, then (0.5 -
    // 0.2) * 1.3333 = 0.4, returned as -0.4.
    const float v = static_cast<float>(static_cast<int32_t>(dwData)) * 0.0001f;
    const float magnitude = std::min(std::max(std::fabs(v) - kDeadZone, 0.0f) * kLiveScale, 1.0f);
    return v < 0.0f ? -magnitude : magnitude;
}

// Takes the message over: the Forum receives it, or it is deleted here when there is none, so
// callers must not touch it afterwards.
void Post(uint32_t dwChannel, ForumKind kind, CForumMessage* pMessage) {
    if (Forum* pForum = Forum::Instance())
        pForum->Post(dwChannel, kind, pMessage);
    else
        delete pMessage;
}

} // namespace

InputSystem* InputSystem::s_pInstance = nullptr;
// Neither source is ever null, since the setters put these defaults back for a null argument;
// Update and PollMouse call them untested.
InputSystem::FrameTimesSource InputSystem::s_pfnFrameTimes = &UnboundTimes;
InputSystem::PointerClaimSource InputSystem::s_pfnPointerClaim = &NoPointerClaim;

void InputSystem::SetFrameTimesSource(FrameTimesSource pfnSource) {
    s_pfnFrameTimes = pfnSource ? pfnSource : &UnboundTimes;
}

void InputSystem::SetPointerClaimSource(PointerClaimSource pfnSource) {
    s_pfnPointerClaim = pfnSource ? pfnSource : &NoPointerClaim;
}

InputSystem::InputSystem(SDL_Window* pWindow) {
    // The newest instance takes over the global pointer; the destructor clears it only if it still
    // points to the instance being destroyed.
    s_pInstance = this;
    m_pDevices = std::make_unique<InputDevices>(pWindow ? pWindow : dxut::GetHWND());
}

InputSystem::~InputSystem() {
    m_pDevices.reset();
    if (s_pInstance == this)
        s_pInstance = nullptr;
    m_lBlocks.Clear();
}

void InputSystem::AddBlock(INPUT_BLOCK* pBlock) {
    if (!pBlock)
        return;
    // A block listed twice would handle each event twice, and a sticky key would toggle and at
    // once toggle back.
    for (INPUT_BLOCK* pRegistered : m_lBlocks) {
        if (pRegistered == pBlock)
            return;
    }
    m_lBlocks.AddTail(pBlock);
}

void InputSystem::RemoveBlock(INPUT_BLOCK* pBlock) {
    for (auto it = m_lBlocks.begin(); it != m_lBlocks.end(); ++it) {
        if (*it == pBlock) {
            m_lBlocks.Erase(it.GetNode());
            return;
        }
    }
}

int32_t InputSystem::GetInputValue(int32_t nCode) const {
    const InputDevices& d = *m_pDevices;
    if (nCode >= 0 && nCode <= 255)
        return (d.m_keys.keys[nCode] & kPressedBit) ? 1 : 0;
    if (nCode >= IMOUSE_KEY0 && nCode < IMOUSE_KEY0 + 8)
        return d.m_aMouseButtons[nCode - IMOUSE_KEY0];
    if (nCode >= IJOYSTICK_KEY0 && nCode < IJOYSTICK_KEY0 + static_cast<int32_t>(dinput::kJoystickButtons))
        return d.m_aJoyButtons[nCode - IJOYSTICK_KEY0];
    if (nCode >= IJOYSTICK_POVKEY0 && nCode < IJOYSTICK_POVKEY0 + 4)
        return d.m_aHatKeys[nCode - IJOYSTICK_POVKEY0];
    return 0;
}

bool InputSystem::IsKeyPairDown(std::pair<int32_t, int32_t> keys) const {
    return (keys.first != INPUT_NONE && GetInputValue(keys.first) != 0) ||
           (keys.second != INPUT_NONE && GetInputValue(keys.second) != 0);
}

void InputSystem::Update() {
    // Cleared before the polls, because PollMouse adds to it and hands the sum so far to the
    // pointer claim.
    std::fill(std::begin(m_afFrameDelta), std::end(m_afFrameDelta), 0.0f);
    m_times = s_pfnFrameTimes();
    // The two ticks bracket this update's events; EventTime and AdvanceKeyDeflections both work
    // from their difference. A previous tick of 0 marks the first update.
    m_dwPrevTick = m_dwCurTick;
    m_dwCurTick = dinput::GetTickCount();
    if (m_dwPrevTick == 0)
        m_dwPrevTick = m_dwCurTick - kFirstFrameSpan;
    PollKeyboard();
    PollMouse();
    PollJoystick();
    AdvanceKeyDeflections();
    for (float& position : m_afPointer)
        position = std::clamp(position, -1.0f, 1.0f);
}

void InputSystem::PollKeyboard() {
    InputDevices& d = *m_pDevices;
    if (!d.m_pKeyboard)
        return;
    uint32_t count = dinput::kBufferSize;
    // An overflow counts as a failure: nothing of it is handled, and the full
    // state read after re-acquiring brings the keys up to date.
    if (d.m_pKeyboard->GetDeviceData(d.m_events.data(), count) != dinput::Result::Ok) {
        if (d.m_pKeyboard->Acquire())
            d.m_pKeyboard->GetDeviceState(d.m_keys);
        return;
    }
    const bool bHeld = InputHold::IsKeyboardHeld();
    for (uint32_t i = 0; i < count; ++i) {
        const dinput::ObjectData& e = d.m_events[i];
        if (e.offset > 255)
            continue;
        // While the keyboard is held, presses are dropped, but the release of a key stored as down
        // still passes, so a key pressed before the hold does not stay down for the bindings.
        if (bHeld && ((e.data & kPressedBit) != 0 || (d.m_keys.keys[e.offset] & kPressedBit) == 0))
            continue;
        PostKey(e.timeStamp, static_cast<int32_t>(e.offset), static_cast<int32_t>(e.data & kPressedBit),
                INPUT_DEVICE_KEYBOARD);
        // Stored after the test above, which needs the key's state from before this event.
        d.m_keys.keys[e.offset] = static_cast<uint8_t>(e.data);
    }
}

void InputSystem::PollMouse() {
    InputDevices& d = *m_pDevices;
    if (!d.m_pMouse)
        return;
    uint32_t count = dinput::kBufferSize;
    if (d.m_pMouse->GetDeviceData(d.m_events.data(), count) != dinput::Result::Ok) {
        d.m_pMouse->Acquire();
        return;
    }
    const bool bHeld = InputHold::IsMouseHeld();
    for (uint32_t i = 0; i < count; ++i) {
        const dinput::ObjectData& e = d.m_events[i];
        if (e.offset <= dinput::kMouseZ) {
            if (bHeld)
                continue;
            const uint32_t axis = e.offset / 4;
            const int32_t counts = static_cast<int32_t>(e.data);
            d.m_aMouseCounts[axis] += counts;
            PostDeflection(IMOUSE_AXISX + static_cast<int32_t>(axis), static_cast<float>(counts));
        } else if (e.offset >= dinput::kMouseButton0 && e.offset < dinput::kMouseButton0 + 8) {
            const uint32_t button = e.offset - dinput::kMouseButton0;
            const bool bPressed = (e.data & kPressedBit) != 0;
            if (bHeld && (bPressed || d.m_aMouseButtons[button] == 0))
                continue;
            // The pointer moves before the press in the order of the events.
            if (bPressed)
                m_abClaimedButtons[button] = s_pfnPointerClaim(-m_afFrameDelta[0], -m_afFrameDelta[1]);
            // The claim is decided at the press and kept until the release, so the bindings see
            // both or neither, even if the pointer has moved off the window by then.
            PostKey(e.timeStamp, IMOUSE_KEY0 + static_cast<int32_t>(button), static_cast<int32_t>(e.data & kPressedBit),
                    INPUT_DEVICE_MOUSE_BUTTONS, !m_abClaimedButtons[button]);
            if (!bPressed)
                m_abClaimedButtons[button] = false;
            d.m_aMouseButtons[button] = static_cast<uint8_t>(e.data & kPressedBit);
        }
    }
}

void InputSystem::PollJoystick() {
    InputDevices& d = *m_pDevices;
    if (!d.m_pJoystick)
        return;
    dinput::JoystickState state;
    // A controller that lost the focus comes back once it is re-acquired; a
    // detached one cannot be.
    if (d.m_pJoystick->GetDeviceState(state) != dinput::Result::Ok) {
        d.m_pJoystick->Acquire();
        return;
    }
    uint32_t count = dinput::kBufferSize;
    if (d.m_pJoystick->GetDeviceData(d.m_events.data(), count) != dinput::Result::Ok) {
        d.m_pJoystick->Acquire();
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const dinput::ObjectData& e = d.m_events[i];
        const uint32_t offset = e.offset;
        // The offsets run axes, sliders, hats, buttons, and each range ends where the next starts.
        // Buttons take one byte each, the others four.
        if (offset >= dinput::kJoyButton0 && offset < dinput::kJoyButton0 + dinput::kJoystickButtons) {
            const uint32_t button = offset - dinput::kJoyButton0;
            const int32_t pressed = (e.data & kPressedBit) ? 1 : 0;
            d.m_aJoyButtons[button] = pressed;
            PostKey(e.timeStamp, IJOYSTICK_KEY0 + static_cast<int32_t>(button), pressed,
                    INPUT_DEVICE_JOYSTICK_BUTTONS);
        } else if (offset >= dinput::kJoySlider0 && offset < dinput::kJoyPov0) {
            const uint32_t slider = (offset - dinput::kJoySlider0) / 4;
            d.m_aJoySliders[slider] = ShapeAxis(e.data);
            PostDeflection(IJOYSTICK_SLIDER0 + static_cast<int32_t>(slider), d.m_aJoySliders[slider]);
        } else if (offset >= dinput::kJoyPov0 && offset < dinput::kJoyButton0) {
            const uint32_t hat = (offset - dinput::kJoyPov0) / 4;
            const bool centred = e.data == dinput::kPovCentred;
            d.m_aHatKeys[hat] = centred ? 0 : 1;
            PostKey(e.timeStamp, IJOYSTICK_POVKEY0 + static_cast<int32_t>(hat), d.m_aHatKeys[hat],
                    INPUT_DEVICE_JOYSTICK_HATS);
            if (!centred) {
                // The angle comes in hundredths of a degree: 0 gives -1, 9000 gives -0.5 and 18000
                // gives 0. Centring posts no deflection, so the last value stays.
                d.m_aHatAxes[hat] = static_cast<float>(e.data) * (1.0f / 18000.0f) - 1.0f;
                PostDeflection(IJOYSTICK_POVSLIDER0 + static_cast<int32_t>(hat), d.m_aHatAxes[hat]);
            }
        } else if (offset < dinput::kJoySlider0) {
            const uint32_t axis = (offset - dinput::kJoyAxis0) / 4;
            d.m_aJoyAxes[axis] = ShapeAxis(e.data);
            PostDeflection(IJOYSTICK_AXISX + static_cast<int32_t>(axis), d.m_aJoyAxes[axis]);
        }
    }
}

float InputSystem::EventTime(uint32_t dwTimeStamp) const {
    const uint32_t dwSpan = m_dwCurTick - m_dwPrevTick;
    // Two updates within one tick leave no span to place the event in.
    if (dwSpan == 0)
        return m_times.fRealTime;
    const uint32_t dwSince = dwTimeStamp - m_dwPrevTick;
    // Places the event linearly between the two updates: ticks 1000 and 1020, a stamp of 1005, a
    // previous time of 10 s and a step of 0.02 s give 10.005 s.
    return m_times.fPreviousRealTime +
           static_cast<float>(dwSince) * m_times.fRealStep / static_cast<float>(dwSpan);
}

// Posts the raw code to the global channel and to the blocks that listen to the device, then works
// the blocks' bindings. Every Post needs a new message because it gives the message away.
void InputSystem::PostKey(uint32_t dwTimeStamp, int32_t nCode, int32_t nPressed, uint32_t dwDeviceBit,
                          bool bBindings) {
    const int32_t pressed = nPressed != 0 ? 1 : 0;
    const float fTime = EventTime(dwTimeStamp);
    Post(Forum::kInputChannel, FCOM_INPUT_KEY, new CFMIKey(static_cast<uint32_t>(nCode), pressed, fTime));
    for (INPUT_BLOCK* pBlock : m_lBlocks) {
        INPUT_BLOCK& block = *pBlock;
        // The device mask filters only this raw copy; the bindings below are matched by code
        // alone.
        if (block.m_dwDeviceMask & dwDeviceBit)
            Post(block.m_dwChannel, FCOM_INPUT_KEY, new CFMIKey(static_cast<uint32_t>(nCode), pressed, fTime));
        if (!bBindings)
            continue;
        for (INPUT_KEY& key : block.m_aKey) {
            if (key.m_nKey1 != nCode && key.m_nKey2 != nCode)
                continue;
            // A sticky key changes on release only: one press and release set it to 1, the next
            // pair sets it back to 0.
            if (key.m_dwBehaviour & IB_STICKY) {
                if (pressed)
                    continue;
                key.m_nHeld = key.m_nHeld ? 0 : 1;
            } else {
                // A repeated state ends here, such as a hat that swings from one direction to
                // another and reports pressed again.
                if (key.m_nHeld == pressed)
                    continue;
                key.m_nHeld = pressed;
            }
            if (key.m_dwBehaviour & IB_NOTIFY)
                Post(block.m_dwChannel, FCOM_INPUT_KEY, new CFMIKey(key.m_dwCommand, key.m_nHeld, fTime));
        }
        for (INPUT_DEFLECTION& deflection : block.m_aDeflection) {
            const bool lowering = deflection.IsLoweringKey(nCode);
            // Equal results mean that the code is neither key of this deflection, or is bound to
            // both directions and so favours none.
            if (lowering == deflection.IsRaisingKey(nCode))
                continue;
            // From now on AdvanceKeyDeflections moves the value, until a mouse or joystick event
            // takes over as driver.
            deflection.m_nDriver = INPUT_DEFLECTION::kDriverKeys;
            int32_t& own = lowering ? deflection.m_nDownL : deflection.m_nDownH;
            int32_t& other = lowering ? deflection.m_nDownH : deflection.m_nDownL;
            own = pressed;
            // The last press wins: pressing the raising key while the lowering one is down clears
            // the lowering flag.
            if (pressed)
                other = 0;
        }
    }
}

void InputSystem::PostDeflection(int32_t nCode, float fValue) {
    int32_t driver = INPUT_DEFLECTION::kDriverAxis;
    float fDelta = fValue;
    if (nCode >= IMOUSE_AXISX && nCode <= IMOUSE_AXISZ) {
        const int32_t axis = nCode - IMOUSE_AXISX;
        fDelta = m_afSensitivity[axis] * fValue;
        // Pointer and frame delta run against the counts: 100 counts on X at 0.0008 move both by
        // -0.08. PollMouse turns the sign back for the pointer claim.
        m_afPointer[axis] -= fDelta;
        m_afFrameDelta[axis] -= fDelta;
        driver = INPUT_DEFLECTION::kDriverMouse;
    }
    for (INPUT_BLOCK* pBlock : m_lBlocks) {
        for (INPUT_DEFLECTION& deflection : pBlock->m_aDeflection) {
            const bool byMouse = deflection.m_nMouse == nCode;
            if (!byMouse && deflection.m_nJoystick != nCode)
                continue;
            deflection.m_nDriver = driver;
            const float fOwnDelta = (deflection.m_dwBehaviour & IB_JREVERSED) ? -fDelta : fDelta;
            // A joystick reports a position, which replaces the value; the mouse reports movement,
            // which is added. IB_SPEEDY makes a joystick reading add as well, once per event.
            if (!(deflection.m_dwBehaviour & IB_SPEEDY) && !byMouse)
                deflection.m_fValue = fOwnDelta;
            else
                deflection.m_fValue += fOwnDelta;
            Bound(deflection);
            // Bounding may have cut or wrapped the value, but the message still carries the delta
            // as it came in.
            PostDeflectionMessage(*pBlock, deflection, fOwnDelta);
        }
    }
}

void InputSystem::AdvanceKeyDeflections() {
    const uint32_t dwSpan = m_dwCurTick - m_dwPrevTick;
    for (INPUT_BLOCK* pBlock : m_lBlocks) {
        for (INPUT_DEFLECTION& deflection : pBlock->m_aDeflection) {
            if (deflection.m_nDriver != INPUT_DEFLECTION::kDriverKeys)
                continue;
            const float fStep = static_cast<float>(dwSpan) * deflection.m_fRateFactor * 0.001f;
            const float fOld = deflection.m_fValue;
            if (deflection.m_nDownL || deflection.m_nDownH) {
                deflection.m_fValue += deflection.m_nDownL ? -fStep : fStep;
                Bound(deflection);
            } else if (deflection.m_dwBehaviour & IB_KPOGRESSIVE) {
                // Towards 0, never across it, and exactly onto it.
                const float fMove = std::fabs(fStep);
                // With a move of 0.03, a value of 0.05 goes to 0.02 and then to 0.
                if (std::fabs(fOld) <= fMove)
                    deflection.m_fValue = 0.0f;
                else
                    deflection.m_fValue = fOld > 0.0f ? fOld - fMove : fOld + fMove;
            } else {
                continue;
            }
            // A key held with the value already clamped at 1 or -1 changes nothing, so no message
            // is posted.
            if (deflection.m_fValue != fOld)
                PostDeflectionMessage(*pBlock, deflection, deflection.m_fValue - fOld);
        }
    }
}

void InputSystem::PostDeflectionMessage(const INPUT_BLOCK& block, const INPUT_DEFLECTION& deflection, float fDelta) {
    if (deflection.m_dwBehaviour & IB_NOTIFY)
        Post(block.m_dwChannel, FCOM_INPUT_DEFLECTION,
             new CFMIDeflection(deflection.m_dwCommand, deflection.m_fValue, fDelta, m_times.fRealTime));
}

void InputSystem::Bound(INPUT_DEFLECTION& deflection) {
    float& value = deflection.m_fValue;
    if (std::fabs(value) <= 1.0f)
        return;
    // Shifting by 21 puts -1 on an even number, so the remainder is the distance from -1: 1.25
    // becomes 22.25, then 0.25, then -0.75. Exactly 1 has already returned above and does not
    // wrap.
    if (deflection.m_dwBehaviour & IB_WRAP) {
        // fmod keeps the sign of a value below -21 (a large mouse move).
        value = std::fmod(value + 21.0f, 2.0f);
        if (value < 0.0f)
            value += 2.0f;
        value -= 1.0f;
    }
    else
        value = std::clamp(value, -1.0f, 1.0f);
}
