#include "menu/Framework.h"

namespace Gui {

void Framework::initialize(const StringA&) {}
void Framework::setupLoadingScreen() {}
void Framework::closeLoadingScreen(bool) {}
void Framework::setLoadingStage(const StringA&) {}
void Framework::setLoadingProgress(float) {}
void Framework::waitForKeyPress() {}
void Framework::showMainMenu() {}
void Framework::setupMainMenu() {}
void Framework::setupCampainsMenu(bool) {}
void Framework::returnToCampaign() {}
void Framework::onMissionLoading(const StringA&) {}
void Framework::onMissionLoaded(const StringA&) {}

} // namespace Gui
