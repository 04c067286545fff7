// Runs the framework for real on the display given by DISPLAY (Xvfb in tests).
#include "platform/window/Dxut.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Messages.h"
#include "SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Passed as the context pointer of the callbacks below, which write down here what the framework
// called and sent. The test must keep it alive until the framework has made its last call.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<std::pair<unsigned, intptr_t>> keys; // message, lParam
    // Holds the wParam of key messages as well as of characters, in order of arrival, so one
    // pressed and released key adds two entries before its text.
    std::vector<uintptr_t> chars;
    // Every key and character message in order: message, wParam.
    std::vector<std::pair<unsigned, uintptr_t>> typed;
    // Injects the keys that type control characters in place of the others.
    bool controlKeys = false;
    // Must equal the -quitafterframe value of the test: OnRender uses it to tell the last frame,
    // in which it reads the picture back.
    int framesToRun = 3;
    bool injected = false;
};

// The size is noted so that a test can see which of several requested sizes the device really got.
bool OnCreated(dxut::Device*, const dxut::BackBufferDesc& bb, void* ctx) {
    static_cast<Recorder*>(ctx)->calls.push_back("created " + std::to_string(bb.width) + "x" + std::to_string(bb.height));
    return true;
}
bool OnReset(dxut::Device*, const dxut::BackBufferDesc&, void* ctx) {
    static_cast<Recorder*>(ctx)->calls.push_back("reset");
    return true;
}
void OnLost(void* ctx) { static_cast<Recorder*>(ctx)->calls.push_back("lost"); }
void OnDestroyed(void* ctx) { static_cast<Recorder*>(ctx)->calls.push_back("destroyed"); }

// Draws a red frame and, in the first one, also injects input. The events are queued from inside a
// frame, so the test must run further frames for the loop to deliver them.
void OnRender(dxut::Device*, double, float, void* ctx) {
    auto* r = static_cast<Recorder*>(ctx);
    r->calls.push_back("render");
    dxut::ClearBackBuffer(1.0f, 0.0f, 0.0f, 1.0f);
    // This branch sets the injected flag too, which keeps the plain keys and text below from being
    // sent as well.
    if (!r->injected && r->controlKeys) {
        r->injected = true;
        for (SDL_Scancode code : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB,
                                  SDL_SCANCODE_DELETE}) {
            testsupport::PushKeyEvent(code, true);
            testsupport::PushKeyEvent(code, false);
        }
    }
    if (!r->injected) {
        r->injected = true;
        testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, true);
        testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, false);
        testsupport::PushTextEvent("a\xD0\x96"); // 'a' and Cyrillic Zhe
    }
    // The count is still 0 during the first frame, so with framesToRun at 3 the check runs in the
    // third, when the count is 2.
    if (static_cast<int>(dxut::GetFrameCount()) + 1 >= r->framesToRun) {
        dxut::BmpImage image;
        // Read before Present, while the back buffer surely holds the red just cleared. A failed
        // assertion returns from this callback only, not from the test.
        ASSERT_TRUE(dxut::ReadBackBuffer(image));
        EXPECT_EQ(image.PixelRgb(image.width / 2, image.height / 2), 0xFF0000u);
    }
    dxut::Present();
}

// Notes key and character messages and leaves each message unhandled, so that the framework goes
// on with its own processing.
intptr_t OnMessage(dxut::WindowHandle, unsigned msg, uintptr_t w, intptr_t l, bool* handled, void* ctx) {
    auto* r = static_cast<Recorder*>(ctx);
    if (msg == dxut::WM_KEYDOWN || msg == dxut::WM_KEYUP)
        r->keys.push_back({msg, l}), r->chars.push_back(w);
    if (msg == dxut::WM_CHAR)
        r->chars.push_back(w);
    if (msg == dxut::WM_KEYDOWN || msg == dxut::WM_KEYUP || msg == dxut::WM_CHAR)
        r->typed.push_back({msg, w});
    *handled = false;
    return 0;
}

class Framework : public ::testing::Test {
protected:
    // The framework's state is global. Resetting here, which happens even after a failed
    // assertion, gives the next test a clean start.
    void TearDown() override { dxut::Reset(); }
};

