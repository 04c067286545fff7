/*
 * Exercises the container widgets through their public calls: borders, chamber and clip
 * rectangles, hover and click events, and who holds whom. Most tests build a small tree, act on
 * it, and then compare rectangles or a log of events in order. The event tests drive a stub
 * cursor, because picking a child depends on where the cursor stands as well as on the event sent.
 * In the logs "on:" marks a widget's own handler and "sig:" its signal, with the widget's name in
 * front when it was given one.
 */
#include "GuiTestSupport.h"

#include "LogCapture.h"

#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Gui::_PIVOT;
using Gui::Rect;
using guitest::EventLog;
using guitest::ExpectRect;
using guitest::SizedWidget;
using guitest::Recording;

namespace {

// A generic container at a fixed place, without notifications on the way.
RefPtr<Gui::GenericContainer> PlacedContainer(const Rect& rect)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    // The lock spans setRect alone and is off again before the container is handed out, so tests
    // receive it unlocked.
    container->setGeometryLock(true);
    container->setRect(rect);
    container->setGeometryLock(false);
    return container;
}

} // namespace

// The chamber is the container's rectangle less its borders, and a child is clipped to that
// chamber cut down further by the clip areas above it.
TEST(Container, ChamberAndClipFollowTheBorders)
{
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    // The widths run left, top, right, bottom. With the rectangle 10, 10, 50, 40 below, the
    // chamber is 10 + 1, 10 + 2, 50 - 3, 40 - 4.
    container->setBorderWidth(1, 2, 3, 4);
    container->setGeometryLock(true);
    container->setRect({10, 10, 50, 40});
    ExpectRect(container->chamberRect(), {11, 12, 47, 36});
    EXPECT_FLOAT_EQ(container->topLeftChamberOffset().x, 1.0f);
    EXPECT_FLOAT_EQ(container->topLeftChamberOffset().y, 2.0f);

    // Ten units taller than before, so the clip's bottom edge becomes 50 - 4 = 46 while the other
    // three edges stay.
    container->setRect({10, 10, 50, 50});
    RefPtr<Gui::Widget> child = Gui::Widget::create();
    container->addChild(child.Get(), {5, 5}, 0, false);
    ExpectRect(child->clipRect(), {11, 12, 47, 46});
    // A widget without a parent has nothing to cut it and gets the whole 100 x 100 screen.
    ExpectRect(Gui::Widget::create()->clipRect(), {0, 0, 100, 100});

    // A grandparent's clip area cuts the parent's client area.
    RefPtr<Gui::GenericContainer> outer = PlacedContainer({0, 0, 30, 30});
    // The outer container has no borders and ends at 30, so the right edge 47 and the bottom edge
    // 46 are both cut to 30. The left and top edges, 11 and 12, already lie inside it.
    outer->addChild(container.Get(), {10, 10}, 0, false);
    ExpectRect(child->clipRect(), {11, 12, 30, 30});
}

// A bin is as large as its child plus its borders, so a border change has to both resize the bin
// and move the child to the new chamber corner.
TEST(Container, BorderChangesResizeAndPlaceTheChildrenAgain)
{
    RefPtr<Gui::Bin> bin = Gui::Bin::create();
    RefPtr<Gui::Widget> child = SizedWidget(10, 5);
    bin->setChild(child.Get());
    int chamberChanges = 0;
    bin->signalChamberSizeChange.connect([&] { ++chamberChanges; });

    bin->setBorderWidth(0, 0, 0, 0);
    EXPECT_EQ(chamberChanges, 0) << "equal widths change nothing";

    bin->setBorderWidth(1, 2, 3, 4);
    // At least one signal is asked for, not an exact count: the test leaves open how many steps
    // the resize takes.
    EXPECT_GE(chamberChanges, 1);
    // The width is 10 + 1 + 3 = 14 and the height 5 + 2 + 4 = 11. The child keeps its size and
    // starts at the left and top borders, (1, 2).
    ExpectRect(bin->windowRect(), {0, 0, 14, 11});
    ExpectRect(child->windowRect(), {1, 2, 11, 7});
}

