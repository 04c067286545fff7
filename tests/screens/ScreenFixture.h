#pragma once
// The in-game screen over the real graphics API and the built skin, on a
// scene root of its own whose clocks the tests set frame by frame.
#include "GuiDeviceFixture.h"

#include "config/FrameValues.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "world/CRootObject.h"

namespace screenstest {

// The framework's side as the screen sees it: this screen, and a count of
// the returns to it.
class TestFrameworkSide : public Gui::ScreensHost::Framework {
public:
    Gui::IngameScreen* ingameScreen() const override { return screen; }
    void returnToIngameScreen() override { ++returns; }

    Gui::IngameScreen* screen = nullptr;
    int returns = 0;
};

class ScreenFixture : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        m_pRoot = new CRootObject();
        FrameValues& frame = CurrentFrame();
        frame.Unbind();
        // A new root stands paused.
        m_pRoot->Resume();
        frame.Bind(*m_pRoot);
        frame.fGameTime = 0.0f;
        frame.fStep = 0.0f;
        frame.fRealTime = 10.0f;
        frame.fRealStep = 0.0f;
        m_screen = Gui::IngameScreen::create();
        m_framework.screen = m_screen.Get();
        Gui::ScreensHost::setFramework(&m_framework);
    }
    void TearDown() override
    {
        Gui::ScreensHost::setFramework(nullptr);
        m_screen.Reset();
        CurrentFrame().Unbind();
        m_pRoot->Release();
        GuiDeviceFixture::TearDown();
    }

    // One frame of the screen: real and game time move on by their steps.
    void Frame(float realStep, float gameStep) { FrameOf(*m_screen, realStep, gameStep); }
    // One frame of a widget drawn alone.
    void FrameOf(Gui::Widget& widget, float realStep, float gameStep)
    {
        FrameValues& frame = CurrentFrame();
        frame.fRealStep = realStep;
        frame.fRealTime += realStep;
        frame.fStep = gameStep;
        frame.fGameTime += gameStep;
        Begin();
        widget.render(*m_pRenderer);
        m_pRenderer->flush();
    }
    // The pixel under a point of GUI space (100 units over the buffer).
    static uint32_t At(const dxut::BmpImage& shown, float2 point)
    {
        return shown.PixelRgb(int(point.x * float(shown.width) / 100.0f), int(point.y * float(shown.height) / 100.0f));
    }
    // A point a share of the way into a widget's rectangle.
    static float2 Inside(const Gui::Widget& widget, float2 share)
    {
        const Gui::Rect r = widget.globalRect();
        return {r.left + share.x * r.width(), r.top + share.y * r.height()};
    }
    // Frames of a real step until the seconds have passed, game time at the
    // scale.
    void Run(float seconds, float realStep, float scale = 1.0f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += realStep)
            Frame(realStep, realStep * scale);
    }

    CRootObject* m_pRoot = nullptr;
    RefPtr<Gui::IngameScreen> m_screen;
    TestFrameworkSide m_framework;
};

} // namespace screenstest
