// The device, frame and window-message callbacks, on their own and inside
// the framework's real main loop on the display given by DISPLAY (Xvfb).
#include "ClientFixture.h"
#include "SdlEvents.h"

#include "app/DeviceCallbacks.h"
#include "app/StartupContext.h"
#include "config/ProfileManager.h"
#include "config/StartupSettings.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Messages.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <vector>

namespace {

using namespace clienttest;

// Checks the callbacks that the program hands to the device framework: which devices they take,
// how they change the settings, and what they do with frames and window messages. The first tests
// call the callbacks directly with made-up settings, candidates and messages. The later ones start
// the framework's main loop on a small window, with a hook that runs ahead of the real frame
// callback, and then read the client's queues or the log. Callbacks receive their state as a raw
// context pointer, so the loop tests clean the framework up before their local context goes out of
// scope.
constexpr uint32_t kHighBit = 0x80000000u;

// Copies the queued words out in order, so one comparison checks values, order and length
// together.
std::vector<uint32_t> Entries(const KeyQueue& queue) {
    return std::vector<uint32_t>(queue.GetWords(), queue.GetWords() + queue.GetCount());
}

TEST(DeviceSettings, OnlyHardwareDevicesAreTakenAndAdjusted) {
    const struct {
        dxut::Api api;
        bool hardware;
        bool pure;
        bool accepted;
    } cases[] = {
        {dxut::Api::D3D9, true, false, true},   {dxut::Api::D3D9, true, true, false},
        {dxut::Api::D3D9, false, false, false}, {dxut::Api::D3D10, true, false, true},
        {dxut::Api::D3D10, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.api) << " hardware " << c.hardware << " pure " << c.pure);
        dxut::DeviceSettings settings;
        settings.api = c.api;
        settings.hardware = c.hardware;
        settings.pureDevice = c.pure;
        // This count and the zero depth format below differ from the values expected later, so a
        // pass shows that the callback wrote them.
        settings.backBufferCount = 3;
        settings.depthStencilFormat = 0;
        ASSERT_EQ(ModifyDeviceSettings(settings, nullptr), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_TRUE(settings.autoDepthStencil);
        EXPECT_EQ(settings.backBufferCount, 1u);
        EXPECT_EQ(settings.swapEffect, 1u);
        if (c.api == dxut::Api::D3D9) {
            EXPECT_EQ(settings.depthStencilFormat, 75u);
            EXPECT_EQ(settings.presentInterval, 0x80000000u);
            // Tests one bit by mask, which leaves the other behaviour flags free to vary.
            EXPECT_NE(settings.behaviorFlags & 0x4, 0u) << "multithreaded";
        } else {
            EXPECT_EQ(settings.depthStencilFormat, 44u) << "depth readable by shaders";
            EXPECT_NE(settings.backBufferUsage & 0x10, 0u) << "back buffer as shader input";
        }
    }
}

TEST(DeviceAcceptance, Direct3D9NeedsSignedTexturesAndDirect3D10Hardware) {
    dxut::DeviceCandidate candidate;
    // Supporting format 60 alone is enough, and the next check supports everything except 60 and
    // is refused. Together they show that the answer hangs on this one format.
    candidate.supportsTextureFormat = [](uint32_t format) { return format == 60; };
    EXPECT_TRUE(IsD3D9DeviceAcceptable(candidate, nullptr));
    candidate.supportsTextureFormat = [](uint32_t format) { return format != 60; };
    EXPECT_FALSE(IsD3D9DeviceAcceptable(candidate, nullptr));
    // With no support query to call, the candidate is refused.
    candidate.supportsTextureFormat = nullptr;
    EXPECT_FALSE(IsD3D9DeviceAcceptable(candidate, nullptr));
    candidate.hardware = true;
    EXPECT_TRUE(IsD3D10DeviceAcceptable(candidate, nullptr));
    candidate.hardware = false;
    EXPECT_FALSE(IsD3D10DeviceAcceptable(candidate, nullptr));
}

// Follows a refusal through the framework: with the reference device forced, creation reports
// failure and no device is left behind. The reset comes while the registered context is still in
// scope.
TEST(DeviceAcceptance, ReferenceDeviceIsRefusedAndNoDeviceIsMade) {
    StartupContext context;
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:64", "-height:48", "-forceref"})) << dxut::LastError();
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    RegisterDeviceCallbacks(&context);
    EXPECT_FALSE(dxut::CreateDevice(true, 64, 48));
    EXPECT_EQ(dxut::GetDevice(), nullptr);
    dxut::Reset();
}

// A sound system with a device, recording what activation does to it.
struct VolumeSound : SoundSeam {
    // Lets a test switch the device off through the flag, without replacing the seam.
    bool HasDevice() const override { return bDevice; }
    void SetVolume(int32_t nVolume) override { calls.push_back("volume " + std::to_string(nVolume)); }
    void Silence() override { calls.push_back("silence"); }
    bool bDevice = true;
    // Silencing and volume changes share one list, so their relative order is checked as well.
    std::vector<std::string> calls;
};

class Activation : public ::testing::Test {
protected:
    // Dropping the profile manager here makes the next use build a new one, after the members
    // below have pointed the data directory at a temporary folder.
    void SetUp() override {
        CProfileManager::DestroyInstance();
        ClientSeams::SetSound(&m_sound);
    }
    // Runs before the members are destroyed, so the sound seam is detached while the sound object
    // it points to still exists.
    void TearDown() override {
        ClientSeams::ResetAll();
        CProfileManager::DestroyInstance();
    }
    // Sends the message without a window and expects it to be reported as handled in both
    // directions, whether or not there is a sound device.
    void Activate(bool bActive) {
        bool bHandled = false;
        const intptr_t result =
            OnMainWindowMessage(nullptr, dxut::WM_ACTIVATE, bActive ? dxut::WA_ACTIVE : dxut::WA_INACTIVE, 0,
                                &bHandled, &m_context);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(bHandled);
    }

