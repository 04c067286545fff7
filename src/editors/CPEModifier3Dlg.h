#pragma once
// The particle editor's page for a three-component curve: one graph each for
// x, y and z, in that order; a change of any graph is passed on to the host
// panel.
#include "editors/CPEModifierCtrl.h"
#include "editors/CPEPage.h"

#include "core/VectorModifier.h"

#include "platform/dialogs/WindowMessages.h"

class CPEModifier3Dlg : public CPEPage {
public:
    static inline const unsigned s_msgDataChanged =
        dialogs::RegisterWindowMessage("CPEModifier3Dlg::s_msgDataChanged");
    static constexpr int kTemplateId = 107;
    static constexpr int kXId = 100, kYId = 101, kZId = 102;

    bool Create(dialogs::Wnd* pParent);
    void SetModifier(const modifier3& curve);
    void GetModifier(modifier3& curve) const;
    // 0 x, 1 y, 2 z.
    CPEModifierCtrl& Ctrl(int i) noexcept { return m_curves[i]; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CPEModifierCtrl m_curves[3];
};
