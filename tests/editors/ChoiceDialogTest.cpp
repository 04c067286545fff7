// The choice dialogs of the records' context commands: their item lists,
// their modal run on the desktop (answered by a person's clicks on the
// editor layer, or by nobody) and the file box's "..." inside and outside
// the game's base folder.
#include "FieldRecords.h"

#include "editors/CComboAndFileDlg.h"
#include "editors/CComboDlg.h"
#include "editors/CTwoComboDlg.h"
#include "editors/ComboItemList.h"

#include "platform/dialogs/EditorLayer.h"
#include "platform/dialogs/ListBox.h"

#include <functional>
#include <string>
#include <vector>

using namespace fieldtest;

namespace {

// An entry is a name with an optional number after a colon, closed by a semicolon or the end of
// the text. A missing or empty number gives 0. An empty name ends the whole list, so
// "alpha;;beta;" yields alpha alone and ";alpha;" yields nothing.
TEST(ComboItemList, NamesNumbersAndTheirEnd) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> items;
    };
    const Case cases[] = {
        {"Once:0;Loop:1;", {{"Once", 0}, {"Loop", 1}}},
        {"alpha;beta;", {{"alpha", 0}, {"beta", 0}}},
        {"alpha;;beta;", {{"alpha", 0}}},
        {"alpha:;beta:7", {{"alpha", 0}, {"beta", 7}}},
        {"last:12", {{"last", 12}}},
        {"mixed;n:-3;", {{"mixed", 0}, {"n", -3}}},
        {"", {}},
        {";alpha;", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const ComboItem& item : ParseComboItems(c.text))
            got.emplace_back(item.name, item.data);
        EXPECT_EQ(c.items, got) << c.text;
    }
}

// The order ignores case: by character codes "Mike" would come before "alpha", yet it lands
// between alpha and zulu. The numbers move with their names, from 3, 1, 2 as written to 1, 2, 3 as
// listed.
TEST(ComboItemList, SortedEntriesKeepTheirDataAndTheFirstIsSelected) {
    dialogs::ListBox list(true);
    FillComboList(list, "zulu:3;alpha:1;Mike:2;");
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(0, list.GetCurSel());
    const std::pair<std::string, int> expected[] = {{"alpha", 1}, {"Mike", 2}, {"zulu", 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].first, list.GetText(i));
        EXPECT_EQ(expected[i].second, list.GetItemData(i));
    }
    StringA text;
    int32_t data = 0;
    list.SetCurSel(2);
    ReadComboChoice(list, text, data);
    EXPECT_STREQ("zulu", text.c_str());
    EXPECT_EQ(3, data);

    // text and data still hold "zulu" and 3 here, so the checks prove that reading an empty list
    // overwrites both, with an empty text and -1.
    dialogs::ListBox empty(true);
    FillComboList(empty, "");
    ReadComboChoice(empty, text, data);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(-1, data);
}

// Runs modal dialogs without a person. The handler takes the place of the modal loop, notes each
// title and lets the test act on the dialog before DoModal returns.
class ChoiceDialogTest : public FieldEditorTest {
protected:
    void TearDown() override {
        // The base folder is static and would otherwise carry over into the next test.
        CComboAndFileDlg::SetBaseFolder("");
        FieldEditorTest::TearDown();
    }
    // Answers every modal dialog with what the function does to it.
    void AnswerWith(std::function<void(dialogs::Wnd&)> answer) {
        // The handler runs after AnswerWith has returned, so it captures its own copy of answer;
        // titles and endedAfterAnswer are reached through this.
        dialogs::Desktop::Instance().SetModalHandler(
            [this, answer](dialogs::Wnd& root, const dialogs::TopLevelStyle& style, const std::function<bool()>& ended) {
                titles.push_back(style.title);
                answer(root);
                // Asked after the answer, this tells whether the click really finished the dialog.
                endedAfterAnswer = ended();
            });
    }
    std::vector<std::string> titles;
    bool endedAfterAnswer = false;
};

