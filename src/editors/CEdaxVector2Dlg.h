/*
 * Sizes the vector dialog for two components; the count 2 given to the base limits which edits get
 * created.
 */
#pragma once
// A float2 as 2 spin edits.
#include "editors/CEdaxVectorDlg.h"

#include "core/Vector.h"

class CEdaxVector2Dlg : public CEdaxVectorDlg {
public:
    static constexpr int kTemplateId = 135;

    CEdaxVector2Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxVectorDlg(pOwner, dwItem, kTemplateId, 46, 2) {}

    void SetValue(const float2& v);
    float2 GetValue() const;
};
