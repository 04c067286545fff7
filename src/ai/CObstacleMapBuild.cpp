// Building the island map: the island meshes drawn into every level, then
// the distances spread outward from the land.
#include "ai/CObstacleMap.h"

#include "core/Logger.h"
#include "render/CAPID3D.h"
#include "world/CAbstract3DObject.h"
#include "world/IslandTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AI {

namespace {

constexpr const char* kMapLog = "AI\\ObstacleMap";
constexpr uint32_t kReadOnlyLock = 0x10000000;
constexpr float kSpreadReach = 500.0f;  // world units the distances are spread to

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// R/2 + floor(q), kept inside the int range.
int64_t CellFloor(uint32_t nHalf, float q)
{
    // Clamped before the cast, which is undefined for values beyond the integer's range. The clamp
    // does not stop NaN, so q has to be a number.
    return int64_t(nHalf) + int64_t(std::floor(std::clamp(double(q), -1.0e9, 1.0e9)));
}

// Twice the signed area of the triangle a, b, p on the ground plane. The sign tells on which side
// of the edge from a to b the point lies; zero means on its line.
double Cross(double ax, double az, double bx, double bz, double px, double pz)
{
    return (bx - ax) * (pz - az) - (bz - az) * (px - ax);
}

// The locks of one subset's buffers, released in order: vertices, then indices.
class SubsetLock {
public:
    // An early return leaves pointers null, which is how IsLocked and the destructor learn what
    // was obtained. The subset is held by reference and has to outlive the lock.
    explicit SubsetLock(const IslandMeshSubset& subset) : m_subset(subset)
    {
        // Widened first, as twice a large count can overflow 32 bits and pass for a small size.
        const uint64_t indexBytes = uint64_t(subset.dwIndexCount) * sizeof(uint16_t);
        if (!g_pAPI3D || !subset.pVertexBuffer || !subset.pIndexBuffer || subset.dwVertexBufferBytes == 0 ||
            indexBytes == 0 || indexBytes > UINT32_MAX)
            return;
        g_pAPI3D->LockVertexBuffer(subset.pVertexBuffer, 0, subset.dwVertexBufferBytes, &m_pVertices, kReadOnlyLock);
        if (!m_pVertices)
            return;
        g_pAPI3D->LockIndexBuffer(subset.pIndexBuffer, 0, uint32_t(indexBytes), &m_pIndices, kReadOnlyLock);
    }
    ~SubsetLock()
    {
        // A pointer is set only after the constructor has found g_pAPI3D. Each buffer is released
        // on its own, so a failed index lock still frees the vertices.
        if (m_pVertices)
            g_pAPI3D->UnlockVertexBuffer(m_subset.pVertexBuffer, &m_pVertices);
        if (m_pIndices)
            g_pAPI3D->UnlockIndexBuffer(m_subset.pIndexBuffer, &m_pIndices);
    }
    SubsetLock(const SubsetLock&) = delete;
    SubsetLock& operator=(const SubsetLock&) = delete;

    bool IsLocked() const { return m_pVertices && m_pIndices; }
    const uint8_t* Vertices() const { return static_cast<const uint8_t*>(m_pVertices); }
    const uint16_t* Indices() const { return static_cast<const uint16_t*>(m_pIndices); }

private:
    const IslandMeshSubset& m_subset;
    void* m_pVertices = nullptr;
    void* m_pIndices = nullptr;
};

} // namespace

