// The heights, slopes and weights of a frame's grid vertices: the open sea
// from the water object's height sequence, the local waves of the wave
// sources and the wakes' wave trails, then the rings' outer bands blended
// toward the coarser ring so that neighbouring rings meet.
#include "water/Water1.h"

#include "water/DropHeightMap.h"
#include "water/HeightSequence.h"
#include "water/SeaMath.h"
#include "water/Water1Segment.h"
#include "water/WaterObject.h"
#include "water/WaveProfileMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace water1shape {

// A 16-bit field from a float: saturated, NaN gives 0.
int16_t Store16(float v) noexcept
{
    // NaN is the one value unequal to itself. It has to go before the clamp, which would hand it
    // through to an integer conversion with no defined result.
    if (!(v == v))
        return 0;
    return int16_t(std::clamp(v, -32768.0f, 32767.0f));
}

// Zero, negative and NaN weights give 0 and anything above 255 gives 255. Fractions are cut, so
// 254.9 is stored as 254.
uint8_t StoreWeight(float v) noexcept
{
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::min(v, 255.0f));
}


// Division rounded down, for a positive or negative dividend. C++ division cuts toward zero, so -5
// / 4 gives -1 with a remainder; the signs differ, and the result is corrected to -2.
int32_t FloorDiv(int32_t a, int32_t b) noexcept
{
    const int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rounds up by mirroring FloorDiv: 5 over 4 becomes -FloorDiv(-5, 4) = 2.
int32_t CeilDiv(int32_t a, int32_t b) noexcept
{
    return -FloorDiv(-a, b);
}

// Points of ring L beyond the first lie outside its hole: the finer ring
// owns every point with |row| and |column| up to the start row.
bool InHole(bool bHole, int32_t row, int32_t column, int32_t S) noexcept
{
    return bHole && std::abs(row) <= S && std::abs(column) <= S;
}

} // namespace water1shape

// The order matters: SampleHeights overwrites every field that the sources and wakes then change,
// and BlendRings must average heights that are already finished.
void CWater1::ShapeSurface()
{
    if (m_dwGridIndexCount == 0)
        return;
    SampleHeights();
    ApplyWaveSources(m_dwFirstRing, m_dwEndRing, m_iOriginX, m_iOriginZ);
    ApplyWakes(m_dwFirstRing, m_dwEndRing, m_iOriginX, m_iOriginZ);
    BlendRings();
}

// The weight of a trail point: a ramp over its speed times a fade over its age, which is given as
// a fraction of the trail's life. The fade holds 1 up to age 0.9 and reaches 0 at 1. Speed 6
// between limits 4 and 8 gives 0.5; at age 0.95 the fade is 0.5 too, so the weight is 0.25.
float CWater1::TrailPointWeight(float fSpeed, float fLower, float fUpper, float fAge) noexcept
{
    const float k = std::clamp((1.0f - fAge) * 10.0f, 0.0f, 1.0f);
    // Equal speeds (ScaleSpeeds can make them so) switch at the lower one.
    const float w = fUpper > fLower ? (fSpeed - fLower) / (fUpper - fLower) : (fSpeed >= fLower ? 1.0f : 0.0f);
    const float a = k * w;
    return a > 0.0f ? std::min(a, 1.0f) : 0.0f;
}

