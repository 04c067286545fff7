/*
 * Copies array elements 0 to 2 to and from the curves of the same index.
 */
#include "editors/CEdaxModifier3Dlg.h"

void CEdaxModifier3Dlg::SetValue(const std::array<typedModifier<float>, 3>& value) {
    for (int i = 0; i < 3; ++i)
        SetCurve(i, value[static_cast<size_t>(i)]);
}

void CEdaxModifier3Dlg::GetValue(std::array<typedModifier<float>, 3>& value) const {
    for (int i = 0; i < 3; ++i)
        value[static_cast<size_t>(i)] = GetCurve(i);
}
