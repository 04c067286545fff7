#pragma once
// A float2 edited as 2 spin edits (x, y).
#include "editors/CVectorCtrl.h"

#include "core/Vector.h"

class CVector2Ctrl : public CVectorCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CVector2Ctrl::s_msgDataChanged");

    CVector2Ctrl() : CVectorCtrl(2, s_msgDataChanged) {}
    void GetVector(float2& out) const;
};
