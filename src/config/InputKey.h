#pragma once
#include "config/InputCodes.h"
#include "edax/EdaxStruct.h"

// A key binding: one or two keys drive a command.
struct INPUT_KEY : EdaxStruct {
    INPUT_KEY() = default;
    INPUT_KEY(uint32_t dwCommand, int32_t nKey) : m_dwCommand(dwCommand), m_dwBehaviour(IB_NOTIFY), m_nKey1(nKey) {}

    // Files name the command, behaviour and keys; the held state stays out.
    void Transfer(EdaxArchive& ar) override;

    uint32_t m_dwCommand = 0xFFFFFFFFu;  // file key "id"
    uint32_t m_dwBehaviour = IB_COMMMON;
    int32_t m_nHeld = 0;                 // not in the file
    int32_t m_nKey1 = INPUT_NONE;
    int32_t m_nKey2 = INPUT_NONE;
    int32_t m_nShortcut = INPUT_NONE;    // shown by the command list only
};
