#pragma once

namespace dxut {

// A rectangle of the desktop, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a window of the asked size goes on a screen whose usable area is
// given: no larger than the area (a bigger size shrinks to fit, each side on
// its own), centred in it unless a start corner is asked for (-1 for none),
// and never with a part off the area. An empty area leaves the size as asked
// at the asked corner or the origin.
ScreenRect PlaceWindow(int width, int height, const ScreenRect& usable, int startX = -1, int startY = -1);

} // namespace dxut
