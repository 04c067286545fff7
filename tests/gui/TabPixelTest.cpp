// A tab container on the real drawing path with the game's skin: a texture
// view on a tab page shows one texel on every screen pixel, the tab that is
// down wears the down picture, and another tab's page takes the body's place.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"

#include "gui/ToggleButton.h"
#include "gui/TabContainer.h"
#include "gui/TextureView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The atlas colours of the skin's tab parts (RGB).
constexpr uint32_t kPageBackground = 0x1E3C5A;
constexpr uint32_t kTabUp = 0x3C3C3C;
constexpr uint32_t kTabDown = 0xE69628;

// One pixel of the 64 x 64 back buffer in GUI units.
constexpr float kPixel = 100.0f / 64.0f;

class TabPixels : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // Tabs 8 x 4 pixels side by side, the body one pixel in from the
        // side, right under them.
        m_tabs = Gui::TabContainer::create();
        m_tabs->setStrokeWidth(kPixel);
        m_tabs->setTabButtonSize(8 * kPixel, 4 * kPixel);
        m_tabs->setTabButtonPad(0.0f);
        m_tabs->setTabCount(2);
        m_tabs->setSizeRequest(100.0f, 100.0f);
    }
    void TearDown() override
    {
        m_tabs = nullptr;
        GuiDeviceFixture::TearDown();
    }

    // Every texel a colour of its own: red from x, green from y.
    static uint32_t Texel(uint32_t x, uint32_t y) { return (x * 16 + 8) << 16 | (y * 16 + 8) << 8 | 0x80; }
    RefPtr<API3DBaseTexture> Pattern(uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> bgra;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t rgb = Texel(x, y);
                bgra.insert(bgra.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255});
            }
        return MakeTexture(width, height, bgra);
    }
    dxut::BmpImage Draw()
    {
        Begin();
        m_tabs->render(*m_pRenderer);
        return FlushAndShow();
    }
    // Pressed and released in the middle of the tab, the pointer then taken
    // away so the button shows no hover tint.
    void Click(int32_t tab)
    {
        const Gui::Rect button = m_tabs->getTabButton(tab)->globalRect();
        m_cursor.position = {(button.left + button.right) * 0.5f, (button.top + button.bottom) * 0.5f};
        m_tabs->sendMouseMove(m_cursor.position.x, m_cursor.position.y);
        m_tabs->send(Gui::WidgetEvent::LButtonPress);
        m_tabs->send(Gui::WidgetEvent::LButtonRelease);
        m_cursor.position = {50.0f, 90.0f};
        m_tabs->sendMouseMove(m_cursor.position.x, m_cursor.position.y);
    }

    guitest::CursorStub m_cursor;
    RefPtr<Gui::TabContainer> m_tabs;
};

TEST_F(TabPixels, ATextureViewOnAPageShowsOneTexelPerPixelUntilAnotherTabIsChosen)
{
    // The tabs take pixels 24..31 and 32..39 of rows 0..3; the body starts
    // at pixel (1, 4).
    constexpr int kTab0 = 27, kTab1 = 35, kTabRow = 2;
    RefPtr<Gui::TextureView> view = Gui::TextureView::create();
    view->setTexture(Pattern(16, 8), true, {});
    // At pixel (9, 8): eight pixels right of the page's corner, four down.
    m_tabs->getTabBody(0)->addChild(view.Get(), {8 * kPixel, 4 * kPixel}, 0.0f, false);

    dxut::BmpImage shown = Draw();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shown.PixelRgb(9 + x, 8 + y), Texel(uint32_t(x), uint32_t(y))) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{8, 8}, {25, 8}, {9, 7}, {9, 16}})
        EXPECT_EQ(shown.PixelRgb(x, y), kPageBackground) << "around the view at " << x << ", " << y;
    EXPECT_EQ(shown.PixelRgb(kTab0, kTabRow), kTabDown);
    EXPECT_EQ(shown.PixelRgb(kTab1, kTabRow), kTabUp);

    Click(1);
    shown = Draw();
    for (const auto& [x, y] : {std::pair{9, 8}, {16, 12}, {24, 15}})
        EXPECT_EQ(shown.PixelRgb(x, y), kPageBackground) << "the first page has gone, at " << x << ", " << y;
    EXPECT_EQ(shown.PixelRgb(kTab0, kTabRow), kTabUp);
    EXPECT_EQ(shown.PixelRgb(kTab1, kTabRow), kTabDown);

    Click(0);
    shown = Draw();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shown.PixelRgb(9 + x, 8 + y), Texel(uint32_t(x), uint32_t(y))) << "back: " << x << ", " << y;
}

TEST_F(TabPixels, TabsOfNaturalHeightTakeClicksOverTheirWholeLabel)
{
    // The skin's tab buttons are no taller than their frame; the labels
    // over them are. Each tab takes the label's height, and the page starts
    // under it.
    m_tabs->setTabButtonSize(20.0f, -1.0f);
    m_tabs->setTabLabel(0, "GAME");
    m_tabs->setTabLabel(1, "CONTROL");
    m_tabs->setSizeRequest(100.0f, 90.0f);
    m_tabs->setSizeRequest(100.0f, 100.0f);
    for (int32_t i = 0; i < 2; ++i) {
        const Gui::Rect button = m_tabs->getTabButton(i)->globalRect();
        ASSERT_GT(button.height(), 1.0f) << "as tall as the label: " << i;
        EXPECT_LE(m_tabs->getTabBody(i)->getSizeRequest().y, 100.0f - button.height()) << "the page lies under the tabs";
    }
    // Pressed just above the bottom of tab 1: tab 1 is chosen, not the page.
    const Gui::Rect tab1 = m_tabs->getTabButton(1)->globalRect();
    m_cursor.position = {(tab1.left + tab1.right) * 0.5f, tab1.bottom - 0.2f};
    m_tabs->sendMouseMove(m_cursor.position.x, m_cursor.position.y);
    m_tabs->send(Gui::WidgetEvent::LButtonPress);
    m_tabs->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_EQ(m_tabs->getCurrentTab(), 1);
    // Labels given after the layout (as the options screen names its tabs)
    // make their tabs as tall.
    m_tabs->setTabCount(2);
    m_tabs->setSizeRequest(100.0f, 80.0f);
    m_tabs->setTabLabel(0, "GAME");
    m_tabs->setTabLabel(1, "CONTROL");
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(m_tabs->getTabButton(i)->globalRect().height(), tab1.height()) << i;
    EXPECT_NEAR(m_tabs->getTabBody(0)->getSizeRequest().y, 80.0f - tab1.height() - m_tabs->getStrokeWidth(), 1e-4f);
}

} // namespace
