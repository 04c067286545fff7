#pragma once
#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"

#include <gtest/gtest.h>

#include <memory>

namespace aitest {

// A map linked to its own path finder, all open water until a test draws islands.
class ObstacleMapFixture : public ::testing::Test {
protected:
    void SetUp() override { m_map.Init(m_pFinder.get()); }

    // A flat square island above the water, centre (x, z), half side h.
    void DrawSquare(float x, float z, float h, float y = 10.0f)
    {
        m_map.RasterizeTriangle({x - h, y, z - h}, {x + h, y, z - h}, {x + h, y, z + h});
        m_map.RasterizeTriangle({x - h, y, z - h}, {x + h, y, z + h}, {x - h, y, z + h});
    }
    void Spread()
    {
        for (uint32_t i = 0; i < AI::CObstacleMap::kLevelCount; ++i)
            m_map.SpreadDistances(i);
        m_map.SetBuilt(true);
    }
    uint8_t CellAt(uint32_t nLevel, float x, float z) const
    {
        const AI::CObstacleMap::Cell cell = m_map.WorldToCell(nLevel, x, z);
        return m_map.GetLevel(nLevel).GetCell(cell.nRow, cell.nColumn);
    }

    std::unique_ptr<AI::CWavePathFinder> m_pFinder = std::make_unique<AI::CWavePathFinder>();
    AI::CObstacleMap m_map;
};

} // namespace aitest
