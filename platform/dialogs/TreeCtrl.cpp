#include "platform/dialogs/TreeCtrl.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace dialogs {

struct TreeCtrl::Item {
    std::string text;
    int image = 0;
    uintptr_t data = 0;
    bool expanded = true;
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;
};

namespace {
// Image colours: a record, a field, a list.
ColorRef ImageColor(int image) {
    switch (image) {
    case 1: return Rgb(200, 160, 40);
    case 2: return Rgb(60, 140, 60);
    case 4: return Rgb(60, 90, 180);
    default: return Dialog::kShadow;
    }
}

int CountOf(const TreeCtrl::Item& item);
} // namespace

TreeCtrl::TreeCtrl() : m_pRoot(std::make_unique<Item>()) {}

TreeCtrl::~TreeCtrl() = default;

namespace {
int CountOf(const TreeCtrl::Item& item) {
    int n = 1;
    for (const auto& child : item.children)
        n += CountOf(*child);
    return n;
}
} // namespace

TreeCtrl::Handle TreeCtrl::InsertItem(const std::string& text, int nImage, Handle hParent) {
    Item* parent = hParent ? hParent : m_pRoot.get();
    auto item = std::make_unique<Item>();
    item->text = text;
    item->image = nImage;
    item->parent = parent;
    Handle handle = item.get();
    parent->children.push_back(std::move(item));
    ++m_nCount;
    Invalidate();
    return handle;
}

void TreeCtrl::ForgetSelection(Handle hGone) noexcept {
    for (Handle h = m_hSelected; h; h = h->parent)
        if (h == hGone) {
            m_hSelected = nullptr;
            return;
        }
}

void TreeCtrl::DeleteItem(Handle hItem) {
    if (!hItem || hItem == m_pRoot.get() || !hItem->parent)
        return;
    ForgetSelection(hItem);
    m_nCount -= CountOf(*hItem);
    auto& siblings = hItem->parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [&](const std::unique_ptr<Item>& p) { return p.get() == hItem; }),
                   siblings.end());
    Invalidate();
}

void TreeCtrl::DeleteAllItems() {
    m_pRoot->children.clear();
    m_hSelected = nullptr;
    m_nCount = 0;
    m_nTop = 0;
    Invalidate();
}

TreeCtrl::Handle TreeCtrl::GetRootItem() const noexcept { return GetChildItem(nullptr); }

TreeCtrl::Handle TreeCtrl::GetChildItem(Handle hItem) const noexcept {
    const Item* item = hItem ? hItem : m_pRoot.get();
    return item->children.empty() ? nullptr : item->children.front().get();
}

TreeCtrl::Handle TreeCtrl::GetNextSiblingItem(Handle hItem) const noexcept {
    if (!hItem || !hItem->parent)
        return nullptr;
    const auto& siblings = hItem->parent->children;
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == hItem)
            return siblings[i + 1].get();
    return nullptr;
}

TreeCtrl::Handle TreeCtrl::GetParentItem(Handle hItem) const noexcept {
    return hItem && hItem->parent != m_pRoot.get() ? hItem->parent : nullptr;
}

std::string TreeCtrl::GetItemText(Handle hItem) const { return hItem ? hItem->text : std::string(); }

void TreeCtrl::SetItemText(Handle hItem, const std::string& text) {
    if (hItem)
        hItem->text = text;
    Invalidate();
}

uintptr_t TreeCtrl::GetItemData(Handle hItem) const noexcept { return hItem ? hItem->data : 0; }

void TreeCtrl::SetItemData(Handle hItem, uintptr_t data) noexcept {
    if (hItem)
        hItem->data = data;
}

int TreeCtrl::GetItemImage(Handle hItem) const noexcept { return hItem ? hItem->image : 0; }

void TreeCtrl::Expand(Handle hItem, bool bExpand) noexcept {
    if (hItem)
        hItem->expanded = bExpand;
    Invalidate();
}

bool TreeCtrl::IsExpanded(Handle hItem) const noexcept { return hItem && hItem->expanded; }

void TreeCtrl::SelectItem(Handle hItem) noexcept {
    if (m_hSelected == hItem)
        return;
    m_hSelected = hItem;
    Invalidate();
    NotifyParent(kWmNotify, kTvnSelChanged);
}

void TreeCtrl::VisibleRows(std::vector<Row>& rows) const {
    struct Walker {
        static void Walk(const Item& item, int depth, std::vector<Row>& rows) {
            for (const auto& child : item.children) {
                rows.push_back({child.get(), depth});
                if (child->expanded)
                    Walk(*child, depth + 1, rows);
            }
        }
    };
    Walker::Walk(*m_pRoot, 0, rows);
}

TreeCtrl::Handle TreeCtrl::HitTest(Point client) const {
    std::vector<Row> rows;
    VisibleRows(rows);
    const int index = m_nTop + (client.y - 1) / kRowHeight;
    return client.y >= 1 && index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)].item
                                                                                 : nullptr;
}

void TreeCtrl::OnLButtonDown(Point client) {
    std::vector<Row> rows;
    VisibleRows(rows);
    const int index = m_nTop + (client.y - 1) / kRowHeight;
    if (client.y < 1 || index < 0 || index >= static_cast<int>(rows.size()))
        return;
    const Row& row = rows[static_cast<size_t>(index)];
    const int boxLeft = 2 + row.depth * kIndent;
    if (!row.item->children.empty() && client.x >= boxLeft && client.x < boxLeft + 12)
        Expand(row.item, !row.item->expanded);
    else
        SelectItem(row.item);
}

void TreeCtrl::OnRButtonDown(Point client) {
    if (Handle hit = HitTest(client)) {
        SelectItem(hit);
        NotifyParent(kWmNotify, kNmRClick);
    }
}

void TreeCtrl::OnKeyDown(int vk) {
    std::vector<Row> rows;
    VisibleRows(rows);
    auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.item == m_hSelected; });
    if (at == rows.end())
        return;
    if (vk == vk::kUp && at != rows.begin())
        SelectItem((at - 1)->item);
    else if (vk == vk::kDown && at + 1 != rows.end())
        SelectItem((at + 1)->item);
}

void TreeCtrl::OnPaint(DrawList& list) {
    const Rect client = GetClientRect();
    list.FillRect(client, Dialog::kWhite);
    list.FrameRect(client, Dialog::kShadow);
    std::vector<Row> rows;
    VisibleRows(rows);
    list.PushClip(client.Deflate(1));
    for (int i = m_nTop; i < static_cast<int>(rows.size()); ++i) {
        const int top = 1 + (i - m_nTop) * kRowHeight;
        if (top >= client.bottom)
            break;
        const Row& row = rows[static_cast<size_t>(i)];
        const int left = 2 + row.depth * kIndent;
        if (!row.item->children.empty()) {
            list.FrameRect({left + 1, top + 4, left + 10, top + 13}, Dialog::kShadow);
            list.Line({left + 3, top + 8}, {left + 7, top + 8}, Dialog::kBlack);
            if (!row.item->expanded)
                list.Line({left + 5, top + 6}, {left + 5, top + 10}, Dialog::kBlack);
        }
        list.FillRect({left + 13, top + 3, left + 25, top + 15}, ImageColor(row.item->image));
        const bool selected = row.item == m_hSelected;
        const int textLeft = left + 28;
        if (selected)
            list.FillRect({textLeft - 2, top, client.right - 1, top + kRowHeight}, Dialog::kSelection);
        list.Text({textLeft, top + 2}, row.item->text, selected ? Dialog::kWhite : Dialog::kBlack, Dialog::kFontSize);
    }
    list.PopClip();
}

} // namespace dialogs
