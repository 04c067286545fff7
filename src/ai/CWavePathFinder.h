#pragma once
// The grid wave path finder: a breadth-first wave with costs 10 per straight
// and 14 per diagonal step over a fixed window of cells, stopping at the
// first step that improves the goal. All buffers are allocated once.

#include "ai/WayNode.h"
#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

namespace AI {

class CWavePathFinder {
public:
    static constexpr uint32_t kWindowSize = 201;
    static constexpr uint32_t kMaxNodes = 500;
    static constexpr uint32_t kUnvisited = 0xFFFFFFFFu;
    static constexpr uint32_t kBlocked = 255;
    static constexpr uint32_t kStraightCost = 10;
    static constexpr uint32_t kDiagonalCost = 14;
    static constexpr float kLocalCellSize = 25.0f;

    CWavePathFinder();
    virtual ~CWavePathFinder();
    CWavePathFinder(const CWavePathFinder&) = delete;
    CWavePathFinder& operator=(const CWavePathFinder&) = delete;

    void ClearBlocked();
    // Outside the window: nothing.
    void SetBlocked(uint32_t nRow, uint32_t nColumn);
    bool IsBlocked(uint32_t nRow, uint32_t nColumn) const;

    // Appends the start-to-goal cells (start excluded, goal last; window
    // cells as (column, 0, row)) to out and answers how many cells the walk
    // back from the goal took; 0 when no path was found.
    uint32_t Search(uint32_t nStartRow, uint32_t nStartColumn, uint32_t nGoalRow, uint32_t nGoalColumn,
                    ARRAY<NAI::WayNode>& out);

    uint32_t GetRows() const noexcept { return m_nRows; }
    uint32_t GetColumns() const noexcept { return m_nColumns; }
    // Window cell to a position around the window's centre.
    float2 CellToLocal(uint32_t nRow, uint32_t nColumn) const;
    // Completed expansion steps of the last search.
    uint32_t GetGeneration() const noexcept { return m_nGeneration; }
    // The goal-to-start walk of the last search.
    const ARRAY<NAI::WayNode>& GetPath() const noexcept { return m_path; }

    // Way-node lists never hold more than kMaxNodes.
    static void AppendNode(ARRAY<NAI::WayNode>& list, const NAI::WayNode& node);
    static void RemoveFirstNode(ARRAY<NAI::WayNode>& list);
    static void RemoveNodeAt(ARRAY<NAI::WayNode>& list, uint32_t nIndex);

private:
    struct WaveCell {
        uint32_t dwDistance = kUnvisited;
        uint32_t nParent = 0;  // cell index
        uint32_t dwStamp = 0;
    };

    uint32_t IndexOf(uint32_t nRow, uint32_t nColumn) const noexcept { return nRow * m_nColumns + nColumn; }
    void ResetWave();
    void Relax(uint32_t nCell, uint32_t dwDistance, uint32_t nParent);
    void Step();
    void SwapFronts();
    uint32_t ExtractPath(ARRAY<NAI::WayNode>& out);

    std::vector<uint8_t> m_blocked;
    std::vector<WaveCell> m_wave;
    std::vector<uint32_t> m_fronts;  // two halves: one from index 0 up, one from the last index down
    uint32_t m_nCurrentCount = 0;
    uint32_t m_nNextCount = 0;
    bool m_bFrontHalf = true;
    uint32_t m_nRows = kWindowSize;
    uint32_t m_nColumns = kWindowSize;
    uint32_t m_nFrontCapacity = kWindowSize * kWindowSize;
    float m_fLocalCellSizeX = kLocalCellSize;
    float m_fLocalCellSizeZ = kLocalCellSize;
    uint32_t m_nStart = 0;
    uint32_t m_nGoal = 0;
    bool m_bGoalReached = false;
    uint32_t m_nGeneration = 0;
    ARRAY<NAI::WayNode> m_path;
};

} // namespace AI
