// The controls driven through ImGui's input: mouse position and buttons,
// key states and typed characters, one change per frame as a person gives
// them; and, with a GL context under Xvfb, the pixels the layer draws.
#include "EditorFixture.h"

#include "editors/CHls.h"
#include "editors/CHueSatChooser.h"
#include "editors/CLumChooser.h"
#include "editors/EditorControlsWindow.h"
#include "editors/CSpinEditEx.h"
#include "editors/ModifierClipboard.h"
#include "editors/modifierCtrl.h"

#include "platform/dialogs/EditorLayer.h"

#include <SDL.h>
#include <GL/gl.h>

#include <string>
#include <vector>

namespace {

// Runs the layer without a window or GL context, so results are read from the controls and the
// list of painted shapes. Input is queued first and takes effect in the frames run by Step.
class EditorLayerTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(layer.Start(nullptr, false, 800, 600));
        root.CreateWnd(nullptr, {0, 0, 300, 120}, 0);
        spin.Create({10, 10, 130, 30}, &root, 7);
        layer.AddWindow("Spin", root, {100, 100});
        Settle();
    }
    void TearDown() override {
        layer.Stop();
        EditorTest::TearDown();
    }
    void Step() { layer.Frame(0.016f); }
    // A new window sizes itself to its content in its first frame and takes
    // the mouse from the next.
    void Settle() {
        Step();
        Step();
    }
    void MoveTo(dialogs::Point screen) {
        layer.QueueMousePos(screen);
        Step();
    }
    // Press and release get a frame each, so the controls see them as separate changes.
    void Button(int button, bool down) {
        layer.QueueMouseButton(button, down);
        Step();
    }
    void Click(dialogs::Point screen) {
        MoveTo(screen);
        Button(0, true);
        Button(0, false);
    }
    void Key(int vk) {
        layer.QueueKey(vk, true);
        Step();
        layer.QueueKey(vk, false);
        Step();
    }
    void Type(const std::string& text) {
        // The cast keeps a character above 127 from turning into a negative code.
        for (char c : text) {
            layer.QueueChar(static_cast<unsigned char>(c));
            Step();
        }
    }
    // The control is 120 x 20, so (115, 3) is near its right edge and in the upper half, where the
    // up arrow is.
    dialogs::Point UpperArrow() const { return spin.ClientToScreen({115, 3}); }
    dialogs::Point Outside() const { return {700, 550}; }

    dialogs::EditorLayer layer;
    RecordingParent root;
    CSpinEditEx spin;
};

TEST_F(EditorLayerTest, WindowHostsTheControlInsideAnImGuiWindow) {
    // The client area keeps the width asked for; its left edge may lie to the right of 100 because
    // ImGui puts its window padding before it.
    const dialogs::Rect client = layer.ClientArea(root);
    EXPECT_EQ(300, client.Width());
    EXPECT_GE(client.left, 100);
    EXPECT_EQ((dialogs::Point{client.left + 10, client.top + 10}), spin.ClientToScreen({0, 0}));
    bool text = false;
    for (const dialogs::DrawList::Shape& s : layer.Painted().Shapes())
        text = text || (s.kind == dialogs::DrawList::Kind::Text && s.text == "0.000");
    EXPECT_TRUE(text);
    MoveTo(UpperArrow());
    EXPECT_TRUE(layer.WantsMouse());
    MoveTo(Outside());
    EXPECT_FALSE(layer.WantsMouse());
}

TEST_F(EditorLayerTest, ArrowClicksStepByTheKeysScale) {
    struct Case {
        int key;
        const char* text;
    };
    const Case cases[] = {{0, "0.100"}, {dialogs::vk::kShift, "0.010"}, {dialogs::vk::kControl, "1.000"}};
    // The modifier key is queued ahead of the click, so it is down when the press arrives.
    // Starting from 0 makes the text show the step alone: 0.1 plain, 0.01 with Shift, 1 with
    // Control.
    for (const Case& c : cases) {
        spin.SetValue(0.0f);
        if (c.key)
            layer.QueueKey(c.key, true);
        Click(UpperArrow());
        if (c.key)
            layer.QueueKey(c.key, false);
        Step();
        EXPECT_EQ(c.text, spin.GetWindowText()) << c.key;
    }
    // One begin and one end for each of the three clicks, even though the mouse did not move while
    // pressed.
    EXPECT_EQ(3, root.Count(CSpinEditEx::s_uMsgBeginSpin));
    EXPECT_EQ(3, root.Count(CSpinEditEx::s_uMsgEndSpin));
}

