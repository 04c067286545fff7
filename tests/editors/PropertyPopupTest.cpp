// The property pop-ups over the editor layer, driven by ImGui input as a
// person gives it: each field kind opened through EditItem, changed with the
// mouse and keys, and read back into the record; the pop-up resized by its
// border, closed and shown again.
#include "FieldRecords.h"

#include "editors/CEdaxBoolDlg.h"
#include "editors/CEdaxColor3Dlg.h"
#include "editors/CEdaxDwordFlagsDlg.h"
#include "editors/CEdaxEnumIntDlg.h"
#include "editors/CEdaxFilenameDlg.h"
#include "editors/CEdaxFloatDlg.h"
#include "editors/CEdaxIntDlg.h"
#include "editors/CEdaxMatrix44Dlg.h"
#include "editors/CEdaxModifierDlg.h"
#include "editors/CEdaxPopupDlg.h"
#include "editors/CEdaxStringDlg.h"
#include "editors/CEdaxVector3Dlg.h"

#include "platform/dialogs/EditorLayer.h"

#include <memory>
#include <string>

using namespace fieldtest;

namespace {

// Edits a record through its property pop-ups using nothing but queued mouse and key input, then
// checks the record itself. Open asks the record for the pop-up of a field, keeps it in the popups
// list and returns the dialog inside it. The helpers below queue one event at a time and run a
// frame of the layer after it, so a press and its release fall into different frames. A dialog
// reference is good only until its pop-up is taken off the list.
class PropertyPopupTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        ASSERT_TRUE(layer.Start(nullptr, false, 1024, 768));
    }
    void TearDown() override {
        // The pop-ups are destroyed while the layer is still running, and the record they edit is
        // a member that outlives both.
        popups.clear();
        layer.Stop();
        FieldEditorTest::TearDown();
    }
    void Step() { layer.Frame(0.016f); }
    // The low word of the item number names the field and the high word a place in a list field,
    // counted from 1; plain fields pass 0. Two frames run before the inner dialog is fetched, and
    // the cast to D checks that the field got the kind of editor expected.
    template <class D>
    D& Open(const char* pszField, uint32_t dwPosition = 0) {
        auto* popup = static_cast<CEdaxPopupDlg*>(record.EditItem((dwPosition << 16) | Id(pszField)));
        EXPECT_NE(nullptr, popup) << pszField;
        popups.emplace_back(popup);
        Step();
        Step();
        D* dialog = dynamic_cast<D*>(popup->GetValueDialog());
        EXPECT_NE(nullptr, dialog) << pszField;
        return *dialog;
    }
    void MoveTo(dialogs::Point p) {
        layer.QueueMousePos(p);
        Step();
    }
    void Button(bool down) {
        layer.QueueMouseButton(0, down);
        Step();
    }
    void Click(const dialogs::Wnd& control, dialogs::Point client) {
        // Controls are given in their own client coordinates, whereas the layer takes screen
        // positions.
        MoveTo(control.ClientToScreen(client));
        Button(true);
        Button(false);
    }
    void Key(int vk) {
        layer.QueueKey(vk, true);
        Step();
        layer.QueueKey(vk, false);
        Step();
    }
    void Type(const std::string& text) {
        for (char c : text) {
            layer.QueueChar(static_cast<unsigned char>(c));
            Step();
        }
    }
    // Clicks into an edit box, replaces its text by typing and presses Enter.
    void Retype(const dialogs::Wnd& edit, const std::string& text) {
        Click(edit, {10, edit.GetClientRect().Height() / 2});
        // The length is read once, because the text shrinks while the loop runs. Backspace clears
        // it all only with the caret behind the last character; the assertion below stops the
        // typing if something is left over.
        const size_t length = edit.GetWindowText().size();
        for (size_t i = 0; i < length; ++i)
            Key(dialogs::vk::kBack);
        ASSERT_EQ("", edit.GetWindowText());
        Type(text);
        // The typed text is confirmed with Enter before the tests look at the record.
        Key(dialogs::vk::kReturn);
    }
    // Closes the newest pop-up.
    void CloseLast() { popups.pop_back(); }

    AllKinds record;
    dialogs::EditorLayer layer;
    std::vector<std::unique_ptr<CEdaxPopupDlg>> popups;
};

