// The framework's frame on the real graphics API (Xvfb), read back: the
// current screen, the modal layers, the popups, then the cursor over all.
#include "Dx9ApiFixture.h"

#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Skin.h"
#include "menu/Framework.h"
#include "platform/window/Dxut.h"

#include <gtest/gtest.h>

namespace {

using Gui::Framework;

// Each test starts from a framework of its own on a live device, because the teardown leaves
// neither the framework nor the skin behind.
class FrameworkFrame : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        // The exists() test keeps the teardown from making a framework just to destroy it. The
        // framework goes first, then the skin, and the base fixture last, so what was built on the
        // graphics API is let go before it.
        if (Framework::exists())
            Framework::destroy();
        Gui::Skin::release();
        Dx9ApiFixture::TearDown();
    }
    static RefPtr<Gui::Image> Plain(uint32_t argb, float width, float height)
    {
        RefPtr<Gui::Image> image = Gui::Image::createImgColor();
        image->setColor(argb);
        image->setSizeRequest(width, height);
        return image;
    }
    // Clears to black before rendering, so a pixel that no layer covers reads back as 0x000000.
    dxut::BmpImage Frame(Framework& framework)
    {
        const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &black, 1.0f, 0, 0, nullptr);
        framework.render();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    // GUI units to pixels of the 64 x 64 back buffer.
    static int Px(float units) { return int(units * 0.64f); }
};

TEST_F(FrameworkFrame, LayersAreDrawnBottomUpAndTheCursorLast)
{
    Framework& framework = Framework::getInstance();
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    framework.setCursor(cursor.Get());
    cursor->setPosition({50.0f, 50.0f});

    RefPtr<Gui::Image> screen = Plain(0xFFFF0000u, 100.0f, 100.0f);
    screen->setRect({0.0f, 0.0f, 100.0f, 100.0f});
    framework.showScreen(screen.Get());
    RefPtr<Gui::Image> dialog = Plain(0xFF00FF00u, 50.0f, 50.0f);
    framework.pushModal(dialog.Get(), false);
    RefPtr<Gui::Image> tip = Plain(0xFF0000FFu, 20.0f, 20.0f);
    framework.pushPopup(tip.Get(), {40.0f, 60.0f});

    dxut::BmpImage shown = Frame(framework);
    EXPECT_EQ(shown.PixelRgb(Px(5), Px(5)), 0xFF0000u) << "the screen";
    EXPECT_EQ(shown.PixelRgb(Px(30), Px(30)), 0x00FF00u) << "the dialog over the screen";
    // The popup starts at (40, 60) and is 20 units wide and high, so (45, 70) lies inside it; in
    // pixels that is (28, 44).
    EXPECT_EQ(shown.PixelRgb(Px(45), Px(70)), 0x0000FFu) << "the popup over the dialog";
    EXPECT_EQ(shown.PixelRgb(Px(50) + 1, Px(50) + 3), 0xFFFFFFu) << "the cursor over everything";

    // Hidden, the cursor leaves the dialog showing; without a screen the
    // layers still draw.
    cursor->hide();
    tip->hide();
    framework.showScreen(nullptr);
    // The dialog is pushed anew once the screen is null, which gives the frame a modal layer with
    // nothing beneath. The cursor is hidden again after the push, so the push cannot bring it back
    // into the picture.
    framework.pushModal(dialog.Get(), false);
    cursor->hide();
    shown = Frame(framework);
    EXPECT_EQ(shown.PixelRgb(Px(5), Px(5)), 0x000000u) << "no screen";
    EXPECT_EQ(shown.PixelRgb(Px(45), Px(70)), 0x00FF00u) << "the popup went with its hide";
    EXPECT_EQ(shown.PixelRgb(Px(50) + 1, Px(50) + 3), 0x00FF00u) << "no cursor";
}

} // namespace
