#pragma once
// The particle editor's page for one scalar curve: a graph in a "Modifier"
// group; every change of the graph is passed on to the host panel.
#include "editors/CPEModifierCtrl.h"
#include "editors/CPEPage.h"

#include "core/TypedModifier.h"

#include "platform/dialogs/WindowMessages.h"

class CPEModifierDlg : public CPEPage {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CPEModifierDlg::s_msgDataChanged");
    static constexpr int kTemplateId = 106;
    static constexpr int kCurveId = 104;

    bool Create(dialogs::Wnd* pParent);
    // A copy of the curve into the graph, its range fitted.
    void SetModifier(const KeyCurve& curve) { m_curve.SetModifier(curve); }
    const KeyCurve& GetModifier() const noexcept { return m_curve.GetModifier(); }
    CPEModifierCtrl& Ctrl() noexcept { return m_curve; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CPEModifierCtrl m_curve;
};
