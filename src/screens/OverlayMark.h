#pragma once
#include "core/Vector.h"
#include "gui/GenericContainer.h"

namespace Gui {

// A widget that stands over a point of the 3D view: each frame it moves
// itself in its container to the point it has worked out, and remembers
// where it was drawn.
class OverlayMark : public GenericContainer {
public:
    // The point it stood on in its last drawn frame (screen units), and
    // whether the last frame drew it.
    float2 lastPoint() const noexcept { return m_vLastPoint; }
    bool wasDrawn() const noexcept { return m_bDrawn; }

protected:
    OverlayMark() = default;

    // A frame begins undrawn.
    void beginFrame() noexcept { m_bDrawn = false; }
    // Puts its anchor on the point in its container and draws its children.
    void drawAt(float2 point, Renderer& renderer);

private:
    float2 m_vLastPoint{0.0f, 0.0f};
    bool m_bDrawn = false;
};

} // namespace Gui
