#pragma once
#include <cstdint>
#include <string_view>

namespace html {

// Lengths beyond this many pixels are cut to it, so that sums over a whole
// document stay far inside 64-bit arithmetic.
constexpr double kMaxLength = 1 << 20;

struct Length {
    enum class Unit : uint8_t { Auto, Px, Percent };
    Unit unit = Unit::Auto;
    double value = 0;

    static Length Px(double v) { return {Unit::Px, v}; }
    bool IsAuto() const { return unit == Unit::Auto; }
    // Whole pixels; a percentage is taken of `base`, auto gives `fallback`.
    long long Resolve(long long base, long long fallback = 0) const;
};

// "10", "10px", "-2.5px", "50%" and, when allowed, "auto"; false for
// anything else (other units, junk, infinities).
bool ParseLength(std::string_view text, bool allowAuto, Length& out);

enum class Display : uint8_t { Default, None, Block, Inline };
enum class TextAlign : uint8_t { Inherit, Left, Right, Center };

enum Side { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

// The part of CSS a page may set through "style" attributes.
struct Style {
    Display display = Display::Default;
    TextAlign textAlign = TextAlign::Inherit;
    Length width, minWidth, height, minHeight;
    Length margin[4] = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};
    Length padding[4] = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};

    // Applies every "name: value" declaration of a style attribute in order.
    void ApplyDeclarations(std::string_view text);
    // One declaration; unknown names and unreadable values change nothing.
    void Apply(std::string_view name, std::string_view value);
};

} // namespace html
