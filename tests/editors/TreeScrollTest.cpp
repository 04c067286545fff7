// A tree with more rows than it can show: the rows scroll under the scroll
// bar's arrows, track and thumb, under the wheel turned over it, and with the
// keys and typed text that move the selection, which stays in view; every
// row can then be clicked where it is drawn.
#include "EditorFixture.h"

#include "platform/dialogs/EditorLayer.h"
#include "platform/dialogs/TreeCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Handle = dialogs::TreeCtrl::Handle;
using dialogs::TreeCtrl;

// 10 rows fit in the tree's 182 pixels (one row is 18 high, less the frame).
constexpr int kTreeHeight = 2 + 10 * TreeCtrl::kRowHeight;
constexpr int kRows = 40;

class TreeScrollTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        tree.CreateWnd(&parent, {10, 10, 250, 10 + kTreeHeight}, 5);
        for (int i = 0; i < kRows; ++i)
            items.push_back(tree.InsertItem("row " + std::to_string(i), 2, nullptr));
    }
    // Where a person clicks on the scroll bar, in the tree's client area.
    dialogs::Point DownArrow() const {
        const dialogs::Rect bar = tree.ScrollBarRect();
        return {(bar.left + bar.right) / 2, bar.bottom - 4};
    }
    dialogs::Point UpArrow() const {
        const dialogs::Rect bar = tree.ScrollBarRect();
        return {(bar.left + bar.right) / 2, bar.top + 4};
    }
    dialogs::Point TrackAboveBottomArrow() const {
        const dialogs::Rect bar = tree.ScrollBarRect();
        return {(bar.left + bar.right) / 2, bar.bottom - TreeCtrl::kScrollBarWidth - 2};
    }
    // The row drawn at the tree's n-th place from its top.
    static dialogs::Point RowPlace(int n) { return {60, 1 + n * TreeCtrl::kRowHeight + TreeCtrl::kRowHeight / 2}; }

    TreeCtrl tree;
    std::vector<Handle> items;
};

TEST_F(TreeScrollTest, TheScrollBarShowsOnlyWhileRowsDoNotFitAndClicksReachTheRowsShown) {
    EXPECT_EQ(10, tree.GetVisibleCount());
    const dialogs::Rect bar = tree.ScrollBarRect();
    ASSERT_GT(bar.Width(), 0);
    EXPECT_EQ(tree.GetClientRect().right - 1, bar.right);
    EXPECT_EQ(nullptr, tree.HitTest(DownArrow())) << "the scroll bar is no row";

    tree.OnLButtonDown(DownArrow());
    tree.OnLButtonDown(DownArrow());
    EXPECT_EQ(2, tree.GetTopIndex());
    EXPECT_EQ(items[2], tree.HitTest(RowPlace(0)));
    tree.OnLButtonDown(RowPlace(9));
    EXPECT_EQ(items[11], tree.GetSelectedItem()) << "a row past the first page is clicked where it is drawn";
    tree.OnLButtonDown(UpArrow());
    tree.OnLButtonDown(UpArrow());
    tree.OnLButtonDown(UpArrow());
    EXPECT_EQ(0, tree.GetTopIndex()) << "no scrolling above the first row";

    // Collapsing rows away leaves no gap below the last one; a tree whose
    // rows fit has no bar.
    tree.OnLButtonDown(TrackAboveBottomArrow());
    EXPECT_EQ(9, tree.GetTopIndex()) << "a page is the rows shown less one";
    while (tree.GetCount() > 12)
        tree.DeleteItem(items[static_cast<size_t>(tree.GetCount() - 1)]);
    EXPECT_EQ(2, tree.GetTopIndex());
    tree.DeleteItem(items[11]);
    tree.DeleteItem(items[10]);
    EXPECT_EQ(0, tree.GetTopIndex());
    EXPECT_EQ(0, tree.ScrollBarRect().Width());
}

TEST_F(TreeScrollTest, DraggingTheThumbScrollsInProportionAndStopsAtTheEnds) {
    const dialogs::Rect bar = tree.ScrollBarRect();
    const int trackTop = bar.top + TreeCtrl::kScrollBarWidth;
    const int trackBottom = bar.bottom - TreeCtrl::kScrollBarWidth;
    const dialogs::Point grip{(bar.left + bar.right) / 2, trackTop + 2};
    ASSERT_EQ(items[0], tree.HitTest(RowPlace(0)));
    tree.OnLButtonDown(grip);
    tree.OnMouseMove({grip.x, grip.y + 1000}, dialogs::mk::kLButton);
    EXPECT_EQ(kRows - 10, tree.GetTopIndex());
    EXPECT_EQ(items[kRows - 1], tree.HitTest(RowPlace(9)));
    tree.OnMouseMove({grip.x, grip.y - 1000}, dialogs::mk::kLButton);
    EXPECT_EQ(0, tree.GetTopIndex());
    // Halfway down the free track: halfway down the rows.
    const int thumb = std::max(8, (trackBottom - trackTop) * 10 / kRows);
    tree.OnMouseMove({grip.x, grip.y + (trackBottom - trackTop - thumb) / 2}, dialogs::mk::kLButton);
    EXPECT_EQ((kRows - 10) / 2, tree.GetTopIndex());
    tree.OnLButtonUp(grip);
    tree.OnMouseMove({grip.x, grip.y + 1000}, dialogs::mk::kLButton);
    EXPECT_EQ((kRows - 10) / 2, tree.GetTopIndex()) << "the thumb was let go";
}

