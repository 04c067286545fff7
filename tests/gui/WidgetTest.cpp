/*
 * Checks the arithmetic of GUI rectangles and then the behaviour of single widgets: what notifies,
 * in which order, and what a file or an editor write changes. Many tests use a recording widget
 * that writes "on:" entries for its handlers and "sig:" entries for its signals into an EventLog.
 * Those tests usually clear the log after their setup, so that what remains belongs to the step
 * under test. Double clicks are timed by a clock the tests set by hand, and drawing at a foreign
 * place is observed from inside a probe's render.
 */
#include "GuiTestSupport.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include "core/FileSystem.h"
#include "edax/EdaxArchive.h"
#include "gui/Container.h"
#include "gui/GenericContainer.h"
#include "gui/GuiRect.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Gui::_PIVOT;
using Gui::Rect;
using guitest::EventLog;
using guitest::ExpectRect;
using guitest::SizedWidget;
using guitest::Recording;

namespace Gui {
// A widget class of the program's own, for the written class name.
class TestPanel : public Widget {};
} // namespace Gui

TEST(GuiRect, PivotPointsAndPlacementAgree)
{
    struct Case {
        _PIVOT pivot;
        float2 point;
    };
    // Sides are given as left, top, right, bottom, so this is 20 wide and 40 high with its centre
    // at (20, 40). The same two sizes rebuild it from each of its pivot points below.
    const Rect r{10.0f, 20.0f, 30.0f, 60.0f};
    const Case cases[] = {
        {_PIVOT::Center, {20, 40}},      {_PIVOT::TopLeft, {10, 20}},     {_PIVOT::TopCenter, {20, 20}},
        {_PIVOT::TopRight, {30, 20}},    {_PIVOT::MiddleLeft, {10, 40}},  {_PIVOT::MiddleRight, {30, 40}},
        {_PIVOT::BottomLeft, {10, 60}},  {_PIVOT::BottomCenter, {20, 60}}, {_PIVOT::BottomRight, {30, 60}},
        {static_cast<_PIVOT>(9), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pivot));
        const float2 p = r.basicPoint(c.pivot);
        EXPECT_FLOAT_EQ(p.x, c.point.x);
        EXPECT_FLOAT_EQ(p.y, c.point.y);
        // Value 9 is no pivot: it gives the point (0, 0), from which the rectangle cannot be
        // rebuilt. The round trip is therefore checked for 0 to 8 only.
        if (static_cast<uint32_t>(c.pivot) <= 8)
            ExpectRect(Rect::fromBasicPoint(c.point, c.pivot, 20.0f, 40.0f), r);
    }
}

TEST(GuiRect, CornersExpansionAndIntersection)
{
    const Rect r{10, 10, 20, 20};
    EXPECT_EQ(r.rectIn({20, 10, 30, 20}), 2); // one shared edge: its two corners count
    EXPECT_EQ(r.rectIn({12, 12, 18, 18}), 4);
    EXPECT_EQ(r.rectIn({21, 21, 30, 30}), 0);
    // The point (15, 30) lies inside horizontally and below the bottom, so only the bottom moves,
    // from 20 to 30. This form returns a new rectangle, while expand below changes the one it is
    // called on.
    ExpectRect(r.expanded({15, 30}), {10, 10, 15, 30});
    Rect grown = r;
    grown.expand(float2{5, 25});
    ExpectRect(grown, {5, 10, 20, 25});
    // The overlap takes the larger left and top and the smaller right and bottom: 15 over 10, 10
    // over 0, 20 under 40 and 18 under 20.
    ExpectRect(r.intersected({15, 0, 40, 18}), {15, 10, 20, 18});
    // Going global adds this rectangle's left and top, here 10 and 10, and going local subtracts
    // them, so the two calls undo each other.
    ExpectRect(r.toGlobal(Rect{1, 2, 3, 4}), {11, 12, 13, 14});
    ExpectRect(r.toLocal(Rect{11, 12, 13, 14}), {1, 2, 3, 4});
}

