#pragma once
// A transformation as three columns of spin edits: the translation, a
// middle column that takes no part, and the scale, which comes from the
// matrix's own decomposition (the lengths of its three axes). The axes'
// directions are kept from the last value shown, so a rotation survives
// an edit of the scale or the translation.
#include "editors/CEdaxDialog.h"
#include "editors/CSpinEditEx.h"

#include "core/Matrix.h"

#include <array>

class CEdaxMatrix44Dlg : public CEdaxDialog {
public:
    static constexpr int kTemplateId = 138;
    static constexpr int kTranslationIds[3] = {1012, 1013, 1014};
    static constexpr int kMiddleIds[3] = {1006, 1007, 1008};
    static constexpr int kScaleIds[3] = {1009, 1010, 1011};

    CEdaxMatrix44Dlg(EdaxStruct* pOwner, uint32_t dwItem) noexcept : CEdaxDialog(pOwner, dwItem, kTemplateId, 197, 84) {}

    void SetValue(const float4x3& m);
    float4x3 GetValue() const;
    CSpinEditEx& Translation(int i) noexcept { return m_edits[static_cast<size_t>(i)]; }
    CSpinEditEx& Middle(int i) noexcept { return m_edits[static_cast<size_t>(3 + i)]; }
    CSpinEditEx& Scale(int i) noexcept { return m_edits[static_cast<size_t>(6 + i)]; }

    void OnCreate() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    std::array<CSpinEditEx, 9> m_edits;
    // The unit axes of the value last shown.
    float3 m_axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
