#pragma once
// A tree of text items, each with an image index and an item data word,
// drawn one row per visible item. A left click selects a row (a click on
// its box opens or closes it); a right click selects it and tells the
// parent (kWmNotify, kNmRClick). The window's user data is its owner's: the
// property tree keeps its map from items to records there.
// Rows that do not fit scroll: a vertical scroll bar at the right edge
// (arrows step a row, the track a page, the thumb drags), the wheel (three
// rows a notch), and the keys that move the selection, which stays in view.
// Typed characters select the next row whose text starts with them.
#include "platform/dialogs/Wnd.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dialogs {

class TreeCtrl : public Wnd {
public:
    struct Item;
    using Handle = Item*;
    static constexpr int kRowHeight = 18;
    static constexpr int kIndent = 16;
    static constexpr int kScrollBarWidth = 16;
    static constexpr int kWheelRows = 3;
    // Characters typed within this time of each other search as one text.
    static constexpr std::chrono::milliseconds kSearchTime{1000};

    TreeCtrl();
    ~TreeCtrl() override;

    // Appends the item after the existing children of its parent (none:
    // the top level); image and selected image are the same index.
    Handle InsertItem(const std::string& text, int nImage, Handle hParent);
    // The item and everything beneath it; the selection moves to none.
    void DeleteItem(Handle hItem);
    void DeleteAllItems();

    Handle GetRootItem() const noexcept;
    Handle GetChildItem(Handle hItem) const noexcept;
    Handle GetNextSiblingItem(Handle hItem) const noexcept;
    Handle GetParentItem(Handle hItem) const noexcept;
    std::string GetItemText(Handle hItem) const;
    void SetItemText(Handle hItem, const std::string& text);
    uintptr_t GetItemData(Handle hItem) const noexcept;
    void SetItemData(Handle hItem, uintptr_t data) noexcept;
    int GetItemImage(Handle hItem) const noexcept;
    void Expand(Handle hItem, bool bExpand);
    bool IsExpanded(Handle hItem) const noexcept;
    Handle GetSelectedItem() const noexcept { return m_hSelected; }
    // Selects and shows the item (none: no selection).
    void SelectItem(Handle hItem);
    int GetCount() const noexcept { return m_nCount; }

    void* GetUserData() const noexcept { return m_pUserData; }
    void SetUserData(void* pData) noexcept { m_pUserData = pData; }

    // The item shown at a client point, or null (also on the scroll bar).
    Handle HitTest(Point client) const;
    // The first row shown, counted over the expanded rows.
    int GetTopIndex() const noexcept { return m_nTop; }
    int GetVisibleCount() const noexcept;
    // Scrolls the least that shows the item, opening its parents.
    void EnsureVisible(Handle hItem);
    // Where the scroll bar lies; empty while every row fits.
    Rect ScrollBarRect() const;

    void OnLButtonDown(Point client) override;
    void OnLButtonUp(Point client) override;
    void OnMouseMove(Point client, unsigned flags) override;
    bool OnMouseWheel(int nDelta) override;
    void OnRButtonDown(Point client) override;
    void OnKeyDown(int vk) override;
    void OnChar(unsigned ch) override;
    void OnPaint(DrawList& list) override;
    bool TakesFocus() const override { return true; }

private:
    struct Row {
        Handle item;
        int depth;
    };
    void VisibleRows(std::vector<Row>& rows) const;
    int RowCount() const;
    void ForgetSelection(Handle hGone) noexcept;
    void ScrollTo(int nTop);
    int MaxTop() const;
    Rect ThumbRect(const Rect& bar) const;
    void OnScrollBarDown(const Rect& bar, Point client);
    void PaintScrollBar(DrawList& list, const Rect& bar) const;
    void SearchTyped(unsigned ch);

    std::unique_ptr<Item> m_pRoot;
    Handle m_hSelected = nullptr;
    void* m_pUserData = nullptr;
    int m_nCount = 0;
    int m_nTop = 0;
    // The thumb is being dragged, held this far below its top.
    bool m_bThumbDrag = false;
    int m_nThumbGrip = 0;
    std::string m_search;
    std::chrono::steady_clock::time_point m_lastTyped;
};

} // namespace dialogs
