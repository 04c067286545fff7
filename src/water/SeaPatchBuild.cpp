// The patch builders: regions of the sea plane cut to the projector's
// quadrilateral and turned into grid cells.
#include "water/SeaPatch.h"

#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/SeaProjector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace seapatchbuild {

// A polygon of at most 32 points cut by the four edges of the quadrilateral.
constexpr uint32_t kMaxClipped = 32 + 4 + 2 * 32;
// Sides of the polygon that stands in for a circle; it circumscribes the
// circle, so every cell the disc touches is reached.
constexpr uint32_t kCircleSides = 32;
constexpr float kMinUV = 1e-6f;
constexpr float kMaxUV = 0.99999899f;

struct Polygon {
    std::array<float2, kMaxClipped> p;
    uint32_t n = 0;

    void Add(const float2& v)
    {
        if (n < kMaxClipped)
            p[n++] = v;
    }
};

float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

// Orders the points by angle around the one of smallest x (ties: smaller z),
// nearer points first along one direction.
void OrderByAngle(Polygon& poly)
{
    if (poly.n < 2)
        return;
    auto* pBegin = poly.p.begin();
    auto* pPivot = std::min_element(pBegin, pBegin + poly.n, [](const float2& a, const float2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::iter_swap(pBegin, pPivot);
    const float2 o = poly.p[0];
    std::sort(pBegin + 1, pBegin + poly.n, [o](const float2& a, const float2& b) {
        const float c = Cross(a - o, b - o);
        if (c != 0.0f)
            return c > 0.0f;
        return LengthSq(a - o) < LengthSq(b - o);
    });
}

// Inside or on every edge of a convex polygon ordered counter-clockwise,
// within a tolerance relative to the edge's size.
bool IsInside(const float2* pPoly, uint32_t n, const float2& q)
{
    if (n < 3)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const float2& a = pPoly[i];
        const float2 e = pPoly[(i + 1) % n] - a;
        if (Cross(e, q - a) < -1e-6f * (LengthSq(e) + LengthSq(q - a)))
            return false;
    }
    return true;
}

bool Crossing(const float2& a, const float2& b, const float2& c, const float2& d, float2& out)
{
    const float2 r = b - a, s = d - c;
    const float den = Cross(r, s);
    if (den == 0.0f)
        return false;
    const float t = Cross(c - a, s) / den;
    const float u = Cross(c - a, r) / den;
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f))
        return false;
    out = a + r * t;
    return true;
}

// The quadrilateral counter-clockwise.
std::array<float2, 4> SeaQuad()
{
    const float2* c = SeaProjector().vcCorners;
    std::array<float2, 4> q{c[1], c[2], c[3], c[0]};
    float area = 0.0f;
    for (uint32_t i = 0; i < 4; ++i)
        area += Cross(q[i], q[(i + 1) % 4]);
    if (area < 0.0f)
        std::reverse(q.begin(), q.end());
    return q;
}

// The polygon (ordered by angle) cut to the quadrilateral; bAllInside tells
// whether no point of it lay outside.
void ClipToSeaQuad(const Polygon& poly, Polygon& out, bool& bAllInside)
{
    const std::array<float2, 4> quad = SeaQuad();
    out.n = 0;
    bAllInside = true;
    for (uint32_t i = 0; i < poly.n; ++i) {
        if (IsInside(quad.data(), 4, poly.p[i]))
            out.Add(poly.p[i]);
        else
            bAllInside = false;
    }
    for (const float2& corner : quad)
        if (IsInside(poly.p.data(), poly.n, corner))
            out.Add(corner);
    for (uint32_t i = 0; i < poly.n; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            float2 x;
            if (Crossing(poly.p[i], poly.p[(i + 1) % poly.n], quad[j], quad[(j + 1) % 4], x))
                out.Add(x);
        }
    OrderByAngle(out);
}

