#pragma once
#include "config/InputCodes.h"
#include "edax/EdaxStruct.h"

// An axis binding with a value in -1..1, moved by a mouse axis, a joystick
// axis or keys held over time.
struct INPUT_DEFLECTION : EdaxStruct {
    // What last moved the value.
    static constexpr int32_t kDriverNone = -1;
    static constexpr int32_t kDriverMouse = 0;
    static constexpr int32_t kDriverKeys = 1;
    static constexpr int32_t kDriverAxis = 2;

    INPUT_DEFLECTION() = default;
    INPUT_DEFLECTION(uint32_t dwCommand, uint32_t dwBehaviour, int32_t nMouse, int32_t nJoystick, int32_t nKey1L,
                     int32_t nKey1H)
        : m_dwCommand(dwCommand), m_dwBehaviour(dwBehaviour), m_nMouse(nMouse), m_nJoystick(nJoystick),
          m_nKey1L(nKey1L), m_nKey1H(nKey1H) {}

    // Files name the command, behaviour, sources and keys; the rate factor
    // and the driver stay out.
    void Transfer(EdaxArchive& ar) override;

    bool IsLoweringKey(int32_t nCode) const { return m_nKey1L == nCode || m_nKey2L == nCode; }
    bool IsRaisingKey(int32_t nCode) const { return m_nKey1H == nCode || m_nKey2H == nCode; }

    uint32_t m_dwCommand = 0xFFFFFFFFu;  // file key "id"
    uint32_t m_dwBehaviour = IB_COMMMON;
    float m_fValue = 0.0f;
    int32_t m_nMouse = INPUT_NONE;       // relative source
    int32_t m_nJoystick = INPUT_NONE;    // absolute source unless IB_SPEEDY
    int32_t m_nKey1L = INPUT_NONE;
    int32_t m_nKey1H = INPUT_NONE;
    int32_t m_nKey2L = INPUT_NONE;
    int32_t m_nKey2H = INPUT_NONE;
    int32_t m_nDownL = 0;                // a lowering key is held
    int32_t m_nDownH = 0;                // a raising key is held
    float m_fRateFactor = 1.0f;          // not in the file
    int32_t m_nDriver = kDriverNone;     // not in the file
};
