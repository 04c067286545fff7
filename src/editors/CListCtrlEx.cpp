/*
 * Combines a list, Add and Remove buttons and a panel that is told of additions, deletions and
 * selection changes. The list and buttons are created with placeholder rectangles and get their
 * real places in OnSize. OnMessage acts on commands from these three children and ignores the
 * rest.
 */
#include "editors/CListCtrlEx.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace {
constexpr int kMargin = 4;
constexpr int kButtonHeight = 22;
constexpr int kListWidth = 120;
} // namespace

void CListCtrlEx::OnCreate() {
    m_list.Create(false, {0, 0, 1, 1}, this, kListId);
    m_panel.Create(this);
    m_add.Create("Add", dialogs::Button::Style::Push, {0, 0, 1, 1}, this, kAddId);
    m_remove.Create("Remove", dialogs::Button::Style::Push, {0, 0, 1, 1}, this, kRemoveId);
}

void CListCtrlEx::OnDestroy() {
    if (m_panel.IsCreated())
        m_panel.DestroyWindow();
}

void CListCtrlEx::OnSize(int width, int height) {
    // Remove is created last in OnCreate, so its window existing means the creation of the others
    // has already run.
    if (!m_remove.IsCreated())
        return;
    // The list on the left above its two buttons, the panel filling the rest.
    const int listBottom = std::max(kMargin, height - kButtonHeight - 2 * kMargin);
    // At height 200 the list ends at 170 and the buttons fill 174 to 196, leaving the 4-pixel
    // margin below.
    m_list.MoveWindow({kMargin, kMargin, kMargin + kListWidth, listBottom});
    const int half = kListWidth / 2;
    // The two-pixel insets leave a four-pixel gap: Add spans 4 to 62, Remove 66 to 124.
    m_add.MoveWindow({kMargin, listBottom + kMargin, kMargin + half - 2, listBottom + kMargin + kButtonHeight});
    m_remove.MoveWindow({kMargin + half + 2, listBottom + kMargin, kMargin + kListWidth,
                         listBottom + kMargin + kButtonHeight});
    // The maxima keep the panel's width and height from going negative in a small window.
    m_panel.MoveWindow({2 * kMargin + kListWidth, kMargin, std::max(2 * kMargin + kListWidth, width - kMargin),
                        std::max(kMargin, height - kMargin)});
}

void CListCtrlEx::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FrameRect(client, editorcolors::kFrame);
}

void CListCtrlEx::OnAdd() {
    m_list.AddString(kNewName);
    m_panel.SendMessage(s_msgElementAdded, this, m_list.GetCurSel());
}

void CListCtrlEx::OnRemove() {
    const int selected = m_list.GetCurSel();
    if (selected != dialogs::ListBox::kNone)
        m_list.DeleteString(selected);
    // Sent after the entry is deleted but before the selection moves, so the index is the one the
    // entry had, or kNone.
    m_panel.SendMessage(s_msgElementDeleted, this, selected);
    // The entry now at that place, or the last; none when nothing was selected.
    m_list.SetCurSel(selected == dialogs::ListBox::kNone ? dialogs::ListBox::kNone
                                                         : std::min(m_list.GetCount() - 1, selected));
}

intptr_t CListCtrlEx::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg != dialogs::kWmCommand)
        return 0;
    if (pSender == &m_list && lParam == dialogs::kLbnSelChange)
        m_panel.SendMessage(s_msgSelectionChanged, this, 0);
    else if (pSender == &m_add && lParam == dialogs::kBnClicked)
        OnAdd();
    else if (pSender == &m_remove && lParam == dialogs::kBnClicked)
        OnRemove();
    return 0;
}