TEST_F(PropertyPopupTest, EveryKindTakesAPersonsEditIntoTheRecord) {
    Click(Open<CEdaxBoolDlg>("on").Check(), {5, 5});
    EXPECT_TRUE(record.m_bOn);
    CloseLast();

    Retype(Open<CEdaxStringDlg>("name").Edit(), "keel");
    EXPECT_EQ(StringA("keel"), record.m_sName);
    CloseLast();

    CEdaxFilenameDlg& file = Open<CEdaxFilenameDlg>("file");
    Retype(file.Edit(), "b.xml");
    EXPECT_EQ(StringA("b.xml"), record.m_sFile);
    // The chooser answers "cancelled" here: nothing changes.
    Click(file.Browse(), {5, 5});
    EXPECT_EQ(StringA("b.xml"), record.m_sFile);
    CloseLast();

    Retype(Open<CEdaxIntDlg>("count").Edit(), "-12");
    EXPECT_EQ(-12, record.m_nCount);
    CloseLast();

    Retype(Open<CEdaxFloatDlg>("speed").Edit(), "2.25");
    EXPECT_FLOAT_EQ(2.25f, record.m_fSpeed);
    CloseLast();

    CEdaxEnumIntDlg& state = Open<CEdaxEnumIntDlg>("state");
    // One row height below the top lands in the second row, whose index 1 is the value stored.
    Click(state.List(), {20, 1 + dialogs::ListBox::kRowHeight + 8});
    EXPECT_EQ(1u, record.m_dwState);
    CloseLast();

    Click(Open<CEdaxDwordFlagsDlg>("bits").Check(1), {5, 10});
    EXPECT_EQ(1u, record.m_dwBits);
    CloseLast();

    // Only the middle component is typed in; z has to keep its 3, showing that the untouched edits
    // do not disturb the record.
    Retype(Open<CEdaxVector3Dlg>("v3").Edit(1), "7");
    EXPECT_FLOAT_EQ(7.0f, record.m_v3.y);
    EXPECT_FLOAT_EQ(3.0f, record.m_v3.z);
    CloseLast();

    // Green of the colour (2, 1, 0.5) shown as 0.5 at scale 2.
    Retype(Open<CEdaxColor3Dlg>("color").GetEdit(CEdaxColorDlg::kG), "0.25");
    EXPECT_FLOAT_EQ(0.5f, record.m_color.y);
    EXPECT_FLOAT_EQ(2.0f, record.m_color.x);
    CloseLast();

    Retype(Open<CEdaxMatrix44Dlg>("matrix").Scale(0), "4");
    EXPECT_FLOAT_EQ(4.0f, record.m_matrix.m[0][0]);
    CloseLast();

    modifierCtrl& curve = Open<CEdaxModifierDlg>("curve").Curve(0);
    const dialogs::Rect graph = curve.GraphRect();
    // A click into the middle of the graph leaves the curve holding one key.
    Click(curve, {(graph.left + graph.right) / 2, (graph.top + graph.bottom) / 2});
    EXPECT_EQ(1, record.m_curve.GetCount());
    CloseLast();

    record.m_names.AddTail("first");
    record.m_names.AddTail("second");
    // Place 2 is the second name, At(1) in the record; the first has to stay as it was.
    Retype(Open<CEdaxStringDlg>("names", 2).Edit(), "other");
    EXPECT_EQ(StringA("first"), record.m_names.At(0));
    EXPECT_EQ(StringA("other"), record.m_names.At(1));
}

TEST_F(PropertyPopupTest, ResizedPopupKeepsItsDialogFillingTheClientArea) {
    CEdaxFloatDlg& dialog = Open<CEdaxFloatDlg>("speed");
    CEdaxPopupDlg& popup = *popups.back();
    const dialogs::Rect opened = layer.ClientArea(popup);
    EXPECT_EQ(dialog.TemplateWidth(), opened.Width());
    EXPECT_EQ(dialog.TemplateHeight(), opened.Height());

    // Drag the lower right corner out by 80 × 50 pixels.
    MoveTo({opened.right - 3, opened.bottom - 3});
    Button(true);
    MoveTo({opened.right + 37, opened.bottom + 22});
    MoveTo({opened.right + 77, opened.bottom + 47});
    Button(false);
    Step();
    const dialogs::Rect grown = layer.ClientArea(popup);
    EXPECT_EQ(opened.Width() + 80, grown.Width());
    EXPECT_EQ(opened.Height() + 50, grown.Height());
    EXPECT_EQ(grown.Width(), popup.GetClientRect().Width());
    // The inner dialog has to fill the client area exactly after every resize, growing or
    // shrinking.
    EXPECT_EQ(popup.GetClientRect(), dialog.GetWindowRect());
    // The edit follows: 11 pixels in from both sides.
    EXPECT_EQ(grown.Width() - 22, dialog.Edit().GetWindowRect().Width());

    // Shrinking stops at the minimum window size.
    MoveTo({grown.right - 3, grown.bottom - 3});
    Button(true);
    // The pointer goes almost to the upper left corner, far below any allowed size, so the limit
    // alone decides where the window stops.
    MoveTo({grown.left + 10, grown.top + 5});
    MoveTo({grown.left + 5, grown.top + 2});
    Button(false);
    Step();
    const dialogs::Rect smallest = layer.ClientArea(popup);
    EXPECT_EQ(CEdaxPopupDlg::kMinWidth, smallest.Width());
    // The client area leaves out the caption bar, so its height may fall short of the window's
    // minimum, here by up to 31 pixels; the width has no such loss.
    EXPECT_GE(smallest.Height() + 1, CEdaxPopupDlg::kMinHeight - 30);
    EXPECT_EQ(popup.GetClientRect(), dialog.GetWindowRect());
}

TEST_F(PropertyPopupTest, CloseBoxHidesThePopupUntilItIsShownAgain) {
    Open<CEdaxBoolDlg>("on");
    CEdaxPopupDlg& popup = *popups.back();
    EXPECT_EQ("on", popup.GetWindowText());
    const dialogs::Rect client = layer.ClientArea(popup);
    // The close box sits at the right end of the caption bar.
    MoveTo({client.right - 10, client.top - 10});
    Button(true);
    Button(false);
    Step();
    EXPECT_FALSE(popup.IsVisible());
    // Closing only hides the window: the object still belongs to the popups list, so it can be
    // shown again and has to return with the same place and size.
    popup.Show();
    Step();
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(client, layer.ClientArea(popup));
}

} // namespace
