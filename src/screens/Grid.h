#pragma once
#include "core/Vector.h"
#include "screens/Object.h"

#include <cstdint>

namespace Gui {

struct ParagraphStyle;

// The nautical grid of the tactical map: a line every nautical mile in both
// directions over the visible sea, one pixel wide, and on the full-size map
// the columns lettered and the rows numbered along its edges, so that every
// square has a name. The map world hands it the map's full transform after
// every change of view.
class Grid : public Object {
public:
    static constexpr float kCell = 1852.0f;
    static constexpr float kHalfCell = 926.0f;
    // The lettered area: seven cells on each side of the origin.
    static constexpr float kLetteredHalf = 12964.0f;
    static constexpr uint32_t kDefaultColor = 0x7F000000;
    static constexpr uint32_t kLabelColor = 0xFFFFFFFF;

    static RefPtr<Grid> create();
    ~Grid() override;

    void render(Renderer& renderer) override;

    void setColor(const float4& color);
    uint32_t color() const noexcept { return m_color; }
    void setMapTransform(const float3x2& transform) noexcept { m_map = transform; }
    const float3x2& mapTransform() const noexcept { return m_map; }

    // The label index of the line at a map coordinate (0 .. 13).
    static int32_t LabelIndex(float v);
    static const char* ColumnLabel(float x);
    static const char* RowLabel(float y);
    // The most lines one frame draws: what the smallest map scale needs on
    // a maximised, rotated map with the screen's aspect factor.
    static uint32_t LineCap(float aspect);
    // Lines the last render would have drawn without the cap, and drew.
    uint32_t wantedLines() const noexcept { return m_wanted; }
    uint32_t drawnLines() const noexcept { return m_drawn; }

    // The first and last lines each way, in map space.
    struct Area {
        float x0, y0, x1, y1;
    };
    // The map area seen through the clip rectangle, widened to whole cells
    // with a margin of one.
    Area visibleArea(const Rect& clip) const;

protected:
    Grid();

private:
    void drawLabels(Renderer& renderer, const Area& area, const Rect& clip);

    uint32_t m_color = kDefaultColor;
    const ParagraphStyle* m_pStyle = nullptr;
    float3x2 m_map;
    uint32_t m_wanted = 0;
    uint32_t m_drawn = 0;
    bool m_bCapLogged = false;
};

} // namespace Gui
