// The options screen's CONTROL page: the key table, key capture and the
// mouse settings.
#include "menu/COptionsMenu.h"

namespace Gui {

void COptionsMenu::buildControlPage() {}

void COptionsMenu::loadControlPage() {}

bool COptionsMenu::hasUnboundCommand() const
{
    return false;
}

void COptionsMenu::applyControlPage() {}

void COptionsMenu::fillKeyTable() {}

void COptionsMenu::onCellClicked(int32_t, int32_t) {}

void COptionsMenu::onKeyRelease(uint32_t) {}

void COptionsMenu::refreshKeyRow(int32_t) {}

void COptionsMenu::showCapturePrompt(int32_t) {}

void COptionsMenu::onSensitivityChanged() {}

void COptionsMenu::onInvertMouseToggled() {}

} // namespace Gui
