/*
 * Offers a three-curve dialog whose value is an array; the count 3 given to the base must match
 * the array's size and the copy loops.
 */
#pragma once
// Three component curves side by side in bands.
#include "editors/CEdaxCurvesDlg.h"

#include <array>

class CEdaxModifier3Dlg : public CEdaxCurvesDlg {
public:
    static constexpr int kTemplateId = 146;

    CEdaxModifier3Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxCurvesDlg(pOwner, dwItem, kTemplateId, 432, 3) {}

    void SetValue(const std::array<typedModifier<float>, 3>& value);
    void GetValue(std::array<typedModifier<float>, 3>& value) const;
};
