// The document filing panel on the real drawing path with the game's skin:
// the shown page covers the page background, and choosing a page without
// content uncovers the background while the first page is drawn no more.
#include "GuiDeviceFixture.h"

#include "gui/DocumentFiling.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

namespace {

// The atlas colours (RGB) of the page background and of the skin's white square.
constexpr uint32_t kPageBackground = 0xE6DCBE;
constexpr uint32_t kWhite = 0xFFFFFF;

class FilingPixels : public guitest::GuiDeviceFixture {};

TEST_F(FilingPixels, OnlyTheShownPageIsDrawnOverThePageBackground)
{
    RefPtr<Gui::DocumentFiling> filing = Gui::DocumentFiling::create();
    RefPtr<Gui::Image> white = Gui::Image::create();
    white->setBitmap("BlinkImage", false);
    filing->addPage("one", white.Get());
    filing->addPage("two", nullptr);
    filing->setSizeRequest(100.0f, 100.0f);
    auto draw = [&] {
        Begin();
        filing->render(*m_pRenderer);
        return FlushAndShow();
    };

    dxut::BmpImage shown = draw();
    EXPECT_EQ(shown.PixelRgb(32, 40), kWhite);

    filing->findPage("two")->tabButton->signalClick.emit();
    shown = draw();
    EXPECT_EQ(shown.PixelRgb(32, 40), kPageBackground);

    filing->findPage("one")->tabButton->signalClick.emit();
    shown = draw();
    EXPECT_EQ(shown.PixelRgb(32, 40), kWhite);
}

} // namespace
