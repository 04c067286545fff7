/*
 * Keeps the entries in one vector and refers to them by index, so the selection and the top row
 * are adjusted as entries come and go. Mouse and arrow keys both end in ClickRow, which selects,
 * scrolls the row into view and tells the parent; SetCurSel called from code does the same without
 * telling it. Each change asks for a repaint, and OnPaint draws from the top row down.
 */
#include "platform/dialogs/ListBox.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cctype>

namespace dialogs {
namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is defined only for unsigned char values and EOF, so bytes from 0x80 up need the
        // cast.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}
} // namespace

bool ListBox::Create(bool bSorted, const Rect& rect, Wnd* pParent, int nId) {
    m_bSorted = bSorted;
    return CreateWnd(pParent, rect, nId);
}

int ListBox::AddString(const std::string& text) {
    auto at = m_items.end();
    if (m_bSorted)
        at = std::upper_bound(m_items.begin(), m_items.end(), text,
                              [](const std::string& t, const Item& item) { return CompareNoCase(t, item.text) < 0; });
    const int index = static_cast<int>(at - m_items.begin());
    m_items.insert(at, Item{text, 0});
    // Keeps the same entry selected: with entry 3 selected, an insertion at 2 makes it 4. kNone is
    // below any index and stays.
    if (m_nSelected >= index)
        ++m_nSelected;
    Invalidate();
    return index;
}

void ListBox::ResetContent() noexcept {
    m_items.clear();
    m_nSelected = kNone;
    m_nTop = 0;
    Invalidate();
}

std::string ListBox::GetText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_items[static_cast<size_t>(nIndex)].text : std::string();
}

intptr_t ListBox::GetItemData(int nIndex) const noexcept {
    return nIndex >= 0 && nIndex < GetCount() ? m_items[static_cast<size_t>(nIndex)].data : 0;
}

void ListBox::SetItemData(int nIndex, intptr_t data) noexcept {
    if (nIndex >= 0 && nIndex < GetCount())
        m_items[static_cast<size_t>(nIndex)].data = data;
}

bool ListBox::DeleteString(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount())
        return false;
    m_items.erase(m_items.begin() + nIndex);
    m_nSelected = kNone;
    // For an emptied box the inner value is -1, and the outer max brings it back to 0.
    m_nTop = std::max(0, std::min(m_nTop, GetCount() - 1));
    Invalidate();
    return true;
}

void ListBox::SetCurSel(int nIndex) noexcept {
    m_nSelected = nIndex >= 0 && nIndex < GetCount() ? nIndex : kNone;
    ScrollToSelection();
    Invalidate();
}

int ListBox::FindString(int nStart, const std::string& prefix) const {
    const int count = GetCount();
    if (count == 0)
        return kNone;
    // With 5 entries and nStart 2 the search visits 3, 4, 0, 1, 2. A start out of range, kNone
    // included, begins at 0.
    const int first = nStart < 0 || nStart >= count ? 0 : nStart + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        if (StartsWithNoCase(m_items[static_cast<size_t>(i)].text, prefix))
            return i;
    }
    return kNone;
}

void ListBox::ClickRow(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    SetCurSel(nIndex);
    NotifyParent(kWmCommand, kLbnSelChange);
}

// The 2 pixels are the frame's top and bottom lines. At least one row counts, however low the box
// is.
int ListBox::VisibleRows() const noexcept { return std::max(1, (GetClientRect().Height() - 2) / kRowHeight); }

void ListBox::ScrollToSelection() noexcept {
    if (m_nSelected < 0)
        return;
    // Moves the top no further than needed: with 5 rows visible from 0, selecting 7 makes the top
    // 3, so rows 3 to 7 show.
    if (m_nSelected < m_nTop)
        m_nTop = m_nSelected;
    else if (m_nSelected >= m_nTop + VisibleRows())
        m_nTop = m_nSelected - VisibleRows() + 1;
}

// The 1 is the frame's top line. With the top at 3, a click at y = 40 gives 3 + 39 / 16 = 5; a
// click below the last entry is dropped by ClickRow.
void ListBox::OnLButtonDown(Point client) { ClickRow(m_nTop + (client.y - 1) / kRowHeight); }

// With nothing selected, Down picks entry 0 and Up does nothing. At either end the parent hears
// nothing.
void ListBox::OnKeyDown(int vk) {
    if (vk == vk::kUp && m_nSelected > 0)
        ClickRow(m_nSelected - 1);
    else if (vk == vk::kDown && m_nSelected + 1 < GetCount())
        ClickRow(m_nSelected + 1);
}

void ListBox::OnPaint(DrawList& list) {
    const Rect client = GetClientRect();
    list.FillRect(client, Dialog::kWhite);
    list.FrameRect(client, Dialog::kShadow);
    list.PushClip(client.Deflate(1));
    for (int i = m_nTop; i < GetCount(); ++i) {
        const int top = 1 + (i - m_nTop) * kRowHeight;
        // A last row that fits only in part is still drawn; the clip cuts it off inside the frame.
        if (top >= client.bottom)
            break;
        const bool selected = i == m_nSelected;
        if (selected)
            list.FillRect({1, top, client.right - 1, top + kRowHeight}, Dialog::kSelection);
        list.Text({4, top + 1}, m_items[static_cast<size_t>(i)].text, selected ? Dialog::kWhite : Dialog::kBlack, Dialog::kFontSize);
    }
    list.PopClip();
}

} // namespace dialogs
