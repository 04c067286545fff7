#pragma once
// The two component curves of a two-component key curve.
#include "editors/CEdaxCurvesDlg.h"
#include "core/VectorModifier.h"

class CEdaxModifier2Dlg : public CEdaxCurvesDlg {
public:
    static constexpr int kTemplateId = 10103;

    CEdaxModifier2Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxCurvesDlg(pOwner, dwItem, kTemplateId, 432, 2) {}

    void SetValue(const modifier2& value);
    void GetValue(modifier2& value) const;
};