TEST_F(Framework, RunsDeviceCallbacksInOrderAndQuitsAfterFrames) {
    Recorder r;
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:64", "-height:48", "-quitafterframe:3"})) << dxut::LastError();
    // The callbacks are registered before the device is created, because the created and reset
    // calls come from CreateDevice, ahead of the first frame.
    dxut::SetCallbackDeviceCreated(dxut::Api::D3D9, OnCreated, &r);
    dxut::SetCallbackDeviceReset(dxut::Api::D3D9, OnReset, &r);
    dxut::SetCallbackDeviceLost(dxut::Api::D3D9, OnLost, &r);
    dxut::SetCallbackDeviceDestroyed(dxut::Api::D3D9, OnDestroyed, &r);
    dxut::SetCallbackFrameRender(dxut::Api::D3D9, OnRender, &r);
    dxut::SetCallbackMsgProc(OnMessage, &r);
    ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
    // The command line wins over these arguments: the device comes out windowed and 64x48, not
    // 1024x768.
    ASSERT_TRUE(dxut::CreateDevice(false, 1024, 768)) << dxut::LastError();
    EXPECT_TRUE(dxut::IsWindowed());
    EXPECT_EQ(dxut::MainLoop(), 0);
    EXPECT_NE(dxut::GetDevice(), nullptr) << "the device outlives the loop";
    // The lost and destroyed calls must come from here and not from the end of the loop, in that
    // order.
    dxut::Cleanup();
    EXPECT_EQ(dxut::GetDevice(), nullptr);
    const std::vector<std::string> expected = {"created 64x48", "reset", "render", "render", "render", "lost", "destroyed"};
    EXPECT_EQ(r.calls, expected);
}

TEST_F(Framework, KeysBecomeMessagesWithScanCodesAndTextBecomesCharacters) {
    Recorder r;
    r.framesToRun = 4;
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:32", "-height:32", "-quitafterframe:4"}));
    dxut::SetCallbackFrameRender(dxut::Api::D3D9, OnRender, &r);
    dxut::SetCallbackMsgProc(OnMessage, &r);
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    ASSERT_TRUE(dxut::CreateDevice(true, 32, 32));
    dxut::MainLoop();
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[0].first, dxut::WM_KEYDOWN);
    EXPECT_EQ(r.keys[1].first, dxut::WM_KEYUP);
    // The arrow's scan code is 0x4B, and an extended key adds 0x80, which gives 0xCB.
    EXPECT_EQ(dxut::DikFromLParam(r.keys[0].second), 0xCB); // left arrow, an extended key
    // The key gives its code twice, for down and up. The two UTF-8 bytes of Zhe become one
    // character, 0xC6, its code in Windows-1251.
    const std::vector<uintptr_t> expected = {dxut::VK_LEFT, dxut::VK_LEFT, 'a', 0xC6};
    EXPECT_EQ(r.chars, expected);
}

// Enter, Escape and Backspace type their control characters, each right
// after its key-down message, as the system's key translation gives them;
// other keys without text (Tab, Delete) type nothing.
TEST_F(Framework, KeysThatTypeControlCharactersGiveThemAfterTheirKeyDown) {
    Recorder r;
    r.framesToRun = 4;
    r.controlKeys = true;
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:32", "-height:32", "-quitafterframe:4"}));
    // Escape is the game's key, not a request to quit.
    dxut::SetHotkeyHandling(false, false, false);
    dxut::SetCallbackFrameRender(dxut::Api::D3D9, OnRender, &r);
    dxut::SetCallbackMsgProc(OnMessage, &r);
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    ASSERT_TRUE(dxut::CreateDevice(true, 32, 32));
    dxut::MainLoop();
    using dxut::WM_CHAR, dxut::WM_KEYDOWN, dxut::WM_KEYUP;
    // One list for both kinds of message proves the order: a character that came after its key-up,
    // or before its key-down, would fail here.
    const std::vector<std::pair<unsigned, uintptr_t>> expected = {
        {WM_KEYDOWN, dxut::VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, dxut::VK_RETURN},
        {WM_KEYDOWN, dxut::VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYUP, dxut::VK_ESCAPE},
        {WM_KEYDOWN, dxut::VK_BACK},   {WM_CHAR, 8},  {WM_KEYUP, dxut::VK_BACK},
        {WM_KEYDOWN, dxut::VK_TAB},    {WM_KEYUP, dxut::VK_TAB},
        {WM_KEYDOWN, dxut::VK_DELETE}, {WM_KEYUP, dxut::VK_DELETE},
    };
    EXPECT_EQ(r.typed, expected);
}

