// The heights, slopes and weights of a frame's grid vertices: the open sea
// from the water object's height sequence, then the rings' outer bands
// blended toward the coarser ring so that neighbouring rings meet.
#include "water/Water1.h"

#include "water/HeightSequence.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cstdlib>

void CWater1::ShapeSurface()
{
    if (m_dwGridIndexCount == 0)
        return;
    SampleHeights();
    BlendRings();
}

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
        v.weight = 0xFF;
    }
}

void CWater1::BlendRings()
{
    for (uint32_t i = 0; i < m_dwGridVertexCount; ++i) {
        GridVertex& v = m_aVertices[i];
        if (v.level >= m_vecLods.GetSize())
            continue;
        LOD& lod = m_vecLods[v.level];
        const int32_t r = v.row, c = v.column;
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
            if (!pSlot || *pSlot == 0xFFFF || *pSlot >= m_dwGridVertexCount) {
                bComplete = false;
                break;
            }
            const GridVertex& w = m_aVertices[*pSlot];
            sum[0] += w.height, sum[1] += w.slopeX, sum[2] += w.slopeZ;
        }
        if (!bComplete)
            continue;
        const int shift = count == 4 ? 2 : 1;
        // A smooth row at the end row leaves the ring unblended.
        const float f = float(g - lod.iSmoothRow) * SafeReciprocal(float(lod.iEndRow - lod.iSmoothRow));
        auto blend = [f](int16_t value, int32_t target) {
            return int16_t(int32_t(float(value) * (1.0f - f) + float(target) * f));
        };
        v.height = blend(v.height, sum[0] >> shift);
        v.slopeX = blend(v.slopeX, sum[1] >> shift);
        v.slopeZ = blend(v.slopeZ, sum[2] >> shift);
    }
}