// Adds each source to the vertices inside its circle. Distances are counted in finest cells from
// the grid origin, so the same centre and radius serve each ring, whose own cell is 1 << L of
// them.
void CWater1::ApplyWaveSources(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ)
{
    using namespace water1shape;
    if (dwFirst >= dwEnd || dwEnd > m_vecLods.GetSize())
        return;
    const float Q = m_owner.m_fHeightQuadScale;
    // Half the grid's width in finest cells: an end row of 32 in ring 3 reaches 32 * 8 = 256.
    const int32_t R = m_vecLods[dwEnd - 1].iEndRow * (1 << (dwEnd - 1));
    const ARRAY<WaveSource>& sources = m_frameWaves.aWaveSources;
    // The order of the sources affects the result, because each one scales down the slopes left by
    // those applied before it.
    for (uint32_t i = sources.GetSize(); i-- > 0;) {
        const WaveSource& src = sources[i];
        const float fRadius = src.fRadius * Q;
        // Written so that a NaN radius is rejected as well; the upper bound keeps the integer
        // conversion and the box sums below in range.
        if (!src.pMap || !(fRadius > 0.0f) || !(fRadius < 1.0e6f))
            continue;
        const int32_t cx = RoundToGrid(src.x * Q) - iOriginX, cz = RoundToGrid(src.z * Q) - iOriginZ;
        const int32_t r = int32_t(fRadius);
        if (cx + r < -R || cx - r > R || cz + r < -R || cz - r > R)
            continue;
        // A source of two cells or less changes nothing.
        const int64_t m = std::max(r - 2, 0);
        // The circle tested is two cells smaller than the whole-number radius. A radius of 10.7
        // gives r = 10, m = 8 and a limit of 64, so a vertex exactly 8 cells away is already left
        // out.
        const int64_t limit = m * m;
        if (limit == 0)
            continue;
        const float fHeightGain = src.fAmplitude * m_fInvAmplitude * 4096.0f;
        const float fSlopeGain = src.fNormal * m_fInvAmplitude * 4096.0f;
        const float fInvRadius = 1.0f / fRadius;
        for (uint32_t L = dwFirst; L < dwEnd; ++L) {
            LOD& lod = m_vecLods[L];
            const int32_t E = lod.iEndRow, S = lod.iStartRow, cell = 1 << L;
            // The first ring handled has no finer one inside it and is filled to its centre.
            const bool bHole = L != dwFirst;
            // Rounding outward keeps the box from losing a line: with cells of 4, a left edge at
            // -5 starts at column -2, which is -8. A box wholly past the ring clamps to its border
            // line, where the distance test drops the points.
            const int32_t c0 = std::clamp(FloorDiv(cx - r, cell), -E, E), c1 = std::clamp(CeilDiv(cx + r, cell), -E, E);
            const int32_t r0 = std::clamp(FloorDiv(cz - r, cell), -E, E), r1 = std::clamp(CeilDiv(cz + r, cell), -E, E);
            // The finer rings cover this whole box.
            if (bHole && c0 >= -S && c1 <= S && r0 >= -S && r1 <= S)
                continue;
            for (int32_t row = r0; row <= r1; ++row) {
                const int64_t dz = int64_t(row) * cell - cz;
                for (int32_t col = c0; col <= c1; ++col) {
                    if (InHole(bHole, row, col, S)) {
                        // Jumps to the hole's last column; the loop's increment then lands on the
                        // first one beyond it.
                        col = S;
                        continue;
                    }
                    const int64_t dx = int64_t(col) * cell - cx;
                    const int64_t d2 = dx * dx + dz * dz;
                    if (d2 >= limit)
                        continue;
                    // The ring map may hold no vertex here, so both the pointer and the index are
                    // checked before the vertex array is touched.
                    const uint16_t* pSlot = lod.MapSlot(row, col);
                    if (!pSlot || *pSlot >= m_dwGridVertexCount)
                        continue;
                    // The profile is read at the distance as a fraction of the full radius, not of
                    // the reduced circle: 5 cells of 10.7 read at about 0.47.
                    const DropSample p = SampleDropHeightMap(*src.pMap, src.t, std::sqrt(float(d2)) * fInvRadius);
                    if (p.fHeight == 0.0f && p.fGradient == 0.0f && p.fShade == 0.0f)
                        continue;
                    GridVertex& v = m_aVertices[*pSlot];
                    const float k = std::clamp(p.fShade, 0.0f, 1.0f);
                    // The lowest weight of overlapping sources wins. A shade of 1 gives 255.1, cut
                    // to 255, and so leaves the weight as it was.
                    v.weight = std::min(v.weight, StoreWeight(k * 255.1f));
                    v.height = Store16(float(v.height) + p.fHeight * fHeightGain);
                    // The offset from the centre gives the slope its direction, so opposite sides
                    // get opposite signs. The slope already there fades with the shade, while the
                    // height above is simply added to.
                    v.slopeX = Store16(float(dx) * p.fGradient * fSlopeGain + float(v.slopeX) * k);
                    v.slopeZ = Store16(float(v.slopeZ) * k + float(dz) * p.fGradient * fSlopeGain);
                }
            }
        }
    }
}

