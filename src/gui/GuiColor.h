#pragma once
// Colours as scripts give them: red, green and blue in 0..1, packed into the
// GUI's 32-bit ARGB with alpha in the top byte.

#include <cstdint>

namespace Gui {

// Each component clamped to 0..1 and truncated from its value times 255.
uint32_t PackColor(float red, float green, float blue, float alpha = 1.0f) noexcept;

} // namespace Gui
