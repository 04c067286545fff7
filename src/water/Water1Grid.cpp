// The frame geometry of the first water surface: visible region, rings with
// their seams, the far ring and its templates, and the diagonal flip.
#include "water/Water1.h"

#include "config/ICamera.h"
#include "core/Logger.h"
#include "water/SeaMath.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace water1grid {

constexpr const char* kWater1GridLogSource = "OBJECTS\\ENVIRONMENT\\Water1";
// This clip depth stands in for the near plane. With a perspective projection whose depth runs
// from 0 to 1, depth falls without bound towards the eye, so a point unprojected at this value
// lies practically at the eye.
constexpr float kFarClip = -10000000.0f;

// The row vector (x, y, z, 1) goes through the matrix and is divided by its own w; without that
// division the points of a perspective view would not be in world units.
float3 Unproject(const float4x4& m, float x, float y, float z)
{
    const float4 p = Transform(float4(x, y, z, 1.0f), m);
    const float r = SafeReciprocal(p.w);
    return {p.x * r, p.y * r, p.z * r};
}

// Linear interpolation along a–b to height h. The result is a point in the plane, so its y member
// holds world z. With a.y = 10, b.y = -10 and h = 0, t is 0.5 and the midpoint comes back.
float2 CrossingAt(const float3& a, const float3& b, float h)
{
    const float t = (h - a.y) * SafeReciprocal(b.y - a.y);
    return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
}

// Point (x, z) of side 0 turned onto a side: side 1 maps (x, z) to (z, -x).
void TurnToSide(uint32_t dwSide, int32_t x, int32_t z, int32_t& outX, int32_t& outZ)
{
    switch (dwSide & 3) {
    case 0: outX = x, outZ = z; break;
    case 1: outX = z, outZ = -x; break;
    case 2: outX = -x, outZ = -z; break;
    default: outX = -z, outZ = x; break;
    }
}

} // namespace water1grid

// Row and column count from the ring's centre and may be negative. With iEndRow 2 the side is 5
// and the centre 12, so row -1, column 2 is slot 12 - 5 + 2 = 9. The 64-bit casts keep the
// negative products signed. Callers must handle the null returned for points outside the ring.
uint16_t* CWater1::LOD::MapSlot(int32_t row, int32_t column) noexcept
{
    if (std::abs(row) > iEndRow || std::abs(column) > iEndRow || aMap.empty())
        return nullptr;
    return &aMap[size_t(int64_t(dwCentre) + int64_t(row) * dwSide + column)];
}

void CWater1::LOD::AllocateMap()
{
    // The map is a square of 2 * iEndRow + 1 points a side, so iEndRow must be final before this
    // runs. 0xFFFF marks a point that has no vertex yet.
    dwSide = uint32_t(2 * iEndRow + 1);
    dwCentre = uint32_t(iEndRow) * dwSide + uint32_t(iEndRow);
    aMap.assign(size_t(dwSide) * dwSide, 0xFFFF);
}

void CWater1::NormalizeRings()
{
    bool bChanged = false;
    auto clampTo = [&bChanged](int32_t& v, int32_t lo, int32_t hi) {
        const int32_t c = std::clamp(v, lo, hi);
        bChanged |= c != v;
        v = c;
    };
    // Coarser rings stitch to the finer ring's boundary at twice their
    // start row: rings that do not nest would address points the finer map
    // does not hold.
    for (uint32_t i = 0; i < m_vecLods.GetSize(); ++i) {
        // A start row of at most half of kMaxRingRow is what lets the finer ring's end row, set
        // below to twice that value, stay within kMaxRingRow.
        LOD& lod = m_vecLods[i];
        if (i > 0)
            clampTo(lod.iStartRow, 1, kMaxRingRow / 2);
        // The last ring's end row follows from the density (RecomputeLastRing).
        if (i + 1 < m_vecLods.GetSize())
            clampTo(lod.iEndRow, i > 0 ? lod.iStartRow + 1 : 1, kMaxRingRow);
        if (i > 0) {
            LOD& finer = m_vecLods[i - 1];
            // The change is noted before the overwrite, or it would go unreported. A coarser ring
            // starting at row 8 forces the finer one to end at row 16, since its cells are half as
            // wide.
            bChanged |= finer.iEndRow != 2 * lod.iStartRow;
            finer.iEndRow = 2 * lod.iStartRow;
        }
    }
    if (bChanged)
        Logger::Instance().Log(Logger::Warning, water1grid::kWater1GridLogSource, __LINE__,
                               "Sea rings do not nest or reach beyond %d rows; they were fitted together",
                               kMaxRingRow);
}

