// The editor layer's modal loop: a choice asked for from a window's handler
// in the middle of a frame runs in frames of its own until a person answers
// it, then the asking frame goes on; the file chooser is awaited the same
// way. Without the host's pump nothing waits and the choice is cancelled.
#include "FieldRecords.h"

#include "editors/CChoiceDlg.h"
#include "editors/CComboAndFileDlg.h"
#include "editors/CComboDlg.h"

#include "platform/dialogs/EditorLayer.h"

#include <string>

using namespace fieldtest;

namespace {

// Asks for a choice when clicked, as a context command does.
class ModalLoopAskingWnd : public dialogs::Wnd {
public:
    explicit ModalLoopAskingWnd(CEdaxFieldEditor& editor) : m_editor(editor) {}
    void OnLButtonDown(dialogs::Point) override {
        ++clicks;
        answered = m_editor.ChooseFromList("Emitter name:", "Attach emitter", {StringA("smoke"), StringA("fire")},
                                           choice);
    }
    int clicks = 0;
    bool answered = false;
    StringA choice{"kept"};

private:
    CEdaxFieldEditor& m_editor;
};

class ModalLoopTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        ASSERT_TRUE(layer.Start(nullptr, false, 1024, 768));
        asking.CreateWnd(nullptr, {0, 0, 200, 100}, 0);
        asking.ShowWindow(true);
        layer.AddWindow("Asking", asking, {500, 500});
        // A new window takes a few frames to settle its size.
        for (int i = 0; i < 3; ++i)
            layer.Frame(0.016f);
    }
    void TearDown() override {
        layer.Stop();
        FieldEditorTest::TearDown();
    }
    // A person's turn in the loop: the modal dialog's OK pressed and let go.
    void PumpClickingOk(int nLimit) {
        layer.SetModalPump({[this, nLimit] {
                                ++turns;
                                // The dialog takes the keys when it opens; its button
                                // takes them once pressed.
                                if (auto* pFocused = dynamic_cast<CChoiceDlg*>(dialogs::Desktop::Instance().GetFocus()))
                                    pDialog = pFocused;
                                if (pDialog) {
                                    const dialogs::Rect ok = pDialog->OkButton().GetClientRect();
                                    layer.QueueMousePos(pDialog->OkButton().ClientToScreen({ok.Width() / 2, ok.Height() / 2}));
                                    layer.QueueMouseButton(0, turns % 2 == 0);
                                    bModal = bModal || layer.IsModal();
                                }
                                return turns < nLimit;
                            },
                            [this] { ++presented; }});
    }
    void ClickAsking() {
        const dialogs::Rect client = layer.ClientArea(asking);
        layer.QueueMousePos({client.left + 20, client.top + 20});
        layer.Frame(0.016f);
        layer.QueueMouseButton(0, true);
        layer.Frame(0.016f);
        layer.QueueMouseButton(0, false);
        layer.Frame(0.016f);
    }

    dialogs::EditorLayer layer;
    ModalLoopAskingWnd asking{editor};
    CChoiceDlg* pDialog = nullptr;
    int turns = 0;
    int presented = 0;
    bool bModal = false;
};

TEST_F(ModalLoopTest, AChoiceAskedInsideAFrameIsAnsweredInFramesOfItsOwn) {
    PumpClickingOk(100);
    ClickAsking();
    ASSERT_EQ(1, asking.clicks);
    EXPECT_TRUE(asking.answered);
    // Sorted, the first entry is selected.
    EXPECT_STREQ("fire", asking.choice.c_str());
    EXPECT_TRUE(bModal);
    EXPECT_GT(presented, 1);
    EXPECT_LT(turns, 100);
    EXPECT_FALSE(layer.IsModal());
    // The dialog's window went with the loop; the layer goes on framing.
    layer.Frame(0.016f);
    EXPECT_TRUE(layer.HasWindows());
    // The keys go back where they were, not to the dialog that went.
    EXPECT_EQ(nullptr, dialogs::Desktop::Instance().GetFocus());
}

TEST_F(ModalLoopTest, ClosingTheProgramCancelsTheChoice) {
    layer.SetModalPump({[] { return false; }, {}});
    ClickAsking();
    ASSERT_EQ(1, asking.clicks);
    EXPECT_FALSE(asking.answered);
    EXPECT_STREQ("kept", asking.choice.c_str());
    EXPECT_FALSE(layer.IsModal());
}

TEST_F(ModalLoopTest, WithoutAPumpTheChoiceIsCancelledAtOnce) {
    ClickAsking();
    ASSERT_EQ(1, asking.clicks);
    EXPECT_FALSE(asking.answered);
    EXPECT_STREQ("kept", asking.choice.c_str());
    StringA path("NAVALS/boat.xml");
    EXPECT_FALSE(editor.ChooseFile("Naval XML (*.xml)|*.xml||", path));
    EXPECT_STREQ("NAVALS/boat.xml", path.c_str());
}

TEST_F(ModalLoopTest, TheFileChooserIsAwaitedAndAnswersTheChosenPath) {
    dialogs::FileRequest request;
    dialogs::Desktop::FileAnswer answer;
    dialogs::Desktop::Instance().SetFileHandler([&](const dialogs::FileRequest& r, dialogs::Desktop::FileAnswer a) {
        request = r;
        answer = std::move(a);
    });
    std::string chosen = "/data/NAVALS/other.xml";
    layer.SetModalPump({[&] {
                            // A person takes a few frames to choose.
                            if (++turns == 3 && answer)
                                answer(chosen);
                            return turns < 50;
                        },
                        {}});
    CComboAndFileDlg::SetBaseFolder("/data");
    StringA path("NAVALS/boat.xml");
    EXPECT_TRUE(editor.ChooseFile("Naval XML (*.xml)|*.xml||", path));
    EXPECT_STREQ("/data/NAVALS/other.xml", path.c_str());
    EXPECT_EQ("Naval XML (*.xml)|*.xml||", request.filter);
    // A relative path starts the chooser in its folder under the game data.
    EXPECT_EQ("/data/NAVALS/", request.initialFolder);
    EXPECT_EQ(3, turns);

    // Cancelled: the path stays.
    turns = 0;
    chosen.clear();
    EXPECT_FALSE(editor.ChooseFile("Naval XML (*.xml)|*.xml||", path));
    EXPECT_STREQ("/data/NAVALS/other.xml", path.c_str());
    EXPECT_EQ("/data/NAVALS/", request.initialFolder);
    CComboAndFileDlg::SetBaseFolder("");
}

} // namespace
