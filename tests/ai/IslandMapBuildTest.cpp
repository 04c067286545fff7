// Building the island map from island meshes registered beside the world's
// island list, read back through real vertex and index buffers.
#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"
#include "world/CAbstract3DObject.h"
#include "world/IslandTriangles.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include <memory>
#include <vector>

namespace {

using AI::CObstacleMap;

// An island placed by a fixed world matrix.
class PlacedIsland : public CAbstract3DObject {
public:
    explicit PlacedIsland(const float3& vPosition) : m_mxWorld(float4x3::Identity())
    {
        m_mxWorld.SetTranslation(vPosition);
    }
    float4x3 GetWorldMatrix() const override { return m_mxWorld; }

private:
    float4x3 m_mxWorld;
};

// Vertices of 20 bytes: a position, then a texture coordinate.
struct MeshVertex {
    float x, y, z, u, v;
};

// Islands reach Build through the static IslandTriangles registry. In the map's cells 0 is land
// and 255 is untouched open water; the 1 beside a shore comes from the spreading that follows the
// drawing.
class IslandMapBuildTest : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        // The registry outlives a test and holds subsets with buffers made through m_pApi, so it
        // is emptied before the base class takes the API down.
        IslandTriangles::Clear();
        Dx9ApiFixture::TearDown();
    }

    // A subset over freshly made buffers; the sizes are the buffers' own.
    IslandMeshSubset MakeSubset(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices,
                                uint32_t dwFirstIndex, uint32_t dwTriangleCount, uint32_t dwVertexCount)
    {
        IslandMeshSubset subset;
        subset.dwVertexBufferBytes = uint32_t(vertices.size() * sizeof(MeshVertex));
        subset.dwStride = sizeof(MeshVertex);
        subset.dwIndexCount = uint32_t(indices.size());
        subset.dwFirstIndex = dwFirstIndex;
        subset.dwTriangleCount = dwTriangleCount;
        subset.dwVertexCount = dwVertexCount;
        m_pApi->CreateVertexBuffer(subset.pVertexBuffer, subset.dwVertexBufferBytes, CAPID3D::kQuadAccessClass,
                                   vertices.data());
        m_pApi->CreateIndexBuffer(subset.pIndexBuffer, API3DIndexBuffer::kFormatIndex16, subset.dwIndexCount,
                                  CAPID3D::kQuadAccessClass, indices.data());
        return subset;
    }
    uint8_t CellAt(uint32_t nLevel, float x, float z) const
    {
        const CObstacleMap::Cell cell = m_map.WorldToCell(nLevel, x, z);
        return m_map.GetLevel(nLevel).GetCell(cell.nRow, cell.nColumn);
    }

    // A decoy square far west at vertices 0..3, the island's square of half
    // side 400 at vertices 4..7; the decoy's two triangles come first.
    static std::vector<MeshVertex> TwoSquares()
    {
        // The decoy shows up wrong reading: starting at index 0 instead of the subset's first
        // index, or leaving out the base vertex, would draw land there.
        return {{-30400, 5, -400, 0, 0}, {-29600, 5, -400, 0, 0}, {-29600, 5, 400, 0, 0}, {-30400, 5, 400, 0, 0},
                {-400, 5, -400, 0, 0},   {400, 5, -400, 0, 0},    {400, 5, 400, 0, 0},    {-400, 5, 400, 0, 0}};
    }

    AI::CWavePathFinder m_finder;
    CObstacleMap m_map;
};

TEST_F(IslandMapBuildTest, SubsetsAreReadFromTheirFirstIndexWithVerticesAnywhereInTheBuffer)
{
    // First index 6 skips the decoy's two triangles. The subset's count of 4 vertices is no upper
    // bound for its indices, which run from 4 to 7, so they must not be refused because of it.
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // Moved by 10000, the island spans x from 9600 to 10400, and the decoy would appear around
    // -20000.
    PlacedIsland island({10000, 0, 0});
    // Only the island's square, whose vertices lie past its own vertex count.
    IslandTriangles::Register(&island, {MakeSubset(TwoSquares(), indices, 6, 2, 4)});
    m_map.Init(&m_finder);
    m_map.Build();
    EXPECT_TRUE(m_map.IsBuilt());
    EXPECT_EQ(CellAt(0, 10000, 0), 0);
    EXPECT_EQ(CellAt(0, 10400, 400), 0);
    EXPECT_EQ(CellAt(0, 10450, 0), 1);       // spread after drawing
    EXPECT_EQ(CellAt(4, 10000, 0), 0);
    EXPECT_EQ(CellAt(0, -20000, 0), 255);    // the decoy, untouched
    // The point lies 50 off the shore at 10400, nearer than the 60 asked for.
    EXPECT_TRUE(m_map.IsPointBlocked(60.0f, 10450, 0));
    ARRAY<NAI::WayNode> path;
    // The straight line between the two ends runs through the island, so the path has to bend
    // round it.
    EXPECT_TRUE(m_map.FindPath(path, 60.0f, 10000, -1500, 10000, 1500));
    for (const NAI::WayNode& node : path)
        EXPECT_FALSE(m_map.IsPointBlocked(60.0f, node.m_vPosition.x, node.m_vPosition.z));
}