// Extends the last ring until repeated halving in BuildFarRingTemplates can bring its segment
// count back to the density. The step d = 2d - 4 is the inverse of n = n / 2 + 2 there. Density 16
// with start row 20 goes 16, 28, 52, giving end row 26.
void CWater1::RecomputeLastRing()
{
    if (m_vecLods.GetSize() == 0)
        return;
    LOD& last = m_vecLods[m_vecLods.GetSize() - 1];
    int64_t d = m_dwSectorEndDensity;
    while (d < 2 * int64_t(last.iStartRow))
        d = 2 * d - 4;
    last.iEndRow = int32_t(std::min<int64_t>(d / 2, kMaxRingRow));
    last.iSmoothRow = last.iEndRow - 2;
}

void CWater1::PrepareGrid()
{
    m_fCellSize = SafeReciprocal(m_owner.m_fHeightQuadScale);
    m_aVertices.assign(kMaxVertices, GridVertex{});
    m_aIndices.assign(kInitialIndexCapacity, 0);
    m_aEdges.clear();
    m_aEdges.reserve(15);
    m_aProtected.clear();
    m_aProtected.reserve(64);
    // At a density of 4 the step 2d - 4 yields 4 again, so the loop in RecomputeLastRing could run
    // forever; 5 is the smallest value that grows.
    if (m_dwSectorEndDensity < 5)
        m_dwSectorEndDensity = 5;
    // The last ring's end row is half the density at least: it must stay
    // within the signed bytes of the grid coordinates.
    if (m_dwSectorEndDensity > uint32_t(2 * kMaxRingRow)) {
        Logger::Instance().Log(Logger::Warning, water1grid::kWater1GridLogSource, __LINE__,
                               "Sector end density %u is above %d; %d is used", m_dwSectorEndDensity,
                               2 * kMaxRingRow, 2 * kMaxRingRow);
        m_dwSectorEndDensity = 2 * kMaxRingRow;
    }
    // The order matters: the last ring's end row depends on its fitted start row, the maps are
    // sized from the final end rows, and the templates below read them too.
    NormalizeRings();
    RecomputeLastRing();
    for (LOD& lod : m_vecLods)
        lod.AllocateMap();
    // Twice the cell width of the last ring, in finest cells: three rings have cells 1, 2 and 4,
    // and this becomes 8. The grid origin moves in steps of this size.
    m_dwCoarsestCell = 1u << std::min<uint32_t>(m_vecLods.GetSize(), 16);
    m_bVertexLimitLogged = false;
    BuildFarRingTemplates();
    ResetFrame();
}

// The maps must be emptied with the vertex count, because a slot left from an earlier frame would
// pass for a vertex of this one. First and end ring both at n mean that no ring is drawn.
void CWater1::ResetFrame()
{
    m_dwVertexCount = m_dwGridVertexCount = 0;
    m_dwIndexCount = m_dwGridIndexCount = m_dwFarIndexCount = m_dwPatchIndexCount = 0;
    m_aProtected.clear();
    m_aEdges.clear();
    const uint32_t n = m_vecLods.GetSize();
    m_dwFirstRing = m_dwEndRing = n;
    for (uint32_t& base : m_aSideBase)
        base = 0;
    for (LOD& lod : m_vecLods)
        std::fill(lod.aMap.begin(), lod.aMap.end(), uint16_t(0xFFFF));
}

// Sets the counters for geometry laid out as grid indices followed by far ring indices. The far
// part is protected again because FlipDiagonals relies on these ranges. The index array grows if
// needed but is not shrunk.
void CWater1::SetFrameCounts(uint32_t dwVertices, uint32_t dwGridIndices, uint32_t dwFarIndices)
{
    m_dwVertexCount = m_dwGridVertexCount = std::min(dwVertices, kMaxVertices);
    m_dwGridIndexCount = dwGridIndices;
    m_dwFarIndexCount = dwFarIndices;
    m_dwPatchIndexCount = 0;
    m_dwIndexCount = dwGridIndices + dwFarIndices;
    if (m_aIndices.size() < m_dwIndexCount)
        m_aIndices.resize(m_dwIndexCount);
    m_aProtected.clear();
    if (dwFarIndices)
        m_aProtected.push_back({dwGridIndices, dwGridIndices + dwFarIndices});
}

CWater1::FrameCamera CWater1::ReadFrameCamera(const ICamera& camera)
{
    FrameCamera frame;
    frame.vcEye = camera.GetEyePosition();
    frame.vcTarget = camera.GetTargetPosition();
    frame.vcUp = camera.GetUpVector();
    camera.GetProjection(frame.mxProj);
    frame.fFar = camera.GetFarDistance();
    // Only the address is kept, so the camera must outlive the frame's use; AddFarRing calls it
    // for its visibility tests.
    frame.pCamera = &camera;
    return frame;
}

// The steps depend on each other: the visible region supplies the edges and the first ring, the
// tessellation settles which rings are drawn, and the far ring picks its template from that. An
// empty vertex array, as before PrepareGrid, leaves everything untouched.
void CWater1::BuildSurfaceGeometry(const FrameCamera& camera)
{
    if (m_aVertices.empty())
        return;
    ResetFrame();
    ComputeVisibleRegion(camera);
    TessellateRings();
    AddFarRing(camera);
}

