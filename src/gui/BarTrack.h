#pragma once
#include "gui/Button.h"
#include "gui/GenericContainer.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

// The track of a scroll or slider bar and the button that moves along it:
// where the button sits for a fraction of the range, and the drag that turns
// mouse moves back into fractions while the button is held.
class BarTrack {
public:
    using FractionSlot = sigc::slot<void(float)>;

    explicit BarTrack(uint32_t orientation) noexcept : m_orientation(orientation) {}
    ~BarTrack() { m_drag.disconnect(); }
    BarTrack(const BarTrack&) = delete;
    BarTrack& operator=(const BarTrack&) = delete;

    uint32_t orientation() const noexcept { return m_orientation; }
    // Along the bar: x of a horizontal one, y of a vertical one.
    float along(float2 v) const noexcept { return m_orientation == 0 ? v.x : v.y; }
    // The track's length less the button's, along the bar.
    float freeLength() const;
    // Puts the button at the fraction t of the free length (not clamped).
    void place(float t);
    // Starts following the pointer: the grab point is kept and every mouse
    // move of the bar's top widget hands the fraction under it to apply,
    // until the button is no longer held down.
    void beginDrag(Widget& bar, FractionSlot apply);
    bool dragging() const noexcept { return m_drag.connected(); }

    RefPtr<GenericContainer> track;
    RefPtr<Button> button;
    // From the button's leading edge to where it was grabbed.
    float captureOffset = 0.0f;

private:
    void onDragMove(float x, float y);

    uint32_t m_orientation;
    sigc::connection m_drag;
    FractionSlot m_apply;
};

// The fraction of the range a value stands at; 0 for a range no wider than
// the tolerance.
float RangeFraction(float value, float rangeMin, float rangeMax, float tolerance) noexcept;

} // namespace Gui
