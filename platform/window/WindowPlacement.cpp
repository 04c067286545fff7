#include "platform/window/WindowPlacement.h"

#include <algorithm>

namespace dxut {
namespace {

// One axis: the length clamped to the area, the start centred or asked for
// and kept inside it.
void PlaceAxis(int length, int areaStart, int areaLength, int asked, int& start, int& placed) {
    placed = std::clamp(length, 1, std::max(1, areaLength));
    const int last = areaStart + areaLength - placed;
    start = asked >= 0 ? std::clamp(asked, areaStart, std::max(areaStart, last)) : areaStart + (areaLength - placed) / 2;
}

} // namespace

ScreenRect PlaceWindow(int width, int height, const ScreenRect& usable, int startX, int startY) {
    ScreenRect rect;
    if (usable.width <= 0 || usable.height <= 0) {
        rect.x = std::max(startX, 0);
        rect.y = std::max(startY, 0);
        rect.width = std::max(width, 1);
        rect.height = std::max(height, 1);
        return rect;
    }
    PlaceAxis(width, usable.x, usable.width, startX, rect.x, rect.width);
    PlaceAxis(height, usable.y, usable.height, startY, rect.y, rect.height);
    return rect;
}

} // namespace dxut