// Cuts the four corner rays of the view with the plane y = h and writes the outline of the cut in
// order. A corner yields one point if its ray crosses, otherwise up to two, so at most six points
// are written and the callers' arrays of eight suffice. Zero means that no corner ray meets the
// plane.
uint32_t CWater1::SectionFrustum(const float4x4& mInvViewProj, float h, float2* pOut)
{
    static constexpr float kCorners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    float3 nearEnd[4], farEnd[4];
    bool crosses[4];
    bool bAny = false;
    for (int i = 0; i < 4; ++i) {
        farEnd[i] = water1grid::Unproject(mInvViewProj, kCorners[i][0], kCorners[i][1], 1.0f);
        nearEnd[i] = water1grid::Unproject(mInvViewProj, kCorners[i][0], kCorners[i][1], water1grid::kFarClip);
        // The product is negative when the ends lie on opposite sides of the plane; an end exactly
        // on it gives zero and counts as crossing.
        crosses[i] = (farEnd[i].y - h) * (nearEnd[i].y - h) <= 0.0f;
        bAny |= crosses[i];
    }
    if (!bAny)
        return 0;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        if (crosses[i]) {
            pOut[n++] = water1grid::CrossingAt(nearEnd[i], farEnd[i], h);
            continue;
        }
        // Here the outline leaves the corner ray and runs across the far plane, so the point is
        // taken on the far edge towards a crossing neighbour. Previous before next keeps the
        // points in order. One crossing ray gives three points, two adjacent ones give four.
        const int prev = (i + 3) & 3, next = (i + 1) & 3;
        if (crosses[prev])
            pOut[n++] = water1grid::CrossingAt(farEnd[prev], farEnd[i], h);
        if (crosses[next])
            pOut[n++] = water1grid::CrossingAt(farEnd[next], farEnd[i], h);
    }
    return n;
}

void CWater1::ComputeVisibleRegion(const FrameCamera& camera)
{
    const uint32_t nRings = m_vecLods.GetSize();
    const float s = m_fCellSize;
    const float span = float(m_dwCoarsestCell) * s;
    // A far-away camera keeps the origin at the edge of the grid's range:
    // the rings then lie far behind it and only the far ring is drawn.
    const int32_t C = int32_t(m_dwCoarsestCell), limit = kMaxGridCell / C;
    // Snapping the origin to multiples of the coarsest cell keeps the points of the rings at fixed
    // world positions while the camera moves; otherwise the waves would be sampled at sliding
    // points. With C = 8, a quotient that rounds to 3 puts the origin at cell 24.
    m_iOriginX = std::clamp(RoundToGrid(camera.vcEye.x * SafeReciprocal(span)), -limit, limit) * C;
    m_iOriginZ = std::clamp(RoundToGrid(camera.vcEye.z * SafeReciprocal(span)), -limit, limit) * C;
    // From here on x and z are relative to the grid origin, which keeps the numbers small for the
    // matrix inverse and lets the edges be used directly as grid coordinates. Height stays
    // absolute.
    const float3 eye(camera.vcEye.x - float(m_iOriginX) * s, camera.vcEye.y, camera.vcEye.z - float(m_iOriginZ) * s);
    const float3 target = eye + (camera.vcTarget - camera.vcEye);
    const float4x4 viewProj = float4x4(BuildLookAtMatrix(target, eye, camera.vcUp)) * camera.mxProj;
    const float4x4 inv = InverseGuarded(viewProj);

    const float A = m_owner.m_fAmplitude;
    float2 upper[8], lower[8];
    uint32_t nUpper = SectionFrustum(inv, A, upper);
    uint32_t nLower = SectionFrustum(inv, -A, lower);
    // Saved before the swap below, which may move the lower count into nUpper; the near-surface
    // case still needs the count that belongs to the lower array.
    const uint32_t nBelow = nLower;
    float2* pFirst = upper;
    float2* pSecond = lower;
    if (nUpper == 0 && nLower != 0) {
        std::swap(pFirst, pSecond);
        std::swap(nUpper, nLower);
    }
    const float q = m_owner.m_fHeightQuadScale;
    auto addEdge = [this, q](const float2& a, const float2& b) {
        // Edges are stored in finest cells, packed as x and z of one end, then x and z of the
        // other. RowSpan and TessellateRings read them in that order.
        m_aEdges.push_back(float4(a.x * q, a.y * q, b.x * q, b.y * q));
    };
    for (uint32_t i = 0; i < nUpper; ++i)
        addEdge(pFirst[i], pFirst[(i + 1) % nUpper]);
    for (uint32_t i = 0; i < nLower; ++i)
        addEdge(pSecond[i], pSecond[(i + 1) % nLower]);
    const float height = eye.y;
    if (std::fabs(height) < 2.0f * A) {
        // Near the surface the water under the eye is seen through the sides.
        const bool bLower = height >= 0.0f && nBelow != 0;
        const float2* pPoints = bLower ? lower : pFirst;
        const uint32_t n = bLower ? nBelow : nUpper;
        for (uint32_t i = 0; i < n; ++i)
            addEdge(pPoints[i], float2(eye.x, eye.z));
    }
    uint32_t first = 0;
    // Fine rings are dropped as the eye rises, with a threshold that doubles from ring to ring.
    // With three rings and a limit of 80, ring 0 goes at height 20, ring 1 at 40 and ring 2 at 80,
    // after which no ring is left. The cap of 30 keeps the shift valid.
    while (first < nRings &&
           std::fabs(height) >= m_vcInterpolateHeight.y / float(1u << std::min(nRings - first - 1, 30u)))
        ++first;
    m_dwFirstRing = first;
}

