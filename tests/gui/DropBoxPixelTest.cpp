// A drop box on the real drawing path: the selected entry shows in its
// header, and a press on the header opens the list on a modal layer drawn
// just below it; the parts' layout on a wide screen.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"
#include "ModalLayers.h"

#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ListContainer.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using guitest::GuiDeviceFixture;

// The atlas colours (RGB) of the list's looks and of the green square.
constexpr uint32_t kEntry = 0x323246;
constexpr uint32_t kSelectedEntry = 0xFF8000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlack = 0x000000;

constexpr float kEntryHeight = 10.0f;

class DropBoxPixels : public GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // The skin is read again over this device.
        Gui::Skin::release();
        m_screen = Gui::GenericContainer::create();
        m_screen->setSizeRequest(100.0f, 100.0f);
        m_box = Gui::DropBox::create();
        m_screen->addChild(m_box.Get(), {10.0f, 10.0f}, 0.0f, false);
        m_box->setSizeRequest(60.0f, 8.0f);
        m_box->setLBMaxHeight(50.0f);
    }
    void TearDown() override
    {
        m_box = nullptr;
        m_screen = nullptr;
        m_modal.layers.clear();
        Gui::Skin::release();
        GuiDeviceFixture::TearDown();
    }

    dxut::BmpImage Draw()
    {
        Begin();
        m_modal.render(*m_screen, *m_pRenderer);
        return FlushAndShow();
    }
    static int Pixel(float units) { return int(std::floor(units * float(kDeviceSize) / 100.0f)); }
    static uint32_t At(const dxut::BmpImage& shown, float x, float y) { return shown.PixelRgb(Pixel(x), Pixel(y)); }
    void Click(float x, float y)
    {
        m_cursor.position = {x, y};
        RefPtr<Gui::Widget> root = m_modal.inputRoot(*m_screen);
        root->sendMouseMove(x, y);
        root->send(Gui::WidgetEvent::LButtonPress);
        root->send(Gui::WidgetEvent::LButtonRelease);
    }

    guitest::CursorStub m_cursor;
    guitest::ModalLayers m_modal;
    RefPtr<Gui::GenericContainer> m_screen;
    RefPtr<Gui::DropBox> m_box;
};

TEST_F(DropBoxPixels, TheSelectedEntryShowsInTheHeaderAndTheListOpensJustBelowIt)
{
    for (int i = 0; i < 3; ++i)
        m_box->pushEntries(1, kEntryHeight);
    // Entry 1 carries a green square over the left of its background.
    RefPtr<Gui::Image> mark = Gui::Image::createSized("GreenSprite", 8.0f, kEntryHeight);
    m_box->getEntryCont(1)->addChild(mark.Get(), {0.0f, 0.0f}, 1.0f, false);

    // Nothing selected: the header is empty, nothing below it.
    const float markX = 13.0f, entryX = 40.0f, headerY = 14.0f;
    dxut::BmpImage shown = Draw();
    EXPECT_EQ(At(shown, markX, headerY), kBlack);
    EXPECT_EQ(At(shown, entryX, 30.0f), kBlack);

    // The selected entry's own widgets are drawn in the header, closed.
    m_box->selEntry(1);
    shown = Draw();
    EXPECT_EQ(At(shown, markX, headerY), kGreen);
    EXPECT_EQ(At(shown, entryX, headerY), kSelectedEntry);
    EXPECT_EQ(At(shown, entryX, 30.0f), kBlack);

    Click(entryX, headerY);
    ASSERT_TRUE(m_box->isOpen());
    const Gui::Rect list = m_box->getList()->globalRect();
    EXPECT_FLOAT_EQ(list.top, 18.0f) << "at the box's bottom";
    EXPECT_FLOAT_EQ(list.left, 10.0f);
    shown = Draw();
    const uint32_t looks[] = {kEntry, kSelectedEntry, kEntry};
    for (uint32_t i = 0; i < 3; ++i) {
        const Gui::Rect entry = m_box->getEntryCont(i)->globalRect();
        EXPECT_GE(entry.top, list.top);
        const float middle = (entry.top + entry.bottom) * 0.5f;
        EXPECT_EQ(At(shown, entryX, middle), looks[i]) << "entry " << i;
        EXPECT_EQ(At(shown, markX, middle), i == 1 ? kGreen : kEntry) << "entry " << i;
    }
    // The header still shows the selection over the open list's layer.
    EXPECT_EQ(At(shown, markX, headerY), kGreen);
}

TEST_F(DropBoxPixels, TheButtonIsSquareOnAWideScreenAndTheHeaderTakesTheRest)
{
    const int32_t width = m_pApi->m_nBackBufferWidth, height = m_pApi->m_nBackBufferHeight;
    m_pApi->m_nBackBufferWidth = 1280;
    m_pApi->m_nBackBufferHeight = 960;
    const float a = 1280.0f / 960.0f, s = 0.4f;
    m_box->setSizeRequest(40.0f, 5.0f);
    const float buttonArea = (5.0f - 2.0f * s) / a + 2.0f * s;
    const float e = 40.0f - buttonArea;
    const Gui::Button& button = *m_box->getDropButton();
    EXPECT_FLOAT_EQ(button.size().x, 5.0f / a);
    EXPECT_FLOAT_EQ(button.size().y, 5.0f);
    EXPECT_FLOAT_EQ(button.windowRect().left, e);
    EXPECT_FLOAT_EQ(m_box->getHeader()->size().x, e);
    EXPECT_FLOAT_EQ(m_box->getHeader()->windowRect().left, 0.0f);

    // Without dropping, the header reaches over the button's place.
    m_box->setDropEnabled(false);
    EXPECT_FLOAT_EQ(m_box->getHeader()->size().x, e + s * 0.5f + 5.0f / a);

    // A box without height takes its button's height inside the strokes.
    RefPtr<Gui::Button> natural = Gui::Button::create();
    natural->setFamily("NewMenu.DropBox.DropButton");
    natural->setSizeRequest(-1.0f, -1.0f);
    RefPtr<Gui::DropBox> flat = Gui::DropBox::create();
    flat->setSizeRequest(30.0f, 0.0f);
    EXPECT_FLOAT_EQ(flat->size().y, natural->size().y + 2.0f * s);
    m_pApi->m_nBackBufferWidth = width;
    m_pApi->m_nBackBufferHeight = height;
}

} // namespace
