#pragma once
#include "core/StringA.h"

// What the environment needs of the client above it: the loading screen's
// stage text, the in-game screen's view for the ambient sound and the
// client's post-effect state. The client registers its implementation at
// start-up; unregistered, nothing is shown, no view is tactical, the rain is
// heard and the post-effect state is not kept.
class EnvironmentServices {
public:
    virtual ~EnvironmentServices() = default;

    // Shows the text as the loading screen's stage when a loading screen is
    // up (an empty text clears it).
    virtual void ShowLoadingStage(const StringA& sText) { (void)sText; }
    // The in-game screen shows the tactical view: no sea sounds start then.
    virtual bool IsTacticView() const { return false; }
    // The in-game screen's view lets the rain be heard.
    virtual bool IsRainHeard() const { return true; }
    // The environment put its own post effects back on the camera (state 2).
    static constexpr int kPostEffectsRestored = 2;
    virtual void SetPostEffectState(int nState) { (void)nState; }

    static EnvironmentServices& Get() noexcept;
    // Null goes back to the default. Registration does not pass ownership.
    static void Set(EnvironmentServices* pServices) noexcept;
};
