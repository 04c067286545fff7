/*
 * Keeps a tree of text items under a hidden root and shows it as a scrolled list of rows. The rows
 * are not stored: painting, clicks, keys and typed search rebuild them with VisibleRows, so no row
 * list needs upkeep when the tree changes. Selection by mouse, keyboard or typing ends in
 * SelectItem, which opens the way to the item, scrolls to it and tells the parent window.
 */
#include "platform/dialogs/TreeCtrl.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cctype>

namespace dialogs {

// An item owns its children, and parent points back without owning. Because children are held by
// pointer, an item's address, which is its handle, stays the same when siblings are added or
// removed. New items start open.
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

// Climbs from the selection towards the root, so the selection is dropped when it is hGone itself
// or anything beneath it. The parent window is not notified.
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
    // This call and the count below read the subtree, so they must come before the erase that
    // destroys it.
    ForgetSelection(hItem);
    m_nCount -= CountOf(*hItem);
    auto& siblings = hItem->parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [&](const std::unique_ptr<Item>& p) { return p.get() == hItem; }),
                   siblings.end());
    ScrollTo(m_nTop);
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

// The hidden root is not handed out: a top-level item reports no parent.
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

void TreeCtrl::Expand(Handle hItem, bool bExpand) {
    if (hItem)
        hItem->expanded = bExpand;
    // Rows that closed leave no gap below the last one.
    ScrollTo(m_nTop);
    Invalidate();
}

bool TreeCtrl::IsExpanded(Handle hItem) const noexcept { return hItem && hItem->expanded; }

// Makes the item visible even if it is already selected, but notifies on a change alone. The new
// selection is stored before the parent hears of it. Null clears the selection.
void TreeCtrl::SelectItem(Handle hItem) {
    if (hItem)
        EnsureVisible(hItem);
    if (m_hSelected == hItem)
        return;
    m_hSelected = hItem;
    Invalidate();
    NotifyParent(kWmNotify, kTvnSelChanged);
}

// Appends the rows in display order, parents before children, and skips what lies under a closed
// item. With A open and holding B, and C beside A, the rows are A at depth 0, B at 1 and C at 0.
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

int TreeCtrl::RowCount() const {
    std::vector<Row> rows;
    VisibleRows(rows);
    return static_cast<int>(rows.size());
}

TreeCtrl::Handle TreeCtrl::HitTest(Point client) const {
    if (ScrollBarRect().Contains(client))
        return nullptr;
    std::vector<Row> rows;
    VisibleRows(rows);
    const int index = m_nTop + (client.y - 1) / kRowHeight;
    // The border pixel needs its own test: at y 0 the division -1 / kRowHeight rounds to 0 and
    // would hit the top row.
    const bool shown = client.y >= 1 && client.y < GetClientRect().bottom - 1;
    return shown && index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)].item
                                                                         : nullptr;
}

void TreeCtrl::OnLButtonDown(Point client) {
    const Rect bar = ScrollBarRect();
    if (bar.Contains(client)) {
        OnScrollBarDown(bar, client);
        return;
    }
    std::vector<Row> rows;
    VisibleRows(rows);
    const int index = m_nTop + (client.y - 1) / kRowHeight;
    if (client.y < 1 || client.y >= GetClientRect().bottom - 1 || index < 0 ||
        index >= static_cast<int>(rows.size()))
        return;
    const Row& row = rows[static_cast<size_t>(index)];
    // The same left edge as in OnPaint; the 12 pixels take in the box drawn there. On an item
    // without children, a click here selects.
    const int boxLeft = 2 + row.depth * kIndent;
    if (!row.item->children.empty() && client.x >= boxLeft && client.x < boxLeft + 12)
        Expand(row.item, !row.item->expanded);
    else
        SelectItem(row.item);
}

// Selects before reporting the click, so the parent finds the clicked item selected.
void TreeCtrl::OnRButtonDown(Point client) {
    if (Handle hit = HitTest(client)) {
        SelectItem(hit);
        NotifyParent(kWmNotify, kNmRClick);
    }
}

void TreeCtrl::OnKeyDown(int vk) {
    std::vector<Row> rows;
    VisibleRows(rows);
    if (rows.empty())
        return;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.item == m_hSelected; });
    const int last = static_cast<int>(rows.size()) - 1;
    // -1 when nothing is selected or the selection lies under a closed item.
    const int current = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    // One row less than fits, so a row carries over between pages: 10 visible rows give a step of
    // 9.
    const int page = std::max(GetVisibleCount() - 1, 1);
    int next = current;
    switch (vk) {
    case vk::kUp: next = current - 1; break;
    case vk::kDown: next = current + 1; break;
    case vk::kPrior: next = current - page; break;
    case vk::kNext: next = current + page; break;
    case vk::kHome: next = 0; break;
    case vk::kEnd: next = last; break;
    default: return;
    }
    if (current < 0 && (vk == vk::kUp || vk == vk::kDown))
        next = 0;
    SelectItem(rows[static_cast<size_t>(std::clamp(next, 0, last))].item);
}

