#pragma once
// A list box of single selection: texts with an item data word each, sorted
// without regard to case when asked. A click on a row, or the arrow keys,
// select, and the parent hears kWmCommand with kLbnSelChange. Rows that do
// not fit scroll with the selection.
#include "platform/dialogs/Wnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dialogs {

class ListBox : public Wnd {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kNone = -1;

    explicit ListBox(bool bSorted = false) noexcept : m_bSorted(bSorted) {}
    bool Create(bool bSorted, const Rect& rect, Wnd* pParent, int nId);

    // The new entry's index (in sorted order for a sorted box).
    int AddString(const std::string& text);
    void ResetContent() noexcept;
    // Removes one entry; the selection goes to none. False out of range.
    bool DeleteString(int nIndex);
    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    std::string GetText(int nIndex) const;
    intptr_t GetItemData(int nIndex) const noexcept;
    void SetItemData(int nIndex, intptr_t data) noexcept;
    int GetCurSel() const noexcept { return m_nSelected; }
    // kNone clears the selection; an index out of range selects nothing.
    void SetCurSel(int nIndex) noexcept;
    // The first entry after nStart that begins with the prefix, ignoring
    // case, going on from the top and ending with nStart itself; kNone when
    // none does.
    int FindString(int nStart, const std::string& prefix) const;
    int TopIndex() const noexcept { return m_nTop; }
    // Selects the entry at a client point as a click does, telling the parent.
    void ClickRow(int nIndex);

    void OnLButtonDown(Point client) override;
    void OnKeyDown(int vk) override;
    void OnPaint(DrawList& list) override;
    bool TakesFocus() const override { return true; }

private:
    struct Item {
        std::string text;
        intptr_t data = 0;
    };
    void ScrollToSelection() noexcept;
    int VisibleRows() const noexcept;

    bool m_bSorted;
    std::vector<Item> m_items;
    int m_nSelected = kNone;
    int m_nTop = 0;
};

} // namespace dialogs