TEST(Widget, CenterResizeAndSmallMovesNotifyOnlyRealChanges)
{
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    widget->setRect({0, 0, 10, 10});
    widget->setPivot(_PIVOT::Center);
    log.clear();
    widget->setSize(20, 4);
    // With a centre pivot the middle (5, 5) stays put: 20 wide gives -5 to 15, and 4 high gives 3
    // to 7. The left edge moves, yet only the size change is reported.
    ExpectRect(widget->windowRect(), {-5, 3, 15, 7});
    EXPECT_EQ(log, (EventLog{"on:SizeChange", "sig:SizeChange"}));

    struct Move {
        float dx;
        bool signalled;
    };
    // The limit for reporting a move lies between these two steps. Each one starts from the
    // position just read, so the first, silent step does not add to the second.
    for (const Move m : {Move{0.03f, false}, Move{0.04f, true}}) {
        SCOPED_TRACE(m.dx);
        log.clear();
        const float2 from = widget->position();
        widget->setPosition({from.x + m.dx, from.y});
        EXPECT_FLOAT_EQ(widget->position().x, from.x + m.dx); // stored either way
        EXPECT_EQ(log.empty(), !m.signalled);
        if (m.signalled) {
            EXPECT_EQ(log, (EventLog{"on:PositionChange", "sig:PositionChange"}));
        }
    }
}

TEST(Widget, GeometryLockKeepsEveryChangeSilent)
{
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    log.clear();
    // The lock holds back the handlers and the signals, not the change itself: the new rectangle
    // is stored.
    widget->setGeometryLock(true);
    widget->setRect({5, 5, 50, 50});
    ExpectRect(widget->windowRect(), {5, 5, 50, 50});
    EXPECT_TRUE(log.empty());
}

TEST(Widget, LeftReleasesHalfASecondApartDoubleClick)
{
    struct Case {
        float second;
        float third; // 0: none
        int doubleClicks;
    };
    // The first release comes at 10.0. In the last case the third release is only 0.1 after the
    // second, so it would make another pair if the double click had not used up the second one.
    const Case cases[] = {
        {10.5f, 0.0f, 1},  // exactly the limit
        {10.51f, 0.0f, 0}, // just past it
        {10.5f, 10.6f, 1}, // the clock was reset by the double click
    };
    guitest::RealTimeClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        EventLog log;
        // The clock carries on from case to case, so each case needs a fresh widget that remembers
        // no release of the one before.
        auto widget = Recording<Gui::Widget>::create(log, "");
        int doubleClicks = 0;
        widget->signalDoubleClick.connect([&] { ++doubleClicks; });
        for (float t : {10.0f, c.second, c.third}) {
            if (t == 0.0f)
                continue;
            clock.set(t);
            // Only releases are sent. No press is needed for a double click to be recognised.
            widget->send(Gui::WidgetEvent::LButtonRelease);
        }
        EXPECT_EQ(doubleClicks, c.doubleClicks);
    }
}

// Before any release there is no earlier one to pair with, whatever the
// clock says: unbound, at its zero, or just after it.
TEST(Widget, FirstLeftReleaseIsNeverADoubleClick)
{
    guitest::RealTimeClock clock;
    guitest::CursorStub cursor; // at the origin, where no release has been
    const std::function<RefPtr<Gui::Widget>()> makers[] = {
        [] { return Gui::Widget::create(); },
        [] { return RefPtr<Gui::Widget>(Gui::GenericContainer::create()); },
    };
    // At 0.4 a widget that took an initial time of zero for an earlier release would see a gap
    // under half a second and report a double click.
    for (float now : {FrameValues::kUnboundTime, 0.0f, 0.4f}) {
        for (const auto& make : makers) {
            SCOPED_TRACE(now);
            RefPtr<Gui::Widget> widget = make();
            int doubleClicks = 0;
            widget->signalDoubleClick.connect([&] { ++doubleClicks; });
            clock.set(now);
            widget->send(Gui::WidgetEvent::LButtonRelease);
            EXPECT_EQ(doubleClicks, 0);
        }
    }
}

