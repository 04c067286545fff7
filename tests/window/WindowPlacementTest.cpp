/*
 * Checks the arithmetic of PlaceWindow, which turns a wanted size, the screen's rectangle and an
 * optional corner into the window's final rectangle. No display is needed, as the screens are
 * plain numbers. The size is first cut to the screen, then each axis is placed on its own.
 */
#include "platform/window/WindowPlacement.h"

#include <gtest/gtest.h>

using dxut::PlaceWindow;
using dxut::ScreenRect;

TEST(WindowPlacement, AWindowIsCentredShrunkToFitAndKeptOnTheScreen) {
    const ScreenRect screen{0, 0, 1280, 1024};
    // A start of -1 asks for centring: (1280 - 1024) / 2 = 128. A given corner is pulled back
    // until the window fits: 1000 becomes 1280 - 640 = 640. A width of 2000 is cut to 1280, which
    // leaves 0 as the only x.
    const struct {
        const char* name;
        int width, height, startX, startY;
        ScreenRect placed;
    } cases[] = {
        {"the launcher's largest size fills the screen", 1280, 1024, -1, -1, {0, 0, 1280, 1024}},
        {"a smaller window is centred", 1024, 768, -1, -1, {128, 128, 1024, 768}},
        {"a larger window shrinks to fit", 1600, 1200, -1, -1, {0, 0, 1280, 1024}},
        {"each side on its own", 1920, 600, -1, -1, {0, 212, 1280, 600}},
        {"an asked corner is kept", 640, 480, 10, 20, {10, 20, 640, 480}},
        {"an asked corner too far right is pulled back", 640, 480, 1000, 900, {640, 544, 640, 480}},
        {"an asked corner with a larger window", 2000, 480, 300, -1, {0, 272, 1280, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = PlaceWindow(c.width, c.height, screen, c.startX, c.startY);
        EXPECT_EQ(r.x, c.placed.x);
        EXPECT_EQ(r.y, c.placed.y);
        EXPECT_EQ(r.width, c.placed.width);
        EXPECT_EQ(r.height, c.placed.height);
    }
}

TEST(WindowPlacement, AScreenOffTheOriginAndAnUnknownScreen) {
    // A second monitor's usable area, below a panel.
    const ScreenRect r = PlaceWindow(800, 600, {1920, 30, 1280, 994});
    // The screen's own corner is added after centring: (1280 - 800) / 2 = 240 and (994 - 600) / 2
    // = 197.
    EXPECT_EQ(r.x, 1920 + 240);
    EXPECT_EQ(r.y, 30 + 197);
    // An empty rectangle means the screen's size is not known, so the window must keep its size
    // and not shrink to 0.
    const ScreenRect unknown = PlaceWindow(800, 600, {});
    EXPECT_EQ(unknown.width, 800);
    EXPECT_EQ(unknown.height, 600);
    EXPECT_EQ(unknown.x, 0);
}
