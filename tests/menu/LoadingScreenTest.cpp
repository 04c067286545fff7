// The loading screen: its status line, its look from the skin file, the
// splash it picks, and its loader thread (one at a time, a pass every 200 ms
// at most, a stop that waits for the pass instead of killing it).
#include "Dx9ApiFixture.h"
#include "GameDataFolder.h"
#include "LogCapture.h"

#include "config/Dictionary.h"
#include "core/SpinLockGuard.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "menu/LoadingScreen.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/window/ContextHandoff.h"
#include "platform/window/Dxut.h"
#include "render/RenderTargetSet.h"
#include "render/TextureLoadParams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using Gui::LoadingScreen;
using namespace std::chrono_literals;

TEST(LoadingScreenText, StatusShowsThePercentOnlyAboveOneHundredth)
{
    const struct {
        const char* stage;
        float progress;
        const char* shown;
    } cases[] = {
        {"Loading textures", 0.01f, "Loading textures"},
        {"Loading textures", 0.011f, "Loading textures (1%)"},
        {"", 0.0f, ""},
        {"Sea", 0.5f, "Sea (50%)"},
        {"Sea", 0.999f, "Sea (99%)"},
        {"Sea", 1.0f, "Sea (100%)"},
        {"Sea", -0.5f, "Sea"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(LoadingScreen::statusText(c.stage, c.progress).c_str(), c.shown)
            << c.stage << " at " << c.progress;
}

TEST(LoadingScreenText, LoaderWaitsWhatIsLeftOfTwoHundredMilliseconds)
{
    const struct {
        int64_t elapsed;
        uint32_t wait;
    } cases[] = {{0, 200}, {150, 50}, {199, 1}, {200, 0}, {250, 0}, {5000, 0}, {-40, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(LoadingScreen::loaderWaitMs(c.elapsed), c.wait) << c.elapsed;
}

// The skin file's "Loading" entry replaces all eight values at once; without
// one (or without a readable file) the localised defaults stand. A number the
// reader refuses (not finite) leaves that field at 0 in the entry.
TEST(LoadingScreenLook, LoadingEntryOrTheLocalisedDefaults)
{
    testsupport::GameDataFolder data;
    Gui::Dictionary::DestroyInstance();
    const std::string entry = "<family><name>Loading</name><loadingText>Wait</loadingText>"
                              "<loadingDelta><x val=\"1\"/><y val=\"2\"/></loadingDelta></family>";
    const struct {
        const char* what;
        std::string xml; // empty: no file
        const char* caption;
        float deltaX;
    } cases[] = {
        {"no file", "", "Loading...", -13.0f},
        {"broken file", "<root><family>", "Loading...", -13.0f},
        {"no Loading entry", "<root><family><name>Menu</name><loadingText>Menu</loadingText></family></root>",
         "Loading...", -13.0f},
        {"names match exactly", "<root><family><name>loading</name><loadingText>x</loadingText></family></root>",
         "Loading...", -13.0f},
        {"the entry", "<root>" + entry + "</root>", "Wait", 1.0f},
        {"the first of two", "<root>" + entry + "<family><name>Loading</name></family></root>", "Wait", 1.0f},
        {"a number beyond float", "<root><family><name>Loading</name><loadingText>Far</loadingText><loadingDelta><x val=\"1e40\"/></loadingDelta></family></root>", "Far", 0.0f},
        {"not a number", "<root><family><name>Loading</name><loadingText>NaN</loadingText><progressBarPos><y val=\"nan\"/></progressBarPos></family></root>", "NaN", 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "GUI/skin" + std::to_string(n++) + ".xml";
        if (!c.xml.empty())
            data.Write(name, c.xml);
        const Gui::FamilyAtom look = LoadingScreen::readDescription(("/" + name).c_str());
        EXPECT_STREQ(look.loadingText.c_str(), c.caption) << c.what;
        EXPECT_FLOAT_EQ(look.loadingDelta.x, c.deltaX) << c.what;
    }
    // The defaults are the dictionary's texts with "..." after them.
    const Gui::FamilyAtom defaults = LoadingScreen::defaultDescription();
    EXPECT_STREQ(defaults.pressAnyKeyText.c_str(), "Press any key to start mission...");
    EXPECT_STREQ(defaults.progressBarText.c_str(), "Loading textures...");
    EXPECT_FLOAT_EQ(defaults.pressAnyKeyDelta.y, -5.0f);
    EXPECT_FLOAT_EQ(defaults.progressBarSize.x, 60.0f);
    // An entry replaces the texts unchanged: its empty texts stay empty.
    data.Write("GUI/bare.xml", "<root><family><name>Loading</name></family></root>");
    const Gui::FamilyAtom bare = LoadingScreen::readDescription("/GUI/bare.xml");
    EXPECT_TRUE(bare.pressAnyKeyText.IsEmpty());
    EXPECT_FLOAT_EQ(bare.progressBarSize.x, 0.0f);
    Gui::Dictionary::DestroyInstance();
}

// The screen on the real graphics API with the game's own skin.
class LoadingScreenFixture : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        Gui::Skin::release();
        Gui::Dictionary::DestroyInstance();
    }
    void TearDown() override
    {
        LoadingScreen::setPass({});
        m_screen = nullptr;
        Gui::Skin::release();
        Gui::Dictionary::DestroyInstance();
        Dx9ApiFixture::TearDown();
    }
    LoadingScreen& Screen()
    {
        if (!m_screen)
            m_screen = LoadingScreen::create();
        return *m_screen;
    }
    // Waits until the loader has run that many passes.
    static bool WaitFor(const std::atomic<int>& passes, int count)
    {
        for (int i = 0; i < 400 && passes.load() < count; ++i)
            std::this_thread::sleep_for(10ms);
        return passes.load() >= count;
    }

    RefPtr<LoadingScreen> m_screen;
};

TEST_F(LoadingScreenFixture, StatusCaptionAndPromptFollowTheLoad)
{
    LoadingScreen& screen = Screen();
    EXPECT_STREQ(screen.captionText().c_str(), "Loading...") << "the game's skin entry";
    EXPECT_STREQ(screen.promptText().c_str(), "Press any key to start mission...");
    EXPECT_FALSE(screen.isPromptShown());
    screen.setStage("Loading textures");
    screen.setProgress(0.011f);
    EXPECT_STREQ(screen.statusLine().c_str(), "Loading textures (1%)");
    screen.setProgress(0.01f);
    EXPECT_STREQ(screen.statusLine().c_str(), "Loading textures");
    screen.setProgress(0.5f);
    screen.setStage("");
    EXPECT_STREQ(screen.statusLine().c_str(), "") << "a new stage starts at 0";
    screen.showPressAnyKey();
    EXPECT_TRUE(screen.isPromptShown());
    screen.hidePressAnyKey();
    EXPECT_FALSE(screen.isPromptShown());
    EXPECT_TRUE(screen.progressBar().shown);
    screen.reset();
    EXPECT_FALSE(screen.progressBar().shown);
    EXPECT_FLOAT_EQ(screen.secondHandAngle(), -2.592994f);
}

// A splash folder with one picture: every choice shows it.
TEST_F(LoadingScreenFixture, OneSplashIsAlwaysTheOneShown)
{
    testsupport::GameDataFolder data;
    data.Write("GUI/skin.xml", "<root><family><name>Loading</name><sprite><name>Background</name>"
                               "<texture>GUI/none.dds</texture><uv_right val=\"4\"/><uv_bottom val=\"4\"/>"
                               "</sprite></family></root>");
    gpu::Image picture;
    picture.info.width = picture.info.height = 8;
    picture.info.mipLevels = 1;
    picture.info.format = gpu::FMT_A8R8G8B8;
    picture.Allocate();
    std::filesystem::create_directories(data.GameData() / "GUI" / "en" / "splashes" / "folder.dds");
    ASSERT_TRUE(gpu::WriteDds((data.GameData() / "GUI" / "en" / "splashes" / "only.dds").string(), picture));
    data.Write("GUI/en/splashes/notes.txt", "not a picture");
    LoadingScreen& screen = Screen();
    for (int i = 0; i < 6; ++i) {
        screen.chooseSplash();
        ASSERT_TRUE(screen.splashSprite()) << "choice " << i;
        EXPECT_EQ(screen.backgroundSprite(), screen.splashSprite());
        EXPECT_NE(std::string(screen.splashSprite()->texture->m_sName.c_str()).find("only.dds"), std::string::npos);
    }
    // Stopping frees the splash; the background keeps the skin's sprite.
    LoadingScreen::StopLoadingScreenThread(screen);
    EXPECT_FALSE(screen.splashSprite());
    EXPECT_EQ(screen.backgroundSprite(), &Gui::Skin::getInstance().getSprite("Loading.Background"));
}

TEST_F(LoadingScreenFixture, SecondStartMakesNoThread)
{
    LoadingScreen& screen = Screen();
    std::mutex mutex;
    std::set<uint32_t> drawers;
    std::atomic<int> passes{0};
    LoadingScreen::setPass([&] {
        std::lock_guard<std::mutex> hold(mutex);
        drawers.insert(RecursiveSpinLock::CurrentThreadId());
        ++passes;
    });
    std::vector<int32_t> steps;
    sigc::connection watch = LoadingScreen::signalGuiStep.connect([&](int32_t s) { steps.push_back(s); });
    LoadingScreen::StartLoadingScreenThread(screen);
    LoadingScreen::StartLoadingScreenThread(screen);
    ASSERT_TRUE(WaitFor(passes, 3));
    LoadingScreen::StartLoadingScreenThread(screen);
    ASSERT_TRUE(WaitFor(passes, 4));
    EXPECT_TRUE(m_pApi->IsLockEnabled()) << "the device lock is on while the loader runs";
    LoadingScreen::StopLoadingScreenThread(screen);
    watch.disconnect();
    EXPECT_EQ(drawers.size(), 1u);
    EXPECT_FALSE(LoadingScreen::IsLoadingScreenThreadRunning());
    EXPECT_FALSE(m_pApi->IsLockEnabled());
    EXPECT_EQ(screen.loaderThreadId(), 0u);
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(dxut::HasContext()) << "the main thread has the context back";
}

// A pass that outlasts the old 2 s limit: the stop waits for it and the
// thread is never killed holding the screen's and the device's locks.
TEST_F(LoadingScreenFixture, StopWaitsForASlowPassThread)
{
    LoadingScreen& screen = Screen();
    testsupport::LogCapture log;
    std::atomic<int> started{0};
    std::atomic<bool> finished{false};
    LoadingScreen::setPass([&] {
        if (started++ == 0) {
            std::this_thread::sleep_for(2500ms);
            finished = true;
        }
    });
    LoadingScreen::StartLoadingScreenThread(screen);
    ASSERT_TRUE(WaitFor(started, 1));
    LoadingScreen::StopLoadingScreenThread(screen);
    EXPECT_TRUE(finished.load()) << "the pass ran to its end";
    EXPECT_FALSE(LoadingScreen::IsLoadingScreenThreadRunning());
    EXPECT_FALSE(screen.getLock().IsLocked());
    EXPECT_FALSE(m_pApi->GetLock().IsLocked());
    EXPECT_TRUE(log.Contains("still drawing after 2000 ms"));
    // The main thread goes on with both locks, in their order.
    SpinLockGuard screenGuard(screen.getLock());
    SpinLockGuard deviceGuard(m_pApi->GetLock());
}

// Stage texts set while the loader draws the screen; the stop joins.
TEST_F(LoadingScreenFixture, StagesSetWhileTheLoaderDrawsThread)
{
    LoadingScreen& screen = Screen();
    Gui::Renderer renderer(m_pApi.get());
    std::atomic<int> passes{0};
    std::string lastSeen;
    LoadingScreen::setPass([&] {
        renderer.beginFrame();
        screen.render(renderer);
        renderer.flush();
        m_pApi->Present();
        lastSeen = screen.statusLine().c_str();
        ++passes;
    });
    LoadingScreen::StartLoadingScreenThread(screen);
    for (int i = 0; i < 200; ++i) {
        screen.setStage(("Stage " + std::to_string(i)).c_str());
        screen.setProgress(float(i) / 200.0f);
        if (i % 50 == 0)
            std::this_thread::sleep_for(5ms);
    }
    screen.showPressAnyKey();
    ASSERT_TRUE(WaitFor(passes, passes.load() + 1));
    LoadingScreen::StopLoadingScreenThread(screen);
    EXPECT_FALSE(LoadingScreen::IsLoadingScreenThreadRunning());
    EXPECT_EQ(lastSeen, "Stage 199 (99%)");
}

// The loader's own pass draws the screen with the game's splash and
// presents it; once it has stopped, the main thread has the context back
// and reads the last picture shown.
TEST_F(LoadingScreenFixture, LoaderPassDrawsTheSplash)
{
    LoadingScreen& screen = Screen();
    ASSERT_TRUE(screen.splashSprite()) << "the game data has an English splash";
    const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &black, 1.0f, 0, 0, nullptr);
    m_pApi->Present();
    LoadingScreen::StartLoadingScreenThread(screen);
    std::this_thread::sleep_for(500ms);
    LoadingScreen::StopLoadingScreenThread(screen);
    ASSERT_TRUE(dxut::HasContext());
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    // The splash's blue field (as the skin tool paints it) at an eighth of
    // the screen's height, away from the band, the clock and the texts.
    const uint32_t pixel = shown.PixelRgb(kDeviceSize / 4, kDeviceSize / 8);
    EXPECT_EQ(pixel, 0x2060A0u) << std::hex << pixel;
}

// Textures made and freed on the main thread while the loader draws: each
// side has the GL context whenever it holds the device lock, so the last
// texture's texels reach the device and show once the loader has stopped.
TEST_F(LoadingScreenFixture, MainThreadLoadsTexturesWhileTheLoaderDraws)
{
    LoadingScreen& screen = Screen();
    Gui::Renderer renderer(m_pApi.get());
    std::atomic<int> passes{0};
    LoadingScreen::setPass([&] {
        renderer.beginFrame();
        screen.render(renderer);
        renderer.flush();
        m_pApi->Present();
        ++passes;
    });
    LoadingScreen::StartLoadingScreenThread(screen);
    EXPECT_FALSE(dxut::HasContext()) << "the context follows the device lock";
    RefPtr<API3DBaseTexture> last;
    for (int i = 0; passes.load() < 3 && i < 100000; ++i) {
        const uint8_t shade = uint8_t(i % 200);
        const std::vector<uint8_t> bgra = {shade, 0x40, 0xC0, 0xFF, shade, 0x40, 0xC0, 0xFF,
                                           shade, 0x40, 0xC0, 0xFF, shade, 0x40, 0xC0, 0xFF};
        TextureInitialData init{bgra.data(), 8, 0};
        TextureLoadParams params;
        params.Width = params.Height = 2;
        params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.InitialData = &init;
        m_pApi->CreateTextureDesc(last, params);
        ASSERT_TRUE(last);
    }
    LoadingScreen::StopLoadingScreenThread(screen);
    ASSERT_GE(passes.load(), 3);
    m_pApi->RestoreDefaultTargets(false, nullptr);
    m_pApi->DrawTextureFullScreen(last.Get());
    m_pApi->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(kDeviceSize / 2, kDeviceSize / 2) & 0xFFFF00u, 0xC04000u);
}

// A scene the main thread draws during a load (a texture made by drawing, as
// the sea and the sky make theirs) holds the device lock from its begin to
// its end: it must hold the GL context for as long, or every call inside it
// goes nowhere and the texture stays empty.
TEST_F(LoadingScreenFixture, SceneDrawnOnTheMainThreadWhileTheLoaderDrawsReachesItsTarget)
{
    LoadingScreen& screen = Screen();
    std::atomic<int> passes{0};
    LoadingScreen::setPass([&] {
        m_pApi->Present();
        ++passes;
    });
    TextureLoadParams params;
    params.Width = params.Height = 8;
    params.MipLevels = 1;
    params.Format = gpu::FMT_A8R8G8B8;
    params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
    RefPtr<API3DBaseTexture> target;
    m_pApi->CreateTextureDesc(target, params);
    ASSERT_TRUE(target);
    LoadingScreen::StartLoadingScreenThread(screen);
    ASSERT_TRUE(WaitFor(passes, 1));
    const float4 red(1.0f, 0.0f, 0.0f, 1.0f);
    m_pApi->BeginScene();
    EXPECT_TRUE(dxut::HasContext()) << "the scene's lock carries the context";
    m_pApi->SetRenderTarget(RenderTargetSet(target, false, -1), false);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &red, 1.0f, 0, 0, nullptr);
    m_pApi->EndScene();
    EXPECT_FALSE(dxut::HasContext()) << "and lets it go with the scene";
    ASSERT_TRUE(WaitFor(passes, passes.load() + 1)) << "the loader draws again after the scene";
    LoadingScreen::StopLoadingScreenThread(screen);
    m_pApi->RestoreDefaultTargets(false, nullptr);
    m_pApi->DrawTextureFullScreen(target.Get());
    m_pApi->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(kDeviceSize / 2, kDeviceSize / 2), 0xFF0000u);
}

} // namespace
