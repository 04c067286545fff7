#include "menu/Framework.h"

namespace Gui {

void Framework::showPauseDialog() {}
void Framework::showHelpDialog() {}
void Framework::showExitMission(int32_t) {}
void Framework::leaveMission() {}

} // namespace Gui
