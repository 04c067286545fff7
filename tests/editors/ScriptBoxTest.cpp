// The script box: typed text (Windows line ends and all) reaches the
// mission's pending code with bare line feeds and one more at its end, the
// send is logged, the game's window comes forward and the box closes, also
// when there was nothing to send. Its controls follow the window's size.
#include "EditorFixture.h"

#include "editors/CShortScriptEdit.h"
#include "editors/IScriptCommands.h"

#include "core/Logger.h"

#include <string>
#include <vector>

namespace {

struct RecordingCommands : IScriptCommands {
    void AddPendingCode(const StringA& sCode) override { sent.emplace_back(sCode.c_str()); }
    void RaiseGameWindow() override { ++raised; }
    std::vector<std::string> sent;
    int raised = 0;
};

class ScriptBoxTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        IScriptCommands::Register(&commands);
        ASSERT_TRUE(box.Create(nullptr, {50, 50}));
    }
    void TearDown() override {
        IScriptCommands::Register(nullptr);
        EditorTest::TearDown();
    }
    void Type(const std::string& text) {
        for (char c : text) {
            if (c == '\n')
                box.TextBox().OnKeyDown(dialogs::vk::kReturn);
            else
                box.TextBox().OnChar(static_cast<unsigned char>(c));
        }
    }
    RecordingCommands commands;
    CShortScriptEdit box;
};

TEST_F(ScriptBoxTest, CommandTextDropsCarriageReturnsAndEndsWithOneLineFeed) {
    EXPECT_EQ("a = 1\nb = 2\n", CShortScriptEdit::CommandText("a = 1\r\nb = 2"));
    EXPECT_EQ("x\n\n", CShortScriptEdit::CommandText("x\r\n"));
    EXPECT_EQ("", CShortScriptEdit::CommandText(""));
}

TEST_F(ScriptBoxTest, SendHandsTheTypedLinesToTheMissionAndCloses) {
    EXPECT_EQ(&box.TextBox(), dialogs::Desktop::Instance().GetFocus());
    EXPECT_EQ(CShortScriptEdit::kTextLimit, box.TextBox().GetLimitText());
    Type("import _common\nprint('hi')");
    EXPECT_EQ("import _common\r\nprint('hi')", box.TextBox().GetWindowText());
    box.SendButton().Click();
    EXPECT_EQ(std::vector<std::string>{"import _common\nprint('hi')\n"}, commands.sent);
    EXPECT_EQ(1, commands.raised);
    EXPECT_FALSE(box.IsVisible());
}

TEST_F(ScriptBoxTest, AnEmptyBoxSendsNothingButStillRaisesAndCloses) {
    box.SendButton().Click();
    EXPECT_TRUE(commands.sent.empty());
    EXPECT_EQ(1, commands.raised);
    EXPECT_FALSE(box.IsVisible());
}

TEST_F(ScriptBoxTest, TheTextStopsAtItsLimit) {
    box.TextBox().SetLimitText(4);
    // A line break takes two characters: no room for it after "abc".
    Type("abc\nde");
    EXPECT_EQ("abcd", box.TextBox().GetWindowText());
    box.TextBox().SetLimitText(6);
    Type("\n");
    EXPECT_EQ("abcd\r\n", box.TextBox().GetWindowText());
}

TEST_F(ScriptBoxTest, TheBoxGrowsWithTheWindowAndTheButtonKeepsTheCorner) {
    const dialogs::Rect text = box.TextBox().GetWindowRect();
    const dialogs::Rect send = box.SendButton().GetWindowRect();
    const dialogs::Rect client = box.GetClientRect();
    box.MoveWindow({50, 50, 50 + client.Width() + 100, 50 + client.Height() + 40});
    const dialogs::Rect grown = box.TextBox().GetWindowRect();
    EXPECT_EQ(text.left, grown.left);
    EXPECT_EQ(text.top, grown.top);
    EXPECT_EQ(text.right + 100, grown.right);
    EXPECT_EQ(text.bottom + 40, grown.bottom);
    const dialogs::Rect moved = box.SendButton().GetWindowRect();
    EXPECT_EQ(send.left + 100, moved.left);
    EXPECT_EQ(send.top + 40, moved.top);
    EXPECT_EQ(send.Width(), moved.Width());
    EXPECT_EQ(send.Height(), moved.Height());
}

} // namespace
