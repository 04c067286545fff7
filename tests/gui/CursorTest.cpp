/*
 * Tests the pointer widget from its state up to its pixels. The plain tests cover the button
 * flags, the recorded and shown looks, the global queries for the current cursor, and the buddy
 * widget carried along with the pointer. The tests on the device fixture draw frames, always in
 * the order begin, render, flush, and check the colours in the back buffer and the number of
 * allocations. The two queries are shared by the whole program, so a newly made cursor changes
 * what they answer.
 */
#include "AllocationCounter.h"
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"

#include "gui/Cursor.h"
#include "gui/GenericContainer.h"

#include <gtest/gtest.h>

#include <string>

using Gui::Cursor;
using Gui::WidgetEvent;

namespace {

// The expected state of the buttons in the order left, right, middle, which is the order of the
// initialisers in the step table.
struct Flags {
    bool left, right, middle;
};

void ExpectFlags(const Cursor& cursor, Flags expected)
{
    EXPECT_EQ(cursor.isLMousePressed(), expected.left);
    EXPECT_EQ(cursor.isRMousePressed(), expected.right);
    EXPECT_EQ(cursor.isMMousePressed(), expected.middle);
}

TEST(Cursor, EachButtonsFlagFollowsOnlyItsOwnPressAndRelease)
{
    struct Step {
        WidgetEvent event;
        Flags after;
    };
    // The presses pile up until all three are held, and the releases come in another order, so a
    // release that cleared a neighbour's flag would show. After the left release, for example,
    // right and middle must still be down.
    const Step steps[] = {
        {WidgetEvent::LButtonPress, {true, false, false}},
        {WidgetEvent::RButtonPress, {true, true, false}},
        {WidgetEvent::MButtonPress, {true, true, true}},
        {WidgetEvent::LButtonRelease, {false, true, true}},
        {WidgetEvent::MButtonRelease, {false, true, false}},
        {WidgetEvent::RButtonRelease, {false, false, false}},
    };
    RefPtr<Cursor> cursor = Cursor::create();
    ExpectFlags(*cursor, {false, false, false});
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.event));
        cursor->send(step.event);
        ExpectFlags(*cursor, step.after);
    }
}

// Two things are kept apart here: the recorded appearance, which accepts any number, and the
// sprite, which changes only for a number that has a look.
TEST(Cursor, AppearanceRecordsEveryValueButOnlyLooksChangeTheSprite)
{
    RefPtr<Cursor> cursor = Cursor::create();
    EXPECT_EQ(cursor->getAppearance(), Cursor::Arrow);
    EXPECT_EQ(cursor->spriteName(), StringA("Cursor.Arrow"));

    cursor->setAppearance(Cursor::Hand);
    EXPECT_EQ(cursor->spriteName(), StringA("Cursor.IHand"));
    EXPECT_EQ(cursor->getPreviousAppearance(), Cursor::Arrow);

    // No look has the number 12. It is recorded and Hand moves to the previous value, but the hand
    // sprite stays.
    cursor->setAppearance(12);
    EXPECT_EQ(cursor->getAppearance(), 12);
    EXPECT_EQ(cursor->getPreviousAppearance(), Cursor::Hand);
    EXPECT_EQ(cursor->spriteName(), StringA("Cursor.IHand")) << "no look of that number";

    // Shown without being recorded; the hot spot stays the top-left corner.
    cursor->setPivot(Gui::_PIVOT::Center);
    // Changes the sprite alone: the recorded value is still 12 afterwards.
    cursor->applyAppearance(Cursor::NavpDel);
    EXPECT_EQ(cursor->spriteName(), StringA("Cursor.INavpointsDelete"));
    EXPECT_EQ(cursor->getAppearance(), 12);
    EXPECT_EQ(cursor->getPivot(), Gui::_PIVOT::TopLeft);

    EXPECT_EQ(Cursor::spriteNameOf(Cursor::KeepHand), StringA("Cursor.IKeepHand"));
    // A number without a look gives an empty name.
    EXPECT_EQ(Cursor::spriteNameOf(-1), StringA());
}

TEST(Cursor, TheLastInitialisedCursorAnswersBothQueriesFromTheMiddleOfTheScreen)
{
    RefPtr<Cursor> first = Cursor::create();
    EXPECT_EQ(Gui::cursorQuery().emit(), RefPtr<Gui::Widget>(first));
    // A new cursor starts at the middle of the 100 x 100 screen.
    EXPECT_EQ(Gui::cursorPosition(), (float2{50.0f, 50.0f}));

    // Creating the second cursor takes the queries over. The first one still moves, but its
    // position no longer reaches them.
    RefPtr<Cursor> second = Cursor::create();
    first->setPosition({10.0f, 20.0f});
    second->setPosition({30.0f, 40.0f});
    EXPECT_EQ(Gui::cursorQuery().emit(), RefPtr<Gui::Widget>(second));
    EXPECT_EQ(Gui::cursorPosition(), (float2{30.0f, 40.0f}));

    // A cursor that is gone answers no more.
    second = nullptr;
    // The first cursor is still alive here, yet it does not take over again: the widget query
    // yields null and the position is zero.
    EXPECT_EQ(Gui::cursorQuery().emit(), RefPtr<Gui::Widget>());
    EXPECT_EQ(Gui::cursorPosition(), (float2{0.0f, 0.0f}));
}