// A message posted from a worker thread reaches the window's procedure on
// the thread that dispatches events, with its two parameters.
TEST_F(Framework, AMessagePostedFromAnotherThreadReachesTheWindowProcedure) {
    struct Posted {
        std::vector<std::pair<uintptr_t, intptr_t>> got;
        std::thread::id thread;
    } posted;
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:32", "-height:32"}));
    dxut::SetCallbackMsgProc(
        [](dxut::WindowHandle, unsigned msg, uintptr_t w, intptr_t l, bool* handled, void* ctx) -> intptr_t {
            auto* p = static_cast<Posted*>(ctx);
            // The window gets messages of its own while it is created and shown, so the others are
            // passed over.
            if (msg == dxut::WM_USER + 1) {
                p->got.push_back({w, l});
                p->thread = std::this_thread::get_id();
            }
            *handled = false;
            return 0;
        },
        &posted);
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    // Joining first means the message is already posted when the loop below starts, and the worker
    // itself never touches the record.
    std::thread([] { EXPECT_TRUE(dxut::PostMessageFromAnyThread(dxut::WM_USER + 1, 42, 0x00010005)); }).join();
    // The 50 rounds are a limit: a lost message fails the size check below instead of hanging the
    // test.
    for (int i = 0; i < 50 && posted.got.empty(); ++i)
        dxut::WaitAndDispatchEvent(20);
    ASSERT_EQ(posted.got.size(), 1u);
    EXPECT_EQ(posted.got[0].first, 42u);
    EXPECT_EQ(posted.got[0].second, 0x00010005);
    EXPECT_EQ(posted.thread, std::this_thread::get_id());
}

TEST_F(Framework, RefusedDevicesLeaveNoDevice) {
    ASSERT_TRUE(dxut::Init({"-windowed", "-forceref"}));
    // With -forceref the proposed settings are not for a hardware device, so this callback returns
    // false and thereby refuses them.
    dxut::SetCallbackDeviceChanging([](dxut::DeviceSettings& s, void*) { return s.hardware; });
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    EXPECT_FALSE(dxut::CreateDevice(true, 32, 32));
    EXPECT_EQ(dxut::GetDevice(), nullptr);
    EXPECT_NE(dxut::LastError().find("compatible"), std::string::npos);
}

// The probe runs before the launcher: its connection to the display is kept
// for the launcher and the window, not made twice.
TEST_F(Framework, TheVideoProbesConnectionServesTheFramework) {
    // Holds only if the tests before this one left SDL's video closed, which TearDown sees to.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    ASSERT_TRUE(dxut::ProbeVideo());
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    ASSERT_TRUE(dxut::Init({"-windowed"}));
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    // Reset must close the connection that the probe opened. TearDown calls it once more, so a
    // second reset has to do no harm.
    dxut::Reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Right Ctrl and keypad Enter are extended keys: 0x1D + 0x80 = 0x9D and 0x1C + 0x80 = 0x9C. They
// differ from the main keys in scan code but share their virtual key. The digit 0 follows 9 in the
// scan codes, hence 0x0B.
TEST(KeyCodes, TableOfScanCodes) {
    const struct {
        SDL_Scancode sdl;
        int dik;
        unsigned vk;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, dxut::VK_ESCAPE}, {SDL_SCANCODE_SPACE, 0x39, dxut::VK_SPACE},
        {SDL_SCANCODE_A, 0x1E, 'A'}, {SDL_SCANCODE_0, 0x0B, '0'}, {SDL_SCANCODE_F12, 0x58, dxut::VK_F1 + 11},
        {SDL_SCANCODE_RCTRL, 0x9D, dxut::VK_CONTROL}, {SDL_SCANCODE_KP_ENTER, 0x9C, dxut::VK_RETURN},
        {SDL_SCANCODE_DELETE, 0xD3, dxut::VK_DELETE}, {SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dxut::SdlScancodeToDik(c.sdl), c.dik) << c.sdl;
        EXPECT_EQ(dxut::SdlScancodeToVk(c.sdl), c.vk) << c.sdl;
    }
    // Numbers outside SDL's range must give 0 too, not read outside a table.
    EXPECT_EQ(dxut::SdlScancodeToDik(-1), 0);
    EXPECT_EQ(dxut::SdlScancodeToDik(100000), 0);
}

} // namespace
