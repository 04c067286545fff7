#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "gui/GenericContainer.h"

namespace Gui {

// The page shown while a mission loads, redrawn by a thread of its own.
class LoadingScreen : public GenericContainer {
public:
    static RefPtr<LoadingScreen> create();

    void chooseSplash();
    void reset();
    void setStage(const StringA& sText);
    void setProgress(float fFraction);
    void updateProgress();
    void showPressAnyKey();
    void hidePressAnyKey();

    static void StartLoadingScreenThread(LoadingScreen& screen);
    static void StopLoadingScreenThread(LoadingScreen& screen);

protected:
    LoadingScreen() = default;
};

} // namespace Gui
