/*
 * Draws the map's grid lines and, when the view reaches the screen's top and right edges, their
 * letters and numbers. Each render maps the clip rectangle back into map space, widens it to whole
 * cells and walks the lines in both directions. The number of lines is capped, so a broken or
 * extreme transform can't stall a frame. The wanted and drawn counts are kept from the last
 * render.
 */
#include "screens/Grid.h"

#include "core/Logger.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/Map.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

const char* const kColumns[] = {"O", "N", "M", "L", "K", "J", "H", "G", "F", "E", "D", "C", "B", "A"};
const char* const kRows[] = {"14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
constexpr float kDeterminantFloor = 1e-20f;
constexpr float kEdgeTolerance = 1e-6f;
constexpr const char* kGridLog = "GUI/screens/map";

float Remainder(float v) { return std::fmod(v, Grid::kCell); }

uint8_t Channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// Treats the point as a row vector, with the matrix's third row as the translation.
float2 Device(const float3x2& m, float2 p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

float BackAspect()
{
    // A missing device or an empty back buffer falls back to 4:3, which also avoids a division by
    // zero.
    if (!g_pAPI3D || g_pAPI3D->m_nBackBufferWidth <= 0 || g_pAPI3D->m_nBackBufferHeight <= 0)
        return 4.0f / 3.0f;
    return float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight);
}

} // namespace

RefPtr<Grid> Grid::create() { return adoptNew(new Grid); }

Grid::Grid() : m_pStyle(&Skin::getInstance().getParagraphStyle("")) {}

Grid::~Grid() = default;

void Grid::setColor(const float4& c)
{
    // Packs alpha into the top byte, then x, y and z; each channel is clamped and cut off, so 0.5
    // becomes 127.
    m_color = uint32_t(Channel(c.w)) << 24 | uint32_t(Channel(c.x)) << 16 | uint32_t(Channel(c.y)) << 8 |
              uint32_t(Channel(c.z));
}

int32_t Grid::LabelIndex(float v)
{
    const float t = std::clamp((v + kLetteredHalf) / (2.0f * kLetteredHalf), 0.0f, 1.0f);
    // The 0.01 catches a line that rounding left just short: 2.995 counts as 3. Values beyond the
    // lettered area take the label at its end.
    return std::clamp(int32_t(std::floor(13.0f * t + 0.01f)), 0, 13);
}

const char* Grid::ColumnLabel(float x) { return kColumns[LabelIndex(x)]; }

const char* Grid::RowLabel(float y) { return kRows[LabelIndex(y)]; }

uint32_t Grid::LineCap(float aspect)
{
    // At the smallest scale a maximised map shows 2 / s across and
    // 2 / (s k) up; turned, its bounding box is at most the diagonal.
    const float k = std::min(aspect > 0.0f ? aspect : 1.0f, 1.0f);
    const float across = 2.0f / Map::kMinScale;
    const float diagonal = std::hypot(across, across / k);
    // Each direction: the cells across, one more for the margin on each
    // side and one for the closing line.
    return 2 * (uint32_t(std::ceil(diagonal / kCell)) + 4);
}

