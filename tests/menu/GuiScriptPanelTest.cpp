// A panel built by a script on the real graphics API (Xvfb): a label and a
// button in a box on a screen the script sets up, read back from the frame,
// and a click on the button that reaches the script's handler.
#include "Dx9ApiFixture.h"

#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "menu/Framework.h"
#include "menu/GuiFrameworkScript.h"
#include "platform/window/Dxut.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

namespace {

using Gui::Framework;
using scripttest::RunIn;

// The button's face as the skin tool paints it, away from and under the pointer.
constexpr uint32_t kButtonNormal = 0x505050;
constexpr uint32_t kButtonHover = 0x5080C0;

class GuiScriptPanel : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        static const bool s_bAdded = (AddPythonModule("_hud", &RegisterGuiFrameworkScript), true);
        (void)s_bAdded;
        scripttest::StartPython();
        Gui::Skin::release();
        m_ns = scripttest::ScriptNamespace();
        m_pFramework = &Framework::getInstance();
        m_cursor = Gui::Cursor::create();
        m_pFramework->setCursor(m_cursor.Get());
        m_cursor->setPosition({95.0f, 95.0f});
    }
    void TearDown() override
    {
        m_ns.attr("clear")();
        PyGC_Collect();
        if (Framework::exists())
            Framework::destroy();
        m_cursor.Reset();
        Gui::Skin::release();
        Dx9ApiFixture::TearDown();
    }
    dxut::BmpImage Frame()
    {
        const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &black, 1.0f, 0, 0, nullptr);
        m_pFramework->render();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    // Pixels of the colour (any but black when 0) whose centres lie inside
    // the rectangle of GUI space.
    static int Count(const dxut::BmpImage& shown, const Gui::Rect& rect, uint32_t rgb)
    {
        const float unit = 100.0f / float(shown.width);
        int n = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const float gx = (float(x) + 0.5f) * unit, gy = (float(y) + 0.5f) * unit;
                if (gx > rect.left && gx < rect.right && gy > rect.top && gy < rect.bottom)
                    n += rgb ? shown.PixelRgb(x, y) == rgb : shown.PixelRgb(x, y) != 0;
            }
        return n;
    }
    template <class T>
    T* Made(size_t index) const
    {
        const auto& objects = m_pFramework->guiObjects();
        return index < objects.size() ? dynamic_cast<T*>(objects[index].Get()) : nullptr;
    }

    boost::python::object m_ns;
    Framework* m_pFramework = nullptr;
    RefPtr<Gui::Cursor> m_cursor;
};

TEST_F(GuiScriptPanel, AScriptsPanelIsDrawnOnItsScreenAndItsButtonCallsBackOnce)
{
    RunIn(m_ns, "import _hud\n"
                "from _hud import getGui, BoxPackType\n"
                "from _common import float2\n"
                "screen = _hud.createGC()\n"
                "screen.setSizeRequest(100, 100)\n"
                "label = _hud.createLbl()\n"
                "label.setSizeRequest(25, 20)\n"
                "button = _hud.createButton()\n"
                "button.setSizeRequest(30, 20)\n"
                "box = _hud.createHBox()\n"

                "box.packStart(label, False, BoxPackType.Shrink, 0, 0)\n"
                "box.packStart(button, False, BoxPackType.Shrink, 0, 0)\n"
                "screen.addChild(box, float2(10, 40), 0.0, True)\n"
                "clicks = []\n"
                "button.signalLButtonRelease.connect(lambda: clicks.append(1))\n"
                "getGui().setupMenuScreen(screen)\n"
                "assert getGui().isRoot(screen)\n");
    auto* pLabel = Made<Gui::Label>(1);
    auto* pButton = Made<Gui::Button>(2);
    ASSERT_TRUE(pLabel && pButton);
    // The words, set on the engine side: the test reads where the box put
    // the label, not how scripts write its text.
    pLabel->setText("WW");
    dxut::BmpImage shown = Frame();
    const Gui::Rect labelRect = pLabel->globalRect();
    const Gui::Rect buttonRect = pButton->globalRect();
    EXPECT_GT(labelRect.width(), 0.0f);
    EXPECT_LE(buttonRect.right, labelRect.left + 0.01f) << "each packed at the front: the button, then the label";
    EXPECT_GT(Count(shown, labelRect, 0), 0) << "the label's text";
    EXPECT_GT(Count(shown, buttonRect, kButtonNormal), 10) << "the button's face";
    EXPECT_EQ(Count(shown, {0, 0, 100, 30}, 0), 0) << "nothing above the panel";

    // The pointer over the button, then a click.
    const float2 centre{(buttonRect.left + buttonRect.right) * 0.5f, (buttonRect.top + buttonRect.bottom) * 0.5f};
    m_cursor->setPosition(centre);
    m_pFramework->onMouseMove(0.0001f, 0.0f);
    m_pFramework->onLButtonPress();
    m_pFramework->onLButtonRelease();
    m_cursor->hide();
    shown = Frame();
    EXPECT_GT(Count(shown, buttonRect, kButtonHover), 10) << "the button under the pointer";
    RunIn(m_ns, "assert clicks == [1], clicks\n");
}

} // namespace
