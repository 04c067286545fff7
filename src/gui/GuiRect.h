#pragma once
#include "core/Vector.h"

#include <cstdint>

namespace Gui {

// A named point of a rectangle; positioning keeps this point of a widget fixed.
enum class _PIVOT : uint32_t {
    Center = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    MiddleLeft = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// A rectangle in GUI space (0..100 on both axes, y downwards).
struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    float width() const noexcept { return right - left; }
    float height() const noexcept { return bottom - top; }

    // The point a pivot names; (0, 0) for a value outside the nine pivots.
    float2 basicPoint(_PIVOT pivot) const noexcept;
    float2 topLeft() const noexcept { return basicPoint(_PIVOT::TopLeft); }
    float2 topCenter() const noexcept { return basicPoint(_PIVOT::TopCenter); }
    float2 topRight() const noexcept { return basicPoint(_PIVOT::TopRight); }
    float2 middleLeft() const noexcept { return basicPoint(_PIVOT::MiddleLeft); }
    float2 middleRight() const noexcept { return basicPoint(_PIVOT::MiddleRight); }
    float2 bottomLeft() const noexcept { return basicPoint(_PIVOT::BottomLeft); }
    float2 bottomCenter() const noexcept { return basicPoint(_PIVOT::BottomCenter); }
    float2 bottomRight() const noexcept { return basicPoint(_PIVOT::BottomRight); }
    float2 center() const noexcept { return basicPoint(_PIVOT::Center); }

    // The rectangle of that size whose pivot point lies on the point.
    static Rect fromBasicPoint(float2 point, _PIVOT pivot, float width, float height) noexcept;

    // How many corners of the other rectangle lie inside this one, edges included.
    int rectIn(const Rect& other) const noexcept;
    bool ptIn(float2 point) const noexcept;
    void expand(float2 point) noexcept;
    void expand(const Rect& other) noexcept;
    // Spanned by this rectangle's top-left corner and the point.
    Rect expanded(float2 point) const noexcept;
    // A copy grown by the other rectangle's four corners.
    Rect expanded(const Rect& other) const noexcept
    {
        Rect grown = *this;
        grown.expand(other);
        return grown;
    }
    // May be empty or inverted.
    Rect intersected(const Rect& other) const noexcept;
    float2 toGlobal(float2 point) const noexcept { return {point.x + left, point.y + top}; }
    Rect toGlobal(const Rect& r) const noexcept { return {r.left + left, r.top + top, r.right + left, r.bottom + top}; }
    float2 toLocal(float2 point) const noexcept { return {point.x - left, point.y - top}; }
    Rect toLocal(const Rect& r) const noexcept { return {r.left - left, r.top - top, r.right - left, r.bottom - top}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace Gui
