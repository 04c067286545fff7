#pragma once
// The mesh editor's tree: text items with a record pointer each, appended
// under their parent, one selected item and one drop-highlighted item. It
// tells its parent of a new selection, a right click and the start of a drag
// (the mouse moved a few pixels with the left button held on an item); the
// parent asks it what lies under a point.
#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CMETreeCtrl : public dialogs::Wnd {
public:
    struct Item {
        std::string text;
        void* pData = nullptr;
        Item* pParent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    static inline const unsigned s_msgSelChanged = dialogs::RegisterWindowMessage("TVN_SELCHANGED");
    static inline const unsigned s_msgRightClick = dialogs::RegisterWindowMessage("NM_RCLICK");
    static inline const unsigned s_msgBeginDrag = dialogs::RegisterWindowMessage("TVN_BEGINDRAG");
    static constexpr int kRowHeight = 16;
    static constexpr int kIndent = 14;

    void DeleteAllItems();
    // Appended last under the parent (null: the root).
    Item* InsertItem(const std::string& text, Item* pParent, void* pData);
    // The item and everything under it; the selection and drop target it
    // held are cleared.
    void DeleteItem(Item* pItem);
    const std::vector<std::unique_ptr<Item>>& Roots() const noexcept { return m_roots; }

    Item* GetSelectedItem() const noexcept { return m_pSelected; }
    // Tells the parent when the selection changes.
    void SelectItem(Item* pItem);
    Item* GetDropHighlightItem() const noexcept { return m_pDropTarget; }
    void SelectDropTarget(Item* pItem) noexcept { m_pDropTarget = pItem; }
    // The item on the row under a client point, or null.
    Item* HitTest(dialogs::Point client) const;
    // The item's row top in client pixels; -1 when not shown.
    int RowOf(const Item* pItem) const;
    // Depth-first over every item.
    std::vector<Item*> AllItems() const;
    Item* FindItem(const void* pData) const;

    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnRButtonDown(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;

    // The item the last right click or drag start was on.
    Item* GetClickedItem() const noexcept { return m_pClicked; }

private:
    void Collect(const std::vector<std::unique_ptr<Item>>& items, int nDepth, std::vector<std::pair<Item*, int>>& rows) const;
    std::vector<std::pair<Item*, int>> Rows() const;
    bool Contains(const Item* pRoot, const Item* pItem) const;

    std::vector<std::unique_ptr<Item>> m_roots;
    Item* m_pSelected = nullptr;
    Item* m_pDropTarget = nullptr;
    Item* m_pClicked = nullptr;
    Item* m_pPressed = nullptr;
    dialogs::Point m_pressPoint;
};
