/*
 * Answers how much sea room a point has, from byte grids of cell distances to land, and plans
 * routes around islands. A world point becomes a cell and a clearance becomes a number of cells; a
 * cell whose value does not exceed that number is too close, a rule shared by the point test, the
 * free point search and the planner. Planning copies a window of blocked cells into the shared
 * path finder and turns the cells it returns back into world way nodes. Init comes first, as it
 * sizes the grids and links the finder.
 */
#include "ai/CObstacleMap.h"

#include "ai/CWavePathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace AI {

namespace {

// Over the 100000 unit map these give cells of 50, 100, 200, 500 and 1000 units.
constexpr uint32_t kLevelSizes[CObstacleMap::kLevelCount] = {2000, 1000, 500, 200, 100};

// floor(q), plus one when the fraction is at least a half (bRoundHalfUp) or
// more than a half; kept well inside the int range, NaN read as 0.
int64_t RoundCells(double q, bool bRoundHalfUp)
{
    if (std::isnan(q))
        return 0;
    q = std::clamp(q, -1.0e9, 1.0e9);
    // Splitting by floor applies one rule on both sides of zero: -2.5 has whole -3 and fraction
    // 0.5, so it gives -2 when halves round up and -3 when they do not.
    const double whole = std::floor(q);
    const double fraction = q - whole;
    return int64_t(whole) + ((bRoundHalfUp ? fraction >= 0.5 : fraction > 0.5) ? 1 : 0);
}

} // namespace

uint8_t CObstacleMap::Level::GetCell(int32_t nRow, int32_t nColumn) const noexcept
{
    if (nRow < 0 || nColumn < 0 || uint32_t(nRow) >= m_nRows || uint32_t(nColumn) >= m_nColumns)
        return kOpenWater;
    return m_cells[size_t(nRow) * m_nColumns + uint32_t(nColumn)];
}

void CObstacleMap::Init(CWavePathFinder* pPathFinder)
{
    m_pPathFinder = pPathFinder;
    for (uint32_t i = 0; i < kLevelCount; ++i)
        InitLevel(i);
}

void CObstacleMap::InitLevel(uint32_t nLevel)
{
    if (nLevel >= kLevelCount)
        return;
    Level& level = m_levels[nLevel];
    level.m_nRows = level.m_nColumns = kLevelSizes[nLevel];
    level.m_cells.assign(size_t(level.m_nRows) * level.m_nColumns, kOpenWater);
}

void CObstacleMap::Destroy()
{
    for (Level& level : m_levels) {
        level.m_nRows = level.m_nColumns = 0;
        std::vector<uint8_t>().swap(level.m_cells);
    }
}

void CObstacleMap::Clear()
{
    for (Level& level : m_levels)
        std::fill(level.m_cells.begin(), level.m_cells.end(), kOpenWater);
}

const CObstacleMap::Level& CObstacleMap::GetLevel(uint32_t nLevel) const noexcept
{
    return m_levels[std::min(nLevel, kLevelCount - 1)];
}

float CObstacleMap::GetCellSizeX(uint32_t nLevel) const noexcept
{
    const uint32_t nColumns = GetLevel(nLevel).GetColumns();
    return nColumns ? kMapSize / float(nColumns) : 0.0f;
}

float CObstacleMap::GetCellSizeZ(uint32_t nLevel) const noexcept
{
    const uint32_t nRows = GetLevel(nLevel).GetRows();
    return nRows ? kMapSize / float(nRows) : 0.0f;
}

CObstacleMap::Cell CObstacleMap::WorldToCell(uint32_t nLevel, float x, float z) const noexcept
{
    const Level& level = GetLevel(nLevel);
    if (level.m_nRows == 0 || level.m_nColumns == 0)
        return {};
    // Cell centres lie on whole multiples of the cell size, so rounding picks the nearest one. On
    // level 0, x = 130 is 2.6 cells, rounded to 3: column 1003, with its centre at 150. Points off
    // the map fall into the border cells.
    const int64_t row = int64_t(level.m_nRows / 2) + RoundCells(double(z / GetCellSizeZ(nLevel)), true);
    const int64_t column = int64_t(level.m_nColumns / 2) + RoundCells(double(x / GetCellSizeX(nLevel)), true);
    return {int32_t(std::clamp<int64_t>(row, 0, level.m_nRows - 1)),
            int32_t(std::clamp<int64_t>(column, 0, level.m_nColumns - 1))};
}

float2 CObstacleMap::CellToWorld(uint32_t nLevel, int32_t nColumn, int32_t nRow) const noexcept
{
    const Level& level = GetLevel(nLevel);
    return {float(nColumn - int32_t(level.m_nColumns / 2)) * GetCellSizeX(nLevel),
            float(nRow - int32_t(level.m_nRows / 2)) * GetCellSizeZ(nLevel)};
}

int32_t CObstacleMap::Need(uint32_t nLevel, float fClearance) const noexcept
{
    const float fCell = (GetCellSizeX(nLevel) + GetCellSizeZ(nLevel)) * 0.5f;
    // A level without cells has no size to divide by. Zero and NaN then need 0 cells, positive
    // clearances more than a cell can hold.
    if (fCell <= 0.0f)
        return std::isnan(fClearance) || fClearance == 0.0f ? 0
               : fClearance > 0.0f                          ? std::numeric_limits<int32_t>::max()
                                                            : std::numeric_limits<int32_t>::min();
    return int32_t(RoundCells(double(fClearance / fCell), false));
}

bool CObstacleMap::IsPointBlocked(float fClearance, float x, float z) const
{
    const Cell cell = WorldToCell(0, x, z);
    // A value equal to the need is already too close. On level 0 a clearance of 125 is 2.5 cells
    // and needs 2, so cells holding 0 to 2 are blocked; 130 needs 3.
    return int32_t(m_levels[0].GetCell(cell.nRow, cell.nColumn)) <= Need(0, fClearance);
}