TEST(Container, ReleasesCloseTogetherDoubleClickTheContainerItself)
{
    struct Case {
        float dx;
        int doubleClicks;
    };
    guitest::RealTimeClock clock;
    guitest::CursorStub cursor;
    for (const Case& c : {Case{1.5f, 0}, Case{0.5f, 1}}) {
        SCOPED_TRACE(c.dx);
        EventLog log;
        // A new container for each case: it has no earlier release to pair with, although the
        // clock is set back from 20.3 to 20.0.
        auto container = Recording<Gui::GenericContainer>::create(log, "");
        cursor.position = {10, 10};
        clock.set(20.0f);
        container->send(Gui::WidgetEvent::LButtonRelease);
        cursor.position = {10 + c.dx, 10};
        clock.set(20.3f);
        // Drops what the first release logged, so the counts below belong to the second one.
        log.clear();
        container->send(Gui::WidgetEvent::LButtonRelease);
        const int signalled = int(std::count(log.begin(), log.end(), "sig:DoubleClick"));
        EXPECT_EQ(signalled, c.doubleClicks);
        // The container signals its double click without running its own handler for it.
        EXPECT_EQ(std::count(log.begin(), log.end(), "on:DoubleClick"), 0);
    }
}

// Moving from one child to another tells the old one before the new one, and each widget runs its
// handler before its signal.
TEST(Container, HoverSendsLeaveBeforeEnterAndLeaveOnLeavingTheContainer)
{
    guitest::CursorStub cursor;
    EventLog log;
    RefPtr<Gui::GenericContainer> root = PlacedContainer({0, 0, 100, 100});
    RefPtr<Gui::GenericContainer> inner = PlacedContainer({0, 0, 50, 50});
    root->addChild(inner.Get(), {0, 0}, 0, false);
    auto a = Recording<Gui::Widget>::create(log, "A");
    auto b = Recording<Gui::Widget>::create(log, "B");
    a->setSizeRequest(10, 10);
    b->setSizeRequest(10, 10);
    inner->addChild(a.Get(), {0, 0}, 0, false);
    inner->addChild(b.Get(), {20, 0}, 0, false);

    // Keeps the stub cursor and the event at the same point; the root then passes the move down to
    // the inner container.
    auto move = [&](float x, float y) {
        cursor.position = {x, y};
        root->sendMouseMove(x, y);
    };
    // Rests on A first. That move's own events are cleared, so the next log holds just the change
    // from A to B, which spans x from 20 to 30.
    move(5, 5);
    log.clear();
    move(25, 5);
    EXPECT_EQ(log, (EventLog{"A.on:MouseLeave", "A.sig:MouseLeave", "B.on:MouseEnter", "B.sig:MouseEnter"}));

    log.clear();
    // The point is outside the inner 50 x 50 container but inside the 100 x 100 root, so the inner
    // container must learn from its parent that the pointer has left.
    move(80, 80); // out of the inner container: only the root sees the move
    EXPECT_EQ(log, (EventLog{"B.on:MouseLeave", "B.sig:MouseLeave"}));
    EXPECT_FALSE(inner->hoveredChild());
}

// A child taken out while the pointer rests on it is hovered no more at
// once: the container keeps no reference to it until the next move.
TEST(Container, AHoveredChildTakenOutIsLetGoAtOnce)
{
    using Add = std::function<void(Gui::Container&, Gui::Widget&)>;
    // Each case pairs a container of 50 x 50 with its own way of adding a child, since the
    // containers share no common add call. The child must end up under the point (5, 5).
    const struct {
        const char* name;
        std::function<RefPtr<Gui::Container>()> make;
        Add add;
    } cases[] = {
        {"generic", [] { return RefPtr<Gui::Container>(PlacedContainer({0, 0, 50, 50}).Get()); },
         [](Gui::Container& c, Gui::Widget& w) { static_cast<Gui::GenericContainer&>(c).addChild(&w, {0, 0}, 0, false); }},
        {"box",
         [] {
             RefPtr<Gui::VBox> box = Gui::VBox::create();
             box->setRect({0, 0, 50, 50});
             return RefPtr<Gui::Container>(box.Get());
         },
         [](Gui::Container& c, Gui::Widget& w) { static_cast<Gui::Box&>(c).packEnd(&w, true, Gui::Box::Expand, 0, 0); }},
        {"bin",
         [] {
             RefPtr<Gui::Bin> bin = Gui::Bin::create();
             bin->setRect({0, 0, 50, 50});
             return RefPtr<Gui::Container>(bin.Get());
         },
         [](Gui::Container& c, Gui::Widget& w) { static_cast<Gui::Bin&>(c).setChild(&w); }},
    };
    guitest::CursorStub cursor;
    cursor.position = {5, 5};
    for (const auto& c : cases) {
        // The child can go from either end: the container clears itself, or the child unparents
        // itself. Both must drop the hover reference.
        for (const bool bClear : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bClear ? ", cleared" : ", unparented"));
            RefPtr<Gui::Container> container = c.make();
            RefPtr<Gui::Widget> child = Gui::Widget::create();
            child->setSizeRequest(10, 10);
            c.add(*container, *child);
            container->sendMouseMove(5, 5);
            // Without a hover to begin with, the checks after the removal would pass without
            // proving anything.
            ASSERT_EQ(container->hoveredChild().Get(), child.Get());
            if (bClear)
                container->clear();
            else
                child->unparent();
            EXPECT_FALSE(container->hoveredChild());
            // The one reference left is the test's own variable; a second would mean the container
            // still keeps the child as hovered or as a child.
            EXPECT_EQ(child->GetRefCount(), 1) << "nothing of the container holds it";
        }
    }
}