// No handler is installed, so nobody can press OK. The call returns false and leaves the caller's
// string as it was.
TEST_F(ChoiceDialogTest, WithoutAnyoneToAnswerAChoiceIsCancelled) {
    StringA choice("kept");
    EXPECT_FALSE(editor.ChooseFromList("Emitter name:", "Attach emitter", {StringA("smoke")}, choice));
    EXPECT_STREQ("kept", choice.c_str());
}

TEST_F(ChoiceDialogTest, TwoListsAnswerTheChosenNamesAfterOk) {
    AnswerWith([](dialogs::Wnd& root) {
        // The cast to a reference throws if another kind of dialog was opened, so a wrong type
        // cannot pass unnoticed.
        auto& dialog = dynamic_cast<CTwoComboDlg&>(root);
        EXPECT_EQ("Mode:", dynamic_cast<CStaticText*>(dialog.GetDlgItem(CTwoComboDlg::kFirstLabelId))->GetWindowText());
        // Sorted: "Loop" comes first and is selected.
        EXPECT_EQ("Loop", dialog.FirstList().GetText(dialog.FirstList().GetCurSel()));
        // Rows count in sorted order: fire is row 0 and sink row 1, the reverse of the order in
        // which they are passed below.
        dialog.SecondList().ClickRow(1);
        dialog.OkButton().Click();
        EXPECT_EQ(1, dialog.m_nFirstData);
        // Sorted, "sink" is second and keeps its own number.
        EXPECT_EQ(1, dialog.m_nSecondData);
    });
    StringA mode;
    StringA animation;
    // The numbers after the colons travel into the lists but not into the answers: mode becomes
    // "Loop", not "Loop:1".
    ASSERT_TRUE(editor.ChooseFromTwoLists("Play animation", "Mode:", {StringA("Once:0"), StringA("Loop:1")},
                                          "Animation:", {StringA("sink:1"), StringA("fire:0")}, mode, animation));
    EXPECT_TRUE(endedAfterAnswer);
    // One title also means that both lists were shown in a single dialog.
    EXPECT_EQ(std::vector<std::string>{"Play animation"}, titles);
    EXPECT_STREQ("Loop", mode.c_str());
    EXPECT_STREQ("sink", animation.c_str());
}

TEST_F(ChoiceDialogTest, CancelAndTheCloseBoxAnswerNothing) {
    StringA choice("kept");
    AnswerWith([](dialogs::Wnd& root) { dynamic_cast<CComboDlg&>(root).CancelButton().Click(); });
    EXPECT_FALSE(editor.ChooseFromList("Emitter name:", "Attach emitter", {StringA("smoke")}, choice));
    // Hiding the dialog is what its close box amounts to here, and it has to count as a cancel.
    // choice is shared by both attempts, so the last check covers each of them.
    AnswerWith([](dialogs::Wnd& root) { root.ShowWindow(false); });
    EXPECT_FALSE(editor.ChooseFromList("Emitter name:", "Attach emitter", {StringA("smoke")}, choice));
    EXPECT_STREQ("kept", choice.c_str());
}

