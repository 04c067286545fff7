#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/SemanticValues.h"

#include <array>
#include <cstdint>
#include <memory>

// One drawer's share of a sea patch: its material, five argument words for
// the pass's user, its shader values by semantic and its textures.
struct SEA_PATCH_PASS {
    RefPtr<API3DMaterial> pMaterial;
    std::array<uint32_t, 5> dwArgs{};
    std::unique_ptr<ARRAY<NamedFloatArray>> pValues;
    ARRAY<RefPtr<API3DBaseTexture>> aTextures;
};

// The grid cells under a local sea effect for one frame, and the passes that
// draw on them.
struct SEA_PATCH {
    // Who draws: the helper's bump pass, the designer's height pass, the surface.
    static constexpr uint32_t kBumpPass = 1;
    static constexpr uint32_t kHeightPass = 2;
    static constexpr uint32_t kSurfacePass = 4;

    uint32_t dwFlags = 0;
    // Offset in the helper's index pool; 0 with the whole grid.
    uint32_t dwFirstIndex = 0;
    // Two per covered cell.
    uint32_t nTriangles = 0;
    // Packed: first column, first row, column end, row end (ends exclusive).
    uint32_t dwRect = 0;
    std::array<SEA_PATCH_PASS, 3> passes;
    float fSortKey = 0.0f;
    // Its place in the frame's list: patches of one sort key keep that order.
    uint32_t nListIndex = 0;
};

// The covered columns of each grid row while a region is scanned.
class SeaRowSpans {
public:
    struct Span {
        uint8_t first = 0;
        uint8_t end = 0;
    };

    // A second span for a row widens the first to the union of both; an
    // empty span or a row beyond the grid's limit changes nothing.
    void Insert(uint32_t row, uint32_t first, uint32_t end);
    bool Has(uint32_t row) const { return row < kRows && m_rows[row].end > m_rows[row].first; }
    const Span& At(uint32_t row) const { return m_rows[row]; }
    bool IsEmpty() const { return m_nLast < m_nFirst; }
    uint32_t FirstRow() const { return m_nFirst; }
    uint32_t LastRow() const { return m_nLast; }
    // 2 per covered cell over all rows.
    uint32_t TriangleCount() const;

private:
    static constexpr uint32_t kRows = 256;
    std::array<Span, kRows> m_rows{};
    uint32_t m_nFirst = kRows;
    uint32_t m_nLast = 0;
};

// Index ranges of a patch from the pool of the current sea surface; false
// (or a count of 0) when nothing is covered or no surface takes indices.
void PatchIndicesFromRect(SEA_PATCH& patch);
bool PatchIndicesFromSpans(const SeaRowSpans& spans, SEA_PATCH& patch);
bool PatchIndicesOutsideSpans(const SeaRowSpans& spans, SEA_PATCH& patch);

// Builders on the current projector and grid; null when nothing is covered.
// Points are sea-plane (x, z) in the projector's frame; at most
// kMaxPolygonPoints are taken.
constexpr uint32_t kMaxPolygonPoints = 8;
std::unique_ptr<SEA_PATCH> BuildPolygonPatch(const float2* pPoints, uint32_t count);
// The same cells and indices into a patch the caller keeps; false when
// nothing is covered.
bool FillPolygonPatch(const float2* pPoints, uint32_t count, SEA_PATCH& patch);
// The disc of radius r around the projector's eye, and the rest of the grid.
std::unique_ptr<SEA_PATCH> BuildInsideCirclePatch(float r);
std::unique_ptr<SEA_PATCH> BuildOutsideCirclePatch(float r);
bool FillInsideCirclePatch(float r, SEA_PATCH& patch);
bool FillOutsideCirclePatch(float r, SEA_PATCH& patch);