TEST_F(TreeScrollTest, KeysAndTypedTextMoveTheSelectionAndKeepItInView) {
    struct Case {
        int key;
        int selected;
        int top;
    };
    tree.SelectItem(items[0]);
    // Each row in view, scrolled the least: down to the page's last row,
    // a page on, to the end and back.
    const Case cases[] = {{dialogs::vk::kDown, 1, 0},       {dialogs::vk::kNext, 10, 1},
                          {dialogs::vk::kNext, 19, 10},     {dialogs::vk::kUp, 18, 10},
                          {dialogs::vk::kPrior, 9, 9},      {dialogs::vk::kEnd, kRows - 1, kRows - 10},
                          {dialogs::vk::kHome, 0, 0}};
    for (const Case& c : cases) {
        tree.OnKeyDown(c.key);
        EXPECT_EQ(items[static_cast<size_t>(c.selected)], tree.GetSelectedItem()) << "key " << c.key;
        EXPECT_EQ(c.top, tree.GetTopIndex()) << "key " << c.key;
    }

    // Typed text finds the next row starting with it, without regard to case,
    // and shows it.
    for (char c : std::string("ROW 3"))
        tree.OnChar(static_cast<unsigned char>(c));
    EXPECT_EQ(items[3], tree.GetSelectedItem());
    EXPECT_EQ(0, tree.GetTopIndex());
    tree.OnChar('5');
    EXPECT_EQ(items[35], tree.GetSelectedItem()) << "the typed text grew to \"row 35\"";
    EXPECT_EQ(items[35], tree.HitTest(RowPlace(9)));
    tree.OnChar('x');
    EXPECT_EQ(items[35], tree.GetSelectedItem()) << "no row starts with the text: the selection stays";

    // A row under a closed parent opens it when it is selected.
    const Handle child = tree.InsertItem("child", 2, items[5]);
    tree.Expand(items[5], false);
    tree.SelectItem(child);
    EXPECT_TRUE(tree.IsExpanded(items[5]));
    EXPECT_EQ(child, tree.GetSelectedItem());
}

class TreeScrollLayerTest : public TreeScrollTest {
protected:
    void SetUp() override {
        TreeScrollTest::SetUp();
        ASSERT_TRUE(layer.Start(nullptr, false, 800, 600));
        layer.AddWindow("Tree", parent, {100, 100});
        Step();
        Step();
    }
    void TearDown() override {
        layer.Stop();
        TreeScrollTest::TearDown();
    }
    void Step() { layer.Frame(0.016f); }
    bool Wheel(int nDelta) {
        const bool kept = layer.HandleMessage(kMouseWheel, static_cast<uintptr_t>(static_cast<uint16_t>(nDelta)) << 16, 0);
        Step();
        return kept;
    }
    static constexpr unsigned kMouseWheel = 0x020A;
    dialogs::EditorLayer layer;
};

TEST_F(TreeScrollLayerTest, TheWheelOverTheTreeScrollsThreeRowsANotch) {
    layer.QueueMousePos(tree.ClientToScreen(RowPlace(4)));
    Step();
    Step();
    EXPECT_TRUE(Wheel(-240)) << "the wheel over an editor window is not the game's";
    EXPECT_EQ(2 * TreeCtrl::kWheelRows, tree.GetTopIndex());
    EXPECT_TRUE(Wheel(120));
    EXPECT_EQ(TreeCtrl::kWheelRows, tree.GetTopIndex());
    // The row drawn under the cursor is the one a click selects.
    layer.QueueMouseButton(0, true);
    Step();
    layer.QueueMouseButton(0, false);
    Step();
    EXPECT_EQ(items[static_cast<size_t>(TreeCtrl::kWheelRows + 4)], tree.GetSelectedItem());

    // Over the parent's own area the tree does not scroll; over the game,
    // the wheel is the game's.
    layer.QueueMousePos(parent.ClientToScreen({5, 5}));
    Step();
    Wheel(-120);
    EXPECT_EQ(TreeCtrl::kWheelRows, tree.GetTopIndex());
    layer.QueueMousePos({780, 50});
    Step();
    Step();
    EXPECT_FALSE(Wheel(-120));
    EXPECT_EQ(TreeCtrl::kWheelRows, tree.GetTopIndex());
}

} // namespace
