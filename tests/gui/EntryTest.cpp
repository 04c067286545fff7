// The entry on the real graphics API, whose font measures the text: editing
// keys, Escape and Enter, the caret placed by a click and kept in view by
// scrolling, its blink on the real-time clock, and the pointer put back to
// the arrow on leaving.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"

#include "gui/Cursor.h"
#include "gui/Entry.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::Entry;

// Marks a code as a key instead of a character. Without it 0x2E would be typed as a full stop;
// with it the code is Delete. Likewise 0x24 is Home, 0x23 End, 0x25 and 0x27 the left and right
// arrows, and 0x1B Escape.
constexpr uint32_t kVirtualKey = 0x80000000;

class Entries : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base. The macro ends this SetUp as
        // well, before an entry is made without a working device.
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        entry = Entry::create();
        // 30 units wide, narrow enough for the scrolling test to overflow, and as tall as the
        // entry asks to be.
        entry->setRect({10.0f, 10.0f, 40.0f, 10.0f + entry->getDesiredSize().y});
        entry->signalAccept.connect([this] { ++accepted; });
        entry->signalCancel.connect([this] { ++cancelled; });
    }
    void TearDown() override
    {
        entry.Reset();
        GuiDeviceFixture::TearDown();
    }
    // The text is set before the focus is taken, because Escape returns to the text the entry had
    // at that moment. When the entry already has the focus, FocusHolder ignores the request and
    // sends no second TakeFocus.
    void Start(const char* text)
    {
        entry->getLabel()->setText(text);
        entry->setFocus();
    }
    void Keys(const std::vector<uint32_t>& codes)
    {
        for (uint32_t code : codes)
            entry->sendKeyPress(code);
    }
    std::string Text() const { return entry->getText().c_str(); }
    // Measured with the label's own style and no wrapping, so the expected positions follow the
    // font instead of being written down as numbers.
    float Width(const char* text)
    {
        return m_pRenderer->measureText(*entry->getLabel()->paragraphStyle(), text, Gui::Renderer::kUnlimitedWidth).x;
    }
    // Where the text starts on the screen.
    float TextLeft() const { return entry->getTextHolder()->globalRect().left; }

    // As a member it is connected before SetUp runs, so the setFocus in Start finds someone to
    // grant it.
    guitest::FocusHolder focus;
    RefPtr<Entry> entry;
    int accepted = 0;
    int cancelled = 0;
};

TEST_F(Entries, EditingKeysWorkAtTheCaretAndOnlyWithTheFocus)
{
    struct Case {
        const char* name;
        const char* start;
        int32_t startCaret;
        std::vector<uint32_t> keys;
        const char* text;
        int32_t caret;
    };
    // In the arrows case the caret goes from 1 to 2, stays at 2, then goes to 1, 0 and stays at 0,
    // so the y lands in front of "ab". In the home case Delete removes the a at caret 0 and End
    // moves to 2, the end of "bc".
    const Case cases[] = {
        {"typing at the end, 127 included", "abc", 3, {'x', 127}, "abcx\x7f", 5},
        {"codes outside 32..127 are no characters", "abc", 3, {31, 128, 0x141}, "abc", 3},
        {"typing in the middle", "ac", 1, {'b'}, "abc", 2},
        {"backspace", "abc", 3, {8}, "ab", 2},
        {"delete at the end does nothing", "abc", 3, {kVirtualKey | 0x2E}, "abc", 3},
        {"home, delete, end", "abc", 3, {kVirtualKey | 0x24, kVirtualKey | 0x2E, kVirtualKey | 0x23}, "bc", 2},
        {"arrows are clamped", "ab", 1, {kVirtualKey | 0x27, kVirtualKey | 0x27, kVirtualKey | 0x25, kVirtualKey | 0x25, kVirtualKey | 0x25, 'y'}, "yab", 1},
        {"backspace at the start does nothing", "abc", 0, {8}, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.start);
        entry->setCaretPos(c.startCaret);
        Keys(c.keys);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(entry->getCaretPos(), c.caret);
    }
    // The text expected below is what the last case of the table leaves, so a case added at the
    // end may change it.
    entry->cancelFocus();
    Keys({'z', 8});
    EXPECT_EQ(Text(), "abc") << "keys wait for the focus";
}

TEST_F(Entries, EscapeRestoresTheTextOfFocusTimeAndEnterCommits)
{
    Start("abc");
    Keys({'d', 'e'});
    Keys({kVirtualKey | 0x1B});
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(entry->getCaretPos(), 3);
    EXPECT_EQ(cancelled, 1);

    // The exclamation mark arrives, so Escape has not taken the focus away. Enter is the plain
    // character code 13, without the key bit.
    Keys({'!', 13});
    EXPECT_EQ(accepted, 1);
    EXPECT_STREQ(entry->getCommittedText().c_str(), "abc!");
    // Two backspaces leave "ab", and Escape brings back the committed "abc!" instead of the "abc"
    // of focus time.
    Keys({8, 8, kVirtualKey | 0x1B});
    EXPECT_EQ(Text(), "abc!") << "Enter moved the point Escape returns to";
    EXPECT_EQ(cancelled, 2);
}