TEST(Widget, HandlerRunsBeforeSignalAndShowHideNotifyOnChange)
{
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    log.clear();
    widget->show();
    EXPECT_TRUE(log.empty()) << "a visible widget is shown again silently";
    // Of the two hides only the first is a change, so four log entries are expected for three
    // calls.
    widget->hide();
    widget->hide();
    widget->show(true);
    EXPECT_EQ(log, (EventLog{"on:Hide", "sig:Hide", "on:Show", "sig:Show"}));
}

TEST(Widget, HidingTheFocusedWidgetLosesTheFocusFirst)
{
    guitest::FocusHolder holder;
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    widget->setFocus();
    EXPECT_TRUE(widget->inFocus());
    log.clear();
    widget->hide();
    // The focus is given up between the hide handler and the hide signal, so listeners to the
    // signal find the widget already without it.
    EXPECT_EQ(log, (EventLog{"on:Hide", "on:LooseFocus", "sig:LooseFocus", "sig:Hide"}));
    EXPECT_FALSE(holder.focused);
    EXPECT_FALSE(widget->visibleFlag());
}

TEST(Widget, SizeRequestMeetsTheOptimalSize)
{
    struct Case {
        float2 request;
        float2 size;
    };
    const Case cases[] = {
        {{-1, -1}, {0, 0}},
        {{30, -1}, {30, 15}}, // optimal height for width 30
        {{4, 9}, {4, 9}},
    };
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    widget->setHalfHeight();
    // One widget goes through all the cases, so each request has to replace the last. A -1 leaves
    // that side to the optimal size, while in the last case the requested height 9 wins over the 2
    // that half of width 4 would give.
    for (const Case& c : cases) {
        widget->setSizeRequest(c.request);
        EXPECT_FLOAT_EQ(widget->size().x, c.size.x);
        EXPECT_FLOAT_EQ(widget->size().y, c.size.y);
    }
}

TEST(Widget, DefaultFileNameIsTheWrittenClassNameUnderTheGuiFolder)
{
    testsupport::GameDataFolder folder;
    RefPtr<Gui::Widget> plain = Gui::Widget::create();
    RefPtr<Gui::TestPanel> panel = Gui::adoptNew(new Gui::TestPanel);
    // The namespace separator is written as two underscores, which also makes the name usable in a
    // file name.
    EXPECT_EQ(std::string(panel->writtenClassName().c_str()), "Gui__TestPanel");
    EXPECT_EQ(std::string(plain->GetDefaultFileName().c_str()),
              std::string(GetGameDataPath().c_str()) + "GUI\\Gui__Widget.xml");
}

