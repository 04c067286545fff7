/*
 * Sets the vector dialog up with four components, which uses up the base's fixed array of four
 * edits.
 */
#pragma once
// A float4 as 4 spin edits.
#include "editors/CEdaxVectorDlg.h"

#include "core/Vector.h"

class CEdaxVector4Dlg : public CEdaxVectorDlg {
public:
    static constexpr int kTemplateId = 137;

    CEdaxVector4Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxVectorDlg(pOwner, dwItem, kTemplateId, 80, 4) {}

    void SetValue(const float4& v);
    float4 GetValue() const;
};
