/*
 * Hosts one page at a time and scrolls by moving its child windows rather than by painting at an
 * offset. The page pointer is borrowed, and HidePage keeps it, so GetPage still returns a hidden
 * page.
 */
#include "editors/CMEBaseDlg.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

void CMEBaseDlg::SetPage(dialogs::Wnd* pPage)
{
    HidePage();
    m_pPage = pPage;
    if (m_pPage)
        m_pPage->ShowWindow(true);
}

void CMEBaseDlg::HidePage()
{
    if (m_pPage)
        m_pPage->ShowWindow(false);
}

void CMEBaseDlg::SetScrollRange(int32_t nRange, int32_t nPageSize) noexcept
{
    m_nScrollRange = std::max(0, nRange);
    m_nPageSize = nPageSize;
}

void CMEBaseDlg::OnVScroll(Scroll code, int32_t nThumb)
{
    const int32_t nPage = std::max(m_nPageSize, 1);
    int32_t nStep = 0;
    switch (code) {
    case Scroll::LineUp: nStep = -1; break;
    case Scroll::LineDown: nStep = 1; break;
    case Scroll::PageUp: nStep = -nPage; break;
    case Scroll::PageDown: nStep = nPage; break;
    case Scroll::ThumbTrack: nStep = nThumb - m_nScrollPos; break;
    case Scroll::Top: nStep = -m_nScrollPos; break;
    case Scroll::Bottom: nStep = m_nScrollRange - m_nScrollPos; break;
    }
    // Cuts the step to what the range allows: from 45 in a range of 50, a page of 10 becomes 5,
    // and the children move up 20 pixels.
    nStep = std::clamp(m_nScrollPos + nStep, 0, m_nScrollRange) - m_nScrollPos;
    if (nStep == 0)
        return;
    m_nScrollPos += nStep;
    // Hidden pages move too, so a page shown later has the same offset.
    for (dialogs::Wnd* pChild : Children()) {
        const dialogs::Rect r = pChild->GetWindowRect();
        pChild->MoveWindow(r.Offset(0, -nStep * kPixelsPerStep));
    }
    Invalidate();
}

void CMEBaseDlg::OnPaint(dialogs::DrawList& list)
{
    list.FillRect(GetClientRect(), editorcolors::kFace);
    list.FrameRect(GetClientRect(), editorcolors::kShadow);
}
