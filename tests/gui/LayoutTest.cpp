/*
 * Builds small widget trees by hand, resizes them and reads back the rectangles, positions and
 * sizes their containers gave the children. Boxes and tables are checked for how they share space
 * between cells, generic and stretching containers for anchoring, depth order, borders and fitting
 * to their children. Children are mostly widgets of a known size, so each expected number can be
 * worked out from the sizes, spacing and pads in the test. The last test changes a table from
 * within its own layout, through a child's size signal.
 */
#include "GuiTestSupport.h"

#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/Debugger.h"
#include "gui/GenericContainer.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"

#include <gtest/gtest.h>

using Gui::_PIVOT;
using Gui::Rect;
using guitest::ExpectRect;
using guitest::SizedWidget;

// Half the spacing goes on each side of a child, so the row needs (1 + 5 + 1) + (1 + 7 + 1) = 16.
// At width 30 there are 14 units to spare. Shrink leaves them unused, Expand adds them to the
// child (7 + 14 = 21), and Pad centres the child in them (8 + 7 = 15).
TEST(Box, RowPlacesChildrenByPackType)
{
    struct Case {
        const char* name;
        Gui::Box::PRIMARY_PACK_TYPE second;
        float secondLeft;
        float secondWidth;
    };
    const Case cases[] = {
        {"Shrink", Gui::Box::Shrink, 8, 7},
        {"Expand", Gui::Box::Expand, 8, 21},
        {"Pad", Gui::Box::Pad, 15, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Gui::HBox> box = Gui::HBox::create();
        box->setSpacing(2);
        RefPtr<Gui::Widget> first = SizedWidget(5, 3);
        RefPtr<Gui::Widget> second = SizedWidget(7, 3);
        box->packEnd(first.Get(), false, Gui::Box::Shrink, 0, 0);
        box->packEnd(second.Get(), false, c.second, 0, 0);
        EXPECT_FLOAT_EQ(box->optimalWidth(-1), 16.0f);
        box->setSize(30, 3);
        EXPECT_FLOAT_EQ(first->windowRect().left, 1.0f);
        EXPECT_FLOAT_EQ(second->windowRect().left, c.secondLeft);
        EXPECT_FLOAT_EQ(second->size().x, c.secondWidth);
    }
}

TEST(Box, FillTakesTheCrossSizeAndPackStartGoesFirst)
{
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        RefPtr<Gui::HBox> box = Gui::HBox::create();
        RefPtr<Gui::Widget> child = SizedWidget(4, 5);
        box->packEnd(child.Get(), fill, Gui::Box::Shrink, 0, 0);
        box->setSize(10, 20);
        EXPECT_FLOAT_EQ(child->windowRect().top, 0.0f);
        // Across the row, fill stretches the child to the box's 20; without it the child keeps its
        // own 5 and stays at the top.
        EXPECT_FLOAT_EQ(child->size().y, fill ? 20.0f : 5.0f);
    }

    RefPtr<Gui::VBox> box = Gui::VBox::create();
    RefPtr<Gui::Widget> a = SizedWidget(1, 1);
    RefPtr<Gui::Widget> b = SizedWidget(1, 1);
    box->packStart(a.Get(), false, Gui::Box::Shrink, 1, 2);
    box->packStart(b.Get(), false, Gui::Box::Shrink, 3, 4);
    ASSERT_EQ(box->getChild(0), b.Get());
    EXPECT_EQ(box->getChild(1), a.Get());
    // Packing from the start swaps the two pads: b was given 3 and 4 and has 4 before it and 3
    // after. In the same way a has 2 before it.
    EXPECT_FLOAT_EQ(box->cellAt(0)->padBefore, 4.0f);
    EXPECT_FLOAT_EQ(box->cellAt(0)->padAfter, 3.0f);
    // Column: b after its pad 4, a after b, b's pad 3 and a's pad 2.
    EXPECT_FLOAT_EQ(b->windowRect().top, 4.0f);
    EXPECT_FLOAT_EQ(a->windowRect().top, 4.0f + 1.0f + 3.0f + 2.0f);
}

TEST(Table, SpanningCellSharesItsNeedInProportion)
{
    RefPtr<Gui::Table> table = Gui::Table::create();
    RefPtr<Gui::Widget> wide = SizedWidget(30, 2);
    RefPtr<Gui::Widget> narrow = SizedWidget(10, 2);
    // The arguments are left, top, right and bottom cell edges, the last two exclusive: this child
    // covers columns 0 and 1 of row 0, the next one column 0 of row 1.
    table->attach(wide.Get(), 0, 0, 2, 1);
    table->attach(narrow.Get(), 0, 1, 1, 2);
    ASSERT_EQ(table->getNumColumns(), 2u);
    // The need of 30 is shared in proportion to what the columns need already. Column 0 needs 10
    // and column 1 nothing, so column 0 takes it all. The two rows of 2 give the height of 4.
    EXPECT_FLOAT_EQ(table->columnWidth(0), 30.0f);
    EXPECT_FLOAT_EQ(table->columnWidth(1), 0.0f);
    ExpectRect(table->windowRect(), {0, 0, 30, 4});

    // Empty columns share the need evenly.
    RefPtr<Gui::Table> even = Gui::Table::create();
    RefPtr<Gui::Widget> alone = SizedWidget(30, 2);
    // Columns 1 to 3 have no need of their own, so each gets 30 / 3 = 10. Column 0 lies outside
    // the span and stays at zero.
    even->attach(alone.Get(), 1, 0, 4, 1);
    EXPECT_FLOAT_EQ(even->columnWidth(0), 0.0f);
    EXPECT_FLOAT_EQ(even->columnWidth(1), 10.0f);
    EXPECT_FLOAT_EQ(even->columnWidth(3), 10.0f);
}

