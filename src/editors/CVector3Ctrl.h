#pragma once
// A float3 edited as 3 spin edits (x, y, z).
#include "editors/CVectorCtrl.h"

#include "core/Vector.h"

class CVector3Ctrl : public CVectorCtrl {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CVector3Ctrl::s_msgDataChanged");

    CVector3Ctrl() : CVectorCtrl(3, s_msgDataChanged) {}
    void GetVector(float3& out) const;
};
