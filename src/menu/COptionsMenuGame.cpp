// The options screen's GAME OPTIONS page: the profiles and the current
// profile's game options.
#include "menu/COptionsMenu.h"

namespace Gui {

void COptionsMenu::buildGameOptionsPage() {}

void COptionsMenu::showGameOptions() {}

void COptionsMenu::refreshProfileTable() {}

void COptionsMenu::onNewProfile() {}

void COptionsMenu::onDeleteProfile() {}

void COptionsMenu::deleteProfile(const StringA&) {}

void COptionsMenu::onSelectProfile() {}

void COptionsMenu::onGameSliderChanged(uint32_t) {}

void COptionsMenu::onUnitsChanged() {}

void COptionsMenu::onDifficultyChanged() {}

void COptionsMenu::onAiDifficultyChanged() {}

void COptionsMenu::onGameOptionToggled(uint32_t) {}

void COptionsMenu::syncDifficultyBox() {}

void COptionsMenu::showProfileName() {}

} // namespace Gui
