// The loader thread: draws and presents the loading screen about every
// 200 ms while the main thread loads, and stops cooperatively.
#include "core/Logger.h"
#include "core/SpinLockGuard.h"
#include "gui/Image.h"
#include "gui/Renderer.h"
#include "gui/Sprite.h"
#include "menu/LoadingScreen.h"
#include "platform/os/ThreadPriority.h"
#include "platform/window/ContextHandoff.h"
#include "render/CAPID3D.h"
#include "render/DeviceLockGuard.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Gui {
namespace {

const char* const kThreadLog = "GUI/menu/loading";
// A stop that takes longer than this is logged; the wait goes on, since a
// pass always ends.
constexpr auto kSlowStop = std::chrono::milliseconds(2000);

// State of the one loader, shared by the main thread and the loader thread. pass and pScreen
// aren't guarded by the mutex: pScreen is written before the thread starts and after it is joined,
// and setPass() must likewise be called while no loader runs.
struct Loader {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;     // under mutex
    bool finished = false; // under mutex
    LoadingScreen::Pass pass;
    LoadingScreen* pScreen = nullptr; // the screen the running loader draws
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

sigc::signal<void(int32_t)> LoadingScreen::signalGuiStep;

void LoadingScreen::setPass(Pass pass)
{
    TheLoader().pass = std::move(pass);
}

void LoadingScreen::stopLoaderOf(LoadingScreen& screen)
{
    // pScreen is null while no loader runs, so a screen that isn't being drawn goes without
    // touching the thread or emitting signalGuiStep.
    if (TheLoader().pScreen == &screen)
        StopLoadingScreenThread(screen);
}

bool LoadingScreen::IsLoadingScreenThreadRunning()
{
    // Stays true until StopLoadingScreenThread() has joined the thread, even if its loop has
    // already ended.
    return TheLoader().thread.joinable();
}

void LoadingScreen::loaderMain(LoadingScreen* pScreen)
{
    Loader& loader = TheLoader();
    os::SetCurrentThreadPriority(os::ThreadPriority::AboveNormal);
    {
        SpinLockGuard guard(pScreen->lock);
        pScreen->threadId = RecursiveSpinLock::CurrentThreadId();
    }
    std::unique_ptr<Renderer> renderer;
    int64_t t = NowMs();
    std::unique_lock<std::mutex> hold(loader.mutex);
    // The mutex is held whenever stop is read, but released during a pass, so that a stop can be
    // requested while the loader draws.
    while (!loader.stop) {
        hold.unlock();
        {
            // Screen lock first, then the device lock, for the whole pass:
            // the GL context is this thread's until the pass ends.
            SpinLockGuard screenGuard(pScreen->lock);
            DeviceLockGuard deviceGuard(g_pAPI3D->GetLock(), true, DeviceLockGuard::Claim::Yes);
            g_pAPI3D->RestoreDefaultTargets(false, nullptr);
            if (loader.pass)
                loader.pass();
            else
                defaultPass(*pScreen, renderer);
        }
        // The time since t includes waiting for the two locks. Both are free again here, which
        // lets the main thread set the stage between passes.
        const uint32_t waitMs = loaderWaitMs(NowMs() - t);
        hold.lock();
        // The predicate ends the wait at once on a stop, including one requested during the pass,
        // and ignores spurious wake-ups.
        loader.wake.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return loader.stop; });
        t = NowMs();
    }
    hold.unlock();
    if (renderer) {
        // Its GL objects go with the context, which this thread takes once more.
        DeviceLockGuard deviceGuard(g_pAPI3D->GetLock(), true, DeviceLockGuard::Claim::Yes);
        renderer.reset();
    }
    // Reported only after the renderer is gone, so whoever waits for finished waits for that
    // release too.
    hold.lock();
    loader.finished = true;
    loader.wake.notify_all();
}

void LoadingScreen::StartLoadingScreenThread(LoadingScreen& screen)
{
    Loader& loader = TheLoader();
    if (loader.thread.joinable() || !g_pAPI3D)
        return;
    // The order matters: the main thread is told to stop its GUI step, then the device lock goes
    // on, then the context is handed over, and only then does a second thread exist.
    signalGuiStep.emit(0);
    g_pAPI3D->SetLockEnabled(true);
    dxut::BeginContextHandoff();
    {
        std::lock_guard<std::mutex> hold(loader.mutex);
        // A previous run leaves stop set; without this the new loop would end before its first
        // pass.
        loader.stop = false;
        loader.finished = false;
    }
    loader.pScreen = &screen;
    loader.thread = std::thread(&LoadingScreen::loaderMain, &screen);
}

// The caller must not hold the screen's lock. The loader needs it to finish a pass, and after the
// logged delay the wait for finished has no time limit.
void LoadingScreen::StopLoadingScreenThread(LoadingScreen& screen)
{
    Loader& loader = TheLoader();
    if (loader.thread.joinable()) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> hold(loader.mutex);
        loader.stop = true;
        loader.wake.notify_all();
        // Waiting releases the mutex, which the loader needs in order to see stop and to set
        // finished.
        if (!loader.wake.wait_for(hold, kSlowStop, [&] { return loader.finished; })) {
            Logger& logger = Logger::Instance();
            if (logger.IsEnabled(Logger::Warning))
                logger.Log(Logger::Warning, kThreadLog, __LINE__,
                           "The loading screen's thread is still drawing after %d ms; waiting for its pass to end",
                           int(kSlowStop.count()));
            loader.wake.wait(hold, [&] { return loader.finished; });
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (logger.IsEnabled(Logger::Warning))
                logger.Log(Logger::Warning, kThreadLog, __LINE__, "The loading screen's thread stopped after %d ms",
                           int(ms.count()));
        }
        hold.unlock();
        loader.thread.join();
        loader.pScreen = nullptr;
        // Only after the join, when the loader can no longer use the context; the device lock goes
        // off last.
        dxut::EndContextHandoff();
        if (g_pAPI3D)
            g_pAPI3D->SetLockEnabled(false);
    }
    {
        SpinLockGuard guard(screen.lock);
        screen.threadId = 0;
        // The skin's picture replaces the splash before the splash is freed, or the background
        // would keep a dangling pointer. This block and the signal below also run when no loader
        // was running.
        if (screen.background && screen.splash && screen.background->getSprite() == screen.splash.get())
            screen.background->setBitmap("Loading.Background", false);
        screen.splash.reset();
    }
    signalGuiStep.emit(2);
}

} // namespace Gui
