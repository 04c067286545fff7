#pragma once
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DResource.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Gui {

class Sprite;

// One order line of the map: from and to in GUI units, and its colour.
struct MapLine {
    float2 from;
    float2 to;
    uint32_t color = 0;
};

// A vertex of the order lines and the view cone: device coordinates and a
// packed ARGB colour.
struct ColoredVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t color = 0;
};
static_assert(sizeof(ColoredVertex) == 12);

// The tapered quad of a line, in device coordinates: 1.3 GUI units wide at
// its start and 0.15 at its end, the colour's alpha 0x20 at the start and
// 0x60 at the end (the vertices: start left, end left, start right, end
// right).
void WriteLineQuad(const MapLine& line, ColoredVertex* pOut);

// The map world's drawing resources: the detector disc of the detection
// areas, the batch of order lines (one dynamic buffer refilled once per
// frame over a fixed index buffer), the view cone's quad and the fire-range
// sprites of both sides. Without a graphics device there are none, and
// nothing is drawn.
class MapOverlays {
public:
    static constexpr uint32_t kMaxLines = 256;
    static constexpr uint32_t kLineVertices = kMaxLines * 4;
    static constexpr uint32_t kFriendFireColor = 0xFF00B200;
    static constexpr uint32_t kEnemyFireColor = 0xFFB20000;

    MapOverlays();
    ~MapOverlays();
    MapOverlays(const MapOverlays&) = delete;
    MapOverlays& operator=(const MapOverlays&) = delete;

    // Null when the detector mesh did not load.
    const Sprite* detector() const noexcept { return m_pDetector.get(); }
    const Sprite* fireRange(bool bEnemy) const noexcept { return m_pFireRange[bEnemy ? 1 : 0].get(); }

    // The line vertices the next upload sends; quads of four.
    ColoredVertex* lineVertices() noexcept { return m_lineVertices.data(); }
    const ColoredVertex* lineVertices() const noexcept { return m_lineVertices.data(); }
    // Sends the first quads of the line vertices (one discard lock) and
    // answers the sprite that draws them; null for none or no device.
    const Sprite* uploadLines(uint32_t quads);
    // The cone's quad, in the order of WriteLineQuad.
    const Sprite* uploadCone(const ColoredVertex (&quad)[4]);
    const std::array<ColoredVertex, 4>& coneVertices() const noexcept { return m_cone; }

private:
    const Sprite* upload(Sprite* pSprite, const ColoredVertex* pVertices, uint32_t quads);

    std::unique_ptr<Sprite> m_pDetector;
    std::unique_ptr<Sprite> m_pLines;
    std::unique_ptr<Sprite> m_pCone;
    std::unique_ptr<Sprite> m_pFireRange[2];
    std::array<ColoredVertex, kLineVertices> m_lineVertices{};
    std::array<ColoredVertex, 4> m_cone{};
};

} // namespace Gui
