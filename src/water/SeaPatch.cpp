/*
 * Turns a cell rectangle, a set of row spans or the cells outside such spans into the index range
 * a patch draws. Each path counts its triangles first, reserves exactly that many from the current
 * surface's pool and then writes them row by row. A patch that covers the whole grid reserves
 * nothing and uses the range at index 0. The grid must be published beforehand, and a triangle
 * count of 0 marks a patch with nothing to draw.
 */
#include "water/SeaPatch.h"

#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatchIndexPool.h"

#include <algorithm>

namespace seapatch {

// A span list at or beyond this many triangles is not a patch: its indices
// would not fit the pool's 16-bit vertex range assumptions of one draw.
constexpr uint32_t kMaxSpanTriangles = 131070;

// Starts inverted, with the low sides at 255 and the high ones at 0, so the first rectangle added
// replaces all four and an untouched one packs to 0.
struct RectBounds {
    uint32_t x0 = 255, y0 = 255, x1 = 0, y1 = 0;

    void Add(uint32_t ax0, uint32_t ay0, uint32_t ax1, uint32_t ay1)
    {
        // An empty rectangle must not widen the bounds.
        if (ax1 <= ax0 || ay1 <= ay0)
            return;
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    uint32_t Packed() const
    {
        if (x1 <= x0 || y1 <= y0)
            return 0;
        return PackGridRect(uint8_t(x0), uint8_t(y0), uint8_t(x1), uint8_t(y1));
    }
};

// Relies on the index buffer beginning with the whole grid's indices.
void SetWholeGrid(SEA_PATCH& patch)
{
    patch.dwFirstIndex = 0;
    patch.nTriangles = SeaGrid().nGridTriangles;
    patch.dwRect = SeaGrid().dwGridRect;
}

// Reserves three indices per triangle; null (and the patch emptied) when the
// current surface takes none.
uint16_t* Reserve(SEA_PATCH& patch, uint32_t nTriangles)
{
    SeaIndexRequest request;
    request.nCount = 3 * nTriangles;
    patch.dwFirstIndex = AllocSeaPatchIndices(request);
    patch.nTriangles = request.pIndices ? nTriangles : 0;
    return request.pIndices;
}

} // namespace seapatch

// Each row holds a single span, so a second insert widens it over any gap: 2 to 4 and then 7 to 9
// gives 2 to 9, cells 4 to 6 included.
void SeaRowSpans::Insert(uint32_t row, uint32_t first, uint32_t end)
{
    if (row >= kRows || end <= first)
        return;
    end = std::min(end, kRows - 1);
    Span& span = m_rows[row];
    if (span.end > span.first) {
        first = std::min<uint32_t>(first, span.first);
        end = std::max<uint32_t>(end, span.end);
    }
    span = {uint8_t(first), uint8_t(end)};
    m_nFirst = std::min(m_nFirst, row);
    m_nLast = std::max(m_nLast, row);
}

uint32_t SeaRowSpans::TriangleCount() const
{
    uint32_t n = 0;
    // Rows without a span add nothing; spans of 3 and 5 cells give 16 triangles.
    for (uint32_t r = m_nFirst; r <= m_nLast && r < kRows; ++r)
        if (Has(r))
            n += 2 * (m_rows[r].end - m_rows[r].first);
    return n;
}

void PatchIndicesFromRect(SEA_PATCH& patch)
{
    const uint32_t x0 = patch.dwRect & 0xFF, y0 = (patch.dwRect >> 8) & 0xFF;
    const uint32_t x1 = (patch.dwRect >> 16) & 0xFF, y1 = patch.dwRect >> 24;
    const uint32_t nTriangles = x1 > x0 && y1 > y0 ? 2 * (x1 - x0) * (y1 - y0) : 0;
    if (nTriangles == 0) {
        patch.nTriangles = 0;
        return;
    }
    // Equal counts mean the same cells only for a rectangle that lies inside the grid, which the
    // caller has to ensure.
    if (nTriangles == SeaGrid().nGridTriangles) {
        seapatch::SetWholeGrid(patch);
        return;
    }
    if (uint16_t* pOut = seapatch::Reserve(patch, nTriangles))
        AppendGridRectIndices(pOut, patch.dwRect);
}

bool PatchIndicesFromSpans(const SeaRowSpans& spans, SEA_PATCH& patch)
{
    const uint32_t nTriangles = spans.TriangleCount();
    const uint32_t nWhole = SeaGrid().nGridTriangles;
    // More triangles than the whole grid means that the spans reach outside it.
    if (nTriangles == 0 || nTriangles > nWhole || nTriangles >= seapatch::kMaxSpanTriangles) {
        patch.nTriangles = 0;
        return false;
    }
    if (nTriangles == nWhole) {
        seapatch::SetWholeGrid(patch);
        return true;
    }
    uint16_t* pOut = seapatch::Reserve(patch, nTriangles);
    // Reserve has already set the triangle count to 0 here.
    if (!pOut)
        return false;
    seapatch::RectBounds bounds;
    for (uint32_t r = spans.FirstRow(); r <= spans.LastRow(); ++r) {
        if (!spans.Has(r))
            continue;
        const SeaRowSpans::Span& s = spans.At(r);
        pOut = AppendGridRowIndices(pOut, uint8_t(r), s.first, s.end);
        // Each span is added with the full row range, so only the columns vary: row 2 with 3 to 5
        // and row 4 with 1 to 4 give columns 1 to 5, rows 2 to 5, ends exclusive.
        bounds.Add(s.first, spans.FirstRow(), s.end, spans.LastRow() + 1);
    }
    patch.dwRect = bounds.Packed();
    return true;
}

bool PatchIndicesOutsideSpans(const SeaRowSpans& spans, SEA_PATCH& patch)
{
    const SeaGridValues& grid = SeaGrid();
    // With no spans everything lies outside them; the result is false only while no grid is
    // published.
    if (spans.IsEmpty()) {
        seapatch::SetWholeGrid(patch);
        return grid.nGridTriangles > 0;
    }
    const uint32_t X = grid.nGridX, Z = grid.nGridZ;
    // Held to the grid's depth, so spans that start below the grid leave both at Z and all rows
    // count as outside.
    const uint32_t first = std::min(spans.FirstRow(), Z);
    const uint32_t last = std::min(spans.LastRow() + 1, Z);
    // Cells of the rows between, counted as they will be written: a row
    // between the span rows without a span of its own lies wholly outside.
    uint32_t nCells = X * (first + (Z - last));
    for (uint32_t r = first; r < last; ++r) {
        const SeaRowSpans::Span s = spans.At(r);
        const uint32_t b = std::min<uint32_t>(s.first, X), e = std::min<uint32_t>(s.end, X);
        // Cells left of the span plus those right of it. On a 4 by 4 grid with 1 to 3 in row 1,
        // that row gives 2 and the other three rows 12, so 14 cells or 28 triangles.
        nCells += spans.Has(r) ? b + (X - std::max(b, e)) : X;
    }
    if (nCells == 0) {
        patch.nTriangles = 0;
        return false;
    }
    // The rectangles written below must add up to exactly this count, or they would run past the
    // reserved indices; a change to one loop needs the same change in the other.
    uint16_t* pOut = seapatch::Reserve(patch, 2 * nCells);
    if (!pOut)
        return false;
    seapatch::RectBounds bounds;
    auto rect = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        if (x1 <= x0 || y1 <= y0)
            return;
        pOut = AppendGridRectIndices(pOut, PackGridRect(uint8_t(x0), uint8_t(y0), uint8_t(x1), uint8_t(y1)));
        bounds.Add(x0, y0, x1, y1);
    };
    // The full rows above and below the spans go out as two rectangles, then the rows between are
    // split one at a time.
    rect(0, 0, X, first);
    rect(0, last, X, Z);
    for (uint32_t r = first; r < last; ++r) {
        if (!spans.Has(r)) {
            rect(0, r, X, r + 1);
            continue;
        }
        const SeaRowSpans::Span s = spans.At(r);
        const uint32_t b = std::min<uint32_t>(s.first, X), e = std::min<uint32_t>(s.end, X);
        rect(0, r, b, r + 1);
        // Starts at the larger of the two so that a span clipped at the grid's edge cannot make
        // the right part overlap the left.
        rect(std::max(b, e), r, X, r + 1);
    }
    patch.dwRect = bounds.Packed();
    return true;
}