TEST_F(Entries, AClickPutsTheCaretOnTheNearestCharacterBoundary)
{
    guitest::CursorStub pointer;
    Start("abcdef");
    const float left = TextLeft();
    // The letter c spans the distance between these two widths. A click at 0.3 of it is nearer to
    // boundary 2, one at 0.7 nearer to boundary 3.
    const float ab = Width("ab"), abc = Width("abc");
    struct Case {
        const char* name;
        float x;
        int32_t caret;
    };
    const Case cases[] = {
        {"nearer to the end of ab", left + ab + 0.3f * (abc - ab), 2},
        {"nearer to the end of abc", left + ab + 0.7f * (abc - ab), 3},
        {"before the text", left - 2.0f, 0},
        {"past the text", left + Width("abcdef") + 5.0f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects 4, so a press that left the caret alone would fail in each of them.
        entry->setCaretPos(4);
        // The press event carries no position; the entry has to ask for the pointer's, which the
        // stub answers. The height of 12 lies just below the entry's top edge at 10.
        pointer.position = {c.x, 12.0f};
        entry->send(Gui::WidgetEvent::LButtonPress);
        EXPECT_EQ(entry->getCaretPos(), c.caret);
        // The two-argument string constructor takes the first c.caret characters, so the caret is
        // expected right behind that prefix.
        EXPECT_NEAR(entry->getCaret()->globalRect().left, left + Width(std::string("abcdef", c.caret).c_str()),
                    1e-4f);
    }
    EXPECT_EQ(focus.focused, entry.Get());
}

TEST_F(Entries, TheCaretIsAsTallAsTheTextAndStaysInViewWhileTheTextScrolls)
{
    const float line = m_pRenderer->measureText(*entry->getLabel()->paragraphStyle(), "fg",
                                                Gui::Renderer::kUnlimitedWidth).y;
    EXPECT_FLOAT_EQ(entry->getCaret()->size().y, line);
    EXPECT_FLOAT_EQ(entry->optimalHeight(-1.0f), line + 2.0f * Entry::kInset);

    Start("");
    // Read before typing, as the fixed frame against which the text's movement is measured.
    const Gui::Rect window = entry->getWindow()->globalRect();
    for (int i = 0; i < 60; ++i)
        Keys({'W'});
    EXPECT_LT(TextLeft(), window.left) << "the start of a long text scrolls out";
    const float caretX = entry->getCaret()->globalRect().left;
    // The caret keeps its place relative to the text although the text now starts left of the
    // window.
    EXPECT_FLOAT_EQ(caretX, TextLeft() + Width(std::string(60, 'W').c_str()));
    EXPECT_NEAR(caretX, window.right, 1.0f) << "the end of the text rests at the right edge";

    Keys({kVirtualKey | 0x24});
    EXPECT_FLOAT_EQ(TextLeft(), window.left) << "Home brings the start back";
    EXPECT_FLOAT_EQ(entry->getCaret()->globalRect().left, window.left);
}

TEST_F(Entries, TheFocusedCaretBlinksEveryHalfSecondOfRealTime)
{
    guitest::RealTimeClock clock;
    EXPECT_FALSE(entry->getCaret()->visibleFlag());
    Start("abc");
    struct Case {
        float seconds;
        bool shown;
    };
    // Counted in half seconds these times fall into steps 0, 1, 2 and 3, and the caret shows in
    // the even ones.
    for (const Case c : {Case{0.2f, true}, Case{0.7f, false}, Case{1.2f, true}, Case{1.9f, false}}) {
        SCOPED_TRACE(c.seconds);
        clock.set(c.seconds);
        // Setting the clock only stores a number and tells no widget, so a frame has to be
        // rendered before the caret's flag can follow it.
        m_pRenderer->beginFrame();
        entry->render(*m_pRenderer);
        EXPECT_EQ(entry->getCaret()->visibleFlag(), c.shown);
    }
    entry->cancelFocus();
    EXPECT_FALSE(entry->getCaret()->visibleFlag());
    // At 0.2 a focused caret would be shown, so its absence here comes from the lost focus and not
    // from the phase of the blink.
    clock.set(0.2f);
    entry->render(*m_pRenderer);
    EXPECT_FALSE(entry->getCaret()->visibleFlag()) << "no blinking without the focus";
}

TEST_F(Entries, LeavingTheEntryGivesThePointerTheArrowBack)
{
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    // The appearance must differ from the arrow, or the change on leaving could not be seen.
    cursor->setAppearance(Gui::Cursor::Hand);
    entry->send(Gui::WidgetEvent::MouseLeave);
    EXPECT_EQ(cursor->getAppearance(), Gui::Cursor::Arrow);
    EXPECT_EQ(cursor->getPreviousAppearance(), Gui::Cursor::Hand);
    EXPECT_EQ(cursor->spriteName(), StringA(Gui::Cursor::spriteNameOf(Gui::Cursor::Arrow)));
}

} // namespace
