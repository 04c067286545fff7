// The options pages' slider on the real drawing path, in the game's own
// skin: its groove runs the whole length of the track under the knob, so
// that it shows on both sides of the knob wherever the knob stands, and only
// the groove's channel is drawn across the slider.
#include "GuiScreenFixture.h"

#include "gui/GenericContainer.h"
#include "gui/SliderBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace slider_pixels {

constexpr const char* kMenuSlider = "NewMenu.SliderBar1";
// The colours (RGB) of the skin tool's slider: the groove's channel and the
// knob.
constexpr uint32_t kChannel = 0x8CA0B4;
constexpr uint32_t kKnob = 0xE6C800;
constexpr uint32_t kBlack = 0x000000;

class SliderBarPixels : public guitest::GuiScreenFixture {};

// At the pages' own size the slider is its groove's picture, as long as the
// pages' drop boxes, and the knob a small part of it: the knob has most of
// the slider to travel over.
TEST_F(SliderBarPixels, TheMenusSliderIsAsLongAsItsGroove)
{
    RefPtr<Gui::HSliderBar> slider = Gui::HSliderBar::create();
    slider->setFamily(kMenuSlider);
    m_screen->addChild(slider.Get(), {10.0f, 40.0f}, 0.0f, false);
    Draw();
    EXPECT_NEAR(slider->size().x, 16.17f, 0.01f);
    EXPECT_NEAR(slider->size().y, 2.19f, 0.01f);
    EXPECT_NEAR(slider->knob()->size().y, slider->size().y, 0.01f) << "the knob stands over the groove's height";
    const float travel = slider->track()->size().x - slider->knob()->size().x;
    EXPECT_GT(travel, 10.0f * slider->knob()->size().x);
}

// Drawn large, with a knob as high as the slider: along the groove's middle
// the channel shows left and right of the knob at each end and in the
// middle of the range, the knob over it; above the channel the groove's
// picture is clear, and below it.
TEST_F(SliderBarPixels, TheGrooveShowsOnBothSidesOfTheKnob)
{
    RefPtr<Gui::HSliderBar> slider = Gui::HSliderBar::create();
    slider->setFamily(kMenuSlider);
    m_screen->addChild(slider.Get(), {10.0f, 40.0f}, 0.0f, false);
    slider->setSizeRequest(80.0f, 20.0f);
    slider->knob()->setSizeRequest(6.0f, 20.0f);
    constexpr float kMiddle = 50.0f, kAbove = 43.0f, kBelow = 57.0f;
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(value);
        slider->setValue(value);
        const dxut::BmpImage shown = Draw();
        const float knobLeft = 10.0f + value * (80.0f - 6.0f);
        EXPECT_EQ(At(shown, knobLeft + 3.0f, kMiddle), kKnob);
        int leftOfKnob = 0, rightOfKnob = 0;
        for (float x = 11.0f; x < 89.0f; x += 2.0f) {
            if (x > knobLeft - 1.5f && x < knobLeft + 7.5f)
                continue;
            EXPECT_EQ(At(shown, x, kMiddle), kChannel) << x;
            EXPECT_EQ(At(shown, x, kAbove), kBlack) << x;
            EXPECT_EQ(At(shown, x, kBelow), kBlack) << x;
            (x < knobLeft ? leftOfKnob : rightOfKnob) += 1;
        }
        EXPECT_EQ(leftOfKnob > 0, value > 0.0f);
        EXPECT_EQ(rightOfKnob > 0, value < 1.0f);
        EXPECT_EQ(At(shown, 5.0f, kMiddle), kBlack) << "nothing before the slider";
        EXPECT_EQ(At(shown, 95.0f, kMiddle), kBlack) << "nothing after it";
    }
}

} // namespace slider_pixels