Grid::Area Grid::visibleArea(const Rect& clip) const
{
    const float3x2& m = m_map;
    const float d = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    const float sign = d < 0.0f ? -1.0f : (d > 0.0f ? 1.0f : 0.0f);
    // The floor keeps the division finite. A determinant of exactly 0 makes the inverse all zero,
    // so the area shrinks to one cell on each side of the origin.
    const float i = sign / std::max(std::fabs(d), kDeterminantFloor);
    float3x2 inverse;
    inverse.m[0][0] = m.m[1][1] * i;
    inverse.m[0][1] = -m.m[0][1] * i;
    inverse.m[1][0] = -m.m[1][0] * i;
    inverse.m[1][1] = m.m[0][0] * i;
    inverse.m[2][0] = (m.m[2][1] * m.m[1][0] - m.m[2][0] * m.m[1][1]) * i;
    inverse.m[2][1] = (m.m[2][0] * m.m[0][1] - m.m[2][1] * m.m[0][0]) * i;
    const float2 corners[4] = {{clip.left, clip.top}, {clip.right, clip.top}, {clip.right, clip.bottom},
                               {clip.left, clip.bottom}};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // All four corners are needed, because on a turned map any of them can hold an extreme.
    for (const float2& corner : corners) {
        const float2 p = Device(inverse, GuiToDevice(corner));
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Moves each edge outwards to a multiple of kCell. fmod keeps the sign, so in cells a minimum
    // of 2.5 becomes 1 and one of -2.5 becomes -3; a maximum of 2.5 becomes 3. The edges thus lie
    // less than two cells outside the view.
    return {minX - (Remainder(minX) + kCell), minY - (Remainder(minY) + kCell), maxX - (Remainder(maxX) - kCell),
            maxY - (Remainder(maxY) - kCell)};
}

void Grid::render(Renderer& renderer)
{
    const Rect clip = clipRect();
    const Area area = visibleArea(clip);
    m_wanted = m_drawn = 0;
    if (!std::isfinite(area.x0) || !std::isfinite(area.y0) || !std::isfinite(area.x1) || !std::isfinite(area.y1))
        return;
    // Both end lines count, so three cells want four lines. The sum stays in double and is limited
    // to 4e9, as a larger value might not fit uint32_t.
    const double across = std::floor((double(area.x1) - area.x0) / kCell) + 1.0;
    const double up = std::floor((double(area.y1) - area.y0) / kCell) + 1.0;
    const double wanted = std::max(across, 0.0) + std::max(up, 0.0);
    m_wanted = uint32_t(std::min(wanted, 4e9));
    const uint32_t cap = LineCap(BackAspect());
    if (m_wanted > cap && !m_bCapLogged) {
        m_bCapLogged = true;
        Logger::Instance().Log(Logger::Warning, kGridLog, __LINE__,
                               "The map grid wants %u lines in one frame; it draws the first %u.", m_wanted, cap);
    }
    // The cap also ends the loop where x is so large that adding kCell no longer changes it.
    // m_drawn carries on into the second loop, so that one gets what is left.
    for (float x = area.x0; x <= area.x1 && m_drawn < cap; x += kCell, ++m_drawn)
        renderer.drawLine(Device(m_map, {x, area.y1}), Device(m_map, {x, area.y0}), m_color, true, nullptr, clip);
    for (float y = area.y0; y <= area.y1 && m_drawn < cap; y += kCell, ++m_drawn)
        renderer.drawLine(Device(m_map, {area.x1, y}), Device(m_map, {area.x0, y}), m_color, true, nullptr, clip);
    // drawLabels has no cap of its own, so it must not run when the lines went over theirs.
    if (m_wanted <= cap && std::fabs(clip.top) <= kEdgeTolerance && std::fabs(clip.right - 100.0f) <= kEdgeTolerance)
        drawLabels(renderer, area, clip);
}

void Grid::drawLabels(Renderer& renderer, const Area& area, const Rect& clip)
{
    const float a = BackAspect();
    for (float y = area.y0; y <= area.y1; y += kCell) {
        const char* pszText = RowLabel(y);
        const float2 size = renderer.measureText(*m_pStyle, pszText, Renderer::kUnlimitedWidth);
        // A line's label names the cell below it and is centred on that cell's middle. Device y
        // runs from 1 at the top to -1, so 0.5 lands at 25 on the screen's scale of 100.
        const float n = Device(m_map, {0.0f, y - kHalfCell}).y;
        const float top = (1.0f - n) * 50.0f - 0.5f * size.y;
        // The numbers stand at both sides; at 4:3 the right column starts at about 97.3.
        for (const float left : {2.0f, 100.0f - 2.0f * a})
            renderer.drawTextAt(*m_pStyle, pszText, {left, top}, _PIVOT::TopLeft, clip, kLabelColor);
    }
    for (float x = area.x0; x <= area.x1; x += kCell) {
        const char* pszText = ColumnLabel(x);
        const float2 size = renderer.measureText(*m_pStyle, pszText, Renderer::kUnlimitedWidth);
        const float n = Device(m_map, {x - kHalfCell, 0.0f}).x;
        renderer.drawTextAt(*m_pStyle, pszText, {(n + 1.0f) * 50.0f - 0.625f * size.x, 2.0f * a}, _PIVOT::TopLeft,
                            clip, kLabelColor);
    }
}

} // namespace Gui
