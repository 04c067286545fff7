// Typing through the window: SDL text events reach the main loop's message
// procedure as Windows-1251 characters and other keys as virtual keys, which
// the procedure hands to the focused edit box the way the framework does.
#include "GuiDeviceFixture.h"
#include "GuiTestSupport.h"
#include "SdlEvents.h"

#include "gui/EditBox.h"
#include "gui/Label.h"
#include "platform/window/Messages.h"

#include <gtest/gtest.h>

namespace {

class TextInput : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        box = Gui::EditBox::create();
    }
    void TearDown() override
    {
        box.Reset();
        GuiDeviceFixture::TearDown();
    }
    // Characters as they are, other keys as 0x80000000 plus the virtual key.
    static intptr_t Deliver(dxut::WindowHandle, unsigned message, uintptr_t wParam, intptr_t, bool*, void* pContext)
    {
        auto& target = *static_cast<Gui::Widget*>(pContext);
        if (message == dxut::WM_CHAR)
            target.sendKeyPress(uint32_t(wParam));
        else if (message == dxut::WM_KEYDOWN)
            target.sendKeyPress(0x80000000u | uint32_t(wParam));
        return 0;
    }
    static void OneFrame(dxut::Device*, double, float, void*) { dxut::Shutdown(0); }
    // Lets the main loop take every queued event and draw one frame.
    void Pump()
    {
        dxut::SetCallbackMsgProc(&Deliver, box.Get());
        dxut::SetCallbackFrameRender(dxut::Api::D3D9, &OneFrame);
        dxut::MainLoop();
    }

    guitest::FocusHolder focus;
    RefPtr<Gui::EditBox> box;
};

TEST_F(TextInput, TextTypedInTheWindowReachesTheFocusedEditBox)
{
    box->send(Gui::WidgetEvent::LButtonPress);
    testsupport::PushTextEvent("A");
    testsupport::PushTextEvent("b1");
    Pump();
    EXPECT_STREQ(box->getText().c_str(), "Ab1");
    EXPECT_EQ(box->getCaretPos(), 3u);
    EXPECT_STREQ(box->getLabel()->getText().c_str(), "Ab1|");
}

TEST_F(TextInput, ArrowKeysMoveTheCaretAndCyrillicArrivesInWindows1251)
{
    box->send(Gui::WidgetEvent::LButtonPress);
    testsupport::PushTextEvent("Ab1");
    testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, true);
    testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, false);
    testsupport::PushTextEvent("\xD0\x96"); // capital Zhe, 0xC6 in Windows-1251
    Pump();
    EXPECT_STREQ(box->getText().c_str(), "Ab\xC6" "1");
    EXPECT_EQ(box->getCaretPos(), 3u);
    EXPECT_STREQ(box->getLabel()->getText().c_str(), "Ab\xC6|1");
}

} // namespace
