#pragma once
// The framework on the real graphics API with the game's own skin and
// start.ini, its pages built as the first load builds them, for the title
// pages' tests: clicks as the client's input step gives them, typed
// characters, the interface clicks and the frame read back.
#include "menu/ClientLink.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"

#include "ButtonTestSupport.h"
#include "GuiDeviceFixture.h"

#include "config/Dictionary.h"
#include "config/StartParameters.h"
#include "gui/Cursor.h"
#include "gui/Skin.h"
#include "platform/window/Dxut.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace titlepages {

// The game client's side: the current mission's kind and what it is asked.
class Link : public Gui::ClientLink {
public:
    int32_t missionKind() const override { return kind; }
    void loadNextFrame(const StringA& sName) override { asked.push_back(std::string("load ") + sName.c_str()); }
    void restartMission() override {}
    void clearKeyQueues() override {}
    void setGuiStep(int32_t) override {}
    void setMainMenuShown(bool bShown) override
    {
        mainMenuShown = bShown;
        if (bShown && onShown)
            onShown();
    }
    void resumeCameraControl() override {}

    int32_t kind = kMenuHolder;
    std::vector<std::string> asked;
    bool mainMenuShown = false;
    std::function<void()> onShown;
};

class TitlePages : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        Gui::Skin::release();
        Gui::Dictionary::DestroyInstance();
        LoadStartParameters(m_params);
        // The loader thread draws nothing: the pages are under test.
        Gui::LoadingScreen::setPass([] {});
        Gui::Framework::setClientLink(&m_link);
        Fw().initialize(StringA());
        Fw().closeLoadingScreen(false);
        Fw().signalQuit.connect([this] { ++m_quits; });
    }
    void TearDown() override
    {
        Gui::Framework::destroy();
        Gui::Framework::setClientLink(nullptr);
        Gui::LoadingScreen::setPass(nullptr);
        Gui::Dictionary::DestroyInstance();
        ResetStartParameters();
        GuiDeviceFixture::TearDown();
    }
    static Gui::Framework& Fw() { return Gui::Framework::getInstance(); }

    static float2 Middle(const Gui::Widget& widget)
    {
        const Gui::Rect rect = widget.globalRect();
        return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
    }
    // A left click at a point, as the client's input step delivers it.
    static void ClickAt(float2 point)
    {
        Fw().getCursor()->setPosition(point);
        Fw().onMouseMove(0.0f, 0.0f);
        Fw().onLButtonPress();
        Fw().onLButtonRelease();
    }
    static void Click(const Gui::Widget& widget) { ClickAt(Middle(widget)); }
    static void Type(int character) { Fw().onKeyPress(uint32_t(character)); }

    // The framework's frame over a black target, read back.
    dxut::BmpImage Frame()
    {
        const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &black, 1.0f, 0, 0, nullptr);
        Fw().getCursor()->hide();
        Fw().render();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    // The pixel under a GUI point of the back buffer.
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        const float scale = float(kDeviceSize) / 100.0f;
        return shown.PixelRgb(int(point.x * scale), int(point.y * scale));
    }
    // How many pixels of a colour lie inside a widget's rectangle.
    static int CountIn(const dxut::BmpImage& shown, const Gui::Widget& widget, uint32_t rgb)
    {
        const Gui::Rect r = widget.globalRect();
        const float unit = 100.0f / float(kDeviceSize);
        int n = 0;
        for (int y = 0; y < int(kDeviceSize); ++y)
            for (int x = 0; x < int(kDeviceSize); ++x) {
                const float gx = (float(x) + 0.5f) * unit, gy = (float(y) + 0.5f) * unit;
                n += gx > r.left && gx < r.right && gy > r.top && gy < r.bottom && shown.PixelRgb(x, y) == rgb;
            }
        return n;
    }

    INITIAL_PARAMS m_params;
    Link m_link;
    int m_quits = 0;
};

// The looks as the skin tool paints them.
constexpr uint32_t kTopBand = 0x2A4A6A;
constexpr uint32_t kBottomBand = 0x6A4A2A;
constexpr uint32_t kBigButton = 0x204070;

} // namespace titlepages
