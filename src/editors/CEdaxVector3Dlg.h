/*
 * Sets the vector dialog up with three components; SetValue and GetValue use indices 0 to 2,
 * within that count.
 */
#pragma once
// A float3 as 3 spin edits.
#include "editors/CEdaxVectorDlg.h"

#include "core/Vector.h"

class CEdaxVector3Dlg : public CEdaxVectorDlg {
public:
    static constexpr int kTemplateId = 136;

    CEdaxVector3Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxVectorDlg(pOwner, dwItem, kTemplateId, 63, 3) {}

    void SetValue(const float3& v);
    float3 GetValue() const;
};
