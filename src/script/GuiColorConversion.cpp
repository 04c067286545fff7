/*
 * Packs a script's float3 colour into the GUI's integer form.
 */
#include "script/GuiColorConversion.h"

#include "gui/GuiColor.h"

uint32_t GuiColorFromFloat3(const float3& color) noexcept {
    return Gui::PackColor(color.x, color.y, color.z);
}
