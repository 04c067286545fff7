/*
 * Draws a colour swatch and handles its selection. With a group, a click leaves the selecting to
 * it, and the group calls back SetSelected; without one, the box takes the focus and stays
 * selected until it loses it. Either way the parent is notified after the selection has changed.
 */
#include "editors/CColorBox.h"

#include "editors/EditorColors.h"

#include "editors/CColorBoxGroup.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

CColorBox::~CColorBox() {
    // The group keeps a plain pointer to its selected box, which must not outlive the box.
    if (m_pGroup)
        m_pGroup->Forget(this);
}

void CColorBox::SetSelected(bool bSelected) {
    if (IsSelected() == bSelected)
        return;
    m_bSelected = bSelected ? 1 : 0;
    Invalidate();
}

void CColorBox::SetColor(const CHls& color) {
    m_color = color;
    Invalidate();
}

void CColorBox::OnSize(int width, int height) { m_swatch = dialogs::Rect{0, 0, width, height}.Deflate(3); }

void CColorBox::OnPaint(dialogs::DrawList& list) {
    if (IsSelected())
        list.FrameRect(GetClientRect(), editorcolors::kSelection);
    // The edge lies one pixel outside the swatch, so the fill drawn last leaves its lines visible.
    const dialogs::Rect edge = m_swatch.Deflate(-1);
    list.Line({edge.left, edge.bottom - 1}, {edge.left, edge.top}, editorcolors::kShadow);
    list.Line({edge.left, edge.top}, {edge.right - 1, edge.top}, editorcolors::kShadow);
    list.Line({edge.right - 1, edge.top}, {edge.right - 1, edge.bottom - 1}, editorcolors::kHighlight);
    list.Line({edge.left, edge.bottom - 1}, {edge.right - 1, edge.bottom - 1}, editorcolors::kHighlight);
    list.FillRect(m_swatch, m_color.ToRGB());
}

void CColorBox::OnLButtonDown(dialogs::Point client) {
    // Clicks on the 3-pixel margin around the swatch are ignored.
    if (!m_swatch.Contains(client))
        return;
    if (m_pGroup) {
        m_pGroup->Select(this);
    } else {
        dialogs::Desktop::Instance().SetFocus(this);
        SetSelected(true);
    }
    Invalidate();
    NotifyParent(dialogs::kWmNotify, 0);
}

void CColorBox::OnKillFocus() { SetSelected(false); }