TEST_F(EditorLayerTest, DraggingFivePixelsUpAddsHalf) {
    MoveTo(UpperArrow());
    Button(0, true);
    // Read after the press, so a step made by the press itself stays out of the sum. Five pixels
    // at 0.1 each then add 0.5.
    const float pressed = spin.GetValue();
    const dialogs::Point arrow = UpperArrow();
    MoveTo({arrow.x, arrow.y - 5});
    Button(0, false);
    EXPECT_NEAR(pressed + 0.5f, spin.GetValue(), 1e-6f);
    // The release ended the drag: moving on changes nothing.
    MoveTo({arrow.x, arrow.y - 40});
    EXPECT_NEAR(pressed + 0.5f, spin.GetValue(), 1e-6f);
}

TEST_F(EditorLayerTest, TypedNumberCommitsOnEnterAndOnLeaving) {
    Click(spin.ClientToScreen({20, 10}));
    ASSERT_EQ(&spin, dialogs::Desktop::Instance().GetFocus());
    EXPECT_TRUE(layer.WantsKeyboard());
    spin.SetText("");
    // The edit drops the x and the space but keeps the e, so the text is 1e3, which reads as 1000.
    Type("1x e3");
    EXPECT_EQ("1e3", spin.GetWindowText());
    Key(dialogs::vk::kReturn);
    ASSERT_EQ(1, root.Count(CSpinEditEx::s_uMsgValueChanged));
    EXPECT_FLOAT_EQ(1000.0f, spin.GetValue());
    // Leaving after Enter notifies again; leaving untouched does not.
    Click(Outside());
    EXPECT_EQ(nullptr, dialogs::Desktop::Instance().GetFocus());
    EXPECT_EQ(2, root.Count(CSpinEditEx::s_uMsgValueChanged));
    Click(spin.ClientToScreen({20, 10}));
    Click(Outside());
    EXPECT_EQ(2, root.Count(CSpinEditEx::s_uMsgValueChanged));
}

TEST_F(EditorLayerTest, InputGivenBetweenTwoFramesIsSeenWholeAndInOrder) {
    // A slow frame: the click and the typing, with a key pressed twice,
    // all arrive before the next one.
    MoveTo(spin.ClientToScreen({20, 10}));
    layer.QueueMouseButton(0, true);
    layer.QueueMouseButton(0, false);
    // A single frame is enough for the press to set the focus, although its release was queued
    // before that frame ran.
    Step();
    ASSERT_EQ(&spin, dialogs::Desktop::Instance().GetFocus()) << "the click is not lost";
    spin.SetText("");
    layer.QueueChar('1');
    layer.QueueChar('2');
    // Two presses of Backspace must delete both digits. If the repeat were merged into one press,
    // the text would end as 13 instead of 3.
    for (int i = 0; i < 2; ++i) {
        layer.QueueKey(dialogs::vk::kBack, true);
        layer.QueueKey(dialogs::vk::kBack, false);
    }
    layer.QueueChar('3');
    layer.QueueKey(dialogs::vk::kReturn, true);
    layer.QueueKey(dialogs::vk::kReturn, false);
    // Repeated changes of the same key can be spread over several frames, so enough frames are run
    // to empty the queue.
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ("3", spin.GetWindowText());
    EXPECT_FLOAT_EQ(3.0f, spin.GetValue());
}

TEST_F(EditorLayerTest, WindowMessagesAreKeptOnlyWhileAnEditorHoldsMouseOrKeys) {
    constexpr unsigned kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202;
    constexpr unsigned kKeyDown = 0x0100, kKeyUp = 0x0101, kChar = 0x0102;
    // Packs a point as Windows mouse messages do, x in the low 16 bits and y in the next 16: (700,
    // 550) becomes 550 * 65536 + 700 = 36045500. The masks keep a negative coordinate from
    // spilling into the other half.
    auto at = [](dialogs::Point p) { return static_cast<intptr_t>((p.y & 0xFFFF) << 16 | (p.x & 0xFFFF)); };
    const dialogs::Point outside = Outside(), edit = spin.ClientToScreen({20, 10});
    EXPECT_FALSE(layer.HandleMessage(kMouseMove, 0, at(outside)));
    Step();
    EXPECT_FALSE(layer.HandleMessage(kKeyDown, 'A', 0)) << "no editor has the keys";
    EXPECT_FALSE(layer.HandleMessage(kChar, 'a', 0));
    layer.HandleMessage(kKeyUp, 'A', 0);
    // The move and a frame come first, so the layer knows that the mouse is over the editor when
    // it has to decide whether to keep the press.
    layer.HandleMessage(kMouseMove, 0, at(edit));
    Step();
    EXPECT_TRUE(layer.HandleMessage(kLButtonDown, 0, at(edit)));
    Step();
    EXPECT_TRUE(layer.HandleMessage(kLButtonUp, 0, at(edit)));
    Step();
    ASSERT_EQ(&spin, dialogs::Desktop::Instance().GetFocus());
    spin.SetText("");
    // A key message and a character message arrive for each character. The key code is the same
    // for all three, and the text comes from the characters.
    for (char c : std::string("2.5")) {
        EXPECT_TRUE(layer.HandleMessage(kKeyDown, 0x41, 0));
        EXPECT_TRUE(layer.HandleMessage(kChar, static_cast<unsigned char>(c), 0));
        Step();
        layer.HandleMessage(kKeyUp, 0x41, 0);
        Step();
    }
    EXPECT_TRUE(layer.HandleMessage(kKeyDown, dialogs::vk::kReturn, 0));
    // The carriage return that follows Enter is kept from the game too, but it does not commit
    // again: the count below stays at 1.
    EXPECT_TRUE(layer.HandleMessage(kChar, '\r', 0));
    Step();
    layer.HandleMessage(kKeyUp, dialogs::vk::kReturn, 0);
    Step();
    EXPECT_FLOAT_EQ(2.5f, spin.GetValue());
    EXPECT_EQ(1, root.Count(CSpinEditEx::s_uMsgValueChanged));
}