// The buddy is placed at the pointer's position plus the sprite's size, so its corner touches the
// sprite's lower right corner.
TEST(Cursor, TheBuddyLeavesItsContainerAndFollowsThePointerUntilDropped)
{
    RefPtr<Gui::GenericContainer> panel = Gui::GenericContainer::create();
    RefPtr<Gui::Widget> hint = guitest::SizedWidget(5, 2);
    panel->addChild(hint.Get(), {1.0f, 1.0f}, 0.0f, false);
    ASSERT_EQ(hint->parentContainer(), panel.Get());

    RefPtr<Cursor> cursor = Cursor::create();
    // Takes the widget out of its panel, which would otherwise go on placing it as a child.
    cursor->setBuddy(hint.Get());
    EXPECT_EQ(hint->parentContainer(), nullptr);
    EXPECT_EQ(cursor->getBuddy(), hint.Get());
    EXPECT_EQ(hint->position(), cursor->position() + cursor->spriteSize());

    cursor->setPosition({20.0f, 30.0f});
    EXPECT_EQ(hint->position(), (float2{20.0f, 30.0f} + cursor->spriteSize()));

    // Dropping the buddy leaves it where it last stood: the move to (60, 70) is the pointer's
    // alone, and the hint stays at its place for (20, 30).
    cursor->setBuddy(nullptr);
    cursor->setPosition({60.0f, 70.0f});
    EXPECT_EQ(cursor->position(), (float2{60.0f, 70.0f}));
    EXPECT_EQ(hint->position(), (float2{20.0f, 30.0f} + cursor->spriteSize()));
}

// The game's pointer looks read back from the 64 x 64 back buffer (0.64
// pixels a unit): each look's wedge has its tip on the hot spot and the
// size of its texels, wherever the pointer is moved.
class CursorOnScreen : public guitest::GuiDeviceFixture {};

TEST_F(CursorOnScreen, ThePointerIsDrawnFromItsHotSpotAtItsSpritesSizeAfterEveryMove)
{
    struct Move {
        float2 point;
        int32_t appearance;
        uint32_t rgb;
    };
    // The points fall on whole pixels at 0.64 pixels a unit: (32, 32), (8, 16) and (40, 24). The
    // probes below can therefore be fixed offsets from the tip.
    const Move moves[] = {
        {{50.0f, 50.0f}, Cursor::Arrow, 0xFFFFFF},
        {{12.5f, 25.0f}, Cursor::NavpAdd, 0x00FF00},
        {{62.5f, 37.5f}, Cursor::Shield, 0x00FFFF},
    };
    RefPtr<Cursor> cursor = Cursor::create();
    for (const Move& move : moves) {
        SCOPED_TRACE(move.appearance);
        cursor->setAppearance(move.appearance);
        cursor->setPosition(move.point);
        // Fifteen pixels: the sixteen texels less the half texel kept off
        // each edge.
        EXPECT_NEAR(cursor->spriteSize().y * 0.64f, 15.0f, 0.01f);
        Begin();
        cursor->render(*m_pRenderer);
        const dxut::BmpImage shown = FlushAndShow();
        const int x = int(move.point.x * 0.64f), y = int(move.point.y * 0.64f);
        EXPECT_EQ(shown.PixelRgb(x + 1, y + 3), move.rgb) << "just inside the tip";
        EXPECT_EQ(shown.PixelRgb(x + 1, y + 13), move.rgb) << "down the left edge";
        EXPECT_EQ(shown.PixelRgb(x - 2, y - 2), 0u) << "nothing above and left of the hot spot";
        EXPECT_EQ(shown.PixelRgb(x + 1, y - 2), 0u);
        // Near the tip the wedge is still narrow, so ten pixels to the right is background
        // although it is within the image's width.
        EXPECT_EQ(shown.PixelRgb(x + 10, y + 1), 0u) << "right of the wedge";
        EXPECT_EQ(shown.PixelRgb(x + 1, y + 18), 0u) << "below the image";
    }
    cursor->hide();
    Begin();
    cursor->render(*m_pRenderer);
    // Read before the flush, while the queue still shows what render added.
    EXPECT_EQ(m_pRenderer->queuedQuads(), 0u) << "a hidden pointer draws nothing";
    FlushAndShow();
}

TEST_F(CursorOnScreen, MovingTheMouseChangingLooksAndDrawingAllocateNothing)
{
    RefPtr<Cursor> cursor = Cursor::create();
    // One frame with two look changes, a move and a draw. It flushes directly instead of reading
    // the picture back, which would add work that is not being measured.
    auto frame = [&](int i) {
        Begin();
        cursor->applyAppearance(i % 10);
        cursor->setAppearance((i + 3) % 10);
        cursor->setPosition({float(i % 90), float(i % 70)});
        cursor->render(*m_pRenderer);
        m_pRenderer->flush();
    };
    // Ten frames warm up: both i % 10 and (i + 3) % 10 run through all ten looks, so whatever is
    // set up on first use is done before counting starts.
    for (int i = 0; i < 10; ++i)
        frame(i);
    testsupport::AllocationWindow window;
    for (int i = 0; i < 100; ++i)
        frame(i);
    // Counting stops before the expectation, so the test framework's own allocations stay out of
    // the result.
    const int allocations = window.Stop();
    EXPECT_EQ(allocations, 0);
    if (allocations)
        testsupport::PrintFirstAllocation();
}

} // namespace