TEST(Table, FreeSpaceGoesOnlyToColumnsNotHeldFixed)
{
    struct Case {
        uint32_t options;
        float left;
        float width;
    };
    const Case cases[] = {
        {Gui::Table::Fixed, 0, 10},  // extra space unused on the right
        {Gui::Table::Fill, 0, 30},   // the child fills its grown cell
        {Gui::Table::Centre, 10, 10}, // centred at its desired size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        RefPtr<Gui::Table> table = Gui::Table::create();
        RefPtr<Gui::Widget> child = SizedWidget(10, 2);
        // Only the column options vary; the row is held fixed. The table gets 20 units more than
        // the child needs, and Centre puts half of them, 10, on its left.
        table->attach(child.Get(), 0, 0, 1, 1, c.options, Gui::Table::Fixed);
        table->setSize(30, 2);
        EXPECT_FLOAT_EQ(child->windowRect().left, c.left);
        EXPECT_FLOAT_EQ(child->size().x, c.width);
    }
}

TEST(Table, EmptyAndHugeRangesAreRefused)
{
    RefPtr<Gui::Table> table = Gui::Table::create();
    RefPtr<Gui::Widget> child = Gui::Widget::create();
    // The first range is far too wide, the second ends where it begins and so covers no column. A
    // refused child must be left without a parent and the table without a trace of it.
    EXPECT_FALSE(table->attach(child.Get(), 0, 0, 0xFFFFFFFFu, 1));
    EXPECT_FALSE(table->attach(child.Get(), 3, 0, 3, 1));
    EXPECT_EQ(table->getNumChilds(), 0u);
    EXPECT_EQ(child->parentContainer(), nullptr);
}

// The children are added before the container gets its size, so only the resize can bring them to
// their places. Their position is the container's corner or centre itself: at 40 by 30 the bottom
// right child reports 40, 30, with its own 4 by 2 size not subtracted.
TEST(GenericContainer, ChildrenFollowAResizeByTheirPivot)
{
    struct Case {
        _PIVOT pivot;
        float2 expected;
    };
    const Case cases[] = {
        {_PIVOT::BottomRight, {40, 30}},
        {_PIVOT::Center, {20, 15}},
        {_PIVOT::TopLeft, {0, 0}},
    };
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    std::vector<RefPtr<Gui::Widget>> children;
    for (const Case& c : cases) {
        children.push_back(SizedWidget(4, 2));
        container->addChildAnchored(children.back().Get(), c.pivot, 0, false);
    }
    container->setSize(40, 30);
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        const float2 point = children[i]->position();
        EXPECT_FLOAT_EQ(point.x, cases[i].expected.x);
        EXPECT_FLOAT_EQ(point.y, cases[i].expected.y);
        EXPECT_FLOAT_EQ(children[i]->size().x, 4.0f);
    }
}

TEST(GenericContainer, BordersKeepFollowersAtTheirDistance)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    container->setBorderWidth(2, 2, 2, 2);
    container->setSize(20, 20);
    RefPtr<Gui::Widget> child = SizedWidget(4, 4);
    container->addChildAnchored(child.Get(), _PIVOT::BottomRight, 0, false);
    // The anchor lies inside the border: 20 - 2 = 18.
    EXPECT_FLOAT_EQ(child->position().x, 18.0f);
    // Each step starts from the place the last one left, growing, growing by a fraction and then
    // shrinking, so a distance that drifted would show.
    for (float width : {30.0f, 30.5f, 25.0f}) {
        container->setSize(width, 20);
        EXPECT_FLOAT_EQ(child->position().x, width - 2.0f);
    }
}

// Children are kept from the lowest depth to the highest, and those of equal depth in the order
// they were added. Picking goes the other way: all four cover the point 5, 5, so the last pickable
// child answers, which is deep5b once deep10 is switched off.
TEST(GenericContainer, DepthOrdersDrawingAndPicking)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    container->setSize(50, 50);
    RefPtr<Gui::Widget> deep0 = SizedWidget(10, 10);
    RefPtr<Gui::Widget> deep10 = SizedWidget(10, 10);
    RefPtr<Gui::Widget> deep5 = SizedWidget(10, 10);
    RefPtr<Gui::Widget> deep5b = SizedWidget(10, 10);
    container->addChild(deep0.Get(), {0, 0}, 0, false);
    container->addChild(deep10.Get(), {0, 0}, 10, false);
    container->addChild(deep5.Get(), {0, 0}, 5, false);
    container->addChild(deep5b.Get(), {0, 0}, 5, false);
    const Gui::Widget* expected[] = {deep0.Get(), deep5.Get(), deep5b.Get(), deep10.Get()};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(container->getChild(i), expected[i]) << i;
    EXPECT_EQ(container->childAt({5, 5}).Get(), deep10.Get());
    deep10->switchPickable(false);
    EXPECT_EQ(container->childAt({5, 5}).Get(), deep5b.Get());
}