TEST_F(EditorLayerTest, TheFileChoosersPathTakesTheKeysTypedIntoTheWindow) {
    constexpr unsigned kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202;
    constexpr unsigned kKeyDown = 0x0100, kKeyUp = 0x0101, kChar = 0x0102;
    auto at = [](dialogs::Point p) { return static_cast<intptr_t>((p.y & 0xFFFF) << 16 | (p.x & 0xFFFF)); };
    std::vector<std::string> answers;
    dialogs::FileRequest request;
    request.title = "load sw file";
    // The answer comes through the callback in a later frame, so the list it fills has to live
    // until then.
    dialogs::Desktop::Instance().ChooseFile(request, [&](const std::string& path) { answers.push_back(path); });
    Settle();
    // The chooser stands at the middle of the 800 x 600 screen; its path
    // field lies below its caption.
    const dialogs::Point field{400, 300 - 150 + 36};
    layer.HandleMessage(kMouseMove, 0, at(field));
    Step();
    layer.HandleMessage(kLButtonDown, 0, at(field));
    Step();
    layer.HandleMessage(kLButtonUp, 0, at(field));
    Step();
    // No window of ours has the focus, yet the keys are the chooser's: a
    // game under the layer must not take them for its own commands.
    for (char c : std::string("/m/a.vq")) {
        EXPECT_TRUE(layer.HandleMessage(kKeyDown, 0x41, 0));
        EXPECT_TRUE(layer.HandleMessage(kChar, static_cast<unsigned char>(c), 0)) << c;
        Step();
        layer.HandleMessage(kKeyUp, 0x41, 0);
        Step();
    }
    EXPECT_TRUE(layer.HandleMessage(kKeyDown, dialogs::vk::kReturn, 0));
    Step();
    layer.HandleMessage(kKeyUp, dialogs::vk::kReturn, 0);
    Step();
    // Exactly one answer: Enter must not report the path again in the frames after it.
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ("/m/a.vq", answers[0]);
    // Answered, the chooser is gone and the keys are the game's again.
    Step();
    EXPECT_FALSE(layer.HandleMessage(kKeyDown, 'M', 0));
    layer.HandleMessage(kKeyUp, 'M', 0);
}

TEST_F(EditorLayerTest, CurveMenuIsChosenInAnImGuiPopup) {
    modifierCtrl curve;
    curve.CreateWnd(nullptr, {0, 0, 220, 160}, 1);
    layer.AddWindow("Curve", curve, {420, 100});
    Settle();
    Click(curve.ClientToScreen({100, 100}));
    ASSERT_EQ(1, curve.GetModifier().GetCount());
    // (150, 30) is clear of the key just added at (100, 100), so the right press opens the menu
    // instead of removing that key.
    const dialogs::Point place = curve.ClientToScreen({150, 30});
    MoveTo(place);
    Button(1, true);
    Button(1, false);
    Step();
    // Opening the menu copies nothing by itself; the clipboard fills when Copy is chosen.
    EXPECT_FALSE(os::Clipboard::Instance().IsFormatAvailable(ModifierClipboardFormat()));
    // The menu opens at the press: "Cut", then "Copy" one 19-pixel row lower
    // below the popup's 8-pixel padding.
    Click({place.x + 20, place.y + 8 + 19 + 8});
    EXPECT_TRUE(os::Clipboard::Instance().IsFormatAvailable(ModifierClipboardFormat()));
    EXPECT_EQ(1, curve.GetModifier().GetCount());
    // The curve is a local and is destroyed before TearDown stops the layer, so it has to be taken
    // out of the layer here.
    layer.RemoveWindow(curve);
}

