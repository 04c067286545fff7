// The edit box's construction, typing rules, caret, filter, limit, password
// mask, focus and layout, driven by key codes as the framework hands them to
// the focused widget.
#include "GuiTestSupport.h"

#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::EditBox;

// The top bit marks a virtual key. Without it the low byte is taken as a character, which is how
// Backspace and Enter arrive below as 8 and 13.
constexpr uint32_t kVk = 0x80000000;
constexpr uint32_t kLeft = kVk | 0x25;
constexpr uint32_t kRight = kVk | 0x27;
constexpr uint32_t kDelete = kVk | 0x2E;
constexpr uint32_t kEscape = kVk | 0x1B;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kEnter = 13;

class EditBoxKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = EditBox::create();
        box->m_signalEditEnd.connect([this] { ++finished; });
    }
    // The box gets the focus through a press, as from a user, and that also moves the caret to the
    // end. A test that needs another caret position must set it after this call.
    void Focus() { box->send(Gui::WidgetEvent::LButtonPress); }
    void Type(const std::string& keys)
    {
        // The cast to uint8_t matters where char is signed: '\x80' would otherwise widen to
        // 0xFFFFFF80, whose top bit turns the character into a virtual key.
        for (char c : keys)
            box->sendKeyPress(uint8_t(c));
    }
    std::string Shown() const { return box->getLabel()->getText().c_str(); }

    guitest::FocusHolder focus;
    RefPtr<EditBox> box;
    int finished = 0;
};

// A box as its constructor leaves it, before init builds its parts.
class BareEditBox : public EditBox {
public:
    // A public constructor lets the test make a box directly, without going through create().
    BareEditBox() = default;
};

TEST(EditBox, ConstructionLeavesThePartsToInitWhichAppliesTheDefaultFamily)
{
    RefPtr<BareEditBox> bare(new BareEditBox);
    EXPECT_FALSE(bare->getLabel());
    EXPECT_FALSE(bare->getChildWidget());
    EXPECT_TRUE(bare->getFamily().IsEmpty());
    EXPECT_FLOAT_EQ(bare->getStrokeWidth(), 0.03f);
    EXPECT_EQ(bare->getCaretPos(), 0u);
    EXPECT_EQ(bare->getMaxCharCount(), 0xFFFFFFFFu);
    EXPECT_FALSE(bare->getPasswordMode());
    EXPECT_TRUE(bare->getText().IsEmpty());
    // The text is kept only once there is a label, so a call before init is silently lost.
    bare->setText("ignored without a label");
    EXPECT_TRUE(bare->getText().IsEmpty());

    RefPtr<EditBox> box = EditBox::create();
    EXPECT_STREQ(box->getFamily().c_str(), "NewMenu.EditBox");
    EXPECT_FLOAT_EQ(box->getStrokeWidth(), 0.03f);
    ASSERT_TRUE(box->getLabel());
    EXPECT_STREQ(box->getLabel()->getStyle().c_str(), "NewMenu.EditBox.Font");
    // The label's style follows the family, as the family's name with ".Font" added, so changing
    // one must update the other.
    box->setFamily("Chat");
    EXPECT_STREQ(box->getLabel()->getStyle().c_str(), "Chat.Font");
}

TEST_F(EditBoxKeys, ANewBoxTakesEveryCharacterUnmaskedAndWithoutLimit)
{
    Focus();
    // The bytes from 0x7F up check that nothing is refused as non-ASCII, and '|' checks that the
    // caret's own sign can still be typed as text. The display text is compared because it carries
    // no caret.
    const std::string all = "az AZ09!~|*\x7f\x80\xff";
    Type(all);
    EXPECT_EQ(std::string(box->getText().c_str()), all);
    EXPECT_EQ(std::string(box->getDisplayText().c_str()), all);
    EXPECT_EQ(box->getCaretPos(), all.size());
}