TEST_F(IslandMapBuildTest, TrianglesIndexingBeyondTheirBuffersAreLeftOutAndLogged)
{
    // In the first case triangle 4, 5, 6 is drawn and the one with 60000 dropped. In the second,
    // five triangles from index 3 would need 15 indices and three are left, so one is drawn. With
    // base -4, indices 8, 9, 10 become 4, 5, 6, while 0, 2, 3 fall below 0. With base 6 both
    // triangles reach vertex 8, past the last one, 7.
    const struct {
        const char* pszWhat;
        std::vector<uint16_t> indices;
        uint32_t dwFirst, dwTriangles;
        int32_t nBaseVertex;
        bool bIslandDrawn, bDecoyDrawn;
    } cases[] = {
        {"vertex past the end", {4, 5, 6, 4, 6, 60000}, 0, 2, 0, true, false},
        {"triangles past the indices", {4, 6, 7, 4, 5, 6}, 3, 5, 0, true, false},
        {"first index past the end", {4, 5, 6, 4, 6, 7}, 60, 2, 0, false, false},
        {"base vertex below 0", {8, 9, 10, 0, 2, 3}, 0, 2, -4, true, false},
        {"base vertex past the end", {0, 1, 2, 0, 2, 3}, 0, 2, 6, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        testsupport::LogCapture log;
        PlacedIsland island({0, 0, 0});
        IslandMeshSubset subset = MakeSubset(TwoSquares(), c.indices, c.dwFirst, c.dwTriangles, 8);
        subset.nBaseVertex = c.nBaseVertex;
        IslandTriangles::Register(&island, {subset});
        CObstacleMap map;
        map.Init(&m_finder);
        map.Build();
        EXPECT_TRUE(map.IsBuilt());
        const auto cell = [&map](float x, float z) {
            const CObstacleMap::Cell at = map.WorldToCell(0, x, z);
            return map.GetLevel(0).GetCell(at.nRow, at.nColumn);
        };
        // This point lies in triangle 4, 5, 6, the half of the square where x is greater than z,
        // so it shows whether that triangle was drawn.
        EXPECT_EQ(cell(300, -100) == 0, c.bIslandDrawn);
        EXPECT_EQ(cell(-30000, 0) == 0, c.bDecoyDrawn);
        EXPECT_TRUE(log.Contains("beyond their buffers"));
        // The island is local to this pass and was registered by address, so the registry has to
        // be emptied before the next pass.
        IslandTriangles::Clear();
    }
}

TEST_F(IslandMapBuildTest, UnreadableOrMissingMeshesLeaveTheMapUnbuilt)
{
    const std::vector<uint16_t> indices = {4, 5, 6, 4, 6, 7};
    PlacedIsland island({0, 0, 0});
    PlacedIsland bare({5000, 0, 0});
    IslandMeshSubset oversized = MakeSubset(TwoSquares(), indices, 0, 2, 8);
    oversized.dwVertexBufferBytes += 20;  // more than the buffer holds: the lock refuses
    IslandMeshSubset noBuffers;
    noBuffers.dwTriangleCount = 4;
    testsupport::LogCapture log;
    IslandTriangles::RegisterWithoutMesh(&bare);
    IslandTriangles::Register(&island, {oversized, noBuffers});
    m_map.Init(&m_finder);
    m_map.Build();
    EXPECT_FALSE(m_map.IsBuilt());
    EXPECT_EQ(CellAt(0, 0, 0), 255);
    EXPECT_TRUE(log.Contains("could not be read"));
    // The map is cleared though: a build with islands starts from open water.
    m_map.RasterizeTriangle({-100, 1, -100}, {100, 1, -100}, {0, 1, 100});
    // The triangle drawn by hand covers the origin, so 255 there shows that Build wiped it
    // although no mesh could be read.
    m_map.Build();
    EXPECT_EQ(CellAt(0, 0, 0), 255);
}

TEST_F(IslandMapBuildTest, WithoutIslandsTheMapIsNeitherClearedNorBuilt)
{
    m_map.Init(&m_finder);
    m_map.RasterizeTriangle({-100, 1, -100}, {100, 1, -100}, {0, 1, 100});
    // With an empty registry Build leaves the cells as they are, so the triangle drawn by hand
    // stays.
    m_map.Build();
    EXPECT_FALSE(m_map.IsBuilt());
    EXPECT_EQ(CellAt(0, 0, 0), 0);
    EXPECT_EQ(CellAt(0, 0, 200), 255);  // not spread either
}

} // namespace