TEST_F(EditorLayerTest, ControlsWindowShowsEachKindAndKeepsTheBarInStepWithTheField) {
    EditorControlsWindow controls;
    ASSERT_TRUE(controls.Create());
    layer.AddWindow(EditorControlsWindow::kTitle, controls, {20, 20});
    Settle();
    int pictures = 0, texts = 0;
    for (const dialogs::DrawList::Shape& s : layer.Painted().Shapes()) {
        pictures += s.kind == dialogs::DrawList::Kind::Picture;
        texts += s.kind == dialogs::DrawList::Kind::Text;
    }
    EXPECT_EQ(2, pictures) << "the field and the bar";
    EXPECT_GT(texts, 20) << "edits, labels and the graph's range";
    CHueSatChooser& field = controls.HueSat();
    // The middle of the field's width stands for hue 0.5; the tolerance of 0.01 allows for whole
    // pixels.
    const dialogs::Point spot = field.ClientToScreen({CHueSatChooser::kFieldX + field.FieldWidth() / 2, 40});
    Click(spot);
    EXPECT_NEAR(0.5, field.GetHue(), 0.01);
    EXPECT_FALSE(dialogs::Desktop::Instance().CursorClip().has_value()) << "released with the button";
    const CLumChooser* bar = nullptr;
    // The bar is looked up by type among the children. Its hue and saturation must follow a click
    // that was made on the field alone.
    for (dialogs::Wnd* child : controls.Children())
        if (auto* lum = dynamic_cast<CLumChooser*>(child))
            bar = lum;
    ASSERT_NE(nullptr, bar);
    EXPECT_DOUBLE_EQ(field.GetHue(), bar->GetHue());
    EXPECT_DOUBLE_EQ(field.GetSat(), bar->GetSat());
    layer.RemoveWindow(controls);
}

// A real window and GL context on the display the tests run under.
class EditorLayerPixelTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        // SDL applies these attributes when a window is created, so they have to be set before
        // SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("editors", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(nullptr, window) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(nullptr, context) << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
    }
    void TearDown() override {
        // The layer stops while the context still exists, because GL objects can be released only
        // with one. The context, the window and the video subsystem follow, in reverse order of
        // their creation.
        layer.Stop();
        // SetUp can stop early on a failed ASSERT, so context or window may still be null.
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EditorTest::TearDown();
    }
    dialogs::ColorRef PixelAt(dialogs::Point p) const {
        unsigned char rgba[4] = {};
        // GL counts rows from the bottom while screen points count from the top, so row 0 is read
        // as 300 - 1 - 0 = 299.
        glReadPixels(p.x, kHeight - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return dialogs::Rgb(rgba[0], rgba[1], rgba[2]);
    }
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    dialogs::EditorLayer layer;
};

TEST_F(EditorLayerPixelTest, HueFieldPixelsAreTheConversionsColours) {
    ASSERT_TRUE(layer.Start(window, true, kWidth, kHeight));
    CHueSatChooser field;
    field.CreateWnd(nullptr, {0, 0, 130, 112}, 1);
    layer.AddWindow("Hue", field, {40, 40});
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer.Frame(0.016f);
    // The first frame lets the new window take its size. The second is drawn on a cleared buffer
    // and read back without a swap in between.
    glClear(GL_COLOR_BUFFER_BIT);
    layer.Frame(0.016f);
    const int w = field.FieldWidth(), h = field.FieldHeight();
    for (const auto& [x, y] : {std::pair{3, 2}, {w / 3, h / 2}, {w / 2, 5}, {w - 4, h - 3}, {2 * w / 3, h / 4}}) {
        // Away from the marker ring at hue 0, saturation 0 (bottom left).
        const dialogs::Point screen = field.ClientToScreen({CHueSatChooser::kFieldX + x, CHueSatChooser::kFieldY + y});
        // Hue runs from 0 at the left edge towards 1, and saturation from 1 at the top down to 0,
        // with the middle argument fixed at 0.5. The colours are compared exactly, so blending or
        // filtering of the picture would fail the test.
        const CHls hls(static_cast<double>(x) / w, 0.5, 1.0 - static_cast<double>(y) / h);
        EXPECT_EQ(hls.ToRGB(), PixelAt(screen)) << x << "," << y;
    }
}

} // namespace