// The last argument of addChild decides whether a child counts for the container's size. The
// fitted one reaches 5 + 10 = 15 by 4 + 6 = 10, and after its growth 5 + 20 = 25. The loose one is
// larger, yet neither adding nor removing it changes anything.
TEST(GenericContainer, FitChildrenGrowTheContainerAndTheirRemovalShrinksIt)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    RefPtr<Gui::Widget> fitted = SizedWidget(10, 6);
    RefPtr<Gui::Widget> loose = SizedWidget(30, 30);
    container->addChild(fitted.Get(), {5, 4}, 0, true);
    ExpectRect(container->windowRect(), {0, 0, 15, 10});
    container->addChild(loose.Get(), {0, 0}, 0, false);
    ExpectRect(container->windowRect(), {0, 0, 15, 10});

    fitted->setSizeRequest(20, 6); // a fitted child that grows takes the container along
    ExpectRect(container->windowRect(), {0, 0, 25, 10});

    container->removeChild(loose.Get());
    ExpectRect(container->windowRect(), {0, 0, 25, 10});
    container->removeChild(fitted.Get());
    ExpectRect(container->windowRect(), {0, 0, 0, 0});
}

// The size comes from the widest child and the highest one, which need not be the same: 8 + 2 for
// the borders by 4 + 2. Inside them every child gets the same rectangle, whatever its own size.
// Lower layers come first, and equal layers keep the order of adding.
TEST(StretchingContainer, LayersStackAndEveryChildFillsTheChamber)
{
    RefPtr<Gui::StretchingContainer> container = Gui::StretchingContainer::create();
    container->setBorderWidth(1, 1, 1, 1);
    RefPtr<Gui::Widget> top = SizedWidget(4, 4);
    RefPtr<Gui::Widget> bottom = SizedWidget(8, 2);
    RefPtr<Gui::Widget> bottomLater = SizedWidget(2, 2);
    container->addChild(top.Get(), 5);
    container->addChild(bottom.Get(), 1);
    container->addChild(bottomLater.Get(), 1);
    EXPECT_EQ(container->getChild(0), bottom.Get());
    EXPECT_EQ(container->getChild(1), bottomLater.Get());
    EXPECT_EQ(container->getChild(2), top.Get());
    ExpectRect(container->windowRect(), {0, 0, 10, 6});
    for (const auto& child : {top, bottom, bottomLater})
        ExpectRect(child->windowRect(), {1, 1, 9, 5});
    EXPECT_EQ(container->childAt({90, 90}).Get(), top.Get()) << "the point is not tested";
}

TEST(DebugLayer, CoversTheScreenAndHoldsTheConsolePlace)
{
    RefPtr<Gui::DebugLayer> layer = Gui::DebugLayer::create();
    EXPECT_FLOAT_EQ(layer->getDesiredSize().x, 100.0f);
    ASSERT_TRUE(layer->getDebugger());
    // Left, top, right and bottom, so the console's place is 95 wide and 40 high.
    ExpectRect(layer->getDebugger()->windowRect(), {1, 5, 96, 45});
}

TEST(Table, ACellChangedWhileTheTableIsPlacedIsLaidOutAfresh)
{
    // A child that takes a neighbour in when it is resized, as a scrolling
    // window takes its bars in when its view shrinks.
    RefPtr<Gui::Table> table = Gui::Table::create();
    RefPtr<Gui::Widget> first = guitest::SizedWidget(10, 10);
    RefPtr<Gui::Widget> second = guitest::SizedWidget(10, 10);
    RefPtr<Gui::Widget> added = guitest::SizedWidget(10, 10);
    table->attach(first.Get(), 0, 0, 1, 1);
    table->attach(second.Get(), 1, 0, 2, 1);
    first->signalSizeChange.connect([&] {
        // The new layout resizes this child again, so the check for a parent keeps the handler
        // from attaching the widget twice.
        if (!added->parentContainer())
            table->attach(added.Get(), 2, 0, 3, 1);
    });
    table->setSizeRequest(60, 10);
    EXPECT_EQ(added->parentContainer(), table.Get());
    // Three columns share 60, which makes 20 each and puts the third at 40. Sizes worked out for
    // two columns before the handler ran would not give this.
    EXPECT_FLOAT_EQ(added->windowRect().left, 40.0f);
    EXPECT_FLOAT_EQ(added->size().x, 20.0f);
    EXPECT_FLOAT_EQ(first->size().x, 20.0f);
}
