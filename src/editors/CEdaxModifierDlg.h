/*
 * Specialises the curves dialog for one float curve: the count 1 given to the base makes index 0
 * the one to copy.
 */
#pragma once
// One scalar key curve.
#include "editors/CEdaxCurvesDlg.h"

class CEdaxModifierDlg : public CEdaxCurvesDlg {
public:
    static constexpr int kTemplateId = 145;

    CEdaxModifierDlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxCurvesDlg(pOwner, dwItem, kTemplateId, 144, 1) {}

    void SetValue(const typedModifier<float>& value);
    void GetValue(typedModifier<float>& value) const;
};
