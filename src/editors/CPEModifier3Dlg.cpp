/*
 * Stacks three curve graphs on one page, copies a three-part curve into and out of them, and
 * reports their changes as its own message.
 */
#include "editors/CPEModifier3Dlg.h"

bool CPEModifier3Dlg::Create(dialogs::Wnd* pParent)
{
    if (!CreatePage(pParent, kTemplateId, 280, 446))
        return false;
    const char* const names[3] = {"X", "Y", "Z"};
    const int ids[3] = {kXId, kYId, kZId};
    for (int i = 0; i < 3; ++i) {
        // Graphs repeat every 225 pixels: the second has top 255, its frame running from 235 to
        // 455.
        const int top = 30 + 225 * i;
        AddGroupPixels({10, top - 20, 270, top + 200}, names[i]);
        m_curves[i].CreateWnd(this, {20, top, 260, top + 190}, ids[i]);
        m_curves[i].ShowWindow(true);
    }
    return true;
}

void CPEModifier3Dlg::SetModifier(const modifier3& curve)
{
    m_curves[0].SetModifier(curve.x);
    m_curves[1].SetModifier(curve.y);
    m_curves[2].SetModifier(curve.z);
}

void CPEModifier3Dlg::GetModifier(modifier3& curve) const
{
    curve.x = m_curves[0].GetModifier();
    curve.y = m_curves[1].GetModifier();
    curve.z = m_curves[2].GetModifier();
}

intptr_t CPEModifier3Dlg::OnMessage(unsigned uMsg, dialogs::Wnd*, intptr_t)
{
    // The message does not say which graph changed; GetModifier reads all three.
    if (uMsg == CPEModifierCtrl::s_msgDataChanged)
        NotifyParent(s_msgDataChanged, 0);
    return 0;
}
