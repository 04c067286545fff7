// Draws island mesh subsets from bytes into the island map: subset headers
// with any first index, triangle count, stride, offset and base vertex over
// vertex and index data cut to exact size (so a read past either is caught),
// then queries the map with NaN, infinite and huge points and clearances.
#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"
#include "world/IslandTriangles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class IslandFuzzReader {
public:
    IslandFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    uint32_t Word() { return uint32_t(Byte()) | uint32_t(Byte()) << 8 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 24; }
    float Float()
    {
        switch (Byte() % 10) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        case 3: return 1e30f;
        case 4: return 0.0f;
        case 5: return float(int16_t(Word())) * 10.0f;
        default: return float(int8_t(Byte())) * 50.0f;
        }
    }
    std::vector<uint8_t> Bytes(size_t n)
    {
        n = std::min(n, m_size - m_pos);
        std::vector<uint8_t> out(m_pData + m_pos, m_pData + m_pos + n);
        m_pos += n;
        return out;
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

void IslandFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AI::CWavePathFinder s_finder;
    static AI::CObstacleMap s_map;
    static const bool s_bReady = (s_map.Init(&s_finder), true);
    (void)s_bReady;
    s_map.Clear();

    IslandFuzzReader in(data, size);
    for (int nSubset = in.Byte() % 4; nSubset >= 0; --nSubset) {
        IslandMeshSubset subset;
        subset.dwFirstIndex = in.Byte() % 2 ? in.Word() : in.Byte();
        subset.dwTriangleCount = in.Byte() % 2 ? in.Word() % 100000 : in.Byte();
        subset.dwStride = in.Byte() % 2 ? in.Word() : in.Byte();
        subset.dwStreamOffset = in.Byte() % 2 ? in.Word() : in.Byte() % 16;
        subset.nBaseVertex = int32_t(in.Byte() % 2 ? in.Word() : in.Byte());
        const std::vector<uint8_t> vertexBytes = in.Bytes(in.Byte() * 4u);
        std::vector<uint8_t> indexBytes = in.Bytes(in.Byte() * 2u);
        std::vector<uint16_t> indices(indexBytes.size() / 2);
        if (!indices.empty())
            std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
        float4x3 mxWorld = float4x3::Identity();
        if (in.Byte() % 2)
            mxWorld.SetTranslation({in.Float(), in.Float(), in.Float()});
        const uint32_t nSkipped =
            s_map.RasterizeSubset(subset, mxWorld, vertexBytes.empty() ? nullptr : vertexBytes.data(),
                                  uint32_t(vertexBytes.size()), indices.empty() ? nullptr : indices.data(),
                                  uint32_t(indices.size()));
        IslandFuzzCheck(nSkipped <= subset.dwTriangleCount);
    }
    s_map.RasterizeTriangle({in.Float(), in.Float(), in.Float()}, {in.Float(), in.Float(), in.Float()},
                            {in.Float(), in.Float(), in.Float()});
    s_map.SpreadDistances(3);
    s_map.SpreadDistances(4);
    s_map.SetBuilt(true);

    for (int nQuery = 0; nQuery < 4; ++nQuery) {
        const float fClearance = in.Float();
        const float x = in.Float(), z = in.Float();
        (void)s_map.IsPointBlocked(fClearance, x, z);
        const float2 free = s_map.FindFreePoint(fClearance, x, z);
        IslandFuzzCheck(std::isnan(x) || std::isnan(z) || std::isnan(free.x) == false);
        ARRAY<NAI::WayNode> path;
        const bool bFound = s_map.FindPath(path, fClearance, x, z, in.Float(), in.Float());
        IslandFuzzCheck(path.GetSize() <= AI::CWavePathFinder::kMaxNodes);
        for (const NAI::WayNode& node : path)
            IslandFuzzCheck(bFound && std::isfinite(node.m_vPosition.x) && std::isfinite(node.m_vPosition.z));
    }
    return 0;
}
