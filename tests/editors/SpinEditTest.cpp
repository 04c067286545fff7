/*
 * Calls the key, character and mouse handlers of a spin edit, an integer box and a plain edit
 * directly, then checks their text, their value and the messages that reach the parent window. The
 * fixture creates the spin edit under a shared parent whose list of received messages keeps
 * growing, so a test clears it just before the steps it counts. Typing sends a key press ahead of
 * the character, because the press marks a box and leaving a box commits only when it is marked.
 * Mouse points are given in the client area of the spin button, and their effect is read from the
 * edit that holds it.
 */
#include "EditorFixture.h"

#include "editors/CIntEdit.h"
#include "editors/CSpinEditEx.h"
#include "editors/WindowInt.h"

#include "platform/dialogs/WindowMessages.h"

#include <string>

namespace {

// Typing marks the box with a key press; which key does not matter.
constexpr int kLetterKey = 0x41;

class SpinEditTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The box is 120 wide and 20 high; the button rectangles and arrow points in the tests are
        // worked out from that size.
        spin.Create({10, 10, 130, 30}, &parent, 7);
    }
    void Type(CEditEx& edit, const std::string& text) {
        for (char c : text) {
            edit.OnKeyDown(kLetterKey);
            edit.OnChar(static_cast<unsigned char>(c));
        }
    }
    CSpinEditEx spin;
};

TEST(WindowMessageTest, OneNumberPerNameRegisteredOnce) {
    const unsigned a = dialogs::RegisterWindowMessage("Test::s_msgFirst");
    const unsigned b = dialogs::RegisterWindowMessage("Test::s_msgSecond");
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, dialogs::RegisterWindowMessage("Test::s_msgFirst"));
    // The class holds the number registered under this very name, so anyone who registers the same
    // name can recognise its message.
    EXPECT_EQ(CSpinEditEx::s_uMsgValueChanged, dialogs::RegisterWindowMessage("CSpinEditEx::s_uMsgValueChanged"));
    EXPECT_EQ(0u, dialogs::RegisterWindowMessage(""));
}

TEST_F(SpinEditTest, NewSpinEditShowsZeroWithItsButtonAtTheRightEdge) {
    EXPECT_EQ("0.000", spin.GetWindowText());
    EXPECT_EQ(3, spin.GetPrecision());
    ASSERT_EQ(&spin.Spin(), spin.GetDlgItem(CSpinEditEx::kSpinId));
    // Child rectangles count from the edit's own corner: 130 - 10 gives the right edge 120. After
    // the move it is 210 - 10 = 200, and the button takes the new height of 30.
    EXPECT_EQ((dialogs::Rect{120 - CSpinEditEx::kSpinWidth, 0, 120, 20}), spin.Spin().GetWindowRect());
    spin.MoveWindow({10, 10, 210, 40});
    EXPECT_EQ((dialogs::Rect{200 - CSpinEditEx::kSpinWidth, 0, 200, 30}), spin.Spin().GetWindowRect());
}

TEST_F(SpinEditTest, ArrowClickStepsByTheScaledStepAndNotifiesAroundIt) {
    struct Case {
        bool shift, control, fine, upper;
        const char* text;
    };
    // Shift makes the step a tenth and Control ten times as large, so both together cancel out:
    // 0.1 becomes 0.010, 1.000 and 0.100 again. The fine step starts from 0.01, which Control
    // brings back to 0.1 in the last case.
    const Case cases[] = {
        {false, false, false, true, "0.100"}, {true, false, false, true, "0.010"},
        {false, true, false, true, "1.000"},  {true, true, false, true, "0.100"},
        {false, false, true, true, "0.010"},  {false, false, false, false, "-0.100"},
        {false, true, true, false, "-0.100"},
    };
    for (const Case& c : cases) {
        spin.SetValue(0.0f);
        spin.Spin().SetStep(c.fine ? CSpinEx::kFineStep : CSpinEx::kStep);
        SetKeys(c.shift, c.control);
        // Cleared after the value is reset, so that only messages of the click itself are counted.
        parent.received.clear();
        // The button is 20 high: 2 falls in its upper half, 17 in its lower one.
        const dialogs::Point arrow{5, c.upper ? 2 : 17};
        spin.Spin().OnLButtonDown(arrow);
        spin.Spin().OnLButtonUp(arrow);
        EXPECT_EQ(c.text, spin.GetWindowText()) << c.shift << c.control << c.fine << c.upper;
        ASSERT_EQ(3u, parent.received.size());
        EXPECT_EQ(CSpinEditEx::s_uMsgBeginSpin, parent.received[0].msg);
        EXPECT_EQ(CSpinEditEx::s_uMsgValueChanged, parent.received[1].msg);
        EXPECT_EQ(CSpinEditEx::s_uMsgEndSpin, parent.received[2].msg);
        for (const ReceivedMessage& m : parent.received) {
            EXPECT_EQ(&spin, m.sender);
            EXPECT_EQ(0, m.param);
        }
    }
}

