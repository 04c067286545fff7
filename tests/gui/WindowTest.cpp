// Scrolling windows: bar ranges from the content and the view, the bars the
// policies show, the grid rebuilt for them, the fit flags, and scrolling by
// bar and wheel.
#include "GuiTestSupport.h"

#include "gui/Window.h"

#include <gtest/gtest.h>

namespace {

using Gui::Window;

// A window whose viewport is 50 high (and 60 wide), with a child of a size.
struct Fixture {
    // The child goes in before the window gets its size, because the content decides whether a bar
    // is shown and resize has to add that bar's room.
    explicit Fixture(float2 content)
    {
        child = guitest::SizedWidget(content.x, content.y);
        window->setChild(child.Get());
        resize();
    }
    // The view's frame and a shown bar take their room from the window.
    void resize()
    {
        // A bar that is not needed has no parent and takes no room. Adding the thickness of a
        // shown one keeps the viewport the same size with or without bars.
        const float barWidth = window->vScrollBar()->parentContainer() ? window->vScrollBar()->size().x : 0.0f;
        const float barHeight = window->hScrollBar()->parentContainer() ? window->hScrollBar()->size().y : 0.0f;
        window->setSizeRequest(60 + window->leftBorderWidth() + window->rightBorderWidth() + barWidth,
                               50 + window->topBorderWidth() + window->bottomBorderWidth() + barHeight);
    }
    // A part counts as shown while it hangs directly in the grid. Bars and corner are taken out of
    // it, not hidden.
    bool shown(Gui::Widget* pPart) const { return pPart->parentContainer() == window->grid(); }

    RefPtr<Window> window = Window::create();
    RefPtr<Gui::Widget> child;
};

} // namespace

TEST(Window, ATallContentGivesTheVerticalBarItsRangePageAndStep)
{
    Fixture f({40, 200});
    ASSERT_FLOAT_EQ(f.window->viewport()->size().y, 50.0f);
    Gui::VScrollBar& bar = *f.window->vScrollBar();
    // The range is the part of the content that does not fit: 200 - 50 = 150. In these numbers the
    // increment is a quarter of the scale, 37.5 / 4 = 9.375.
    EXPECT_FLOAT_EQ(bar.getRangeMax(), 150.0f);
    EXPECT_FLOAT_EQ(bar.getScale(), 37.5f);
    EXPECT_FLOAT_EQ(bar.getIncrement(), 9.375f);

    // The wheel goes to the vertical bar, which scrolls the content up.
    const float left = f.window->contentHolder()->windowRect().left;
    // Three wheel steps of 9.375 make 28.125. The content holder moves the other way, so its top
    // becomes negative by the same amount.
    f.window->sendWheel(3);
    EXPECT_FLOAT_EQ(bar.getValue(), 28.125f);
    EXPECT_FLOAT_EQ(f.window->contentHolder()->windowRect().top, -28.125f);
    EXPECT_FLOAT_EQ(f.window->contentHolder()->windowRect().left, left) << "the horizontal offset stays";
    EXPECT_FLOAT_EQ(f.window->getScrollPos().y, 28.125f);
    // A hundred steps back would go far below zero, so the value is held at the start of the
    // range.
    f.window->sendWheel(-100);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(f.window->contentHolder()->windowRect().top, 0.0f);
}

TEST(Window, PoliciesDecideWhichBarsAndCornerTheGridHolds)
{
    struct Case {
        const char* name;
        Window::SCROLLBAL_POLICY h, v;
        float2 content;
        bool vBar, hBar;
    };
    // An exact fit has nothing to scroll, so IfNeeded shows no bar where Always does. Never wins
    // even over content that is far too large, which then just goes without a bar.
    const Case cases[] = {
        {"defaults, tall", Window::Never, Window::IfNeeded, {40, 200}, true, false},
        {"defaults, short", Window::Never, Window::IfNeeded, {40, 20}, false, false},
        {"exact fit, if needed", Window::Never, Window::IfNeeded, {40, 50}, false, false},
        {"exact fit, always", Window::Never, Window::Always, {40, 50}, true, false},
        {"never, never", Window::Never, Window::Never, {400, 200}, false, false},
        {"wide and tall", Window::IfNeeded, Window::IfNeeded, {400, 200}, true, true},
        {"wide only", Window::IfNeeded, Window::Never, {400, 200}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.content);
        // The window was built under its default policies, so the bars have to come and go on a
        // grid that already exists.
        f.window->setScrollPolicy(c.h, c.v);
        EXPECT_EQ(f.shown(f.window->vScrollBar()), c.vBar);
        EXPECT_EQ(f.shown(f.window->hScrollBar()), c.hBar);
        // The corner fills the gap where two bars meet, so it is there only when both are.
        EXPECT_EQ(f.shown(f.window->corner()), c.vBar && c.hBar);
        // The view area takes the rows and columns no bar holds.
        const Gui::Widget* pArea = f.window->viewport()->parentContainer();
        EXPECT_FLOAT_EQ(pArea->size().x, f.window->grid()->size().x - (c.vBar ? f.window->vScrollBar()->size().x : 0.0f));
        EXPECT_FLOAT_EQ(pArea->size().y, f.window->grid()->size().y - (c.hBar ? f.window->hScrollBar()->size().y : 0.0f));
    }
}

