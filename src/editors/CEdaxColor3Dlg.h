/*
 * Fits a float3 to CEdaxColorDlg with its alpha switched off, so the 0 that SetValue passes as
 * alpha is not shown.
 */
#pragma once
// A float3 colour.
#include "editors/CEdaxColorDlg.h"

class CEdaxColor3Dlg : public CEdaxColorDlg {
public:
    static constexpr int kTemplateId = 143;

    CEdaxColor3Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept
        : CEdaxColorDlg(pOwner, dwItem, kTemplateId, 214, false) {}

    void SetValue(const float3& c) { ShowColor(c.x, c.y, c.z, 0.0f); }
    float3 GetValue() const { return ScaledColor(); }
};