// Lays each trail's profile over the grid, one quad per pair of neighbouring points. Within a
// quad, the time and weight at a vertex are interpolated between the two ends.
void CWater1::ApplyWakes(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ)
{
    using namespace water1shape;
    if (dwFirst >= dwEnd || dwEnd > m_vecLods.GetSize())
        return;
    const float s = m_fCellSize, Q = m_owner.m_fHeightQuadScale, t = m_fFrameTime;
    for (const WAVE_TRAIL& trail : m_owner.m_lstWaveTrails) {
        if (!trail.bActive || !trail.pWaveTable || trail.lstPoints.GetSize() < 2)
            continue;
        const float fInvLife = SafeReciprocal(trail.fLifeTime);
        const float fHeightGain = trail.fHeightAmplitude * m_fInvAmplitude * 32.0f;
        const float fSlopeGain = trail.fSlopeAmplitude * m_fInvNormalPower * 32.0f;
        // The weight at the segment's start, carried from one segment to the next. Starting at 0
        // makes the trail rise from nothing at its first point.
        float ap = 0.0f;
        for (const auto* pNode = trail.lstPoints.GetHead(); pNode && pNode->pNext; pNode = pNode->pNext) {
            const WAVE_TRAIL::POINT& p = pNode->value;
            const WAVE_TRAIL::POINT& q = pNode->pNext->value;
            // Coinciding points span no quad and give no direction along the trail.
            if (q.vcPos.x == p.vcPos.x && q.vcPos.y == p.vcPos.y)
                continue;
            // The last point also gets weight 0, so the trail fades out toward its newest end.
            const bool bNewest = pNode->pNext->pNext == nullptr;
            const float aq = bNewest ? 0.0f
                                     : TrailPointWeight(Length(q.vcVelocity), trail.fLowerSpeed, trail.fUpperSpeed,
                                                        (t - q.fTime) * fInvLife);
            const Water1Segment seg(p.vcPos, p.vcVelocity, q.vcPos, q.vcVelocity, trail.fWidth * 0.5f);
            const float2 vcAcross = seg.op * SafeReciprocal(Length(seg.op));
            const float2 vcAlong = seg.V * SafeReciprocal(Length(seg.V));
            // The quad in finest cells around the grid origin.
            float2 corners[4];
            seg.Corners(corners);
            float4 edges[4];
            float2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
            for (int k = 0; k < 4; ++k) {
                // World units become finest cells around the grid origin, the measure in which the
                // rings' rows and columns are counted.
                corners[k] = float2(corners[k].x * Q - float(iOriginX), corners[k].y * Q - float(iOriginZ));
                lo = float2(std::min(lo.x, corners[k].x), std::min(lo.y, corners[k].y));
                hi = float2(std::max(hi.x, corners[k].x), std::max(hi.y, corners[k].y));
            }
            // Each edge runs from one corner to the next; the mask leads corner 3 back to corner
            // 0.
            for (int k = 0; k < 4; ++k)
                edges[k] = float4(corners[k].x, corners[k].y, corners[(k + 1) & 3].x, corners[(k + 1) & 3].y);
            if (!(hi.x - lo.x < 1.0e6f) || !(hi.y - lo.y < 1.0e6f)) {
                // The end weight must still move on, or the next segment would start from the
                // wrong point's weight.
                ap = aq;
                continue;
            }
            for (uint32_t L = dwFirst; L < dwEnd; ++L) {
                LOD& lod = m_vecLods[L];
                const int32_t E = lod.iEndRow, S = lod.iStartRow, cell = 1 << L;
                const float fCell = float(cell);
                const bool bHole = L != dwFirst;
                // Rounding inward keeps just the rows within the quad: from 5 to 13 with cells of
                // 4, these are rows 2 and 3.
                const int32_t r0 = std::max(TruncateToGrid(std::ceil(lo.y / fCell)), -E);
                const int32_t r1 = std::min(TruncateToGrid(std::floor(hi.y / fCell)), E);
                for (int32_t row = r0; row <= r1; ++row) {
                    float x0 = 0.0f, x1 = 0.0f;
                    // A band of no height, so the span is where this one grid row crosses the
                    // quad.
                    if (!PolygonBandSpan(edges, 4, float(row * cell), float(row * cell), x0, x1))
                        continue;
                    // The small inset leaves out a vertex lying on the edge itself: x0 = 8 with
                    // cells of 4 starts at column 3, not 2.
                    const int32_t c0 = std::max(TruncateToGrid(std::ceil(x0 / fCell + 0.0001f)), -E);
                    const int32_t c1 = std::min(TruncateToGrid(std::floor(x1 / fCell - 0.0001f)), E);
                    const float z = float(iOriginZ + row * cell) * s;
                    for (int32_t col = c0; col <= c1; ++col) {
                        if (InHole(bHole, row, col, S)) {
                            col = S;
                            continue;
                        }
                        const uint16_t* pSlot = lod.MapSlot(row, col);
                        if (!pSlot || *pSlot >= m_dwGridVertexCount)
                            continue;
                        const float2 uv = seg.Map(float(iOriginX + col * cell) * s, z);
                        const float v = uv.x, u = uv.y;
                        // Age at this place as a fraction of the trail's life. Ends made at 10 and
                        // 12 give 10.5 for u = 0.25; at time 15 with a life of 10 the age is 0.45.
                        const float age = (t - (p.fTime + (q.fTime - p.fTime) * u)) * fInvLife;
                        const float a = std::clamp(ap + (aq - ap) * u, 0.0f, 1.0f);
                        const WaveProfileSample w = SampleWaveProfileMap(*trail.pWaveTable, v, age);
                        if (w.fHeight == 0.0f && w.fSide == 0.0f && w.fSecond == 0.0f && w.fShade == 0.0f)
                            continue;
                        // The profile's two slope parts are relative to the segment; this turns
                        // them into world x and z.
                        const float2 turned = vcAcross * w.fSide + vcAlong * w.fSecond;
                        // The trail's weight also limits how far the older slopes are damped:
                        // where a is 0, k is 1 and they stay whole.
                        const float k = 1.0f - w.fShade * a;
                        GridVertex& vx = m_aVertices[*pSlot];
                        vx.height = Store16(float(vx.height) + w.fHeight * a * fHeightGain);
                        vx.weight = StoreWeight(k * 255.0f);
                        vx.slopeX = Store16(float(vx.slopeX) * k + turned.x * a * fSlopeGain);
                        vx.slopeZ = Store16(float(vx.slopeZ) * k + turned.y * a * fSlopeGain);
                    }
                }
            }
            ap = aq;
        }
    }
}

