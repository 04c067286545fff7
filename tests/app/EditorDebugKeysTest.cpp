// The editors' debug keys on the program's editor host: the menu key opens
// the object editor (and closes it), which goes with its object; the key
// left of 1 shows the script box without typing its character, and "Send"
// hands the typed code to the registered script commands.
#include "app/EditorLayerHost.h"

#include "editors/CObjectEditor.h"
#include "editors/CShortScriptEdit.h"
#include "editors/IScriptCommands.h"

#include "world/CAbstract3DObject.h"

#include "config/InputHold.h"

#include "platform/dialogs/Desktop.h"
#include "platform/window/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DebugKeysScriptCommands final : public IScriptCommands {
public:
    void AddPendingCode(const StringA& sCode) override { sent.emplace_back(sCode.c_str()); }
    void RaiseGameWindow() override { ++raised; }
    std::vector<std::string> sent;
    int raised = 0;
};

class EditorDebugKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs::Desktop::Instance().Reset();
        ASSERT_TRUE(host.Layer().Start(nullptr, false, 1024, 768));
        IScriptCommands::Register(&commands);
    }
    void TearDown() override {
        IScriptCommands::Register(nullptr);
        host.Stop();
        dialogs::Desktop::Instance().Reset();
    }
    bool Key(uintptr_t vk) { return host.HandleMessage(dxut::WM_KEYDOWN, vk, 0); }
    void Step() { host.Frame(0.016f); }

    EditorLayerHost host;
    DebugKeysScriptCommands commands;
};

TEST_F(EditorDebugKeysTest, TheObjectEditorOpensOverAnObjectAndGoesWithIt) {
    // No scene: nothing to edit.
    EXPECT_TRUE(Key(EditorLayerHost::kObjectEditorKey));
    EXPECT_EQ(nullptr, host.ObjectEditor());

    auto pObject = std::make_unique<CAbstract3DObject>();
    host.ToggleObjectEditor(pObject.get());
    ASSERT_NE(nullptr, host.ObjectEditor());
    EXPECT_EQ(static_cast<EdaxStruct*>(pObject.get()), &host.ObjectEditor()->Record());
    dialogs::TreeCtrl& tree = host.ObjectEditor()->Tree();
    ASSERT_NE(nullptr, tree.GetRootItem());
    EXPECT_EQ(pObject->GetEditorCaption().c_str(), tree.GetItemText(tree.GetRootItem()));
    Step();
    EXPECT_GT(host.Layer().ClientArea(*host.ObjectEditor()).Width(), 0);
    // The key again closes it.
    EXPECT_TRUE(Key(EditorLayerHost::kObjectEditorKey));
    EXPECT_EQ(nullptr, host.ObjectEditor());

    host.ToggleObjectEditor(pObject.get());
    ASSERT_NE(nullptr, host.ObjectEditor());
    pObject.reset();
    Step();
    EXPECT_EQ(nullptr, host.ObjectEditor());
    EXPECT_FALSE(host.Layer().HasWindows());
}

TEST_F(EditorDebugKeysTest, TheScriptBoxKeyShowsTheBoxAndSendHandsOnTheCode) {
    EXPECT_TRUE(Key(EditorLayerHost::kScriptBoxKey));
    CShortScriptEdit* pBox = host.ScriptBox();
    ASSERT_NE(nullptr, pBox);
    EXPECT_TRUE(pBox->IsVisible());
    EXPECT_EQ(&pBox->TextBox(), dialogs::Desktop::Instance().GetFocus());
    // The key's own character is not typed into the box.
    EXPECT_TRUE(host.HandleMessage(dxut::WM_CHAR, '`', 0));
    Step();
    for (char c : std::string("x = 6 * 7")) {
        EXPECT_TRUE(host.HandleMessage(dxut::WM_CHAR, static_cast<unsigned char>(c), 0));
        Step();
    }
    EXPECT_EQ("x = 6 * 7", pBox->TextBox().GetWindowText());
    EXPECT_TRUE(InputHold::IsKeyboardHeld()) << "the keys typed into the box are not the game's";

    const dialogs::Rect send = pBox->SendButton().GetClientRect();
    const dialogs::Point at = pBox->SendButton().ClientToScreen({send.Width() / 2, send.Height() / 2});
    const intptr_t lParam = (static_cast<intptr_t>(at.y) << 16) | at.x;
    host.HandleMessage(dxut::WM_MOUSEMOVE, 0, lParam);
    Step();
    host.HandleMessage(dxut::WM_LBUTTONDOWN, 0, lParam);
    Step();
    host.HandleMessage(dxut::WM_LBUTTONUP, 0, lParam);
    Step();
    ASSERT_EQ(1u, commands.sent.size());
    EXPECT_EQ("x = 6 * 7\n", commands.sent[0]);
    EXPECT_EQ(1, commands.raised);
    EXPECT_FALSE(pBox->IsVisible());
    Step();
    EXPECT_FALSE(InputHold::IsKeyboardHeld()) << "the game has its keys back";

    // Shown again by its key, and hidden by it.
    EXPECT_TRUE(Key(EditorLayerHost::kScriptBoxKey));
    EXPECT_TRUE(pBox->IsVisible());
    Step();
    EXPECT_TRUE(Key(EditorLayerHost::kScriptBoxKey));
    EXPECT_FALSE(pBox->IsVisible());
}

TEST_F(EditorDebugKeysTest, OnlyTheScriptBoxKeysOwnCharacterIsKeptFromTheBox) {
    host.ToggleScriptBox();
    ASSERT_NE(nullptr, host.ScriptBox());
    Step();
    // The menu key types nothing: the character after it is typed.
    EXPECT_TRUE(Key(EditorLayerHost::kObjectEditorKey));
    host.HandleMessage(dxut::WM_KEYUP, EditorLayerHost::kObjectEditorKey, 0);
    EXPECT_TRUE(host.HandleMessage(dxut::WM_CHAR, 'a', 0));
    Step();
    EXPECT_EQ("a", host.ScriptBox()->TextBox().GetWindowText());
    // Nor does a key the host leaves alone hold back what follows it.
    Key('B');
    EXPECT_TRUE(host.HandleMessage(dxut::WM_CHAR, 'b', 0));
    Step();
    EXPECT_EQ("ab", host.ScriptBox()->TextBox().GetWindowText());
}

} // namespace