// The container's handler runs first, then the child under the cursor gets the event, and the
// container's signal comes last.
TEST(Container, EventsReachTheChildUnderTheCursorHandlerFirst)
{
    guitest::CursorStub cursor;
    guitest::FocusHolder focus;
    EventLog log;
    auto container = Recording<Gui::GenericContainer>::create(log, "C");
    container->setRect({0, 0, 40, 40});
    auto child = Recording<Gui::Widget>::create(log, "A");
    child->setSizeRequest(10, 10);
    container->addChild(child.Get(), {0, 0}, 0, false);

    // No child lies at (30, 30), so the container handles the press alone and takes the focus
    // between its handler and its signal.
    cursor.position = {30, 30}; // empty area
    log.clear();
    container->send(Gui::WidgetEvent::LButtonPress);
    EXPECT_EQ(log, (EventLog{"C.on:LButtonPress", "C.on:TakeFocus", "C.sig:TakeFocus", "C.sig:LButtonPress"}));
    EXPECT_EQ(focus.focused, container.Get());

    cursor.position = {5, 5};
    log.clear();
    container->sendWheel(3);
    // The child's handler and signal are nested between the container's own two, and the step
    // count 3 arrives unchanged at both.
    EXPECT_EQ(log, (EventLog{"C.on:Wheel3", "A.on:Wheel3", "A.sig:Wheel3", "C.sig:Wheel3"}));

    child->hide(); // invisible children are not picked
    log.clear();
    container->sendWheel(1);
    EXPECT_EQ(log, (EventLog{"C.on:Wheel1", "C.sig:Wheel1"}));
}

