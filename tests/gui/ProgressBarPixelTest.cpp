// Bars on the real drawing path: a horizontal progress bar at half its range
// shows its indicator over the left half and its background over the right;
// a two-image bar shows its front tint over its back tint.
#include "GuiScreenFixture.h"

#include "gui/GenericContainer.h"
#include "gui/PBar2.h"
#include "gui/ProgressBar.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace progress_pixels {

// The colours (RGB) of the progress texture's parts.
constexpr uint32_t kIndicator = 0xF0A000;
constexpr uint32_t kBackground = 0x282C3C;
constexpr uint32_t kBlack = 0x000000;

class ProgressBarPixels : public guitest::GuiScreenFixture {};

TEST_F(ProgressBarPixels, AHorizontalBarAtHalfIsHalfFilled)
{
    RefPtr<Gui::HProgressBar> bar = Gui::HProgressBar::create();
    m_screen->addChild(bar.Get(), {10.0f, 40.0f}, 0.0f, false);
    bar->setSizeRequest(80.0f, 10.0f);
    bar->setValue(50.0f);

    const dxut::BmpImage shown = Draw();
    for (float x : {12.0f, 30.0f, 47.0f})
        EXPECT_EQ(At(shown, x, 45.0f), kIndicator) << x;
    for (float x : {53.0f, 70.0f, 88.0f})
        EXPECT_EQ(At(shown, x, 45.0f), kBackground) << x;
    EXPECT_EQ(At(shown, 5.0f, 45.0f), kBlack);
    EXPECT_EQ(At(shown, 50.0f, 60.0f), kBlack);

    // Full after the range shrinks below the value; nothing drawn past it.
    bar->setRange(20.0f);
    const dxut::BmpImage full = Draw();
    EXPECT_EQ(At(full, 70.0f, 45.0f), kIndicator);
    EXPECT_EQ(At(full, 95.0f, 45.0f), kBlack);
}

TEST_F(ProgressBarPixels, ATwoImageBarShowsItsFrontTintOverItsBackTint)
{
    RefPtr<Gui::PBar2> bar = Gui::PBar2::create(0xFF00FF00, 0xFFFFFFFF, 80.0f, 10.0f);
    m_screen->addChild(bar.Get(), {10.0f, 40.0f}, 0.0f, false);
    bar->setScaler(0.25f);

    const dxut::BmpImage shown = Draw();
    EXPECT_EQ(At(shown, 15.0f, 45.0f), 0xFFFFFFu);
    EXPECT_EQ(At(shown, 50.0f, 45.0f), 0x00FF00u);
    EXPECT_EQ(At(shown, 95.0f, 45.0f), kBlack);
}

} // namespace progress_pixels
