/*
 * A drop-down list that uses the desktop's popup menu as its list. A press builds the menu from
 * the strings, and the answer comes back through Choose, which selects the entry and tells the
 * parent. Code that calls SetCurSel changes the selection without that notice.
 */
#include "editors/CPEComboBox.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

void CPEComboBox::ResetContent() noexcept
{
    m_items.clear();
    m_nSelected = kNone;
    Invalidate();
}

int CPEComboBox::AddString(const std::string& text)
{
    m_items.push_back(text);
    // The new entry's index; adding does not change the selection.
    return GetCount() - 1;
}

std::string CPEComboBox::GetText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_items[static_cast<size_t>(nIndex)] : std::string();
}

void CPEComboBox::SetCurSel(int nIndex) noexcept
{
    // An index out of range clears the selection.
    m_nSelected = nIndex >= 0 && nIndex < GetCount() ? nIndex : kNone;
    Invalidate();
}

int CPEComboBox::FindStringExact(const std::string& text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)] == text)
            return i;
    return kNone;
}

std::string CPEComboBox::GetSelectedText() const { return GetText(m_nSelected); }

void CPEComboBox::Choose(int nIndex)
{
    // Checked again here, as the list may have changed while the menu was open.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Selected before the parent is told, so a parent that asks for the selection gets the new
    // one.
    SetCurSel(nIndex);
    NotifyParent(dialogs::kWmCommand, kCbnSelChange);
}

void CPEComboBox::OnLButtonDown(dialogs::Point)
{
    if (m_items.empty())
        return;
    std::vector<dialogs::MenuItem> items;
    items.reserve(m_items.size());
    // Commands count from 1: entry 0 is command 1, and the callback subtracts 1 again.
    for (size_t i = 0; i < m_items.size(); ++i)
        items.push_back({m_items[i], static_cast<int>(i) + 1, true});
    // The callback holds a weak reference, so an answer that comes after the box is gone does
    // nothing.
    std::weak_ptr<CPEComboBox*> self = m_self;
    const dialogs::Point below = ClientToScreen({0, GetClientRect().bottom});
    dialogs::Desktop::Instance().TrackPopupMenu(items, below, [self](int command) {
        if (const std::shared_ptr<CPEComboBox*> alive = self.lock())
            (*alive)->Choose(command - 1);
    });
}

void CPEComboBox::OnPaint(dialogs::DrawList& list)
{
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kWindow);
    list.FrameRect(client, editorcolors::kShadow);
    // The arrow field is as wide as the box is high: in a 100 x 20 box it starts at 80, and the
    // triangle is (84, 8), (95, 8), (90, 13).
    const int arrow = client.right - client.Height();
    list.FillRect({arrow, 1, client.right - 1, client.bottom - 1}, editorcolors::kFace);
    const int mid = client.Height() / 2;
    list.FillTriangle({arrow + 4, mid - 2}, {client.right - 5, mid - 2}, {(arrow + client.right) / 2, mid + 3},
                      editorcolors::kText);
    // Keeps a long caption from running into the arrow field.
    list.PushClip({2, 0, arrow - 2, client.bottom});
    list.Text({3, 1}, GetSelectedText(), editorcolors::kText, editorcolors::kFontSize);
    list.PopClip();
}
