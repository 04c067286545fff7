// A list box of 50 rows on the real drawing path: scrolled by the wheel and
// by dragging the thumb, a row chosen by a click, and the rows' looks read
// back from the screen.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"

#include "gui/GenericContainer.h"
#include "gui/ListBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using guitest::GuiDeviceFixture;

// The atlas colours of the row looks (RGB).
constexpr uint32_t kRow = 0x464646;
constexpr uint32_t kOddRow = 0x646464;
constexpr uint32_t kSelectedRow = 0xDC0000;
constexpr uint32_t kHoveredSelectedRow = 0xFF00FF;

constexpr uint32_t kRows = 50;
constexpr float kRowHeight = 10.0f;

class ListPixels : public GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        m_screen = Gui::GenericContainer::create();
        m_box = Gui::ListBox::create();
        for (uint32_t i = 0; i < kRows; ++i) {
            m_rows.push_back(guitest::SizedWidget(10, kRowHeight));
            m_data->addRecord(m_rows.back().Get());
        }
        m_screen->setSizeRequest(100, 100);
        m_screen->addChild(m_box.Get(), {0, 0}, 0, false);
        m_box->setSizeRequest(80, 100);
        m_box->setData(m_data.Get());
    }
    void TearDown() override
    {
        m_box = nullptr;
        m_screen = nullptr;
        GuiDeviceFixture::TearDown();
    }

    dxut::BmpImage Draw()
    {
        Begin();
        m_screen->render(*m_pRenderer);
        return FlushAndShow();
    }
    static int Pixel(float units) { return int(std::floor(units * float(kDeviceSize) / 100.0f)); }
    // The row under a point of the list's view, from the scroll position.
    uint32_t RowAt(float y) const
    {
        const Gui::Rect view = m_box->getWindow()->viewport()->globalRect();
        return uint32_t(std::floor((y - view.top + m_box->getWindow()->getScrollPos().y) / kRowHeight));
    }
    uint32_t PlainLook(uint32_t row) const { return row % 2 == 0 ? kRow : kOddRow; }
    void MoveTo(float x, float y)
    {
        m_cursor.position = {x, y};
        m_screen->sendMouseMove(x, y);
    }
    void Click(float x, float y)
    {
        MoveTo(x, y);
        m_screen->send(Gui::WidgetEvent::LButtonPress);
        m_screen->send(Gui::WidgetEvent::LButtonRelease);
    }

    static constexpr float kProbeX = 20.0f;
    guitest::CursorStub m_cursor;
    RefPtr<Gui::WidgetListData> m_data = Gui::WidgetListData::create();
    std::vector<RefPtr<Gui::Widget>> m_rows;
    RefPtr<Gui::GenericContainer> m_screen;
    RefPtr<Gui::ListBox> m_box;
};

TEST_F(ListPixels, WheelAndThumbScrollTheRowsAndAClickedRowShowsItsSelection)
{
    const float probeY = 45.0f;
    dxut::BmpImage shown = Draw();
    EXPECT_EQ(RowAt(probeY), 4u);
    EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(probeY)), PlainLook(4));
    EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(55.0f)), PlainLook(5));

    // The wheel over the list scrolls by the bar's step.
    Gui::VScrollBar& bar = *m_box->getWindow()->vScrollBar();
    MoveTo(kProbeX, probeY);
    m_screen->sendWheel(3);
    EXPECT_FLOAT_EQ(bar.getValue(), 3 * bar.getIncrement());

    // Dragging the thumb down by a quarter of its way moves a quarter of the range on.
    const float before = bar.getValue();
    const Gui::Rect thumb = bar.thumb()->globalRect();
    const float free = bar.track()->size().y - bar.thumb()->size().y;
    MoveTo((thumb.left + thumb.right) * 0.5f, (thumb.top + thumb.bottom) * 0.5f);
    m_screen->send(Gui::WidgetEvent::LButtonPress);
    MoveTo(m_cursor.position.x, m_cursor.position.y + free * 0.25f);
    m_screen->send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_NEAR(bar.getValue(), before + bar.getRangeMax() * 0.25f, 1e-3f);
    const uint32_t row = RowAt(probeY);
    ASSERT_GT(row, 10u);

    // A click picks the row under the pointer, which shows its hovered
    // selected look; away from it, the plain selected look.
    Click(kProbeX, probeY);
    EXPECT_EQ(m_box->getSelection(), int32_t(row));
    shown = Draw();
    const float rowTop = m_box->rowImage(row)->globalRect().top;
    const float rowMiddle = rowTop + kRowHeight * 0.5f;
    EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(rowMiddle)), kHoveredSelectedRow);
    EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(rowMiddle + kRowHeight)), PlainLook(row + 1));

    MoveTo(kProbeX, rowMiddle + kRowHeight);
    shown = Draw();
    EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(rowMiddle)), kSelectedRow);

    // Scrolled back to the top, the selected row lies out of view.
    MoveTo(kProbeX, probeY);
    m_screen->sendWheel(-100);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.0f);
    shown = Draw();
    for (float y : {5.0f, 45.0f, 95.0f})
        EXPECT_EQ(shown.PixelRgb(Pixel(kProbeX), Pixel(y)), PlainLook(RowAt(y))) << y;
}

TEST_F(ListPixels, VerticalBarPartsAreSquareOnAWideScreen)
{
    const int32_t width = m_pApi->m_nBackBufferWidth, height = m_pApi->m_nBackBufferHeight;
    m_pApi->m_nBackBufferWidth = 1280;
    m_pApi->m_nBackBufferHeight = 960;
    RefPtr<Gui::VScrollBar> bar = Gui::VScrollBar::create();
    bar->setSizeRequest(2, 50);
    for (Gui::Widget* pPart : {static_cast<Gui::Widget*>(bar->firstButton()), static_cast<Gui::Widget*>(bar->thumb())})
        EXPECT_FLOAT_EQ(pPart->size().y, pPart->size().x * 1280.0f / 960.0f);
    m_pApi->m_nBackBufferWidth = width;
    m_pApi->m_nBackBufferHeight = height;
}

} // namespace
