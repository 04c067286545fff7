#include "menu/Framework.h"

namespace Gui {

void Framework::onMouseMove(float, float) {}
void Framework::onWheelScroll(float) {}
void Framework::onLButtonPress() {}
void Framework::onLButtonRelease() {}
void Framework::onRButtonPress() {}
void Framework::onRButtonRelease() {}
void Framework::onMButtonPress() {}
void Framework::onMButtonRelease() {}
void Framework::onKeyPress(uint32_t) {}
void Framework::onVirtualKeyPress(uint32_t) {}
void Framework::onKeyRelease(uint32_t) {}
bool Framework::isKeyboardCaptured() const { return false; }
void Framework::doubleClickCheck() {}

} // namespace Gui
