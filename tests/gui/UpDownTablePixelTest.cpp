// An up-down box and a table box of the game's own skin on the real drawing
// path: the shown entry, the buttons and the frames' margins read back from
// the screen while the mouse steps and selects.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Skin.h"
#include "gui/TableBox.h"
#include "gui/UpDownBox.h"

#include <gtest/gtest.h>

namespace {

// The atlas colours (RGB) as the skin tool paints them.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kUpNormal = 0xE06020;
constexpr uint32_t kDownNormal = 0x2060E0;
constexpr uint32_t kButtonHover = 0xE0E020;
constexpr uint32_t kUpDownBackground = 0x303050;
constexpr uint32_t kHeader = 0x205020;
constexpr uint32_t kListBackground = 0x402040;
constexpr uint32_t kRow = 0x604060;
constexpr uint32_t kSelectedRow = 0x00C0C0;
constexpr uint32_t kHighlightedRow = 0xC0C000;

class UpDownTablePixels : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // The skin is read again over this device.
        Gui::Skin::release();
        m_screen = Gui::GenericContainer::create();
        m_screen->setSizeRequest(100, 100);
    }
    void TearDown() override
    {
        m_screen = nullptr;
        Gui::Skin::release();
        GuiDeviceFixture::TearDown();
    }

    dxut::BmpImage Draw()
    {
        Begin();
        m_screen->render(*m_pRenderer);
        return FlushAndShow();
    }
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        const float scale = float(kDeviceSize) / 100.0f;
        return shown.PixelRgb(int(point.x * scale), int(point.y * scale));
    }
    static float2 Middle(const Gui::Widget& widget)
    {
        const Gui::Rect r = widget.globalRect();
        return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
    }
    void Click(float2 point)
    {
        m_cursor.position = point;
        m_screen->sendMouseMove(point.x, point.y);
        m_screen->send(Gui::WidgetEvent::LButtonPress);
        m_screen->send(Gui::WidgetEvent::LButtonRelease);
    }

    guitest::CursorStub m_cursor;
    RefPtr<Gui::GenericContainer> m_screen;
};

TEST_F(UpDownTablePixels, UpDownBoxShowsItsEntryButtonsAndMarginAndStepsByMouse)
{
    RefPtr<Gui::UpDownBox> box = Gui::UpDownBox::create();
    m_screen->addChild(box.Get(), {10, 10}, 0, false);
    box->setStrokeWidth(4);
    box->setSizeRequest(80, 30);
    ASSERT_GT(box->upButton()->size().x, 3.0f);
    box->pushEntries(2);
    const float2 room = box->display()->size();
    box->getEntryCont(0)->addChild(Gui::Image::createSized("BlinkImage", room.x, room.y).Get(), {0, 0}, 0, false);
    box->getEntryCont(1)->addChild(Gui::Image::createSized("GreenSprite", room.x, room.y).Get(), {0, 0}, 0, false);
    ASSERT_TRUE(box->selEntry(0));

    dxut::BmpImage shown = Draw();
    const float2 display = Middle(*box->display());
    EXPECT_EQ(At(shown, display), kWhite);
    EXPECT_EQ(At(shown, Middle(*box->upButton())), kUpNormal);
    EXPECT_EQ(At(shown, Middle(*box->downButton())), kDownNormal);
    // Inside the stroke margin above the display the background shows.
    EXPECT_EQ(At(shown, {display.x, 12.0f}), kUpDownBackground);

    // A click on the down button shows the next entry; the button stays hovered.
    Click(Middle(*box->downButton()));
    EXPECT_EQ(box->getCurentEntryIdx(), 1);
    shown = Draw();
    EXPECT_EQ(At(shown, display), kGreen);
    EXPECT_EQ(At(shown, Middle(*box->downButton())), kButtonHover);
    EXPECT_EQ(At(shown, Middle(*box->upButton())), kUpNormal);

    // The wheel over the display goes back, held at the first entry.
    m_cursor.position = display;
    m_screen->sendMouseMove(display.x, display.y);
    m_screen->sendWheel(-5);
    EXPECT_EQ(box->getCurentEntryIdx(), 0);
    EXPECT_EQ(At(Draw(), display), kWhite);
}

TEST_F(UpDownTablePixels, TableBoxShowsItsHeaderLabelAndRowsAndSelectsByMouse)
{
    RefPtr<Gui::TableBox> table = Gui::TableBox::create();
    m_screen->addChild(table.Get(), {10, 40}, 0, false);
    table->setHeaderHeight(10);
    table->initColumns({0.5f, 0.5f});
    table->setSizeRequest(80, 50);
    ASSERT_TRUE(table->setColLabel(1, "WWWW"));
    table->pushRows(3, 8);
    table->highlightRow(2, true);

    dxut::BmpImage shown = Draw();
    const Gui::Rect header = table->getHeaderCell(1)->globalRect();
    EXPECT_EQ(At(shown, {header.left + 2.0f, header.top + 5.0f}), kHeader);
    // The label's text shows over the header's background.
    const Gui::Rect label = table->getHeaderCell(1)->getChild(0)->globalRect();
    const float scale = float(kDeviceSize) / 100.0f;
    int lit = 0;
    for (int y = int(label.top * scale); y <= int(label.bottom * scale); ++y)
        for (int x = int(label.left * scale); x <= int(label.right * scale); ++x)
            lit += shown.PixelRgb(x, y) != kHeader ? 1 : 0;
    EXPECT_GT(lit, 0);
    for (uint32_t column = 0; column < 2; ++column)
        EXPECT_EQ(At(shown, Middle(*table->getEntryCont(0, column))), kRow) << column;
    EXPECT_EQ(At(shown, Middle(*table->getEntryCont(2, 0))), kHighlightedRow);
    // Below the last row the list's background shows.
    const Gui::Rect lastRow = table->getEntryCont(2, 0)->globalRect();
    EXPECT_EQ(At(shown, {20.0f, lastRow.bottom + 5.0f}), kListBackground);

    // A click on a cell selects its row.
    Click(Middle(*table->getEntryCont(1, 1)));
    EXPECT_EQ(table->getCurentRow(), 1);
    shown = Draw();
    for (uint32_t column = 0; column < 2; ++column)
        EXPECT_EQ(At(shown, Middle(*table->getEntryCont(1, column))), kSelectedRow) << column;
    EXPECT_EQ(At(shown, Middle(*table->getEntryCont(0, 0))), kRow);
}

} // namespace