float2 CObstacleMap::FindFreePoint(float fClearance, float x, float z) const
{
    if (!m_bBuilt)
        return {x, z};
    const int32_t nNeed = Need(0, fClearance);
    const Cell cell = WorldToCell(0, x, z);
    const Level& level = m_levels[0];
    // The bounds are tested here because GetCell reads 255 outside the grid, which would pass as
    // free water.
    const auto isFree = [&](int32_t r, int32_t c) {
        return r >= 0 && c >= 0 && uint32_t(r) < level.m_nRows && uint32_t(c) < level.m_nColumns &&
               int32_t(level.GetCell(r, c)) > nNeed;
    };
    if (isFree(cell.nRow, cell.nColumn))
        return {x, z};
    // Square rings grow outward to 40 cells, 2000 units on level 0. A ring tries its two rows
    // without their corners, then its two columns with them. The first free cell wins, so within a
    // ring the scan order decides, and the result is that cell's centre.
    for (int32_t d = 1; d <= int32_t(kMaxFreePointRing); ++d) {
        for (const int32_t r : {cell.nRow - d, cell.nRow + d})
            for (int32_t c = cell.nColumn - d + 1; c <= cell.nColumn + d - 1; ++c)
                if (isFree(r, c))
                    return CellToWorld(0, c, r);
        for (const int32_t c : {cell.nColumn - d, cell.nColumn + d})
            for (int32_t r = cell.nRow - d; r <= cell.nRow + d; ++r)
                if (isFree(r, c))
                    return CellToWorld(0, c, r);
    }
    return {x, z};
}

bool CObstacleMap::FindPath(ARRAY<NAI::WayNode>& out, float fClearance, float fStartX, float fStartZ, float fGoalX,
                            float fGoalZ)
{
    if (!m_pPathFinder)
        return false;
    // Both ends fit when they are at most 200 cells apart on each axis: 10000 units on level 0,
    // 40000 on level 2. The first level that fits decides the answer, even if its search fails.
    const auto fits = [this](const Cell& a, const Cell& b) {
        return uint32_t(std::abs(a.nRow - b.nRow)) <= m_pPathFinder->GetRows() - 1 &&
               uint32_t(std::abs(a.nColumn - b.nColumn)) <= m_pPathFinder->GetColumns() - 1;
    };
    for (const uint32_t nLevel : {0u, kCoarsePathLevel}) {
        const Cell start = WorldToCell(nLevel, fStartX, fStartZ);
        const Cell goal = WorldToCell(nLevel, fGoalX, fGoalZ);
        if (fits(start, goal))
            return FindPathOnLevel(nLevel, start, goal, fClearance, out);
    }
    return false;
}

bool CObstacleMap::FindPathOnLevel(uint32_t nLevel, const Cell& start, const Cell& goal, float fClearance,
                                   ARRAY<NAI::WayNode>& out)
{
    const Level& level = m_levels[nLevel];
    // The window is centred between the ends: rows 0 and 200 give middle 100 and origin 0, so they
    // land on the outermost window rows. Near the map's edge the origin can be negative.
    const int32_t nMidRow = (start.nRow + goal.nRow) / 2;
    const int32_t nMidColumn = (start.nColumn + goal.nColumn) / 2;
    const int32_t nOriginRow = nMidRow - int32_t(kWindowHalf);
    const int32_t nOriginColumn = nMidColumn - int32_t(kWindowHalf);
    const int32_t nNeed = Need(nLevel, fClearance);

    CWavePathFinder& finder = *m_pPathFinder;
    finder.ClearBlocked();
    // Window cells beyond the level read as open water.
    for (uint32_t r = 0; r < finder.GetRows(); ++r)
        for (uint32_t c = 0; c < finder.GetColumns(); ++c)
            if (int32_t(level.GetCell(nOriginRow + int32_t(r), nOriginColumn + int32_t(c))) <= nNeed)
                finder.SetBlocked(r, c);

    m_scratchPath.SetSize(0);
    const uint32_t nCells = finder.Search(uint32_t(start.nRow - nOriginRow), uint32_t(start.nColumn - nOriginColumn),
                                          uint32_t(goal.nRow - nOriginRow), uint32_t(goal.nColumn - nOriginColumn),
                                          m_scratchPath);
    const float fCellX = GetCellSizeX(nLevel);
    const float fCellZ = GetCellSizeZ(nLevel);
    const int32_t nHalfRows = int32_t(level.m_nRows / 2);
    const int32_t nHalfColumns = int32_t(level.m_nColumns / 2);
    // The goal cell, last in the list, is the caller's own point.
    for (uint32_t k = 0; k + 1 < m_scratchPath.GetSize(); ++k) {
        const NAI::WayNode& cell = m_scratchPath[k];
        NAI::WayNode node = cell;
        // Window column 103 with origin 900 is level column 1003; less the half of 1000 that is 3
        // cells, so x = 150 on level 0.
        node.m_vPosition = {float(int32_t(cell.m_vPosition.x) - nHalfColumns + nOriginColumn) * fCellX, 0.0f,
                            float(int32_t(cell.m_vPosition.z) - nHalfRows + nOriginRow) * fCellZ};
        node.m_eState = k == 0 ? NAI::WayNode::kOrdinary : NAI::WayNode::kIntermediate;
        node.m_bPathPoint = true;
        CWavePathFinder::AppendNode(out, node);
    }
    m_scratchPath.SetSize(0);
    // Adjacent ends give a walk of one cell: no node is added, yet the answer is true. Ends in the
    // same cell give a walk of none, and false.
    return nCells != 0;
}

} // namespace AI