void TreeCtrl::OnPaint(DrawList& list) {
    const Rect client = GetClientRect();
    list.FillRect(client, Dialog::kWhite);
    list.FrameRect(client, Dialog::kShadow);
    std::vector<Row> rows;
    VisibleRows(rows);
    const Rect bar = ScrollBarRect();
    const int rowsRight = bar.Width() > 0 ? bar.left : client.right - 1;
    list.PushClip({1, 1, rowsRight, client.bottom - 1});
    for (int i = m_nTop; i < static_cast<int>(rows.size()); ++i) {
        const int top = 1 + (i - m_nTop) * kRowHeight;
        if (top >= client.bottom)
            break;
        const Row& row = rows[static_cast<size_t>(i)];
        const int left = 2 + row.depth * kIndent;
        if (!row.item->children.empty()) {
            list.FrameRect({left + 1, top + 4, left + 10, top + 13}, Dialog::kShadow);
            list.Line({left + 3, top + 8}, {left + 7, top + 8}, Dialog::kBlack);
            // The upright stroke turns the minus of an open item into a plus.
            if (!row.item->expanded)
                list.Line({left + 5, top + 6}, {left + 5, top + 10}, Dialog::kBlack);
        }
        list.FillRect({left + 13, top + 3, left + 25, top + 15}, ImageColor(row.item->image));
        const bool selected = row.item == m_hSelected;
        const int textLeft = left + 28;
        if (selected)
            list.FillRect({textLeft - 2, top, rowsRight, top + kRowHeight}, Dialog::kSelection);
        list.Text({textLeft, top + 2}, row.item->text, selected ? Dialog::kWhite : Dialog::kBlack, Dialog::kFontSize);
    }
    list.PopClip();
    if (bar.Width() > 0)
        PaintScrollBar(list, bar);
}

} // namespace dialogs

namespace dialogs {

// Opens the ancestors but not the item itself, then scrolls as little as needed. The rows are
// collected after the opening, or the item might be missing from them. With 10 visible rows from
// 0, item 15 gives 15 - 10 + 1 = 6, so rows 6 to 15 show.
void TreeCtrl::EnsureVisible(Handle hItem) {
    if (!hItem || hItem == m_pRoot.get())
        return;
    for (Item* parent = hItem->parent; parent && parent != m_pRoot.get(); parent = parent->parent)
        parent->expanded = true;
    std::vector<Row> rows;
    VisibleRows(rows);
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.item == hItem; });
    if (at == rows.end())
        return;
    const int index = static_cast<int>(at - rows.begin());
    if (index < m_nTop)
        ScrollTo(index);
    else if (index >= m_nTop + GetVisibleCount())
        ScrollTo(index - GetVisibleCount() + 1);
}

namespace {
// Ignores case byte by byte. The casts matter because tolower is undefined for negative values
// other than EOF, which bytes above 127 become where char is signed.
bool TreeTextStartsWith(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
} // namespace

void TreeCtrl::OnChar(unsigned ch) {
    if (ch < 32 || ch > 255)
        return;
    SearchTyped(ch);
}

void TreeCtrl::SearchTyped(unsigned ch) {
    const auto now = std::chrono::steady_clock::now();
    // A pause longer than kSearchTime starts a new search; a text that matches nothing is kept and
    // goes on growing until then.
    if (now - m_lastTyped > kSearchTime)
        m_search.clear();
    m_lastTyped = now;
    m_search.push_back(static_cast<char>(ch));
    std::vector<Row> rows;
    VisibleRows(rows);
    if (rows.empty())
        return;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.item == m_hSelected; });
    // With no visible selection this is the last row, so a first character starts at row 0 after
    // wrapping.
    const size_t current = at == rows.end() ? rows.size() - 1 : static_cast<size_t>(at - rows.begin());
    // A first character looks past the selection; a longer text may still
    // be the selected row's.
    const size_t first = m_search.size() == 1 ? current + 1 : current;
    // Tries the rows once around the end: with 5 rows and row 3 selected, a first character looks
    // at 4, 0, 1, 2 and 3.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[(first + i) % rows.size()];
        if (TreeTextStartsWith(row.item->text, m_search)) {
            SelectItem(row.item);
            return;
        }
    }
}

} // namespace dialogs
