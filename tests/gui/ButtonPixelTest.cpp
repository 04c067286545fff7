// Buttons of the game's own skin read back from the back buffer: a push
// button, a toggle and a check box driven by mouse sequences show the
// background of each look, up and down.
#include "ButtonTestSupport.h"
#include "GuiDeviceFixture.h"

#include "gui/Checkbox.h"
#include "gui/Skin.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The looks as the skin tool paints them.
constexpr uint32_t kButtonNormal = 0x505050;
// The colours are all different, so a wrong look cannot pass for the expected one. The Down looks
// belong to a widget that is toggled on.
constexpr uint32_t kButtonHover = 0x5080C0;
constexpr uint32_t kButtonActive = 0x203080;
constexpr uint32_t kButtonDown = 0x30A030;
constexpr uint32_t kButtonDownHover = 0x60D060;
constexpr uint32_t kCheckNormal = 0x404040;
constexpr uint32_t kCheckHover = 0x606080;
constexpr uint32_t kCheckDown = 0xD0A020;
constexpr uint32_t kCheckDownHover = 0xF0C040;
constexpr uint32_t kCheckDownActive = 0x907010;

class ButtonPixels : public guitest::GuiDeviceFixture {
protected:
    // The pixel under a point of GUI space (100 units over the buffer).
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        // The same factor serves both axes. The cast then drops the fraction, so a point lands on
        // the pixel that contains it.
        const float scale = float(kDeviceSize) / 100.0f;
        return shown.PixelRgb(int(point.x * scale), int(point.y * scale));
    }
};

// Input, drawing and checking alternate: each step plays its words, draws the whole root once and
// compares one pixel per widget.
TEST_F(ButtonPixels, MouseSequencesShowEachLookOfTheGamesSkin)
{
    buttontest::MouseScript mouse;
    RefPtr<Gui::Button> button = Gui::Button::create();
    mouse.place(button.Get(), {10, 10}, {30, 20});
    RefPtr<Gui::ToggleButton> toggle = Gui::ToggleButton::create();
    mouse.place(toggle.Get(), {50, 10}, {30, 20});
    RefPtr<Gui::Checkbox> checkbox = Gui::Checkbox::create();
    checkbox->setFamily("");
    checkbox->getToggleButton()->setSizeRequest(20, 20);
    RefPtr<Gui::Widget> label = guitest::SizedWidget(30, 20);
    checkbox->setLabel(label.Get(), 1.0f);
    mouse.place(checkbox.Get(), {10, 50}, {60, 20});
    // Each point is both a cursor target and, except for "label" and "away", the place where a
    // pixel is read. The check box spans x 10 to 70, with the 30 wide label at one end and the
    // toggle at 60.
    mouse.points = {{"button", {25, 20}}, {"toggle", {65, 20}}, {"label", {20, 60}}, {"box", {60, 60}},
                    {"away", {90, 90}}};

    struct Step {
        const char* words;
        uint32_t button, toggle, box;
    };
    // Steps build on each other, since cursor, held button and toggled state carry over. The
    // toggle switched on in the fifth and sixth steps stays down to the end. A press and release
    // on the label switches the box on, while a press on the box released away from it leaves it
    // on.
    const Step steps[] = {
        {"away", kButtonNormal, kButtonNormal, kCheckNormal},
        {"button", kButtonHover, kButtonNormal, kCheckNormal},
        {"press", kButtonActive, kButtonNormal, kCheckNormal},
        {"release", kButtonHover, kButtonNormal, kCheckNormal},
        {"toggle press", kButtonNormal, kButtonActive, kCheckNormal},
        {"release", kButtonNormal, kButtonDownHover, kCheckNormal},
        {"away", kButtonNormal, kButtonDown, kCheckNormal},
        {"label", kButtonNormal, kButtonDown, kCheckNormal},
        {"press release", kButtonNormal, kButtonDown, kCheckDown},
        {"box", kButtonNormal, kButtonDown, kCheckDownHover},
        {"press", kButtonNormal, kButtonDown, kCheckDownActive},
        {"away", kButtonNormal, kButtonDown, kCheckDownActive},
        {"release", kButtonNormal, kButtonDown, kCheckDown},
        {"box press release", kButtonNormal, kButtonDown, kCheckHover},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.words);
        // The probe's letters are thrown away, because the looks are judged from pixels here. A
        // step of several words is drawn only after its last one.
        mouse.run(step.words, [] { return ' '; });
        Begin();
        mouse.root->render(*m_pRenderer);
        const dxut::BmpImage shown = FlushAndShow();
        EXPECT_EQ(At(shown, {25, 20}), step.button);
        EXPECT_EQ(At(shown, {65, 20}), step.toggle);
        EXPECT_EQ(At(shown, {60, 60}), step.box);
    }
}

} // namespace
