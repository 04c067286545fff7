#pragma once
// The particle editor's scalar curve graph: the property editors' graph with
// its own change message and a zoom that stops at a half-range of 10000, so
// particle curves (sizes, speeds, counts) stay readable. Its clipboard is the
// shared "CF_MODIFIER" one, so curves move between both editors.
#include "editors/modifierCtrl.h"

#include "platform/dialogs/WindowMessages.h"

class CPEModifierCtrl : public modifierCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CPEModifierCtrl::s_msgDataChanged");
    static constexpr float kMaxRange = 10000.0f;

    CPEModifierCtrl() noexcept : modifierCtrl(s_msgDataChanged, kMaxRange) {}
};