// A child must not keep a pointer to a container that has let it go, whichever way that happened.
// Each case puts the child in a container, removes it in one way, destroys the container and then
// asks the child for its parent.
TEST(Container, ChildrenLetGoForgetTheirContainer)
{
    using Remove = std::function<void(Gui::Container&, Gui::Widget&)>;
    struct Case {
        const char* name;
        std::function<RefPtr<Gui::Container>(Gui::Widget&)> make;
        Remove remove;
    };
    const Remove removeChild = [](Gui::Container& c, Gui::Widget& w) { c.removeChild(&w); };
    const Remove clear = [](Gui::Container& c, Gui::Widget&) { c.clear(); };
    const auto inBin = [](Gui::Widget& w) {
        RefPtr<Gui::Bin> bin = Gui::Bin::create();
        bin->setChild(&w);
        // The returned pointer takes its own reference before the local one goes out of scope, so
        // the container outlives this function.
        return RefPtr<Gui::Container>(bin.Get());
    };
    const auto inBox = [](Gui::Widget& w) {
        RefPtr<Gui::VBox> box = Gui::VBox::create();
        box->packEnd(&w, false, Gui::Box::Shrink, 0, 0);
        return RefPtr<Gui::Container>(box.Get());
    };
    const auto inTable = [](Gui::Widget& w) {
        RefPtr<Gui::Table> table = Gui::Table::create();
        table->attach(&w, 0, 0, 1, 1);
        return RefPtr<Gui::Container>(table.Get());
    };
    const auto inStretching = [](Gui::Widget& w) {
        RefPtr<Gui::StretchingContainer> sc = Gui::StretchingContainer::create();
        sc->addChild(&w, 0);
        return RefPtr<Gui::Container>(sc.Get());
    };
    const auto inGeneric = [](Gui::Widget& w) {
        RefPtr<Gui::GenericContainer> gc = Gui::GenericContainer::create();
        gc->addChild(&w, {0, 0}, 0, true);
        return RefPtr<Gui::Container>(gc.Get());
    };
    // Setting another child pushes the first one out of the bin without any call that names it.
    const Remove replaceInBin = [](Gui::Container& c, Gui::Widget&) {
        static_cast<Gui::Bin&>(c).setChild(Gui::Widget::create().Get());
    };
    // The last case has no removal step: there the container's destruction alone has to clear the
    // child's parent.
    const Case cases[] = {
        {"bin removeChild", inBin, removeChild},      {"bin clear", inBin, clear},
        {"bin setChild", inBin, replaceInBin},        {"box removeChild", inBox, removeChild},
        {"box clear", inBox, clear},                  {"table clear", inTable, clear},
        {"stretching clear", inStretching, clear},    {"generic removeChild", inGeneric, removeChild},
        {"generic clear", inGeneric, clear},          {"generic destroyed", inGeneric, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Gui::Widget> child = Gui::Widget::create();
        RefPtr<Gui::Container> container = c.make(*child);
        // Shows that the child was really attached, so the null parent at the end is the result of
        // letting go.
        ASSERT_EQ(child->parentContainer(), container.Get());
        if (c.remove)
            c.remove(*container, *child);
        container.Reset(); // the container is gone
        EXPECT_EQ(child->parentContainer(), nullptr);
        child->unparent(); // must not reach the destroyed container
    }
}

// Valid indexes run from 0 to the count less one. With one child, index 1 is the first refused: it
// yields null and a log message.
TEST(Container, ChildIndexPastTheCountIsRefused)
{
    // Has to exist before the refused call, or the message would not be captured.
    testsupport::LogCapture capture;
    RefPtr<Gui::GenericContainer> container = Gui::GenericContainer::create();
    RefPtr<Gui::Widget> child = Gui::Widget::create();
    container->addChild(child.Get(), {0, 0}, 0, false);
    EXPECT_EQ(container->getChild(0), child.Get());
    EXPECT_EQ(container->getChild(1), nullptr);
    EXPECT_TRUE(capture.Contains("Child index 1"));
    RefPtr<Gui::Bin> bin = Gui::Bin::create();
    EXPECT_EQ(bin->getChild(0), nullptr);
}

// A leaf's new size request travels up through the bin to the box without anyone asking the
// parents to lay out again.
TEST(Container, ChildSizeRequestsClimbToTheTop)
{
    RefPtr<Gui::VBox> top = Gui::VBox::create();
    RefPtr<Gui::Bin> bin = Gui::Bin::create();
    bin->setBorderWidth(1, 1, 1, 1);
    RefPtr<Gui::Widget> leaf = SizedWidget(10, 4);
    bin->setChild(leaf.Get());
    top->packEnd(bin.Get(), false, Gui::Box::Shrink, 0, 0);
    // The bin adds a border of 1 on each side, so 10 x 4 becomes 12 x 6, and the box shrinks
    // around it. After the change below, 20 x 8 becomes 22 x 10 in the same way.
    ExpectRect(top->windowRect(), {0, 0, 12, 6});

    leaf->setSizeRequest(20, 8);
    ExpectRect(bin->windowRect(), {0, 0, 22, 10});
    ExpectRect(top->windowRect(), {0, 0, 22, 10});
    ExpectRect(leaf->windowRect(), {1, 1, 21, 9});
}

// A cycle would make parents and children hold each other without end, so adding a container to
// itself or to one of its descendants is refused and the tree stays as it was.
TEST(Container, AContainerNeverHoldsItselfOrItsAncestors)
{
    testsupport::LogCapture capture;
    RefPtr<Gui::GenericContainer> outer = Gui::GenericContainer::create();
    RefPtr<Gui::Bin> middle = Gui::Bin::create();
    RefPtr<Gui::VBox> inner = Gui::VBox::create();
    outer->addChild(middle.Get(), {0, 0}, 0, false);
    middle->setChild(inner.Get());

    // The chain is outer, middle, inner. The outer container is offered to itself, to its
    // grandchild and to its child, covering every depth of the chain.
    outer->addChild(outer.Get(), {0, 0}, 0, false);
    inner->packEnd(outer.Get(), false, Gui::Box::Shrink, 0, 0);
    middle->setChild(outer.Get());
    RefPtr<Gui::Table> table = Gui::Table::create();
    EXPECT_FALSE(table->attach(table.Get(), 0, 0, 1, 1));

    EXPECT_EQ(outer->getNumChilds(), 1u);
    EXPECT_EQ(inner->getNumChilds(), 0u);
    // The refused setChild must not have thrown out the child the bin already had.
    EXPECT_EQ(middle->getChildWidget(), inner.Get());
    EXPECT_EQ(outer->parentContainer(), nullptr);
    EXPECT_TRUE(capture.Contains("cannot hold itself"));
    // Nothing in the chain is offset from the origin, so the global rectangle still equals the
    // local one.
    guitest::ExpectRect(inner->globalRect(), inner->windowRect());
}