// Finds the columns a row must cover, as a half-open range in the ring's own cells. The row is
// widened to a band of two more cells on both sides. For row 0, cell 1 and an edge from (0, -10)
// to (20, 10), the band -2 to 3 is met at x = 8 and 13, giving columns 5 to 15.
bool CWater1::RowSpan(int32_t row, int32_t cell, const std::vector<float4>& edges, int32_t& first, int32_t& last)
{
    const float c = float(cell);
    const float bottom = float(row - 2) * c, top = float(row + 3) * c;
    float lo = 10000000.0f, hi = -10000000.0f;
    auto take = [&lo, &hi](float x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (const float4& e : edges) {
        const float z0 = e.y, z1 = e.w;
        if (std::max(z0, z1) < bottom || std::min(z0, z1) > top)
            continue;
        if (z0 >= bottom && z0 <= top && z1 >= bottom && z1 <= top) {
            take(e.x);
            take(e.z);
            continue;
        }
        // An edge at constant z that reaches this band lies wholly inside it and was handled
        // above, so z1 - z0 is not zero here. If one end is inside, the line is extended to the
        // band's border, which can widen the span but not narrow it.
        const float r = SafeReciprocal(z1 - z0);
        take(e.x + (e.z - e.x) * (bottom - z0) * r);
        take(e.x + (e.z - e.x) * (top - z0) * r);
    }
    // With no edge in the band, lo and hi keep their starting values and lo stays above hi.
    if (!(lo <= hi))
        return false;
    first = TruncateToGrid(lo / c + 0.001f) - 3;
    last = TruncateToGrid(hi / c - 0.001f) + 3;
    return true;
}

// Checks without reserving anything. The warning appears once until PrepareGrid clears the flag;
// ResetFrame leaves it set, so a long run of full frames does not flood the log.
bool CWater1::HasVertexRoom(uint32_t dwCount)
{
    if (m_dwVertexCount + dwCount <= kMaxVertices)
        return true;
    if (!m_bVertexLimitLogged) {
        m_bVertexLimitLogged = true;
        Logger::Instance().Log(Logger::Warning, water1grid::kWater1GridLogSource, __LINE__,
                               "The sea grid reached %u vertices; cells beyond it are left out", kMaxVertices);
    }
    return false;
}

// Returns the vertex of a ring point, creating it on first use, so that neighbouring cells share
// one index. 0xFFFF comes back for a point outside the map or when the vertices are used up, and
// callers must check for it where that can happen.
uint16_t CWater1::RingVertex(uint32_t dwRing, int32_t row, int32_t column)
{
    uint16_t* pSlot = m_vecLods[dwRing].MapSlot(row, column);
    if (!pSlot)
        return 0xFFFF;
    if (*pSlot == 0xFFFF && m_dwVertexCount < kMaxVertices) {
        *pSlot = uint16_t(m_dwVertexCount);
        GridVertex& v = m_aVertices[m_dwVertexCount++];
        v = GridVertex{};
        v.level = uint8_t(dwRing);
        // Row and column are stored as signed bytes, so ring end rows must not exceed 127.
        v.row = int8_t(row);
        v.column = int8_t(column);
    }
    return *pSlot;
}

void CWater1::GrowIndexArray()
{
    // The added one matters for tiny arrays: 0 * 3 / 2 and 1 * 3 / 2 would not grow, and the loop
    // in EnsureIndexRoom would not end.
    m_aIndices.resize(m_aIndices.size() * 3 / 2 + 1);
}

void CWater1::EnsureIndexRoom(uint32_t dwCount)
{
    while (m_aIndices.size() <= size_t(m_dwIndexCount) + dwCount)
        GrowIndexArray();
}

void CWater1::AppendTriangle(uint16_t a, uint16_t b, uint16_t c)
{
    AppendIndex(a);
    AppendIndex(b);
    AppendIndex(c);
}

// Records a half-open index range that FlipDiagonals must skip. A range that starts where the last
// one ended is joined to it, so 12–21 and 21–30 become 12–30.
void CWater1::Protect(uint32_t dwFirst, uint32_t dwEnd)
{
    if (dwFirst >= dwEnd)
        return;
    if (!m_aProtected.empty() && m_aProtected.back().dwEnd == dwFirst) {
        m_aProtected.back().dwEnd = dwEnd;
        return;
    }
    m_aProtected.push_back({dwFirst, dwEnd});
}

// Adds the cell between rows r and r + 1 and columns c and c + 1 of ring L. S is the half-width of
// the hole that the finer ring fills, in cells of L, and a finer point has twice the coarse
// coordinates. With bExisting set, points are only looked up and no vertex is created.
void CWater1::AppendCell(uint32_t L, int32_t r, int32_t c, int32_t S, bool bHole, bool bExisting)
{
    // At most the six grid points of a cell and its three fine points are new.
    if (!bExisting && !HasVertexRoom(9))
        return;
    auto vertex = [this, bExisting](uint32_t ring, int32_t row, int32_t col) {
        return bExisting ? ExistingVertex(ring, row, col) : RingVertex(ring, row, col);
    };
    auto P = [&vertex, L](int32_t row, int32_t col) { return vertex(L, row, col); };
    auto F = [&vertex, L](int32_t row, int32_t col) { return vertex(L - 1, row, col); };
    // With S = 4 the hole covers rows and columns -4 to 3, so the cells touching it lie in rows or
    // columns 4 and -5.
    const bool bAbove = bHole && r == S, bBelow = bHole && r == -1 - S;
    const bool bBeside = bHole && r >= -S && r <= S - 1;
    const bool bLeft = c == -1 - S, bRight = c == S;
    const bool bBetween = c > -1 - S && c < S;
    if (bBeside && bBetween)
        return;  // the finer ring's hole
    uint16_t a = P(r + 1, c), b = P(r + 1, c + 1), cc = P(r, c + 1), d = P(r, c);
    uint16_t t[9];
    uint32_t n = 6;
    if ((bAbove || bBelow) && (bLeft || bRight)) {
        // Corner cell: the corner at the hole's corner is the finer ring's point.
        if (bAbove && bLeft)
            cc = F(2 * r, 2 * c + 2);
        else if (bAbove && bRight)
            d = F(2 * r, 2 * c);
        else if (bBelow && bLeft)
            b = F(2 * r + 2, 2 * c + 2);
        else
            a = F(2 * r + 2, 2 * c);
    } else if ((bAbove || bBelow) && bBetween) {
        // The finer ring has an extra point in the middle of the shared edge. Three triangles take
        // it in, since two would leave a crack wherever that point's height differs from the
        // straight edge. For r = 4, c = 1 above the hole, the fine points are (8, 2), (8, 3) and
        // (8, 4).
        n = 9;
        if (bAbove) {
            const uint16_t f0 = F(2 * r, 2 * c), f1 = F(2 * r, 2 * c + 1), f2 = F(2 * r, 2 * c + 2);
            const uint16_t seam[9] = {a, b, f2, f2, f1, a, a, f1, f0};
            std::copy(seam, seam + 9, t);
        } else {
            const uint16_t f0 = F(2 * r + 2, 2 * c), f1 = F(2 * r + 2, 2 * c + 1), f2 = F(2 * r + 2, 2 * c + 2);
            const uint16_t seam[9] = {f0, f1, cc, cc, d, f0, f1, f2, cc};
            std::copy(seam, seam + 9, t);
        }
    } else if (bBeside && (bLeft || bRight)) {
        n = 9;
        if (bLeft) {
            const uint16_t f0 = F(2 * r, 2 * c + 2), f1 = F(2 * r + 1, 2 * c + 2), f2 = F(2 * r + 2, 2 * c + 2);
            const uint16_t seam[9] = {a, f2, f1, f1, f0, a, a, f0, d};
            std::copy(seam, seam + 9, t);
        } else {
            const uint16_t f0 = F(2 * r, 2 * c), f1 = F(2 * r + 1, 2 * c), f2 = F(2 * r + 2, 2 * c);
            const uint16_t seam[9] = {f2, b, cc, cc, f0, f1, f1, f2, cc};
            std::copy(seam, seam + 9, t);
        }
    }
    if (n == 6) {
        // Two triangles split along a–cc. FlipDiagonals finds the corners by their places in this
        // order, 0, 1, 2 and 4, so the two must change together.
        const uint16_t plain[6] = {a, b, cc, cc, d, a};
        std::copy(plain, plain + 6, t);
    }
    // A cell with a point outside the maps (or, for a patch, without a
    // vertex) is left out whole.
    for (uint32_t k = 0; k < n; ++k)
        if (t[k] == 0xFFFF)
            return;
    const uint32_t start = m_dwIndexCount;
    for (uint32_t k = 0; k < n; ++k)
        AppendIndex(t[k]);
    // Seam cells keep their triangles: the diagonal flip must not touch them.
    if (n == 9)
        Protect(start, m_dwIndexCount);
}

// Lookup only, for callers that must not add vertices. The comparison with the vertex count also
// turns away slots that point beyond the current vertices.
uint16_t CWater1::ExistingVertex(uint32_t dwRing, int32_t row, int32_t column) const
{
    if (dwRing >= m_vecLods.GetSize())
        return 0xFFFF;
    const uint16_t* pSlot = const_cast<LOD&>(m_vecLods[dwRing]).MapSlot(row, column);
    return pSlot && *pSlot < m_dwVertexCount ? *pSlot : 0xFFFF;
}

void CWater1::TessellateRow(uint32_t L, int32_t r, int32_t c0, int32_t c1, bool bHole)
{
    const int32_t S = m_vecLods[L].iStartRow;
    // Nine indices is the most a cell can add, so room for the whole row is made once up front.
    EnsureIndexRoom(uint32_t(std::max(c1 - c0, 0)) * 9);
    for (int32_t c = c0; c < c1; ++c)
        AppendCell(L, r, c, S, bHole);
}

// Works from the finest drawn ring outwards and keeps the drawn rings contiguous. The bounds start
// inverted, so without edges all rings are rejected.
void CWater1::TessellateRings()
{
    const uint32_t nRings = m_vecLods.GetSize();
    int32_t minX = 100000, minZ = 100000, maxX = -100000, maxZ = -100000;
    for (const float4& e : m_aEdges) {
        minX = std::min({minX, TruncateToGrid(e.x), TruncateToGrid(e.z)});
        maxX = std::max({maxX, TruncateToGrid(e.x), TruncateToGrid(e.z)});
        minZ = std::min({minZ, TruncateToGrid(e.y), TruncateToGrid(e.w)});
        maxZ = std::max({maxZ, TruncateToGrid(e.y), TruncateToGrid(e.w)});
    }
    uint32_t first = m_dwFirstRing, end = first;
    for (uint32_t L = first; L < nRings; ++L) {
        LOD& lod = m_vecLods[L];
        const int32_t E = lod.iEndRow;
        const int32_t extent = (E + 2) * (1 << L);
        if (maxX < -extent || minX > extent || maxZ < -extent || minZ > extent) {
            // Rings before the first one in view are skipped by moving the start on. Once a ring
            // has been accepted, the next one out of reach ends the loop.
            if (L == first) {
                first = end = L + 1;
                continue;
            }
            break;
        }
        end = L + 1;
        std::fill(lod.aMap.begin(), lod.aMap.end(), uint16_t(0xFFFF));
        const int32_t cell = 1 << L;
        // Integer division rounds towards zero, which for a negative bound loses up to a cell; the
        // margin of two cells covers this. r1 is exclusive.
        const int32_t r0 = std::max(-E, std::min(E, minZ / cell - 2));
        const int32_t r1 = std::max(-E, std::min(E, maxZ / cell + 2));
        for (int32_t r = r0; r < r1; ++r) {
            int32_t c0 = 0, c1 = 0;
            if (!RowSpan(r, cell, m_aEdges, c0, c1))
                continue;
            c0 = std::max(c0, -E);
            c1 = std::min(c1, E);
            if (c0 >= c1)
                continue;
            // The first drawn ring has no finer ring inside it, so it gets no hole and fills its
            // own centre.
            TessellateRow(L, r, c0, c1, L != first);
        }
    }
    // Rings that yielded no triangles count as absent, so that AddFarRing picks the template that
    // reaches in to the centre.
    if (m_dwIndexCount == 0)
        first = end = nRings;
    m_dwFirstRing = first;
    m_dwEndRing = end;
    m_dwGridIndexCount = m_dwIndexCount;
}

void CWater1::AddFarRing(const FrameCamera& camera)
{
    m_dwGridVertexCount = m_dwVertexCount;
    const uint32_t G = m_dwIndexCount;
    const uint32_t nRings = m_vecLods.GetSize();
    const bool bRings = m_dwFirstRing < m_dwEndRing;
    const float s = m_fCellSize;
    const float f = camera.fFar;
    // Half the width of the ring area in world units: the last end row times that ring's cell
    // width.
    const float e = nRings ? float(m_vecLods[nRings - 1].iEndRow) * float(1u << (nRings - 1)) * s : 0.0f;
    const float ox = float(m_iOriginX) * s, oz = float(m_iOriginZ) * s;
    for (uint32_t side = 0; side < 4 && nRings; ++side) {
        const float2 base[4] = {{-f, f}, {f, f}, bRings ? float2(e, e) : float2(0, 0), {-e, e}};
        float3 pts[4];
        for (int i = 0; i < 4; ++i) {
            float2 p = base[i];
            for (uint32_t k = 0; k < side; ++k)
                p = float2(p.y, -p.x);
            pts[i] = float3(p.x + ox, 0.0f, p.y + oz);
        }
        bool bVisible = !camera.pCamera || camera.pCamera->IsPolygonVisible(pts) >= 0;
        // A second try with the same quad starting at the opposite corner. It is reached only
        // after the camera rejected the first order, so pCamera is not null here.
        if (!bVisible && bRings) {
            const float3 other[4] = {pts[2], pts[3], pts[0], pts[1]};
            bVisible = camera.pCamera->IsPolygonVisible(other) >= 0;
        }
        if (bVisible)
            AddFarRingSide(side, bRings ? m_templateA : m_templateB);
    }
    m_dwFarIndexCount = m_dwIndexCount - G;
    // The far triangles are not laid out as the six-index cells that FlipDiagonals reads, so they
    // are excluded from it as a block.
    Protect(G, m_dwIndexCount);
}

void CWater1::AddFarRingSide(uint32_t dwSide, const FarRingTemplate& tmpl)
{
    const uint32_t last = m_vecLods.GetSize() - 1;
    const int32_t E = m_vecLods[last].iEndRow;
    const bool bBoundary = &tmpl == &m_templateA;
    // Template A also uses the ring's outer boundary points, of which a side has 2 * E + 1.
    // Records are set aside for them ahead of the template's vertices, so indices can be written
    // before it is known how many of those points already exist.
    const uint32_t base = m_dwVertexCount + (bBoundary ? uint32_t(2 * E + 1) : 0);
    if (base + tmpl.vertices.size() > kMaxVertices) {
        // Called for its warning; the whole side is left out rather than part of it.
        HasVertexRoom(uint32_t(base + tmpl.vertices.size() - m_dwVertexCount));
        return;
    }
    m_aSideBase[dwSide] = base;
    for (const TemplateStrip& strip : tmpl.strips) {
        EnsureIndexRoom(uint32_t(strip.entries.size()));
        for (int16_t entry : strip.entries) {
            if (entry >= 0) {
                AppendIndex(uint16_t(base + uint32_t(entry)));
                continue;
            }
            // A negative entry names a ring boundary point. With E = 20, entry -1 is position -20
            // and entry -41 is position 20. The switch then applies the same turn as TurnToSide.
            const int32_t p = -1 - entry - E;
            int32_t row = 0, col = 0;
            switch (dwSide) {
            case 0: row = E, col = p; break;
            case 1: row = -p, col = E; break;
            case 2: row = -E, col = -p; break;
            default: row = p, col = -E; break;
            }
            AppendIndex(RingVertex(last, row, col));
        }
    }
    // Room left over by boundary points that already existed: clear it, so
    // a frame's records depend on that frame alone.
    for (; m_dwVertexCount < base; ++m_dwVertexCount)
        m_aVertices[m_dwVertexCount] = GridVertex{};
    for (const TemplateVertex& t : tmpl.vertices) {
        int32_t col = 0, row = 0;
        water1grid::TurnToSide(dwSide, t.x, t.z, col, row);
        GridVertex& v = m_aVertices[m_dwVertexCount++];
        v = GridVertex{};
        v.level = uint8_t(t.level);
        v.row = int8_t(row);
        v.column = int8_t(col);
    }
}

// Returns the index of a template point, adding it if new. Coordinates are halved until both fit a
// signed byte, and level counts the halvings: (300, 200) becomes (75, 50) at level 2. Bits shifted
// out are lost, so points that differ only in them share a vertex. Indices are not negative, which
// keeps them apart from boundary entries.
int16_t CWater1::FindTemplateVertex(FarRingTemplate& tmpl, int32_t x, int32_t z)
{
    int16_t level = 0;
    while (std::abs(x) >= 128 || std::abs(z) >= 128) {
        x >>= 1;
        z >>= 1;
        ++level;
    }
    for (size_t i = 0; i < tmpl.vertices.size(); ++i) {
        const TemplateVertex& v = tmpl.vertices[i];
        if (v.x == x && v.z == z && v.level == level)
            return int16_t(i);
    }
    tmpl.vertices.push_back({int16_t(x), int16_t(z), level});
    return int16_t(tmpl.vertices.size() - 1);
}

// Builds side 0 only; AddFarRingSide turns it for the others. Coordinates are in finest cells. D
// is the outer edge reached so far, n the number of segments along it.
void CWater1::BuildFarRingTemplates()
{
    m_templateA = FarRingTemplate();
    m_templateB = FarRingTemplate();
    const uint32_t c = m_vecLods.GetSize();
    if (c == 0)
        return;
    const int32_t E = m_vecLods[c - 1].iEndRow;
    int32_t D = E * (1 << (c - 1));
    int32_t n = 2 * E;
    uint32_t k = c;
    // Template A's inner bands halve the segment count back to the density.
    while (n > int32_t(m_dwSectorEndDensity)) {
        // With E = 26, three rings and density 16, D = 104 and n = 52. The first band has h = 8
        // and reaches 112 with 28 segments; the next has h = 16 and reaches 128 with 16, where the
        // loop stops.
        const int32_t h = 1 << k;
        const int32_t D2 = D + h;
        TemplateStrip strip;
        strip.iInner = D;
        strip.iOuter = D2;
        const bool bFirst = k == c;
        auto inner = [&](int32_t x) -> int16_t {
            // The first band's inner edge is the last ring's own boundary, so it refers to ring
            // vertices instead of making copies that might not match in height. h / 2 is that
            // ring's cell width.
            if (bFirst)
                return int16_t(-1 - (x / (h / 2) + E));
            return FindTemplateVertex(m_templateA, x, D);
        };
        auto outer = [&](int32_t x) { return FindTemplateVertex(m_templateA, x, D2); };
        auto add = [&strip](int16_t a, int16_t b, int16_t cc) {
            strip.entries.insert(strip.entries.end(), {a, b, cc});
        };
        // The band is wider outside than inside. This triangle and its mirror after the loop fill
        // the ends up to the diagonals, where the neighbouring sides begin.
        add(inner(-D), FindTemplateVertex(m_templateA, -D2, D2), outer(-D));
        for (int32_t i = -n / 4; i <= n / 4 - 1; ++i) {
            const int32_t x0 = i * h, x1 = x0 + h;
            const int16_t p0 = inner(x0), p1 = inner(x0 + h / 2), p2 = inner(x1);
            add(p0, outer(x0), p1);
            add(p1, outer(x0), outer(x1));
            add(outer(x1), p2, p1);
        }
        add(inner(D), outer(D), FindTemplateVertex(m_templateA, D2, D2));
        m_templateA.strips.push_back(std::move(strip));
        D = D2;
        n = n / 2 + 2;
        ++k;
    }
    const int32_t m = int32_t(m_dwSectorEndDensity / 2);
    auto addWedge = [m](FarRingTemplate& tmpl, int32_t a, int32_t b) {
        TemplateStrip strip;
        strip.iInner = a;
        strip.iOuter = b;
        for (int32_t j = -m; j < m; ++j) {
            // Multiplying before dividing makes the end points exact: j = -m and j = m give -a and
            // a, so adjoining sides meet at the corners.
            const int16_t i0 = FindTemplateVertex(tmpl, a * j / m, a);
            const int16_t o0 = FindTemplateVertex(tmpl, b * j / m, b);
            const int16_t i1 = FindTemplateVertex(tmpl, a * (j + 1) / m, a);
            const int16_t o1 = FindTemplateVertex(tmpl, b * (j + 1) / m, b);
            strip.entries.insert(strip.entries.end(), {i0, o0, i1, i1, o0, o1});
        }
        tmpl.strips.push_back(std::move(strip));
    };
    // Template B fills the space the rings would take, in ten equal steps from the centre to D. In
    // the first step the inner edge is a single point.
    for (int32_t i = 0; i < 10; ++i)
        addWedge(m_templateB, i * D / 10, (i + 1) * D / 10);
    for (int32_t i = 10; i < 20; ++i) {
        // The widths double from 128 cells: D to D + 128, then to D + 384, and at last to D +
        // 130944. Both templates share this outer part.
        const int32_t a = D + 128 * (1 << (i - 10)) - 128, b = D + 128 * (1 << (i - 9)) - 128;
        addWedge(m_templateA, a, b);
        addWedge(m_templateB, a, b);
    }
}

// Turns the diagonal of a cell where the slopes differ less along the other one. The slopes must
// already be in the vertices; with all of them zero nothing is turned.
void CWater1::FlipDiagonals()
{
    const uint32_t P0 = m_dwGridIndexCount + m_dwFarIndexCount + m_dwPatchIndexCount;
    // An end marker at P0 lets the loop also treat the cells after the last protected range. It is
    // removed again at the end.
    m_aProtected.push_back({P0, P0 + 1});
    std::sort(m_aProtected.begin(), m_aProtected.end(),
              [](const IndexRange& x, const IndexRange& y) { return x.dwFirst < y.dwFirst; });
    uint32_t from = 0;
    for (const IndexRange& range : m_aProtected) {
        const uint32_t to = std::min(range.dwFirst, P0);
        for (uint32_t i = from; i + 6 <= to; i += 6) {
            uint16_t* q = &m_aIndices[i];
            const GridVertex& a = m_aVertices[q[0]];
            const GridVertex& b = m_aVertices[q[1]];
            const GridVertex& c = m_aVertices[q[2]];
            const GridVertex& d = m_aVertices[q[4]];
            // The larger of the x and z slope differences measures how much the surface bends
            // along a diagonal. With 12 along a–c and 5 along b–d the cell is split along b–d; a
            // tie keeps the present split.
            const int m1 = std::max(std::abs(a.slopeX - c.slopeX), std::abs(a.slopeZ - c.slopeZ));
            const int m2 = std::max(std::abs(b.slopeX - d.slopeX), std::abs(b.slopeZ - d.slopeZ));
            if (m2 < m1) {
                const uint16_t ia = q[0], ib = q[1], ic = q[2], id = q[4];
                // Afterwards the six indices no longer have the order read above, so the same cell
                // must not pass through here twice.
                q[0] = ia, q[1] = ib, q[2] = id, q[3] = id, q[4] = ib, q[5] = ic;
            }
        }
        from = std::max(from, range.dwEnd);
    }
    m_aProtected.pop_back();
}
