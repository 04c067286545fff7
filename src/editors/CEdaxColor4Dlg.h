#pragma once
// A float4 colour: the alpha in the fourth component, unscaled.
#include "editors/CEdaxColorDlg.h"

class CEdaxColor4Dlg : public CEdaxColorDlg {
public:
    static constexpr int kTemplateId = 10036;

    CEdaxColor4Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxColorDlg(pOwner, dwItem, kTemplateId, 231, true) {}

    void SetValue(const float4& c) { ShowColor(c.x, c.y, c.z, c.w); }
    float4 GetValue() const
    {
        const float3 c = ScaledColor();
        return {c.x, c.y, c.z, Value(kA)};
    }
};
