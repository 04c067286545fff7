/*
 * Builds the page around one curve graph and answers the graph's change message with the page's
 * own, so a host needs to watch only the page.
 */
#include "editors/CPEModifierDlg.h"

bool CPEModifierDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreatePage(pParent, kTemplateId, 282, 155))
        return false;
    AddGroupPixels({10, 10, 270, 230}, "Modifier");
    m_curve.CreateWnd(this, {20, 30, 260, 220}, kCurveId);
    m_curve.ShowWindow(true);
    return true;
}

intptr_t CPEModifierDlg::OnMessage(unsigned uMsg, dialogs::Wnd*, intptr_t)
{
    if (uMsg == CPEModifierCtrl::s_msgDataChanged)
        NotifyParent(s_msgDataChanged, 0);
    return 0;
}