TEST_F(SpinEditTest, DraggingChangesTheValueByTheStepPerPixel) {
    spin.Spin().OnMouseMove({5, 2}, 0);
    spin.Spin().OnLButtonDown({5, 2});
    // Taken after the press, so a step made by the press itself does not upset the sums. Five
    // pixels up then add 0.5, and ten down from there end 0.5 below this value.
    const float afterPress = spin.GetValue();
    spin.Spin().OnMouseMove({5, -3}, dialogs::mk::kLButton);
    EXPECT_NEAR(afterPress + 0.5f, spin.GetValue(), 1e-6f);
    spin.Spin().OnMouseMove({5, 7}, dialogs::mk::kLButton);
    EXPECT_NEAR(afterPress - 0.5f, spin.GetValue(), 1e-6f);
    spin.Spin().OnLButtonUp({5, 7});
    const std::string settled = spin.GetWindowText();
    spin.Spin().OnMouseMove({5, 50}, 0);
    EXPECT_EQ(settled, spin.GetWindowText());
}

TEST_F(SpinEditTest, DragPastTheTopEdgeJumpsTheCursorAndKeepsRising) {
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    desktop.SetScreenSize(800, 600);
    std::vector<dialogs::Point> warps;
    desktop.SetWarpHandler([&](dialogs::Point p) { warps.push_back(p); });
    // The spin's client origin is at screen (100 + 10 + 103, 100 + 10).
    const dialogs::Point origin = spin.Spin().ClientToScreen({0, 0});
    // Turns a screen row into a client point of the spin, so the moves below can be read as screen
    // positions.
    auto client = [&](int screenY) { return dialogs::Point{5, screenY - origin.y}; };
    spin.Spin().OnMouseMove(client(3), 0);
    spin.Spin().OnLButtonDown(client(3));
    // Resets whatever the press added; the three rows from 3 to 0 then make exactly 0.300.
    spin.SetValue(0.0f);
    spin.Spin().OnMouseMove(client(0), dialogs::mk::kLButton);
    EXPECT_EQ("0.300", spin.GetWindowText());
    ASSERT_EQ(1u, warps.size());
    EXPECT_EQ((dialogs::Point{origin.x + 5, 598}), warps[0]);
    // The echo of the jump changes nothing; moving on from there rises again.
    spin.Spin().OnMouseMove(client(598), dialogs::mk::kLButton);
    EXPECT_EQ("0.300", spin.GetWindowText());
    // From the landing row 598 up to 596 is two pixels, so 0.3 + 0.2 = 0.5.
    spin.Spin().OnMouseMove(client(596), dialogs::mk::kLButton);
    EXPECT_EQ("0.500", spin.GetWindowText());
    // The bottom edge works the same way in reverse: row 599 is the last of 600, and the cursor is
    // sent to row 1.
    spin.Spin().OnMouseMove(client(599), dialogs::mk::kLButton);
    ASSERT_EQ(2u, warps.size());
    EXPECT_EQ(1, warps[1].y);
}

TEST_F(SpinEditTest, TypedNumberCommitsOnEnterAndReadsBack) {
    spin.SetText("");
    Type(spin, "1e3");
    parent.received.clear();
    spin.OnKeyDown(dialogs::vk::kReturn);
    // Enter arrives as a key and then as a character. The character must neither commit a second
    // time nor replace the text that the key has just selected.
    spin.OnChar('\r');
    ASSERT_EQ(1, parent.Count(CSpinEditEx::s_uMsgValueChanged));
    EXPECT_FLOAT_EQ(1000.0f, spin.GetValue());
    EXPECT_EQ(0, spin.SelectionStart());
    EXPECT_EQ(3, spin.SelectionEnd());
    // The text stays as typed and is not rewritten with three decimals.
    EXPECT_EQ("1e3", spin.GetWindowText());
}