TEST(Window, TheGridIsLeftAloneWhileNoBarComesOrGoes)
{
    Fixture f({40, 200});
    int sizeChanges = 0;
    // Connected after the fixture has set the window up, so only what the taller child causes is
    // counted.
    f.window->grid()->signalSizeChange.connect([&] { ++sizeChanges; });
    const Gui::Rect bar = f.window->vScrollBar()->windowRect();
    f.child->setSizeRequest(40, 300);
    // The range follows the content, 300 - 50 = 250, while the bar that was already shown keeps
    // its place.
    EXPECT_FLOAT_EQ(f.window->vScrollBar()->getRangeMax(), 250.0f);
    guitest::ExpectRect(f.window->vScrollBar()->windowRect(), bar);
    EXPECT_EQ(sizeChanges, 0);
}

TEST(Window, FitWidthGivesTheContentTheViewsWidthUnlessItNeedsMore)
{
    Fixture f({30, 20});
    f.window->setScrollPolicy(Window::IfNeeded, Window::IfNeeded);
    // The same child is set again, now with the width flag on and the height flag off.
    f.window->setChild(f.child.Get(), true, false);
    // The child is 30 wide, but the content is stretched to the view's inner width, which leaves
    // nothing to scroll sideways.
    EXPECT_FLOAT_EQ(f.window->contentHolder()->size().x, f.window->viewport()->chamberRect().width());
    EXPECT_FLOAT_EQ(f.window->hScrollBar()->getRangeMax(), 0.0f);
    EXPECT_FALSE(f.shown(f.window->hScrollBar()));

    // The content must follow the wider view. Had it kept its old width, it would no longer match
    // the chamber.
    f.window->setSizeRequest(f.window->size().x + 10, f.window->size().y);
    EXPECT_FLOAT_EQ(f.window->contentHolder()->size().x, f.window->viewport()->chamberRect().width());
    EXPECT_FLOAT_EQ(f.window->hScrollBar()->getRangeMax(), 0.0f);

    // Wider than the view, the child still widens the content and scrolls.
    f.child->setSizeRequest(200, 20);
    EXPECT_FLOAT_EQ(f.window->contentHolder()->size().x, 200.0f);
    EXPECT_GT(f.window->hScrollBar()->getRangeMax(), 0.0f);
    EXPECT_TRUE(f.shown(f.window->hScrollBar()));
}

TEST(Window, ANewChildReplacesTheOldAndNullEmptiesTheView)
{
    Fixture f({40, 200});
    RefPtr<Gui::Widget> next = guitest::SizedWidget(10, 10);
    f.window->setChild(next.Get());
    // The fixture's own reference keeps the replaced child alive, so its missing parent can still
    // be checked. The same goes for the second child below.
    EXPECT_EQ(f.child->parentContainer(), nullptr);
    EXPECT_EQ(f.window->getScrolledChild(), next.Get());
    // A child 10 high fits the view, so the bar the tall one needed leaves the grid.
    EXPECT_FALSE(f.shown(f.window->vScrollBar()));
    f.window->setChild(nullptr);
    EXPECT_EQ(next->parentContainer(), nullptr);
    EXPECT_EQ(f.window->contentHolder()->getNumChilds(), 0u);
    // With no child there is no content to measure, and the range falls back to zero.
    EXPECT_FLOAT_EQ(f.window->vScrollBar()->getRangeMax(), 0.0f);
}
