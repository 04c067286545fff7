#pragma once
// The page shown while a mission loads: a splash picture chosen at random, a
// clock whose second hand ticks once a second, the caption, a status line
// with the stage and its percentage, and at the end the prompt to press a
// key. The main thread is busy loading meanwhile, so a loader thread of its
// own draws the GUI and presents about five times a second.
//
// Locks: the screen's lock guards every field and widget below; the loader
// holds it for a whole pass and takes the device lock inside it (screen lock
// first, then the device lock, on every thread). The device lock is switched
// on, and the GL context follows it, only while the loader runs.

#include "core/RecursiveSpinLock.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/GenericContainer.h"
#include "menu/FamilyAtom.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Gui {

class AnimatedImage;
class Image;
class Label;
class Renderer;
class Sprite;

class LoadingScreen : public GenericContainer {
public:
    // The loader's wait after a pass that took e ms: 200 - e, never below 0
    // (e is clamped to 0..1000 first).
    static uint32_t loaderWaitMs(int64_t elapsedMs);
    // The status line's text: the stage alone, or "%s (%i%%)" once the
    // progress is above 0.01.
    static StringA statusText(const StringA& sStage, float fProgress);
    // The "Loading" entry of the skin file at the path, or the defaults (the
    // localised texts followed by "...") when the file or the entry is
    // missing. The XML reader keeps a field whose number is not finite at 0.
    static FamilyAtom readDescription(const StringA& sPath);
    static FamilyAtom defaultDescription();

    ~LoadingScreen() override;
    static RefPtr<LoadingScreen> create();

    // A random splash of the locale's folder on the background, then reset.
    void chooseSplash();
    // Clock at its start, loading texts shown, status empty, prompt hidden.
    void reset();
    void setStage(const StringA& sText);
    void setProgress(float fFraction);
    void updateProgress();
    void showPressAnyKey();
    void hidePressAnyKey();

    // Starts the loader thread unless one runs: the GUI step of the main
    // thread stops, the device lock goes on and the GL context is handed
    // over. Main thread only.
    static void StartLoadingScreenThread(LoadingScreen& screen);
    // Asks the loader to stop and waits for its pass to end (logged when
    // that is slow; the thread is never killed), then takes the context
    // back, switches the device lock off, frees the splash and lets the main
    // thread draw the GUI again from its next GUI step. Main thread only.
    static void StopLoadingScreenThread(LoadingScreen& screen);
    static bool IsLoadingScreenThreadRunning();

    // What a pass draws; by default the screen itself, then present.
    // Tests and benchmarks put a pass of their own here (empty restores it).
    using Pass = std::function<void()>;
    static void setPass(Pass pass);

    // The GUI step state of the game client: 0 while the loader draws, 2
    // (draw again from the next GUI step) once it has stopped.
    static sigc::signal<void(int32_t)> signalGuiStep;

    void render(Renderer& renderer) override;
    void init() override;

    RecursiveSpinLock& getLock() noexcept { return lock; }
    const FamilyAtom& description() const noexcept { return look; }
    StringA statusLine() const;
    StringA captionText() const;
    StringA promptText() const;
    bool isPromptShown() const;
    // The sprite on the background: the splash while one is chosen.
    const Sprite* backgroundSprite() const;
    const Sprite* splashSprite() const noexcept { return splash.get(); }
    float secondHandAngle() const noexcept { return handAngle; }
    // The loader thread's identifier, 0 while none runs.
    uint32_t loaderThreadId() const noexcept { return threadId; }

    // The progress bar is kept, hidden and never placed, with its text,
    // range and value.
    struct ProgressBar {
        StringA text;
        StringA labelStyle;
        float2 size{0.0f, 0.0f};
        float minimum = 0.0f;
        float maximum = 100.0f;
        float value = 0.0f;
        bool shown = false;
    };
    const ProgressBar& progressBar() const noexcept { return bar; }

protected:
    LoadingScreen() = default;

private:
    static void loaderMain(LoadingScreen* pScreen);
    // Draws the screen and presents.
    static void defaultPass(LoadingScreen& screen, std::unique_ptr<Renderer>& renderer);
    // Stops the loader when it draws this screen (the screen is going).
    static void stopLoaderOf(LoadingScreen& screen);
    void build();
    void place();
    void tickSecondHand();

    FamilyAtom look;
    RefPtr<Image> background;
    RefPtr<Image> clock;
    RefPtr<Image> clockGlass;
    RefPtr<AnimatedImage> secondHand;
    RefPtr<Label> pressAnyKey;
    RefPtr<Label> caption;
    RefPtr<Label> status;
    ProgressBar bar;
    std::unique_ptr<Sprite> splash;
    float handAngle = 0.0f;
    uint32_t lastTick = 0;
    float progress = 0.0f;
    StringA stage;
    uint32_t threadId = 0;
    mutable RecursiveSpinLock lock;
};

} // namespace Gui
