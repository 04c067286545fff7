#pragma once
// The island map of the naval AI: five byte grids over the 100000 x 100000
// square around the world origin (x, z), each cell holding how many cells
// away the nearest island lies (0 on land, 255 beyond the spreading or
// where no island was drawn). Built once from the island meshes; answers
// whether a point is too close to land, the nearest point with sea room,
// and planned paths around islands through the shared wave path finder.

#include "ai/WayNode.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

struct IslandMeshSubset;

namespace AI {

class CWavePathFinder;

class CObstacleMap {
public:
    static constexpr uint32_t kLevelCount = 5;
    static constexpr float kMapSize = 100000.0f;
    static constexpr uint8_t kIsland = 0;
    static constexpr uint8_t kOpenWater = 255;
    static constexpr uint32_t kMaxFreePointRing = 40;
    static constexpr uint32_t kWindowHalf = 100;
    // Level 2 takes over when level 0's window cannot hold both ends.
    static constexpr uint32_t kCoarsePathLevel = 2;

    class Level {
    public:
        uint32_t GetRows() const noexcept { return m_nRows; }
        uint32_t GetColumns() const noexcept { return m_nColumns; }
        // 255 outside the grid.
        uint8_t GetCell(int32_t nRow, int32_t nColumn) const noexcept;
        const std::vector<uint8_t>& GetCells() const noexcept { return m_cells; }

    private:
        friend class CObstacleMap;
        uint32_t m_dwReserved = 0;
        uint32_t m_nRows = 0;
        uint32_t m_nColumns = 0;
        std::vector<uint8_t> m_cells;  // row-major, z by row
    };

    struct Cell {
        int32_t nRow = 0;
        int32_t nColumn = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    CObstacleMap() = default;
    ~CObstacleMap() = default;
    CObstacleMap(const CObstacleMap&) = delete;
    CObstacleMap& operator=(const CObstacleMap&) = delete;

    // Links the shared path finder (not owned) and makes the five levels,
    // all open water.
    void Init(CWavePathFinder* pPathFinder);
    void InitLevel(uint32_t nLevel);
    void Destroy();
    void Clear();
    // Rasterises the islands of the world's island list, then spreads the
    // distances. Without islands the map stays unbuilt and untouched.
    void Build();
    // Draws one subset from its locked buffers (the whole buffers, so every
    // index is checked against them); the triangles skipped for bad indices.
    uint32_t RasterizeSubset(const IslandMeshSubset& subset, const float4x3& mxWorld, const uint8_t* pVertices,
                             uint32_t dwVertexBytes, const uint16_t* pIndices, uint32_t dwIndexCount);
    // Marks the cells whose centres the triangle covers, on every level,
    // unless all three corners lie below height 0. World space.
    void RasterizeTriangle(const float3& a, const float3& b, const float3& c);
    void SpreadDistances(uint32_t nLevel);
    void SetBuilt(bool bBuilt) noexcept { m_bBuilt = bBuilt; }

    bool IsBuilt() const noexcept { return m_bBuilt; }
    CWavePathFinder* GetPathFinder() const noexcept { return m_pPathFinder; }
    const Level& GetLevel(uint32_t nLevel) const noexcept;

    bool IsPointBlocked(float fClearance, float x, float z) const;
    // (x, z) itself when free, when unbuilt or when nothing within 40 rings is free.
    float2 FindFreePoint(float fClearance, float x, float z) const;
    // Appends the planned way nodes (never clears out); false when no path.
    bool FindPath(ARRAY<NAI::WayNode>& out, float fClearance, float fStartX, float fStartZ, float fGoalX,
                  float fGoalZ);

    float GetCellSizeX(uint32_t nLevel) const noexcept;
    float GetCellSizeZ(uint32_t nLevel) const noexcept;
    // Half a cell rounds up; clamped to the grid.
    Cell WorldToCell(uint32_t nLevel, float x, float z) const noexcept;
    // The cell's centre as (x, z).
    float2 CellToWorld(uint32_t nLevel, int32_t nColumn, int32_t nRow) const noexcept;
    // A clearance in cells of the level: half a cell rounds down.
    int32_t Need(uint32_t nLevel, float fClearance) const noexcept;

private:
    bool FindPathOnLevel(uint32_t nLevel, const Cell& start, const Cell& goal, float fClearance,
                         ARRAY<NAI::WayNode>& out);
    void RasterizeOnLevel(uint32_t nLevel, const float3 (&v)[3]);

    Level m_levels[kLevelCount];
    bool m_bBuilt = false;
    CWavePathFinder* m_pPathFinder = nullptr;
    ARRAY<NAI::WayNode> m_scratchPath;
};

} // namespace AI
