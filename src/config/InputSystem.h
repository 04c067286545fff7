#pragma once
// The input manager: reads keyboard, mouse and joystick once per frame,
// keeps the state of every input code, drives the registered binding blocks
// and posts key and axis messages on the bus (raw keys on the global input
// channel, bindings on each block's channel).

#include "config/InputBlock.h"
#include "core/List.h"
#include "core/StringA.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct InputDevices;
struct SDL_Window;

class InputSystem {
public:
    // The client's clock as the input step needs it (seconds of real time).
    // Unregistered, the times read as unbound: -1 and a step of 0.
    struct FrameTimes {
        float fRealTime = -1.0f;
        float fPreviousRealTime = -1.0f;
        float fRealStep = 0.0f;
    };
    using FrameTimesSource = FrameTimes (*)();
    static void SetFrameTimesSource(FrameTimesSource pfnSource);
    // Whether the game's pointer, moved on by the given distance (this
    // frame's movement up to the press), stands over a window that takes
    // the mouse's clicks (the tactical map). A press there, and its
    // release, reach the raw input channel only, not the bindings, so the
    // click is not also a command of the game. Unregistered: never.
    using PointerClaimSource = bool (*)(float fDx, float fDy);
    static void SetPointerClaimSource(PointerClaimSource pfnSource);

    // Reads the devices of the given window (the main window when null).
    explicit InputSystem(SDL_Window* pWindow = nullptr);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Instance() { return s_pInstance; }

    // The per-frame input step.
    void Update();

    void AddBlock(INPUT_BLOCK* pBlock);
    void RemoveBlock(INPUT_BLOCK* pBlock);
    // The registered blocks, in registration order.
    const LIST<INPUT_BLOCK*>& GetBlocks() const { return m_lBlocks; }

    // The current state of a code: 1/0 for keys, joystick buttons and hat
    // keys, the button byte (128/0) for mouse buttons, 0 for anything else.
    int32_t GetInputValue(int32_t nCode) const;
    // Whether either code of the pair (-1 = none) is down, the first tested first.
    bool IsKeyPairDown(std::pair<int32_t, int32_t> keys) const;

    void SetScriptInputDisabled(bool bDisabled) { m_bScriptInputDisabled = bDisabled; }
    bool IsScriptInputDisabled() const { return m_bScriptInputDisabled; }
    void SetDialogInputDisabled(bool bDisabled) { m_bDialogInputDisabled = bDisabled; }
    bool IsDialogInputDisabled() const { return m_bDialogInputDisabled; }
    // Set while the mouse drives the camera (mouse look): the HUD then hides
    // the cursor and keeps its position for afterwards.
    void SetMouseCaptured(bool bCaptured) { m_bMouseCaptured = bCaptured; }
    bool IsMouseCaptured() const { return m_bMouseCaptured; }

    // Names of blocks read from the bindings file, in load order.
    void AddLoadedBlockName(const StringA& sName) { m_aLoadedBlockNames.push_back(sName); }
    const std::vector<StringA>& GetLoadedBlockNames() const { return m_aLoadedBlockNames; }

    // Pointer position (X, Y, wheel), each in -1..1, and this frame's movement.
    const float* GetPointerPosition() const { return m_afPointer; }
    const float* GetFrameDelta() const { return m_afFrameDelta; }

    // Called by the device polls.
    // Without bindings only the raw code is posted.
    void PostKey(uint32_t dwTimeStamp, int32_t nCode, int32_t nPressed, uint32_t dwDeviceBit, bool bBindings = true);
    void PostDeflection(int32_t nCode, float fValue);

private:
    void PollKeyboard();
    void PollMouse();
    void PollJoystick();
    void AdvanceKeyDeflections();
    float EventTime(uint32_t dwTimeStamp) const;
    void PostDeflectionMessage(const INPUT_BLOCK& block, const INPUT_DEFLECTION& deflection, float fDelta);
    static void Bound(INPUT_DEFLECTION& deflection);

    static InputSystem* s_pInstance;
    static FrameTimesSource s_pfnFrameTimes;
    static PointerClaimSource s_pfnPointerClaim;

    std::vector<StringA> m_aLoadedBlockNames;
    bool m_bScriptInputDisabled = false;
    bool m_bDialogInputDisabled = false;
    bool m_bMouseCaptured = false;
    // The mouse buttons whose press a window took: their release is its too.
    bool m_abClaimedButtons[8] = {};
    std::unique_ptr<InputDevices> m_pDevices;
    float m_afPointer[3] = {};
    float m_afFrameDelta[3] = {};
    float m_afSensitivity[3] = {0.0008f, 0.0008f, 0.003f};
    uint32_t m_dwPrevTick = 0;
    uint32_t m_dwCurTick = 0;
    FrameTimes m_times;
    LIST<INPUT_BLOCK*> m_lBlocks;
};