bool IsFinite(const float2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The u extent of a triangle (u, v' coordinates) between the rows' v' a and b.
bool BandExtent(const float2* t, float a, float b, float& uMin, float& uMax)
{
    uMin = 2.0f, uMax = -1.0f;
    auto take = [&](float u) { uMin = std::min(uMin, u), uMax = std::max(uMax, u); };
    for (uint32_t i = 0; i < 3; ++i) {
        const float2& p = t[i];
        const float2& q = t[(i + 1) % 3];
        if (p.y >= a && p.y <= b)
            take(p.x);
        for (float level : {a, b})
            if ((p.y - level) * (q.y - level) < 0.0f)
                take(p.x + (q.x - p.x) * ((level - p.y) / (q.y - p.y)));
    }
    return uMax >= uMin;
}

// Adds the cells of each grid row that a triangle in (u, v') touches.
void ScanTriangle(const float2* t, SeaRowSpans& spans)
{
    const SeaGridValues& grid = SeaGrid();
    const float X = float(grid.nGridX), Z = float(grid.nGridZ);
    float vLo = 1.0f, vHi = 0.0f;
    for (uint32_t i = 0; i < 3; ++i) {
        const float v = std::clamp(SeaQuadToRow(t[i].y), 0.0f, 1.0f);
        vLo = std::min(vLo, v), vHi = std::max(vHi, v);
    }
    const uint32_t r0 = uint32_t(std::floor(Z * vLo));
    const uint32_t r1 = std::min(uint32_t(std::ceil(Z * vHi)), grid.nGridZ);
    for (uint32_t r = r0; r < std::max(r1, r0 + 1) && r < grid.nGridZ; ++r) {
        float uMin, uMax;
        if (!BandExtent(t, SeaRowToQuad(float(r) / Z), SeaRowToQuad(float(r + 1) / Z), uMin, uMax))
            continue;
        const uint32_t c0 = uint32_t(std::floor(X * std::clamp(uMin, 0.0f, 1.0f)));
        const uint32_t c1 = uint32_t(std::ceil(X * std::clamp(uMax, 0.0f, 1.0f)));
        spans.Insert(r, c0, std::min(std::max(c1, c0 + 1), grid.nGridX));
    }
}

// The spans of the cells a clipped polygon covers, by a fan from its first point.
bool ScanPolygon(const Polygon& clipped, SeaRowSpans& spans)
{
    std::array<float2, kMaxClipped> uv;
    for (uint32_t i = 0; i < clipped.n; ++i) {
        uv[i] = SeaPlaneToQuad(clipped.p[i]);
        if (!IsFinite(uv[i]))
            return false;
    }
    for (uint32_t i = 1; i + 1 < clipped.n; ++i) {
        const float2 t[3] = {uv[0], uv[i], uv[i + 1]};
        ScanTriangle(t, spans);
    }
    return true;
}

bool HasGrid() { return SeaGrid().nGridX > 0 && SeaGrid().nGridZ > 0; }

std::unique_ptr<SEA_PATCH> Keep(SEA_PATCH& patch)
{
    return patch.nTriangles ? std::make_unique<SEA_PATCH>(std::move(patch)) : nullptr;
}

// A small region all inside the quadrilateral takes its bounding cells.
bool BuildBoundingRect(const Polygon& clipped, SEA_PATCH& patch)
{
    const SeaGridValues& grid = SeaGrid();
    const float X = float(grid.nGridX), Z = float(grid.nGridZ);
    float c0 = X, c1 = 0.0f, r0 = Z, r1 = 0.0f;
    for (uint32_t i = 0; i < clipped.n; ++i) {
        const float2 q = SeaPlaneToQuad(clipped.p[i]);
        const float u = std::clamp(q.x, kMinUV, kMaxUV);
        const float v = std::clamp(SeaQuadToRow(q.y), kMinUV, kMaxUV);
        if (!(u == u && v == v))
            return false;
        c0 = std::min(c0, std::floor(X * u)), c1 = std::max(c1, std::ceil(X * u));
        r0 = std::min(r0, std::floor(Z * v)), r1 = std::max(r1, std::ceil(Z * v));
    }
    if (c1 <= c0 || r1 <= r0)
        return true;
    if (uint32_t(c1 - c0) >= grid.nGridX / 5 && uint32_t(r1 - r0) >= grid.nGridZ / 5)
        return false;
    patch.dwRect = PackGridRect(uint8_t(c0), uint8_t(r0), uint8_t(c1), uint8_t(r1));
    PatchIndicesFromRect(patch);
    return true;
}

// The circle around the projector's eye as a circumscribed polygon, cut.
void ClipCircle(float r, Polygon& clipped)
{
    Polygon circle;
    const float2 eye = SeaProjector().vcEye;
    const float R = std::fabs(r) / std::cos(3.14159265f / float(kCircleSides));
    for (uint32_t i = 0; i < kCircleSides; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / float(kCircleSides);
        circle.Add(eye + float2(std::cos(a), std::sin(a)) * R);
    }
    OrderByAngle(circle);
    bool bAllInside = false;
    ClipToSeaQuad(circle, clipped, bAllInside);
}

} // namespace seapatchbuild

bool FillPolygonPatch(const float2* pPoints, uint32_t count, SEA_PATCH& patch)
{
    using namespace seapatchbuild;
    patch.nTriangles = patch.dwFirstIndex = patch.dwRect = 0;
    if (count < 3 || !HasGrid())
        return false;
    Polygon poly;
    for (uint32_t i = 0; i < std::min(count, kMaxPolygonPoints); ++i) {
        if (!IsFinite(pPoints[i]))
            return false;
        poly.Add(pPoints[i]);
    }
    OrderByAngle(poly);
    Polygon clipped;
    bool bAllInside = false;
    ClipToSeaQuad(poly, clipped, bAllInside);
    if (clipped.n < 3)
        return false;
    if (bAllInside && BuildBoundingRect(clipped, patch))
        return patch.nTriangles != 0;
    SeaRowSpans spans;
    return ScanPolygon(clipped, spans) && PatchIndicesFromSpans(spans, patch) && patch.nTriangles != 0;
}

std::unique_ptr<SEA_PATCH> BuildPolygonPatch(const float2* pPoints, uint32_t count)
{
    SEA_PATCH patch;
    if (!FillPolygonPatch(pPoints, count, patch))
        return nullptr;
    return seapatchbuild::Keep(patch);
}

bool FillInsideCirclePatch(float r, SEA_PATCH& patch)
{
    using namespace seapatchbuild;
    patch.nTriangles = patch.dwFirstIndex = patch.dwRect = 0;
    if (std::fabs(r) < 1e-6f || !std::isfinite(r) || !HasGrid())
        return false;
    Polygon clipped;
    ClipCircle(r, clipped);
    SeaRowSpans spans;
    return clipped.n >= 3 && ScanPolygon(clipped, spans) && PatchIndicesFromSpans(spans, patch) &&
           patch.nTriangles != 0;
}

bool FillOutsideCirclePatch(float r, SEA_PATCH& patch)
{
    using namespace seapatchbuild;
    patch.nTriangles = patch.dwFirstIndex = patch.dwRect = 0;
    if (!HasGrid() || !std::isfinite(r))
        return false;
    SeaRowSpans spans;
    if (std::fabs(r) >= 1e-6f) {
        Polygon clipped;
        ClipCircle(r, clipped);
        if (clipped.n >= 3 && !ScanPolygon(clipped, spans))
            return false;
    }
    return PatchIndicesOutsideSpans(spans, patch) && patch.nTriangles != 0;
}

std::unique_ptr<SEA_PATCH> BuildInsideCirclePatch(float r)
{
    SEA_PATCH patch;
    if (!FillInsideCirclePatch(r, patch))
        return nullptr;
    return seapatchbuild::Keep(patch);
}

std::unique_ptr<SEA_PATCH> BuildOutsideCirclePatch(float r)
{
    SEA_PATCH patch;
    if (!FillOutsideCirclePatch(r, patch))
        return nullptr;
    return seapatchbuild::Keep(patch);
}