void CObstacleMap::Build()
{
    const std::vector<IslandTriangleSource>& islands = IslandTriangles::GetList();
    if (islands.empty())
        return;
    // Neither drawing nor spreading raises a cell's value, so land from an earlier build would
    // stay without this.
    Clear();
    for (const IslandTriangleSource& island : islands) {
        if (!island.pIsland || !island.bHasMesh)
            continue;
        const float4x3 mxWorld = island.pIsland->GetWorldMatrix();
        for (const IslandMeshSubset& subset : island.subsets) {
            const SubsetLock lock(subset);
            if (!lock.IsLocked()) {
                Logger::Instance().Log(Logger::Error, kMapLog, __LINE__,
                                       "island mesh subset (%u triangles) could not be read; left out of the map",
                                       subset.dwTriangleCount);
                continue;
            }
            const uint32_t nSkipped = RasterizeSubset(subset, mxWorld, lock.Vertices(), subset.dwVertexBufferBytes,
                                                      lock.Indices(), subset.dwIndexCount);
            if (nSkipped)
                Logger::Instance().Log(Logger::Error, kMapLog, __LINE__,
                                       "%u of %u island triangles index beyond their buffers; left out of the map",
                                       nSkipped, subset.dwTriangleCount);
            // One readable subset is enough to count the map as built, even if some of its
            // triangles were skipped.
            m_bBuilt = true;
        }
    }
    // Spreading waits until the islands are drawn: it runs once per level, and land added
    // afterwards would have no distances around it.
    for (uint32_t i = 0; i < kLevelCount; ++i)
        SpreadDistances(i);
}

uint32_t CObstacleMap::RasterizeSubset(const IslandMeshSubset& subset, const float4x3& mxWorld,
                                       const uint8_t* pVertices, uint32_t dwVertexBytes, const uint16_t* pIndices,
                                       uint32_t dwIndexCount)
{
    uint32_t nSkipped = 0;
    // Index plus base vertex picks the vertex, and the 12 bytes at its offset are its position.
    // The range check runs in 64 bits: vertex 10 with stride 32 and no stream offset starts at
    // byte 320 and needs a buffer of at least 332. A negative vertex, one past the end or a
    // position that is not finite drops the triangle.
    const auto readVertex = [&](uint64_t nIndexSlot, float3& out) {
        const int64_t nVertex = int64_t(pIndices[nIndexSlot]) + subset.nBaseVertex;
        if (nVertex < 0)
            return false;
        const uint64_t offset = uint64_t(nVertex) * subset.dwStride + subset.dwStreamOffset;
        if (offset + sizeof(float) * 3 > dwVertexBytes)
            return false;
        float p[3];
        std::memcpy(p, pVertices + offset, sizeof p);
        out = TransformPoint(float3{p[0], p[1], p[2]}, mxWorld);
        return IsFinite(out);
    };
    for (uint32_t t = 0; t < subset.dwTriangleCount; ++t) {
        const uint64_t nFirst = uint64_t(subset.dwFirstIndex) + uint64_t(t) * 3;
        // With 12 indices, triangles 0 to 3 fit and triangle 4 does not; if the subset claims 6
        // triangles, two are counted as skipped. A null buffer skips them all on the first turn.
        if (!pIndices || !pVertices || nFirst + 3 > dwIndexCount) {
            nSkipped += subset.dwTriangleCount - t;  // every later triangle lies beyond too
            break;
        }
        float3 v[3];
        if (readVertex(nFirst, v[0]) && readVertex(nFirst + 1, v[1]) && readVertex(nFirst + 2, v[2]))
            RasterizeTriangle(v[0], v[1], v[2]);
        else
            ++nSkipped;
    }
    return nSkipped;
}

void CObstacleMap::RasterizeTriangle(const float3& a, const float3& b, const float3& c)
{
    // Tested here too for callers that bring their own corners, because NaN would otherwise reach
    // the integer cast in CellFloor.
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return;
    if (a.y < 0.0f && b.y < 0.0f && c.y < 0.0f)
        return;  // wholly under water
    const float3 v[3] = {a, b, c};
    for (uint32_t i = 0; i < kLevelCount; ++i)
        RasterizeOnLevel(i, v);
}