TEST(Widget, FileReadTakesTheRectangleSizeSilentlyAndMissingFlagsKeepDefaults)
{
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    log.clear();
    // The size request is taken from the rectangle: 12 - 2 = 10 wide and 8 - 3 = 5 high. The pivot
    // and both flags are left out of the text on purpose.
    widget->LoadFromString("<root><left val=\"2\"/><top val=\"3\"/><right val=\"12\"/><bottom val=\"8\"/></root>");
    ExpectRect(widget->windowRect(), {2, 3, 12, 8});
    EXPECT_FLOAT_EQ(widget->getSizeRequest().x, 10.0f);
    EXPECT_FLOAT_EQ(widget->getDesiredSize().y, 5.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(widget->visibleFlag());
    EXPECT_TRUE(widget->isPickable());
    EXPECT_EQ(widget->getPivot(), _PIVOT::TopLeft);

    // Zero values are written, so they come back rather than the defaults.
    widget->setPivot(_PIVOT::Center);
    widget->switchPickable(false);
    widget->hide();
    // A new widget starts out visible, pickable and with a top left pivot, the opposite of all
    // three values written, so a match can only come from the text.
    RefPtr<Gui::Widget> copy = Gui::Widget::create();
    copy->LoadFromString(widget->SaveToString().c_str());
    EXPECT_EQ(copy->getPivot(), _PIVOT::Center);
    EXPECT_FALSE(copy->isPickable());
    EXPECT_FALSE(copy->visibleFlag());
}

TEST(Widget, HostilePivotInAFileIsRefused)
{
    testsupport::LogCapture capture;
    RefPtr<Gui::Widget> widget = Gui::Widget::create();
    // 77 is outside the nine pivots, so the value is dropped and the widget keeps the pivot it
    // started with.
    widget->LoadFromString("<root><pivot val=\"77\"/></root>");
    EXPECT_EQ(widget->getPivot(), _PIVOT::TopLeft);
}

TEST(Widget, EditorWriteAppliesTheRectangleWithNotifications)
{
    EventLog log;
    auto widget = Recording<Gui::Widget>::create(log, "");
    // The rectangle is stored under the lock, without notifications, so the ones logged later come
    // from the editor write alone.
    widget->setGeometryLock(true);
    widget->setRect({1, 1, 21, 11});
    widget->setGeometryLock(false);
    log.clear();
    EdaxArchive ar;
    ar.m_pOwner = widget.Get();
    ar.m_dwFlags = EDAX_EDITOR | EDAX_WRITE | EDAX_ONE_ITEM;
    widget->Transfer(ar);
    // The write reports the size before the position, and the size request follows the rectangle's
    // width: 21 - 1 = 20.
    EXPECT_EQ(log, (EventLog{"on:SizeChange", "sig:SizeChange", "on:PositionChange", "sig:PositionChange"}));
    EXPECT_FLOAT_EQ(widget->getSizeRequest().x, 20.0f);
}

namespace {

// Notes where it lies while it is drawn.
class DrawProbe : public Gui::Widget {
public:
    void render(Gui::Renderer&) override
    {
        // Both rectangles are noted during the draw because renderAt puts the old place back
        // before it returns.
        drawnAt = globalRect();
        clippedTo = clipRect();
    }
    Rect drawnAt;
    Rect clippedTo;
};

} // namespace

TEST(Widget, RenderAtDrawsAtTheForeignPlaceAndPutsEverythingBack)
{
    EventLog log;
    auto owner = Recording<Gui::Widget>::create(log, "");
    RefPtr<DrawProbe> probe = Gui::adoptNew(new DrawProbe);
    probe->setPivot(_PIVOT::BottomRight);
    probe->setRect({0, 0, 10, 4});
    int notifications = 0;
    probe->signalPositionChange.connect([&] { ++notifications; });
    probe->signalSizeChange.connect([&] { ++notifications; });

    // The renderer is only handed through; the probe never touches it.
    alignas(std::max_align_t) unsigned char rendererStorage[64] = {};
    auto& renderer = *reinterpret_cast<Gui::Renderer*>(rendererStorage);
    // The second pass would land elsewhere if the first had left anything changed.
    for (int pass = 0; pass < 2; ++pass) {
        probe->renderAt({20, 20, 60, 50}, {30, 25}, renderer);
        // The point (30, 25) is where the bottom right pivot goes, so a 10 by 4 widget covers 20
        // to 30 across and 21 to 25 down. The first argument only limits the clipping.
        ExpectRect(probe->drawnAt, {20, 21, 30, 25});
        ExpectRect(probe->clippedTo, {20, 20, 60, 50});
        ExpectRect(probe->windowRect(), {0, 0, 10, 4});
        EXPECT_EQ(probe->parentContainer(), nullptr);
    }
    EXPECT_EQ(notifications, 0);
}
