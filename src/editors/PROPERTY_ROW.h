#pragma once
// One property of a control panel: its label, its kind (the control of its
// row), the variable its edits go to (null: not stored), whether the control
// stands on the label's line (bit 0 of the flags) and, for flag rows, the
// "name:mask;" entries. The panel fills in the row's two windows.
#include "core/StringA.h"

#include <cstdint>

namespace dialogs {
class Wnd;
}

struct PROPERTY_ROW {
    enum Kind : int32_t {
        kSeparator = 0, kText = 1, kText2 = 2, kFloat = 10, kInt = 11,
        kVector2 = 21, kVector3 = 22, kVector4 = 23, kTransformation = 24,
        kColorScaled = 30, kColorWord = 31, kCurve = 40, kBehaviour = 50,
    };
    static constexpr uint32_t kSameLine = 1;

    StringA name;
    int32_t type = kSeparator;
    void* value = nullptr;
    uint32_t flags = 0;
    const char* items = nullptr;
    // Carried with the row, not read by the panel.
    int32_t nExtra = 0;
    float fExtra0 = 0.0f;
    float fExtra1 = 0.0f;
    dialogs::Wnd* label = nullptr;
    dialogs::Wnd* control = nullptr;
};
