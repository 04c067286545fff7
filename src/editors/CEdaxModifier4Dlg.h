#pragma once
// The four component curves of a four-component key curve.
#include "editors/CEdaxCurvesDlg.h"
#include "core/VectorModifier.h"

class CEdaxModifier4Dlg : public CEdaxCurvesDlg {
public:
    static constexpr int kTemplateId = 147;

    CEdaxModifier4Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxCurvesDlg(pOwner, dwItem, kTemplateId, 432, 4) {}

    void SetValue(const modifier4& value);
    void GetValue(modifier4& value) const;
};
