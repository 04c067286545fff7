#pragma once
// A float4 edited as 4 spin edits (x, y, z, w).
#include "editors/CVectorCtrl.h"

#include "core/Vector.h"

class CVector4Ctrl : public CVectorCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CVector4Ctrl::s_msgDataChanged");

    CVector4Ctrl() : CVectorCtrl(4, s_msgDataChanged) {}
    void GetVector(float4& out) const;
};
