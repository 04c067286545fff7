#pragma once
// A tree of text items, each with an image index and an item data word,
// drawn one row per visible item. A left click selects a row (a click on
// its box opens or closes it); a right click selects it and tells the
// parent (kWmNotify, kNmRClick). The window's user data is its owner's: the
// property tree keeps its map from items to records there.
#include "platform/dialogs/Wnd.h"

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
    void Expand(Handle hItem, bool bExpand) noexcept;
    bool IsExpanded(Handle hItem) const noexcept;
    Handle GetSelectedItem() const noexcept { return m_hSelected; }
    void SelectItem(Handle hItem) noexcept;
    int GetCount() const noexcept { return m_nCount; }

    void* GetUserData() const noexcept { return m_pUserData; }
    void SetUserData(void* pData) noexcept { m_pUserData = pData; }

    // The item shown at a client point, or null.
    Handle HitTest(Point client) const;

    void OnLButtonDown(Point client) override;
    void OnRButtonDown(Point client) override;
    void OnKeyDown(int vk) override;
    void OnPaint(DrawList& list) override;
    bool TakesFocus() const override { return true; }

private:
    struct Row {
        Handle item;
        int depth;
    };
    void VisibleRows(std::vector<Row>& rows) const;
    void ForgetSelection(Handle hGone) noexcept;

    std::unique_ptr<Item> m_pRoot;
    Handle m_hSelected = nullptr;
    void* m_pUserData = nullptr;
    int m_nCount = 0;
    int m_nTop = 0;
};

} // namespace dialogs
