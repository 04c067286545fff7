/*
 * Keeps a forest of items owned through unique_ptr and flattens it depth first into rows for
 * painting, hit testing and searching. The selected, drop target, clicked and pressed items are
 * raw pointers into that forest, so whatever removes items has to clear them. A left press selects
 * at once and may become a drag on a later mouse move; a right press records the clicked item. The
 * parent learns of these through NotifyParent.
 */
#include "editors/CMETreeCtrl.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cstdlib>

namespace {
// How far the mouse moves with the button held before a drag begins.
constexpr int kDragDistance = 4;
} // namespace

void CMETreeCtrl::DeleteAllItems()
{
    m_roots.clear();
    m_pSelected = m_pDropTarget = m_pClicked = m_pPressed = nullptr;
    Invalidate();
}

CMETreeCtrl::Item* CMETreeCtrl::InsertItem(const std::string& text, Item* pParent, void* pData)
{
    auto pItem = std::make_unique<Item>();
    pItem->text = text;
    pItem->pData = pData;
    pItem->pParent = pParent;
    // Taken before the move; moving the unique_ptr does not move the item, so the pointer stays
    // valid while siblings are added or removed.
    Item* p = pItem.get();
    (pParent ? pParent->children : m_roots).push_back(std::move(pItem));
    Invalidate();
    return p;
}

bool CMETreeCtrl::Contains(const Item* pRoot, const Item* pItem) const
{
    for (const Item* p = pItem; p; p = p->pParent)
        if (p == pRoot)
            return true;
    return false;
}

void CMETreeCtrl::DeleteItem(Item* pItem)
{
    if (!pItem)
        return;
    // Has to run before the erase, since Contains climbs the parent links of items that the erase
    // frees. A selection cleared here sends no s_msgSelChanged.
    for (Item** pp : {&m_pSelected, &m_pDropTarget, &m_pClicked, &m_pPressed})
        if (*pp && Contains(pItem, *pp))
            *pp = nullptr;
    auto& siblings = pItem->pParent ? pItem->pParent->children : m_roots;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [pItem](const std::unique_ptr<Item>& p) { return p.get() == pItem; }),
                   siblings.end());
    Invalidate();
}

void CMETreeCtrl::SelectItem(Item* pItem)
{
    // Keeps a repeated click on the selected item from notifying the parent again.
    if (pItem == m_pSelected)
        return;
    m_pSelected = pItem;
    Invalidate();
    NotifyParent(s_msgSelChanged, reinterpret_cast<intptr_t>(pItem));
}

void CMETreeCtrl::Collect(const std::vector<std::unique_ptr<Item>>& items, int nDepth,
                          std::vector<std::pair<Item*, int>>& rows) const
{
    for (const auto& pItem : items) {
        rows.emplace_back(pItem.get(), nDepth);
        Collect(pItem->children, nDepth + 1, rows);
    }
}

std::vector<std::pair<CMETreeCtrl::Item*, int>> CMETreeCtrl::Rows() const
{
    std::vector<std::pair<Item*, int>> rows;
    Collect(m_roots, 0, rows);
    return rows;
}

std::vector<CMETreeCtrl::Item*> CMETreeCtrl::AllItems() const
{
    std::vector<Item*> items;
    for (const auto& [pItem, nDepth] : Rows())
        items.push_back(pItem);
    return items;
}

CMETreeCtrl::Item* CMETreeCtrl::FindItem(const void* pData) const
{
    for (const auto& [pItem, nDepth] : Rows())
        if (pItem->pData == pData)
            return pItem;
    return nullptr;
}

CMETreeCtrl::Item* CMETreeCtrl::HitTest(dialogs::Point client) const
{
    // Negative y is refused before the division, because -5 / 16 is 0 in C++ and would hit the
    // first row. Further down, y = 35 gives row 2, and a row past the last gives null.
    if (client.y < 0 || client.x < 0 || client.x >= GetClientRect().right)
        return nullptr;
    const auto rows = Rows();
    const size_t nRow = static_cast<size_t>(client.y / kRowHeight);
    return nRow < rows.size() ? rows[nRow].first : nullptr;
}

int CMETreeCtrl::RowOf(const Item* pItem) const
{
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == pItem)
            return static_cast<int>(i) * kRowHeight;
    return -1;
}

void CMETreeCtrl::OnPaint(dialogs::DrawList& list)
{
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kWindow);
    list.FrameRect(client, editorcolors::kShadow);
    int y = 0;
    // One row of kRowHeight per item from y = 0, the same layout that HitTest and RowOf compute; a
    // change here has to be made there too.
    for (const auto& [pItem, nDepth] : Rows()) {
        const dialogs::Rect row{2 + nDepth * kIndent, y, client.right - 2, y + kRowHeight};
        if (pItem == m_pSelected)
            list.FillRect(row, editorcolors::kSelection);
        if (pItem == m_pDropTarget)
            list.FrameRect(row, editorcolors::kDarkShadow);
        list.Text({row.left + 2, y + 1}, pItem->text,
                  pItem == m_pSelected ? editorcolors::kHighlight : editorcolors::kText, editorcolors::kFontSize);
        y += kRowHeight;
    }
}

void CMETreeCtrl::OnLButtonDown(dialogs::Point client)
{
    // Recorded before SelectItem notifies the parent: if the parent deletes the item in response,
    // DeleteItem can clear m_pPressed.
    m_pPressed = HitTest(client);
    m_pressPoint = client;
    if (m_pPressed)
        SelectItem(m_pPressed);
}

void CMETreeCtrl::OnLButtonUp(dialogs::Point client)
{
    (void)client;
    m_pPressed = nullptr;
}

void CMETreeCtrl::OnRButtonDown(dialogs::Point client)
{
    // Null on empty space, and the parent is told all the same.
    m_pClicked = HitTest(client);
    NotifyParent(s_msgRightClick, reinterpret_cast<intptr_t>(m_pClicked));
}

void CMETreeCtrl::OnMouseMove(dialogs::Point client, unsigned flags)
{
    (void)flags;
    if (!m_pPressed)
        return;
    // The horizontal and vertical moves are added: 2 and 1 pixels make 3 and wait, 2 and 2 make 4
    // and start the drag.
    if (std::abs(client.x - m_pressPoint.x) + std::abs(client.y - m_pressPoint.y) < kDragDistance)
        return;
    m_pClicked = m_pPressed;
    // Cleared before notifying, so one press starts at most one drag.
    m_pPressed = nullptr;
    NotifyParent(s_msgBeginDrag, reinterpret_cast<intptr_t>(m_pClicked));
}
