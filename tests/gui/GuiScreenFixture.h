#pragma once
// A drawing device with a screen container of 100 x 100 units: widgets are
// placed on it in screen units and read back as pixels.
#include "GuiDeviceFixture.h"

#include "gui/GenericContainer.h"

#include <cmath>

namespace guitest {

class GuiScreenFixture : public GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        m_screen = Gui::GenericContainer::create();
        m_screen->setSizeRequest(100.0f, 100.0f);
    }
    void TearDown() override
    {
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
    static uint32_t At(const dxut::BmpImage& shown, float x, float y) { return shown.PixelRgb(Pixel(x), Pixel(y)); }

    RefPtr<Gui::GenericContainer> m_screen;
};

} // namespace guitest
