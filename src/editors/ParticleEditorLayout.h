#pragma once
// Dialog units of the particle editor's pages in layer pixels: the dialogs'
// font cell of six by thirteen pixels, as the pages' pixel-placed curve
// controls expect (the colour page's slider sits just below its alpha strip).
// The main window is laid out one and a half pixels each way, so it fits a
// screen of 800 lines.
#include "platform/dialogs/Geometry.h"

namespace pelayout {

constexpr dialogs::Point Du(int x, int y = 0) noexcept { return {x * 3 / 2, y * 13 / 8}; }

constexpr dialogs::Rect DuRect(int x, int y, int w, int h) noexcept
{
    return {x * 3 / 2, y * 13 / 8, (x + w) * 3 / 2, (y + h) * 13 / 8};
}

constexpr dialogs::Rect MainRect(int x, int y, int w, int h) noexcept
{
    return {x * 3 / 2, y * 3 / 2, (x + w) * 3 / 2, (y + h) * 3 / 2};
}

} // namespace pelayout