TEST_F(ChoiceDialogTest, BrowsedFileIsRelativeOnlyInsideTheBaseFolder) {
    // The base mixes upper case, a slash and a closing backslash. It still has to match
    // "/game/gamedata/", so neither case nor the kind of slash may matter; the part after the base
    // keeps its own spelling.
    CComboAndFileDlg::SetBaseFolder("/Game/GameData\\");
    EXPECT_EQ("NAVALS/Elco/hull.vq", CComboAndFileDlg::RelativeToBase("/game/gamedata/NAVALS/Elco/hull.vq"));
    EXPECT_EQ("/elsewhere/NAVALS/hull.vq", CComboAndFileDlg::RelativeToBase("/elsewhere/NAVALS/hull.vq"));
    // Shorter than the base, though it begins the same way: a partial match must not cut anything
    // off.
    EXPECT_EQ("/Gam", CComboAndFileDlg::RelativeToBase("/Gam"));

    // "..." asks the registered editor's file chooser; OK returns the path.
    struct Chooser : IEdaxEditor {
        // These four do nothing and exist so that the interface can be instantiated; the test
        // depends on ChooseFile alone.
        void TransferField(EdaxArchive&, const EdaxField&) override {}
        void* InsertRecordItem(EdaxStruct&, void*, void*, uintptr_t, int) override { return nullptr; }
        void AppendMenuEntry(void*, const char*, uint32_t) override {}
        void* GetSelectedItem(void*) override { return nullptr; }
        bool ChooseFile(const char* pszFilter, StringA& sPath) override {
            // The filter is kept to show that the dialog hands it on unchanged.
            filter = pszFilter;
            sPath = StringA(answer.c_str());
            return true;
        }
        std::string filter;
        std::string answer;
    } chooser;
    // Takes the fixture's editor out of its place. chooser is local, so the fixture's editor has
    // to be registered again before the test ends.
    EdaxEditor::Register(&chooser);
    for (const auto& [chosen, expected] : {std::pair<std::string, std::string>{"/GAME/gamedata/MESH/a.vq", "MESH/a.vq"},
                                           {"/tmp/other/b.vq", "/tmp/other/b.vq"}}) {
        AnswerWith([](dialogs::Wnd& root) {
            auto& dialog = dynamic_cast<CComboAndFileDlg&>(root);
            EXPECT_EQ("start.vq", dialog.FileBox().GetWindowText());
            // Browsing comes before OK, because OK ends the dialog and the path must be in the
            // file box by then.
            dialog.BrowseButton().Click();
            dialog.OkButton().Click();
        });
        // Set before DoModal, since the handler and the chooser both run inside that call.
        chooser.answer = chosen;
        CComboAndFileDlg dialog("start.vq", "*.vq||", "Attach game object", "Locator:", "$Main:-1;");
        ASSERT_EQ(CChoiceDlg::kIdOk, dialog.DoModal());
        EXPECT_STREQ(expected.c_str(), dialog.m_sFilePath.c_str());
        EXPECT_STREQ("$Main", dialog.m_sSelected.c_str());
        // This -1 is the number written in "$Main:-1;", not the -1 that an empty list answers.
        EXPECT_EQ(-1, dialog.m_nSelectedData);
        EXPECT_EQ("*.vq||", chooser.filter);
    }
    EdaxEditor::Register(&editor);
}

TEST_F(ChoiceDialogTest, APersonAnswersThroughTheEditorLayer) {
    dialogs::EditorLayer layer;
    ASSERT_TRUE(layer.Start(nullptr, false, 1024, 768));
    // The modal loop: frames until the dialog is answered, OK clicked with the mouse.
    dialogs::Desktop::Instance().SetModalHandler(
        [&layer](dialogs::Wnd& root, const dialogs::TopLevelStyle& style, const std::function<bool()>& ended) {
            dialogs::Desktop::Instance().ShowTopLevel(root, style);
            auto& dialog = dynamic_cast<CComboDlg&>(root);
            // Even frames hold the button up and odd ones hold it down. Frame 0 brings the mouse
            // over OK, frame 1 presses, and frame 2 releases to complete the click. The limit of
            // 60 keeps an unanswered dialog from hanging the test.
            for (int frame = 0; frame < 60 && !ended(); ++frame) {
                // Worked out anew each frame, so the click still lands if the layer moves or
                // resizes the dialog.
                const dialogs::Rect ok = dialog.OkButton().GetClientRect();
                layer.QueueMousePos(dialog.OkButton().ClientToScreen({ok.Width() / 2, ok.Height() / 2}));
                layer.QueueMouseButton(0, frame % 2 == 1);
                layer.Frame(0.016f);
            }
            // Undoes ShowTopLevel above; the dialog must be off the desktop before it is
            // destroyed.
            dialogs::Desktop::Instance().RemoveTopLevel(root);
        });
    StringA choice;
    ASSERT_TRUE(editor.ChooseFromList("Emitter name:", "Attach emitter", {StringA("smoke"), StringA("fire")}, choice));
    // Nobody picked a row: "fire" sorts before "smoke" and is selected from the start, although it
    // was passed second.
    EXPECT_STREQ("fire", choice.c_str());
    layer.Stop();
}

} // namespace
