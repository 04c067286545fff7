#pragma once
// Dialog units of the mesh editor's windows in layer pixels: one and a half
// pixels each way, so the tool windows keep their proportions.
#include "platform/dialogs/Geometry.h"

namespace meshlayout {

constexpr dialogs::Point Du(int x, int y = 0) noexcept { return {x * 3 / 2, y * 3 / 2}; }

// A control at (x, y) of size (w, h) in dialog units.
constexpr dialogs::Rect DuRect(int x, int y, int w, int h) noexcept
{
    return {x * 3 / 2, y * 3 / 2, (x + w) * 3 / 2, (y + h) * 3 / 2};
}

} // namespace meshlayout