    testsupport::TempDir m_dir;
    // Must be declared after the directory, since its initializer reads that path.
    testsupport::ScopedEnv m_home{"XDG_DATA_HOME", m_dir.str()};
    testsupport::LogCapture m_log;
    VolumeSound m_sound;
    StartupContext m_context;
};

// The volume is the profile's fraction times 100 with the remainder cut off: 0.999 gives 99.9 and
// so 99, not 100. Zero is still sent as a volume, while a negative value sends none, so after
// -0.25 the silence is the last call.
TEST_F(Activation, DeactivationSilencesAndActivationRestoresTheProfileVolume) {
    const struct {
        float fMasterVolume;
        std::vector<std::string> calls;
    } cases[] = {
        {1.0f, {"silence", "volume 100"}},
        {0.5f, {"silence", "volume 50"}},
        {0.999f, {"silence", "volume 99"}},
        {0.0f, {"silence", "volume 0"}},
        {-0.25f, {"silence"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMasterVolume);
        CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.fMasterVolume = c.fMasterVolume;
        m_sound.calls.clear();
        Activate(false);
        Activate(true);
        EXPECT_EQ(m_sound.calls, c.calls);
    }
}

TEST_F(Activation, WithoutASoundDeviceNothingIsTouched) {
    m_sound.bDevice = false;
    Activate(false);
    Activate(true);
    EXPECT_TRUE(m_sound.calls.empty());
}

class FrameCallbacks : public ClientFixture {
protected:
    void TearDown() override {
        ClientFixture::TearDown();
        dxut::Reset();
    }
};

TEST_F(FrameCallbacks, FrameBeforeTheClientOrTheApiExistsDoesNothing) {
    StartupContext context;
    OnFrameRenderD3D9(nullptr, 0.0, 0.0f, nullptr);
    OnFrameRenderD3D10(nullptr, 0.0, 0.0f, &context);
    Start();
    context.m_pGameClient = m_pClient.get();
    // Empties the log of what starting the client wrote, so the later check sees the frame's
    // entries alone.
    m_seams.log.Take();
    OnFrameRenderD3D9(nullptr, 0.0, 0.0f, &context);
    EXPECT_TRUE(m_pClient->IsFirstFramePending()) << "no graphics API yet";
    EXPECT_TRUE(m_seams.log.Take().empty());
    // Reset and loss reach no API either.
    EXPECT_TRUE(OnD3D9DeviceReset(nullptr, dxut::BackBufferDesc{}, &context));
    OnD3D9DeviceLost(&context);
    OnD3D9DeviceLost(nullptr);
}

// Runs the real main loop with the callbacks registered over a game client;
// the test's own frame hook injects events and may look at the queues.
struct LoopRun {
    StartupContext* pContext = nullptr;
    std::function<void(uint64_t)> onFrame;
};

// The hook runs before the real frame callback, so a request it makes is already in place when
// that same frame is processed. The user pointer is the run record here, and the startup context
// is unwrapped from it for the real callback.
void TestFrame(dxut::Device* pDevice, double fTime, float fElapsed, void* pUserContext) {
    auto* pRun = static_cast<LoopRun*>(pUserContext);
    if (pRun->onFrame)
        pRun->onFrame(dxut::GetFrameCount());
    OnFrameRenderD3D9(pDevice, fTime, fElapsed, pRun->pContext);
}

void PushFocus() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // The event carries the id of the framework's own window, to mark which window gained the
    // focus.
    e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
    SDL_PushEvent(&e);
}

// Other windows on the shared test display may take the focus; the window
// under test keeps it for the life of the object.
class FocusKept {
public:
    FocusKept() { SDL_SetEventFilter(DropFocusLoss, nullptr); }
    ~FocusKept() { SDL_SetEventFilter(nullptr, nullptr); }

private:
    static int DropFocusLoss(void*, SDL_Event* pEvent) {
        // SDL drops an event when its filter returns 0, so a focus loss is discarded and
        // everything else passes, including the focus gain pushed by the test.
        return !(pEvent->type == SDL_WINDOWEVENT && pEvent->window.event == SDL_WINDOWEVENT_FOCUS_LOST);
    }
};

// The callbacks are registered before the device is created, so they take part in choosing it. The
// test's frame hook is set after them, so that it is the one in place for Direct3D 9. Both
// references are kept as pointers and must outlive the loop.
void StartLoop(StartupContext& context, LoopRun& run, const char* pszQuitAfter) {
    ASSERT_TRUE(dxut::Init({"-windowed", "-width:64", "-height:48", pszQuitAfter})) << dxut::LastError();
    ASSERT_TRUE(dxut::CreateWindow("Korvane"));
    RegisterDeviceCallbacks(&context);
    run.pContext = &context;
    dxut::SetCallbackFrameRender(dxut::Api::D3D9, TestFrame, &run);
    ASSERT_TRUE(dxut::CreateDevice(true, 64, 48)) << dxut::LastError();
}

TEST_F(FrameCallbacks, EditKeysAreQueuedWithTheHighBitAndCharactersWithout) {
    Start();
    StartupContext context;
    context.m_pGameClient = m_pClient.get();
    LoopRun run;
    std::vector<intptr_t> syscommandResults;
    FocusKept focus;
    run.onFrame = [&](uint64_t nFrame) {
        if (nFrame == 0) {
            PushFocus();
            testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, true);
            testsupport::PushKeyEvent(SDL_SCANCODE_LEFT, false);
            testsupport::PushKeyEvent(SDL_SCANCODE_A, true);
            testsupport::PushKeyEvent(SDL_SCANCODE_A, false);
            testsupport::PushTextEvent("a");
        }
        // The focus event was pushed in frame 0, and by this frame the loop has processed it.
        if (nFrame == 2) {
            // The window has the focus now: these would start the window
            // menu, the screen saver or power saving.
            for (const uintptr_t command : {uintptr_t(dxut::SC_KEYMENU), uintptr_t(dxut::SC_SCREENSAVE),
                                            uintptr_t(dxut::SC_MONITORPOWER), uintptr_t(0xF020)}) {
                bool bHandled = false;
                syscommandResults.push_back(
                    OnMainWindowMessage(dxut::GetHWND(), dxut::WM_SYSCOMMAND, command, 0, &bHandled, &context));
            }
        }
    };
    StartLoop(context, run, "-quitafterframe:4");
    EXPECT_EQ(dxut::MainLoop(), 0);
    dxut::Cleanup(); // while the context still lives
    // The left arrow is queued from its key message with the high bit set. The letter appears
    // once, as the plain character from the text event, and its key press adds no second entry.
    EXPECT_EQ(Entries(m_pClient->GetKeyDownQueue()), (std::vector<uint32_t>{dxut::VK_LEFT | kHighBit, 'a'}));
    // The release of A leaves nothing here, unlike that of the arrow.
    EXPECT_EQ(Entries(m_pClient->GetKeyUpQueue()), (std::vector<uint32_t>{dxut::VK_LEFT | kHighBit}));
    // One code for each of the two presses, in order; the releases add none.
    EXPECT_EQ(Entries(m_pClient->GetKeyCodeQueue()), (std::vector<uint32_t>{0xCB, 0x1E})) << "DirectInput codes";
    // The three named commands are swallowed with 1, and the last value is passed on with 0.
    EXPECT_EQ(syscommandResults, (std::vector<intptr_t>{1, 1, 1, 0}));
}