TEST_F(SpinEditTest, FiltersDropCharactersOutsideEachBox) {
    CIntEdit integer;
    integer.Create({10, 40, 100, 60}, &parent, 8);
    EXPECT_EQ("0", integer.GetWindowText());
    struct Case {
        CEditEx* edit;
        const char* typed;
        const char* kept;
    };
    // The filters judge single characters, not the whole number, so an unfinished "E3" or a lone
    // "-" stays. The integer box drops only the point of "+12.5", which leaves "+125".
    const Case cases[] = {
        {&spin, "-1.5e+2x", "-1.5e+2"}, {&spin, "aE3", "E3"}, {&integer, "+12.5", "+125"}, {&integer, "a-b", "-"},
    };
    for (const Case& c : cases) {
        c.edit->SetText("");
        Type(*c.edit, c.typed);
        EXPECT_EQ(c.kept, c.edit->GetWindowText()) << c.typed;
    }
    integer.SetText("+125");
    EXPECT_EQ(125, GetWindowInt(integer));
    SetWindowInt(integer, -42);
    EXPECT_EQ("-42", integer.GetWindowText());
    // SetText does not go through the filter, so the box can hold text that is no number; it reads
    // as 0.
    integer.SetText("x");
    EXPECT_EQ(0, GetWindowInt(integer));
}

TEST_F(SpinEditTest, LeavingCommitsOnlyAfterAKey) {
    CEditEx text;
    text.CreateWnd(&parent, {10, 70, 200, 90}, 9);
    CIntEdit integer;
    integer.Create({10, 100, 100, 120}, &parent, 10);
    struct Case {
        CEditEx* edit;
        unsigned msg;
    };
    const Case cases[] = {{&text, CEditEx::s_msgEnter},
                          {&integer, CIntEdit::s_uMsgValueChanged},
                          {&spin, CSpinEditEx::s_uMsgValueChanged}};
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    for (const Case& c : cases) {
        parent.received.clear();
        desktop.SetFocus(c.edit);
        desktop.SetFocus(nullptr);
        EXPECT_EQ(0, parent.Count(c.msg));
        // Any key marks the box, even an arrow key.
        desktop.SetFocus(c.edit);
        c.edit->OnKeyDown(dialogs::vk::kLeft);
        desktop.SetFocus(nullptr);
        EXPECT_EQ(1, parent.Count(c.msg));
        // Enter commits and keeps the mark; leaving commits again.
        desktop.SetFocus(c.edit);
        c.edit->OnKeyDown(dialogs::vk::kReturn);
        EXPECT_TRUE(c.edit->IsModified());
        desktop.SetFocus(nullptr);
        // The list was not cleared in between: one message from the first leaving, one from Enter,
        // one from leaving again.
        EXPECT_EQ(3, parent.Count(c.msg));
        EXPECT_FALSE(c.edit->IsModified());
        ASSERT_FALSE(parent.received.empty());
        EXPECT_EQ(c.edit, parent.received.back().sender);
    }
}

TEST_F(SpinEditTest, EditingKeysMoveTheCaretAndDelete) {
    spin.SetText("12.5");
    spin.OnKeyDown(dialogs::vk::kHome);
    spin.OnKeyDown(dialogs::vk::kDelete);
    spin.OnKeyDown(dialogs::vk::kEnd);
    spin.OnChar(dialogs::vk::kBack);
    spin.OnKeyDown(dialogs::vk::kLeft);
    spin.OnChar('7');
    // Home and Delete leave "2.5", End and Backspace "2."; Left puts the caret before the point,
    // where the 7 goes in.
    EXPECT_EQ("27.", spin.GetWindowText());
    spin.OnKeyDown(dialogs::vk::kReturn);
    spin.OnChar('9');
    // Enter selected the whole text, so the next character replaces it.
    EXPECT_EQ("9", spin.GetWindowText());
}

} // namespace