// Restarts every vertex from the open sea. Rows and columns count the ring's own cells, so column
// -3 on level 2 with the origin at 100 samples 100 - 12 = 88.
void CWater1::SampleHeights()
{
    const HeightSequence* pSeq = m_pFrameSequence;
    for (uint32_t i = 0; i < m_dwGridVertexCount; ++i) {
        GridVertex& v = m_aVertices[i];
        HeightCellFixed cell;
        if (pSeq) {
            const int32_t x = m_iOriginX + int32_t(v.column) * (1 << v.level);
            const int32_t z = m_iOriginZ + int32_t(v.row) * (1 << v.level);
            cell = SampleHeightCellFixed(*pSeq, m_frameBlend, x, z);
        }
        v.height = cell.nHeight;
        v.slopeX = cell.nSlopeX;
        v.slopeZ = cell.nSlopeZ;
        // Full weight is the start value that the sources' minimum needs.
        v.weight = 0xFF;
    }
}

// Moves the odd vertices of a ring's outer band toward the mean of their even neighbours. Those
// have even rows and columns in the ring and are themselves skipped here, so the work can be done
// in place in any vertex order.
void CWater1::BlendRings()
{
    for (uint32_t i = 0; i < m_dwGridVertexCount; ++i) {
        GridVertex& v = m_aVertices[i];
        if (v.level >= m_vecLods.GetSize())
            continue;
        LOD& lod = m_vecLods[v.level];
        const int32_t r = v.row, c = v.column;
        // Rings are square, so the larger of the two distances tells how far out a vertex lies.
        const int32_t g = std::max(std::abs(r), std::abs(c));
        if (g < lod.iSmoothRow)
            continue;
        const bool bOddRow = (r & 1) != 0, bOddColumn = (c & 1) != 0;
        if (!bOddRow && !bOddColumn)
            continue;  // on the coarser lattice already
        // The neighbours on the coarser lattice: diagonal, or the two along
        // the odd direction.
        int32_t n[4][2];
        uint32_t count = 0;
        if (bOddRow && bOddColumn) {
            n[0][0] = r - 1, n[0][1] = c - 1, n[1][0] = r - 1, n[1][1] = c + 1;
            n[2][0] = r + 1, n[2][1] = c - 1, n[3][0] = r + 1, n[3][1] = c + 1;
            count = 4;
        } else if (bOddColumn) {
            n[0][0] = r, n[0][1] = c - 1, n[1][0] = r, n[1][1] = c + 1;
            count = 2;
        } else {
            n[0][0] = r - 1, n[0][1] = c, n[1][0] = r + 1, n[1][1] = c;
            count = 2;
        }
        int32_t sum[3] = {0, 0, 0};
        bool bComplete = true;
        for (uint32_t k = 0; k < count && bComplete; ++k) {
            const uint16_t* pSlot = lod.MapSlot(n[k][0], n[k][1]);
            // With a neighbour missing the mean would be lopsided, so the vertex keeps its own
            // values.
            if (!pSlot || *pSlot == 0xFFFF || *pSlot >= m_dwGridVertexCount) {
                bComplete = false;
                break;
            }
            const GridVertex& w = m_aVertices[*pSlot];
            sum[0] += w.height, sum[1] += w.slopeX, sum[2] += w.slopeZ;
        }
        if (!bComplete)
            continue;
        // The shift divides by four or two and rounds down, also below zero: a sum of -3 over two
        // neighbours gives -2.
        const int shift = count == 4 ? 2 : 1;
        // A smooth row at the end row leaves the ring unblended.
        const float f = float(g - lod.iSmoothRow) * SafeReciprocal(float(lod.iEndRow - lod.iSmoothRow));
        // The share f is 0 at the smooth row and 1 at the end row, where the vertex takes the mean
        // entirely and lies on the coarser ring's edge. With rows 24 and 32, a vertex at 28 gets f
        // = 0.5, so height 100 and mean 60 give 80.
        auto blend = [f](int16_t value, int32_t target) {
            return int16_t(int32_t(float(value) * (1.0f - f) + float(target) * f));
        };
        v.height = blend(v.height, sum[0] >> shift);
        v.slopeX = blend(v.slopeX, sum[1] >> shift);
        v.slopeZ = blend(v.slopeZ, sum[2] >> shift);
    }
}
