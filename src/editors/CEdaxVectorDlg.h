/*
 * Gives the two-, three- and four-component dialogs their shared edits, labels and indexed access.
 * A derived class fixes the component count in the constructor and maps its vector's fields to
 * indices.
 */
#pragma once
// Two to four spin edits labelled x, y, z and w, one row each, three decimals.
#include "editors/CEdaxDialog.h"
#include "editors/CSpinEditEx.h"

#include <array>

class CEdaxVectorDlg : public CEdaxDialog {
public:
    static constexpr int kFirstEditId = 1003;

    int Components() const noexcept { return m_nComponents; }
    // The index is not checked; it must be below the component count, itself at most 4, to reach a
    // created edit.
    float GetComponent(int i) const { return m_edits[static_cast<size_t>(i)].GetValue(); }
    void SetComponent(int i, float fValue) { m_edits[static_cast<size_t>(i)].SetValue(fValue); }
    CSpinEditEx& Edit(int i) noexcept { return m_edits[static_cast<size_t>(i)]; }

    void OnCreate() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

protected:
    CEdaxVectorDlg(EdaxStruct* pOwner, uint32_t dwItem, int nTemplateId, int heightDlu, int nComponents) noexcept
        : CEdaxDialog(pOwner, dwItem, nTemplateId, 146, heightDlu), m_nComponents(nComponents) {}

private:
    int m_nComponents;
    std::array<CSpinEditEx, 4> m_edits;
};
