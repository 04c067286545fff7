/*
 * Finds a way between two cells of a fixed window by letting a wave of costs run out from the
 * start. Search seeds the start, then each Step expands the current front through Relax, which
 * records cheaper distances with their parent cells and queues the improved cells for the next
 * front. Once the goal is reached, the parents are walked back to the start and the cells appended
 * in travel order. Blocked cells stay set between searches, so the caller has to clear and mark
 * them anew.
 */
#include "ai/CWavePathFinder.h"

#include <algorithm>

namespace AI {

CWavePathFinder::CWavePathFinder()
    : m_blocked(size_t(kWindowSize) * kWindowSize, 0), m_wave(size_t(kWindowSize) * kWindowSize),
      m_fronts(size_t(kWindowSize) * kWindowSize * 2, 0)
{
    for (uint32_t i = 0; i < m_wave.size(); ++i)
        m_wave[i].nParent = i;
    m_path.Reserve(kMaxNodes);
}

CWavePathFinder::~CWavePathFinder() = default;

void CWavePathFinder::ClearBlocked()
{
    std::fill(m_blocked.begin(), m_blocked.end(), uint8_t(0));
}

void CWavePathFinder::SetBlocked(uint32_t nRow, uint32_t nColumn)
{
    if (nRow < m_nRows && nColumn < m_nColumns)
        m_blocked[IndexOf(nRow, nColumn)] = uint8_t(kBlocked);
}

bool CWavePathFinder::IsBlocked(uint32_t nRow, uint32_t nColumn) const
{
    return nRow < m_nRows && nColumn < m_nColumns && m_blocked[IndexOf(nRow, nColumn)] >= kBlocked;
}

float2 CWavePathFinder::CellToLocal(uint32_t nRow, uint32_t nColumn) const
{
    // Column 100 of 201 is the centre, so column 103 lies 3 cells on, at x = 75.
    return {(float(nColumn) - float(m_nColumns - 1) * 0.5f) * m_fLocalCellSizeX,
            (float(nRow) - float(m_nRows - 1) * 0.5f) * m_fLocalCellSizeZ};
}

void CWavePathFinder::ResetWave()
{
    // Parents may stay stale, because the walk back visits only cells relaxed in the current
    // search. Stamps may not, as generations restart at 0.
    for (WaveCell& cell : m_wave) {
        cell.dwDistance = kUnvisited;
        cell.dwStamp = 0;
    }
}

uint32_t CWavePathFinder::Search(uint32_t nStartRow, uint32_t nStartColumn, uint32_t nGoalRow, uint32_t nGoalColumn,
                                 ARRAY<NAI::WayNode>& out)
{
    m_bFrontHalf = true;
    m_nCurrentCount = 0;
    m_nNextCount = 0;
    m_bGoalReached = false;
    m_nGeneration = 0;
    if (nStartRow >= m_nRows || nStartColumn >= m_nColumns || nGoalRow >= m_nRows || nGoalColumn >= m_nColumns)
        return 0;
    m_nStart = IndexOf(nStartRow, nStartColumn);
    m_nGoal = IndexOf(nGoalRow, nGoalColumn);
    ResetWave();
    // The start is its own parent at cost 0. If it is also the goal, no step runs and the result
    // is 0 cells.
    Relax(m_nStart, 0, m_nStart);
    SwapFronts();
    // An empty front can only stay empty: the search is over.
    while (!m_bGoalReached && m_nGeneration < m_nRows * m_nColumns && m_nCurrentCount > 0)
        Step();
    if (!m_bGoalReached)
        return 0;
    return ExtractPath(out);
}

void CWavePathFinder::Relax(uint32_t nCell, uint32_t dwDistance, uint32_t nParent)
{
    WaveCell& cell = m_wave[nCell];
    // Equal costs are refused too, so the first parent found stays.
    if (cell.dwDistance <= dwDistance)
        return;
    cell.dwDistance = dwDistance;
    cell.nParent = nParent;
    if (nCell == m_nGoal)
        m_bGoalReached = true;
    // The stamp lets a cell into the next front once per step, which keeps a front within its half
    // of the buffer. A cell improved again keeps its slot, and Step reads the newer distance when
    // it expands the cell.
    if (cell.dwStamp >= m_nGeneration + 1)
        return;
    cell.dwStamp = m_nGeneration + 1;
    // SwapFronts flips the flag, so the half filled here is the one Step reads next.
    const uint32_t nSlot = m_bFrontHalf ? m_nNextCount : 2 * m_nFrontCapacity - m_nNextCount - 1;
    m_fronts[nSlot] = nCell;
    ++m_nNextCount;
}

void CWavePathFinder::SwapFronts()
{
    m_bFrontHalf = !m_bFrontHalf;
    m_nCurrentCount = m_nNextCount;
}

void CWavePathFinder::Step()
{
    m_nNextCount = 0;
    // The whole front is expanded even after the goal is reached, so a cheaper way into it found
    // in the same step still replaces the first.
    for (uint32_t i = 0; i < m_nCurrentCount; ++i) {
        const uint32_t nCell = m_fronts[m_bFrontHalf ? 2 * m_nFrontCapacity - i - 1 : i];
        const uint32_t nRow = nCell / m_nColumns;
        const uint32_t nColumn = nCell % m_nColumns;
        const uint32_t dwDistance = m_wave[nCell].dwDistance;
        for (int dr = -1; dr <= 1; ++dr) {
            const uint32_t r = nRow + uint32_t(dr);  // wraps past the window when negative
            if (r >= m_nRows)
                continue;
            for (int dc = -1; dc <= 1; ++dc) {
                const uint32_t c = nColumn + uint32_t(dc);
                // Without the column test, column 201 of row 3 would index column 0 of row 4.
                if ((dr == 0 && dc == 0) || c >= m_nColumns)
                    continue;
                const uint32_t nNext = IndexOf(r, c);
                if (m_blocked[nNext] >= kBlocked)
                    continue;
                Relax(nNext, dwDistance + (dr == 0 || dc == 0 ? kStraightCost : kDiagonalCost), nCell);
            }
        }
    }
    SwapFronts();
    ++m_nGeneration;
}

uint32_t CWavePathFinder::ExtractPath(ARRAY<NAI::WayNode>& out)
{
    m_path.SetSize(0);
    uint32_t nWalked = 0;
    // Parents form a tree rooted at the start; the bound only guards the walk.
    for (uint32_t nCell = m_nGoal; nCell != m_nStart && nWalked < m_wave.size(); nCell = m_wave[nCell].nParent) {
        ++nWalked;
        const float3 vCell{float(nCell % m_nColumns), 0.0f, float(nCell / m_nColumns)};
        if (m_path.GetSize() < kMaxNodes)
            m_path.Add(NAI::WayNode::WayNodeAt(vCell, NAI::WayNode::kOrdinary, 0.0f));
    }
    for (uint32_t i = m_path.GetSize(); i-- > 0;)
        AppendNode(out, m_path[i]);
    return nWalked;
}

void CWavePathFinder::AppendNode(ARRAY<NAI::WayNode>& list, const NAI::WayNode& node)
{
    if (list.GetSize() < kMaxNodes)
        list.Add(node);
}

void CWavePathFinder::RemoveFirstNode(ARRAY<NAI::WayNode>& list)
{
    if (!list.IsEmpty())
        list.RemoveAt(0);
}

void CWavePathFinder::RemoveNodeAt(ARRAY<NAI::WayNode>& list, uint32_t nIndex)
{
    if (nIndex < list.GetSize())
        list.RemoveAt(nIndex);
}

} // namespace AI