void CObstacleMap::RasterizeOnLevel(uint32_t nLevel, const float3 (&v)[3])
{
    Level& level = m_levels[nLevel];
    if (level.m_nRows == 0 || level.m_nColumns == 0 || level.m_cells.empty())
        return;
    const float fCellX = GetCellSizeX(nLevel);
    const float fCellZ = GetCellSizeZ(nLevel);
    int64_t minRow = INT64_MAX, maxRow = INT64_MIN, minColumn = INT64_MAX, maxColumn = INT64_MIN;
    for (const float3& p : v) {
        // Centres sit on whole cells, so a corner at 2.3 lies between centres 2 and 3 and both
        // join the box. The box is then cut to the grid, which leaves an empty range for a
        // triangle wholly outside.
        const int64_t row = CellFloor(level.m_nRows / 2, p.z / fCellZ);
        const int64_t column = CellFloor(level.m_nColumns / 2, p.x / fCellX);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row + 1);
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column + 1);
    }
    minRow = std::max<int64_t>(minRow, 0);
    minColumn = std::max<int64_t>(minColumn, 0);
    maxRow = std::min<int64_t>(maxRow, level.m_nRows - 1);
    maxColumn = std::min<int64_t>(maxColumn, level.m_nColumns - 1);
    for (int64_t r = minRow; r <= maxRow; ++r) {
        for (int64_t c = minColumn; c <= maxColumn; ++c) {
            // The y of this pair holds the world z.
            const float2 centre = CellToWorld(nLevel, int32_t(c), int32_t(r));
            const double d1 = Cross(v[0].x, v[0].z, v[1].x, v[1].z, centre.x, centre.y);
            const double d2 = Cross(v[1].x, v[1].z, v[2].x, v[2].z, centre.x, centre.y);
            const double d3 = Cross(v[2].x, v[2].z, v[0].x, v[0].z, centre.x, centre.y);
            // Either winding is accepted. A centre exactly on an edge gives zero for it and counts
            // as inside.
            const bool bInside = (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
            if (bInside)
                level.m_cells[size_t(r) * level.m_nColumns + size_t(c)] = kIsland;
        }
    }
}

void CObstacleMap::SpreadDistances(uint32_t nLevel)
{
    if (nLevel >= kLevelCount)
        return;
    Level& level = m_levels[nLevel];
    const float fCell = (GetCellSizeX(nLevel) + GetCellSizeZ(nLevel)) * 0.5f;
    if (fCell <= 0.0f || level.m_cells.empty())
        return;
    // This gives 10, 5, 3, 1 and 1 passes for levels 0 to 4. Toward lower rows the distances gain
    // one row per pass, so 10 passes on level 0 reach 500 units that way; toward higher rows a
    // single pass can carry them further.
    const int32_t nPasses = int32_t(std::ceil(kSpreadReach / fCell));
    const uint32_t nRows = level.m_nRows;
    const uint32_t nColumns = level.m_nColumns;
    uint8_t* pCells = level.m_cells.data();
    for (int32_t pass = 0; pass < nPasses; ++pass) {
        for (uint32_t r = 0; r < nRows; ++r) {
            uint8_t* pRow = pCells + size_t(r) * nColumns;
            const uint32_t rFirst = r > 0 ? r - 1 : 0;
            const uint32_t rLast = r + 1 < nRows ? r + 1 : r;
            for (uint32_t c = 0; c < nColumns; ++c) {
                const uint8_t v = pRow[c];
                // Open water has nothing to pass on, and 255 + 1 would wrap to 0, which means
                // land.
                if (v == kOpenWater)
                    continue;
                const uint8_t next = uint8_t(v + 1);
                const uint32_t cFirst = c > 0 ? c - 1 : 0;
                const uint32_t cLast = c + 1 < nColumns ? c + 1 : c;
                // Lowered in place: later cells of this pass build on it.
                for (uint32_t nr = rFirst; nr <= rLast; ++nr) {
                    uint8_t* pNeighbours = pCells + size_t(nr) * nColumns;
                    // Diagonal neighbours count as one cell away too. Values are only lowered, so
                    // land stays 0 and a cell between two islands keeps the smaller distance.
                    for (uint32_t nc = cFirst; nc <= cLast; ++nc)
                        if (pNeighbours[nc] > next)
                            pNeighbours[nc] = next;
                }
            }
        }
    }
}

} // namespace AI
