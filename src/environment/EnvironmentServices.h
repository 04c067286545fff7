#pragma once
#include "core/StringA.h"

// What the environment needs of the client above it: the loading screen's
// stage text. The client registers its implementation at start-up;
// unregistered, nothing is shown.
class EnvironmentServices {
public:
    virtual ~EnvironmentServices() = default;

    // Shows the text as the loading screen's stage when a loading screen is
    // up (an empty text clears it).
    virtual void ShowLoadingStage(const StringA& sText) { (void)sText; }

    static EnvironmentServices& Get() noexcept;
    // Null goes back to the default. Registration does not pass ownership.
    static void Set(EnvironmentServices* pServices) noexcept;
};
