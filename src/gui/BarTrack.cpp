/*
 * Converts between a fraction of the range and the button's place on its track, in both
 * directions. place turns a fraction into a position; a drag started by beginDrag turns each mouse
 * move into a fraction and hands it to the caller's slot, which has to move the button itself.
 */
#include "gui/BarTrack.h"

#include "gui/GuiSignals.h"

#include <cmath>

namespace Gui {

float RangeFraction(float value, float rangeMin, float rangeMax, float tolerance) noexcept
{
    const float width = rangeMax - rangeMin;
    // A value of 30 in 20..60 gives 10 / 40 = 0.25; the tolerance test keeps a near-zero width out
    // of the division.
    return std::fabs(width) <= tolerance ? 0.0f : (value - rangeMin) / width;
}

float BarTrack::freeLength() const
{
    if (!track || !button)
        return 0.0f;
    return along(track->size()) - along(button->size());
}

void BarTrack::place(float t)
{
    if (!track || !button || !track->findCell(button.Get()))
        return;
    const float offset = t * freeLength();
    const float2 corner = track->topLeftChamberOffset();
    button->setPosition(m_orientation == 0 ? float2{corner.x + offset, corner.y} : float2{corner.x, corner.y + offset});
}

void BarTrack::beginDrag(Widget& bar, FractionSlot apply)
{
    if (!button)
        return;
    const float2 cursor = cursorPosition();
    const Rect grabbed = button->globalRect();
    captureOffset = along(cursor) - along(grabbed.topLeft());
    m_apply = std::move(apply);
    m_drag.disconnect();
    // Listening on the top widget keeps the drag going when the pointer leaves the bar.
    if (RefPtr<Container> top = bar.owner())
        m_drag = top->signalMouseMove.connect(sigc::mem_fun(*this, &BarTrack::onDragMove));
}

void BarTrack::onDragMove(float x, float y)
{
    if (!button || button->getState() != Button::STATE::Active) {
        m_drag.disconnect();
        return;
    }
    // Subtracting the grab offset keeps the button from jumping to the pointer. The fraction is
    // not clamped, so it can fall outside 0..1.
    const float p = along({x, y}) - along(track->globalRect().topLeft()) - captureOffset;
    const float length = freeLength();
    m_apply(length == 0.0f ? 0.0f : p / length);
}

} // namespace Gui
