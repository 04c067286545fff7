/*
 * Shows one page at a time in a panel and scrolls it by moving the child windows. The bar's
 * messages arrive in OnMessage and go to OnVScroll, which clamps the position, shifts the children
 * and updates the bar. SetPage works out the range for the page shown. Changes reported by the
 * pages leave as the panel's own message.
 */
#include "editors/CPEBaseDlg.h"

#include "editors/CPEColorDlg.h"
#include "editors/CPEEmitterDlg.h"
#include "editors/CPEModifier3Dlg.h"
#include "editors/CPEModifierDlg.h"
#include "editors/CPEParticleDlg.h"
#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

bool CPEBaseDlg::Create(dialogs::Wnd* pParent, const dialogs::Rect& rect)
{
    return CreateWnd(pParent, rect, kTemplateId);
}

void CPEBaseDlg::CreateScrollBar()
{
    const dialogs::Rect client = GetClientRect();
    m_scrollBar.CreateWnd(this, {client.right - CPEScrollBar::kWidth, 0, client.right, client.bottom}, 0);
    // A range of 0 until SetPage has a page to measure.
    m_scrollBar.SetScrollInfo(0, 1, 0);
}

void CPEBaseDlg::SetPage(dialogs::Wnd* pPage)
{
    // The children move together, hidden pages included, so the offset left by the old page must
    // be undone while its range still holds; otherwise the new page would appear shifted.
    OnVScroll(Scroll::Top);
    if (m_pPage)
        m_pPage->ShowWindow(false);
    m_pPage = pPage;
    if (!m_pPage) {
        m_nScrollRange = 0;
    } else {
        m_pPage->ShowWindow(true);
        // A page 500 pixels high in a panel of 300 is 200 over, which makes a range of 50 units; a
        // page that fits gets 0.
        const int32_t nOver = m_pPage->GetWindowRect().Height() - GetClientRect().Height();
        m_nScrollRange = nOver > 0 ? nOver / kPixelsPerUnit : 0;
    }
    m_nPageSize = GetClientRect().Height() / kPixelsPerUnit;
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nScrollRange);
    m_scrollBar.SetScrollInfo(m_nScrollRange, m_nPageSize, m_nScrollPos);
    Invalidate();
}

void CPEBaseDlg::OnVScroll(Scroll code, int32_t nThumb)
{
    // At least one unit, so paging still moves when the page size is 0.
    const int32_t nPage = std::max(m_nPageSize, 1);
    int32_t nTarget = m_nScrollPos;
    switch (code) {
    case Scroll::LineUp: nTarget -= 1; break;
    case Scroll::LineDown: nTarget += 1; break;
    case Scroll::PageUp: nTarget -= nPage; break;
    case Scroll::PageDown: nTarget += nPage; break;
    case Scroll::ThumbTrack: nTarget = nThumb; break;
    case Scroll::Top: nTarget = 0; break;
    case Scroll::Bottom: nTarget = m_nScrollRange; break;
    }
    // With position 10, range 50 and page size 75, a page down aims at 85 and stops at 50: the
    // step is 40 and the children move up 160 pixels.
    nTarget = std::clamp(nTarget, 0, m_nScrollRange);
    const int32_t nStep = nTarget - m_nScrollPos;
    if (nStep == 0)
        return;
    m_nScrollPos = nTarget;
    for (dialogs::Wnd* pChild : Children())
        if (pChild != &m_scrollBar)
            pChild->MoveWindow(pChild->GetWindowRect().Offset(0, -nStep * kPixelsPerUnit));
    m_scrollBar.SetScrollInfo(m_nScrollRange, m_nPageSize, m_nScrollPos);
    Invalidate();
}

intptr_t CPEBaseDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    if (uMsg == CPEScrollBar::kWmVScroll && pSender == &m_scrollBar) {
        switch (CPEScrollBar::CodeOf(lParam)) {
        case CPEScrollBar::kLineUp: OnVScroll(Scroll::LineUp); break;
        case CPEScrollBar::kLineDown: OnVScroll(Scroll::LineDown); break;
        case CPEScrollBar::kPageUp: OnVScroll(Scroll::PageUp); break;
        case CPEScrollBar::kPageDown: OnVScroll(Scroll::PageDown); break;
        case CPEScrollBar::kThumbTrack: OnVScroll(Scroll::ThumbTrack, CPEScrollBar::ThumbOf(lParam)); break;
        default: break;
        }
        return 0;
    }
    // These numbers are registered at run time, so they cannot be case labels and are compared one
    // by one.
    if (uMsg == CPEParticleDlg::s_msgDataChanged || uMsg == CPEEmitterDlg::s_msgDataChanged ||
        uMsg == CPEModifierDlg::s_msgDataChanged || uMsg == CPEModifier3Dlg::s_msgDataChanged ||
        uMsg == CPEColorDlg::s_msgDataChanged)
        NotifyParent(s_msgDataChanged, 0);
    return 0;
}

void CPEBaseDlg::OnPaint(dialogs::DrawList& list)
{
    list.FillRect(GetClientRect(), editorcolors::kFace);
    list.FrameRect(GetClientRect(), editorcolors::kShadow);
}
