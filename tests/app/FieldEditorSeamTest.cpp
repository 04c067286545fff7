// The program's editor side of the reflected records: the editor layer's host
// registers the field editor for its whole life, so the environment record
// of a mission shows its fields in a property tree, and a fog colour edited
// in its pop-up with the mouse and keys reaches the fog the scene is drawn
// with.
#include "app/EditorLayerHost.h"

#include "editors/CEdaxColor4Dlg.h"
#include "editors/CEdaxFieldEditor.h"
#include "editors/CEdaxPopupDlg.h"

#include "edax/EdaxEditor.h"
#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "environment/EnvironmentObject.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/TreeCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Handle = dialogs::TreeCtrl::Handle;

class FieldEditorSeamTest : public ::testing::Test {
protected:
    void SetUp() override { dialogs::Desktop::Instance().Reset(); }
    void TearDown() override { dialogs::Desktop::Instance().Reset(); }
    void Step() { host.Layer().Frame(0.016f); }
    void Click(dialogs::Point p) {
        host.Layer().QueueMousePos(p);
        Step();
        host.Layer().QueueMouseButton(0, true);
        Step();
        host.Layer().QueueMouseButton(0, false);
        Step();
    }
    void Key(int vk) {
        host.Layer().QueueKey(vk, true);
        Step();
        host.Layer().QueueKey(vk, false);
        Step();
    }
    Handle FindChild(dialogs::TreeCtrl& tree, Handle parent, const std::string& text) {
        for (Handle h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h))
            if (tree.GetItemText(h) == text)
                return h;
        return nullptr;
    }

    EditorLayerHost host;
};

TEST_F(FieldEditorSeamTest, EnvironmentFogColourIsEditedThroughTheRegisteredEditor) {
    ASSERT_EQ(static_cast<IEdaxEditor*>(&host.FieldEditor()), EdaxEditor::Get());
    CEnvironmentObject environment;
    dialogs::TreeCtrl tree;
    EdaxTreeMap map;
    tree.SetUserData(&map);
    Handle top = static_cast<Handle>(environment.InsertIntoTree(&tree, nullptr, 0, 1));
    ASSERT_NE(nullptr, top);
    const std::string caption = FieldNameToCaption("m_vcFogColor").c_str();
    Handle fog = FindChild(tree, top, caption);
    ASSERT_NE(nullptr, fog) << caption;
    EXPECT_EQ(CEdaxFieldEditor::kImageField, tree.GetItemImage(fog));
    EXPECT_EQ(&environment, map.at(fog));
    // Nested parts show their own fields beneath their record items, under
    // the caption their element has in the environment's file.
    Handle sky = FindChild(tree, top, FieldNameToCaption("Sky").c_str());
    ASSERT_NE(nullptr, sky) << FieldNameToCaption("Sky").c_str();
    EXPECT_EQ(CEdaxFieldEditor::kImageRecord, tree.GetItemImage(sky));
    EXPECT_NE(nullptr, tree.GetChildItem(sky));

    ASSERT_TRUE(host.Layer().Start(nullptr, false, 800, 600));
    std::unique_ptr<CEdaxPopupDlg> popup(
        static_cast<CEdaxPopupDlg*>(map.at(fog)->EditItem(static_cast<uint32_t>(tree.GetItemData(fog)))));
    ASSERT_TRUE(popup);
    auto* colour = dynamic_cast<CEdaxColor4Dlg*>(popup->GetValueDialog());
    ASSERT_NE(nullptr, colour);
    Step();
    Step();
    EXPECT_EQ(caption, popup->GetWindowText());
    EXPECT_EQ("0.700", colour->GetEdit(CEdaxColorDlg::kR).GetWindowText());

    // Red to 0.2, typed and committed with Enter.
    CSpinEditEx& red = colour->GetEdit(CEdaxColorDlg::kR);
    Click(red.ClientToScreen({10, red.GetClientRect().Height() / 2}));
    for (int i = 0; i < 5; ++i)
        Key(dialogs::vk::kBack);
    for (char c : std::string("0.2")) {
        host.Layer().QueueChar(static_cast<unsigned char>(c));
        Step();
    }
    Key(dialogs::vk::kReturn);
    EXPECT_FLOAT_EQ(0.2f, environment.m_vcFogColor.x);
    EXPECT_FLOAT_EQ(0.7f, environment.m_vcFogColor.y);
    // The record took the change: the fog the scene is drawn with follows.
    EXPECT_FLOAT_EQ(0.2f, environment.GetAboveWaterFog().vcColor.x);
    popup.reset();
    host.Stop();
}

} // namespace