TEST_F(EditBoxKeys, KeysEditTheTextAtTheCaretWhichIsDrawnIntoTheLabel)
{
    struct Case {
        const char* name;
        const char* start;
        uint32_t caret;
        std::vector<uint32_t> keys;
        const char* text;
        uint32_t caretAfter;
        const char* shown;
    };
    // In the low byte case, kVk | 0x4425 ends in 0x25 and so counts as Left, moving the caret from
    // 2 to 1. Then 0x4400 | 'x' types x there, giving "axb" with the caret at 2. In the last case
    // 0x100 has a low byte of zero and types nothing. The '|' in each shown text is the drawn
    // caret.
    const Case cases[] = {
        {"typing at the end", "", EditBox::kCaretAtEnd, {'A', 'b', '1'}, "Ab1", 3, "Ab1|"},
        {"typing in the middle", "ac", 1, {'b'}, "abc", 2, "ab|c"},
        {"backspace before the caret", "abc", 2, {kBackspace}, "ac", 1, "a|c"},
        {"backspace at the start", "abc", 0, {kBackspace}, "abc", 0, "|abc"},
        {"delete after the caret", "abc", 1, {kDelete}, "ac", 1, "a|c"},
        {"delete at the end", "abc", 3, {kDelete}, "abc", 3, "abc|"},
        {"arrows, clamped at both ends", "ab", 1, {kLeft, kLeft, kRight, kRight, kRight}, "ab", 2, "ab|"},
        {"only the low byte counts", "ab", 2, {kVk | 0x4425, 0x4400 | 'x'}, "axb", 2, "ax|b"},
        {"other virtual keys are ignored", "ab", 1, {kVk | 0x24, kVk | 'A'}, "ab", 1, "a|b"},
        {"a zero byte is never typed", "ab", 2, {0, 0x100}, "ab", 2, "ab|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus has to come before setText, because the press puts the caret at the end and
        // would undo the case's starting position.
        Focus();
        box->setText(c.start, c.caret);
        for (uint32_t key : c.keys)
            box->sendKeyPress(key);
        EXPECT_STREQ(box->getText().c_str(), c.text);
        EXPECT_EQ(box->getCaretPos(), c.caretAfter);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(EditBoxKeys, AFullBoxIgnoresCharactersButStillEditsAndMoves)
{
    Focus();
    box->setMaxCharCount(3);
    Type("abcd");
    EXPECT_STREQ(box->getText().c_str(), "abc");
    box->sendKeyPress(kLeft);
    // Left moved the caret from 3 to 2, so this removes the b and leaves room for one character.
    // Of "xy" below, x goes in at 1 and y is refused.
    box->sendKeyPress(kBackspace);
    EXPECT_STREQ(box->getText().c_str(), "ac");
    EXPECT_EQ(Shown(), "a|c");
    Type("xy");
    EXPECT_STREQ(box->getText().c_str(), "axc");

    box->setText("hello", 4);
    // Lowering the limit cuts text already in the box, and a caret beyond the cut moves back to
    // the new end.
    box->setMaxCharCount(2);
    EXPECT_STREQ(box->getText().c_str(), "he");
    EXPECT_EQ(box->getCaretPos(), 2u);
    EXPECT_EQ(Shown(), "he|");
}

TEST_F(EditBoxKeys, ALimitCutsTheTextAndTheCaretAndKeepsACaretBeforeItInPlace)
{
    struct Case {
        const char* start;
        uint32_t caret;
        bool password;
        uint32_t limit;
        const char* text;
        uint32_t caretAfter;
        const char* shown;
    };
    // A caret before the cut stays, as with 1 under a limit of 3, and one beyond it lands on the
    // limit. A hidden caret also comes back at the new end when the text is cut. A limit of 0 is a
    // real limit that empties the box, not a sign for no limit.
    const Case cases[] = {
        {"abcde", 5, false, 3, "abc", 3, "abc|"},
        {"abcde", 1, false, 3, "abc", 1, "a|bc"},
        {"abcde", 5, true, 3, "abc", 3, "***|"},
        {"ab", 2, false, 3, "ab", 2, "ab|"},
        {"abcde", 2, false, 0, "", 0, "|"},
        {"abc", EditBox::kNoCaret, false, 2, "ab", 2, "ab|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " caret " << c.caret << " limit " << c.limit);
        Focus();
        box->setPasswordMode(c.password);
        box->setText(c.start, c.caret);
        box->setMaxCharCount(c.limit);
        EXPECT_EQ(box->getMaxCharCount(), c.limit);
        EXPECT_STREQ(box->getText().c_str(), c.text);
        EXPECT_EQ(box->getCaretPos(), c.caretAfter);
        EXPECT_EQ(Shown(), c.shown);
        // The cases share one box, so the small limit must not stay in force for the next case's
        // text.
        box->setMaxCharCount(EditBox::kCaretAtEnd);
    }
}

TEST_F(EditBoxKeys, TheSymbolFilterKeepsOrRefusesTheListedCharacters)
{
    Focus();
    // The flag gives the list its meaning: true lets only the listed characters through, false
    // refuses just those. The same keys therefore leave "12" here and "ab" below.
    box->setAcceptableSymbols("0123456789", true);
    Type("a1b2");
    EXPECT_STREQ(box->getText().c_str(), "12");
    box->setText("");
    box->setAcceptableSymbols("0123456789", false);
    Type("a1b2");
    EXPECT_STREQ(box->getText().c_str(), "ab");
}

TEST_F(EditBoxKeys, PasswordModeMasksEveryCharacterAroundTheCaret)
{
    Focus();
    box->setText("hello", 2);
    // The mask affects only what is drawn. The stored text and the caret position stay, so
    // switching the mode off shows "he|llo" again.
    box->setPasswordMode(true);
    EXPECT_EQ(Shown(), "**|***");
    EXPECT_STREQ(box->getDisplayText().c_str(), "*****");
    EXPECT_STREQ(box->getText().c_str(), "hello");
    box->setPasswordMode(false);
    EXPECT_EQ(Shown(), "he|llo");

    box->setText("abcd");
    box->setPasswordMode(true);
    EXPECT_STREQ(box->getDisplayText().c_str(), "****");
    // Typing under the mask adds the real character to the text, while the label gains one more
    // star.
    Type("e");
    EXPECT_STREQ(box->getText().c_str(), "abcde");
    EXPECT_EQ(Shown(), "*****|");
}

TEST_F(EditBoxKeys, TheHiddenCaretShowsNoCaretAndBackspaceAndDeleteChangeNothing)
{
    Focus();
    box->setText("abc");
    box->setCaretPos(EditBox::kNoCaret);
    EXPECT_EQ(Shown(), "abc");
    box->sendKeyPress(kBackspace);
    box->sendKeyPress(kDelete);
    EXPECT_STREQ(box->getText().c_str(), "abc");
    EXPECT_EQ(box->getCaretPos(), EditBox::kNoCaret);
    EXPECT_EQ(Shown(), "abc");

    // A character typed while the caret is hidden is lost, but it brings the caret back, so the
    // next one would go in at the end.
    Type("d");
    EXPECT_STREQ(box->getText().c_str(), "abc") << "the character has no place to go";
    EXPECT_EQ(box->getCaretPos(), 3u) << "but the caret comes back at the end";

    // A position past the end is held to the text's length, here 3. The call without an argument
    // below also means the end.
    box->setCaretPos(100);
    EXPECT_EQ(box->getCaretPos(), 3u);
    box->setCaretPos();
    EXPECT_EQ(Shown(), "abc|");
}

TEST_F(EditBoxKeys, AClickTakesTheFocusAndTheKeyboardAndLeavingFinishesTheEdit)
{
    box->setText("abc", 1);
    Type("x");
    EXPECT_STREQ(box->getText().c_str(), "abc") << "keys wait for the focus";
    EXPECT_EQ(Shown(), "abc");
    EXPECT_FALSE(box->getCapturesKeyboard());

    Focus();
    EXPECT_TRUE(box->getCapturesKeyboard());
    EXPECT_EQ(focus.focused, box.Get());
    // The press discards the caret position 1 that setText gave before the box had the focus.
    EXPECT_EQ(Shown(), "abc|") << "the caret comes at the end";

    // Enter ends the edit both as character 13 and as a virtual key, and Escape as a virtual key.
    // Each round takes the focus again, because leaving gives it up.
    for (uint32_t leave : {kEnter, kEscape, kVk | kEnter}) {
        SCOPED_TRACE(leave);
        Focus();
        const int before = finished;
        box->sendKeyPress(leave);
        EXPECT_FALSE(focus.focused);
        EXPECT_EQ(finished, before + 1);
        EXPECT_EQ(Shown(), "abc");
    }
}

TEST(EditBox, TheClientIsInsetByTheStrokeWidth)
{
    RefPtr<EditBox> box = EditBox::create();
    EXPECT_STREQ(box->getFamily().c_str(), "NewMenu.EditBox");
    box->setStrokeWidth(0.3f);
    box->setSize(40.0f, 5.0f);
    auto* pRoot = dynamic_cast<Gui::GenericContainer*>(box->getChildWidget());
    ASSERT_TRUE(pRoot);
    ASSERT_EQ(pRoot->getNumChilds(), 3u);
    guitest::ExpectRect(pRoot->windowRect(), {0.0f, 0.0f, 40.0f, 5.0f});
    guitest::ExpectRect(pRoot->getChild(0)->windowRect(), {0.0f, 0.0f, 40.0f, 5.0f});
    guitest::ExpectRect(pRoot->getChild(1)->windowRect(), {0.0f, 0.0f, 40.0f, 5.0f});
    // Only the third child is inset, by the stroke of 0.3 on each side: 40 - 0.3 = 39.7 and 5 -
    // 0.3 = 4.7. The two before it cover the whole box, so the child order matters here.
    guitest::ExpectRect(pRoot->getChild(2)->windowRect(), {0.3f, 0.3f, 39.7f, 4.7f});
    box->setFamily("");
    EXPECT_STREQ(box->getFamily().c_str(), "NewMenu.EditBox");
}

} // namespace
