// Reads arbitrary stored collision records and runs the surface's queries on
// what loads. The seed is the record of a cube made here (see FuzzSeedPatch.h).
#include "scene/CCollisionSurface.h"
#include "scene/XCollisionSurface.h"
#include "scene/XLevel.h"

#include "core/Logger.h"

#include "FuzzSeedPatch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Gets valid bytes by the full route: the cube becomes a CCollisionSurface, which is stored into a
// record and saved to memory.
std::vector<uint8_t> MakeCollisionRecordSeed()
{
    XLevel level;
    XSubset& subset = *level.m_aSubsets.AddNew();
    XVertexStream& s = *subset.m_aStreams.AddNew();
    s.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    subset.m_nVertexCount = 8;
    s.m_aData.SetSize(8 * 12);
    std::memcpy(s.m_aData.GetData(), p, sizeof p);
    const uint32_t quads[] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 4, 7, 3, 1, 2, 6, 5, 3, 7, 6, 2, 0, 1, 5, 4};
    // Splits each quad into two triangles: the first, 0, 3, 2, 1, gives 0, 2, 3 and 0, 1, 2. Six
    // quads make 36 indices.
    for (uint32_t q = 0; q < 24; q += 4)
        for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u})
            subset.m_aIndices.Add(quads[q + k]);
    CCollisionSurface surface(level);
    XCollisionSurface stored;
    surface.Store(stored);
    std::vector<uint8_t> bytes;
    stored.SaveToMemory(bytes);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once, at the first input, and raises the log threshold before any record is read. Later
    // calls reuse the seed.
    static const std::vector<uint8_t> s_seed = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return MakeCollisionRecordSeed();
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    XCollisionSurface stored;
    if (stored.ReadFromMemory(input.data(), input.size()) != VQStruct::ReadResult::Ok)
        return 0;
    CCollisionSurface surface(stored);
    // A record can load and still give no sphere tree; the queries are skipped then.
    if (!surface.m_pSphereTree)
        return 0;
    ARRAY<CCollisionSurface::RAYHIT> hits;
    surface.IntersectRay(hits, {0, -1, 0}, {0.5f, 5, 0.5f});
    // The last argument is the square of the radius: 0.7 * 0.7 = 0.49.
    surface.IntersectSphere({0.5f, 0.5f, 0.5f}, 0.7f, 0.49f);
    // CollectPatch gets no radius as an argument, so the radius and its square are set here first
    // and have to agree: 2 and 4.
    CCollisionSurface::Patch().fRadius = 2.0f;
    CCollisionSurface::Patch().fRadiusSq = 4.0f;
    surface.CollectPatch(hits);
    XCollisionSurface again;
    surface.Store(again);
    return 0;
}
