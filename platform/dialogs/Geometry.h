#pragma once
// Window geometry in pixels: points and rectangles whose right and bottom
// edges lie just outside them, as window rectangles do.
#include <cstdint>

namespace dialogs {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr bool Contains(Point p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr Rect Offset(int dx, int dy) const noexcept { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr Rect Deflate(int d) const noexcept { return {left + d, top + d, right - d, bottom - d}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A colour word: red in the lowest byte, then green, then blue.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) noexcept {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) noexcept { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) noexcept { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) noexcept { return static_cast<int>((c >> 16) & 0xFF); }

// Virtual-key codes the controls react to.
namespace vk {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kEscape = 0x1B;
constexpr int kPrior = 0x21;
constexpr int kNext = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kDelete = 0x2E;
} // namespace vk

// The message by which a control reports a change without a name of its own;
// the second value is the notification code.
constexpr unsigned kWmNotify = 0x004E;
// The message by which a button or a list box reports a click or a new
// selection; the second value is the notification code below.
constexpr unsigned kWmCommand = 0x0111;
constexpr intptr_t kBnClicked = 0;
constexpr intptr_t kLbnSelChange = 1;
// Tree notifications (kWmNotify): a right click on an item, a new selection.
constexpr intptr_t kNmRClick = -5;
constexpr intptr_t kTvnSelChanged = -402;

// Mouse-message button and key flags.
namespace mk {
constexpr unsigned kLButton = 0x01;
constexpr unsigned kRButton = 0x02;
constexpr unsigned kShift = 0x04;
constexpr unsigned kControl = 0x08;
constexpr unsigned kMButton = 0x10;
} // namespace mk

} // namespace dialogs