// No focus message has reached the callback here, so both the key and the character are left
// unhandled and neither queue grows.
TEST_F(FrameCallbacks, KeysWithoutTheFocusAreNotQueued) {
    Start();
    StartupContext context;
    context.m_pGameClient = m_pClient.get();
    bool bHandled = false;
    EXPECT_EQ(OnMainWindowMessage(nullptr, dxut::WM_KEYDOWN, dxut::VK_LEFT, dxut::KeyLParam(0xCB, false), &bHandled,
                                  &context),
              0);
    EXPECT_EQ(OnMainWindowMessage(nullptr, dxut::WM_CHAR, 'a', 0, &bHandled, &context), 0);
    EXPECT_FALSE(bHandled);
    EXPECT_EQ(m_pClient->GetKeyDownQueue().GetCount(), 0u);
    EXPECT_EQ(m_pClient->GetKeyCodeQueue().GetCount(), 0u);
}

TEST_F(FrameCallbacks, QuitRequestFromTheFrameEndsTheMainLoop) {
    Start();
    StartupSettings settings{StringA()};
    CAPID3Ddx9c api(&settings); // no device: the frame runs on the recording seams
    StartupContext context;
    context.m_pGameClient = m_pClient.get();
    context.m_pAPI = &api;
    LoopRun run;
    run.onFrame = [&](uint64_t nFrame) {
        if (nFrame == 1)
            m_pClient->RequestQuit();
    };
    // The limit of 50 is a backstop: if the quit request were ignored the loop would still end,
    // and the frame count below would show it.
    StartLoop(context, run, "-quitafterframe:50");
    EXPECT_EQ(dxut::MainLoop(), 0);
    // Frames 0 and 1 ran; the request made in frame 1 ended the loop after that frame.
    EXPECT_EQ(dxut::GetFrameCount(), 2u);
    EXPECT_FALSE(m_pClient->IsFirstFramePending());
    api.CleanUp();
    dxut::Cleanup(); // while the context still lives
}

TEST_F(FrameCallbacks, AnotherCopysRequestRaisesTheWindowOnTheNextFrame) {
    testsupport::TempDir dir;
    os::SingleInstance running(dir.str());
    ASSERT_TRUE(running.Acquire());
    StartupContext context;
    context.m_pInstanceGuard = &running;
    os::SingleInstance second(dir.str());
    // The failed attempt on the same folder is what leaves the raise request for the first holder.
    EXPECT_FALSE(second.Acquire());
    LoopRun run;
    StartLoop(context, run, "-quitafterframe:2");
    EXPECT_EQ(dxut::MainLoop(), 0);
    dxut::Cleanup(); // while the context still lives
    EXPECT_TRUE(m_logCapture.Contains("Another copy was started: window raised"));
    // Taking a request also clears it, so finding none here shows that the loop consumed it.
    EXPECT_FALSE(running.TakeRaiseRequest()) << "the request was taken by the frame";
}

} // namespace
