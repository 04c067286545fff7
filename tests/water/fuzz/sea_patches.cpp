// Reads arbitrary bytes as a grid size, a projector quadrilateral with its
// horizon, regions (polygons and circles) and a frame-name pattern: every
// patch must name only cells of the grid, with its index range inside the
// pool, whatever the shape of the quadrilateral or the regions.
#include "core/Logger.h"
#include "core/StringA.h"
#include "render/TextureLoadParams.h"
#include "water/SeaGrid.h"
#include "water/SeaGridSurface.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatch.h"
#include "water/SeaPatchIndexPool.h"
#include "water/SeaProjector.h"
#include "water/Sea3Properties.h"
#include "water/TextureSequence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The harness drives the patch builders through shared state. It publishes a grid of 1 to 240
// cells a side, installs a FuzzSea as the current sea so that Check can look into its index pool,
// and fills the projector before building it. Then one input byte at a time selects an operation
// until the input runs out. A broken rule ends the process with abort, which the fuzzer records as
// a failing input. The current sea and the grid are cleared at the end, as the FuzzSea is a local.
class FuzzSea : public SeaGridSurface {
public:
    bool Init() override { return true; }
    void ReleaseResources() override {}
    const SeaProperties& GetSeaProperties() const override { return m_props; }
    SeaPatchIndexPool* GetPatchIndexPool() override { return &pool; }
    SeaPatchIndexPool pool;

private:
    Sea3Properties m_props;
};

struct Reader {
    const uint8_t* p;
    size_t n;

    // Past the end this yields 0 instead of failing, so a short input still fills the whole grid,
    // projector and polygon.
    uint8_t Byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    // A coordinate of the sea plane, coarse or fine.
    float Coord()
    {
        // Low byte first, then a third byte picks the scale: 2C 01 00 reads as 300, 2C 01 01 as
        // 3.0.
        const int16_t v = int16_t(Byte() | (Byte() << 8));
        return (Byte() & 1) ? float(v) * 0.01f : float(v);
    }
};

void Check(const SEA_PATCH* pPatch, const FuzzSea& sea)
{
    if (!pPatch)
        return;
    const SeaGridValues& grid = SeaGrid();
    if (pPatch->nTriangles == 0 || pPatch->nTriangles > grid.nGridTriangles)
        std::abort();
    // A first index of 0 with the full triangle count is taken as the whole grid, and its indices
    // are not looked up in the pool.
    if (pPatch->dwFirstIndex == 0 && pPatch->nTriangles == grid.nGridTriangles)
        return;
    // The sum is widened to 64 bits, so a huge first index cannot wrap round and pass.
    if (uint64_t(pPatch->dwFirstIndex) + 3ull * pPatch->nTriangles > sea.pool.GetUsed())
        std::abort();
    // The largest grid has 241 * 241 = 58081 vertices, which 16-bit indices can still name.
    const uint32_t nVertices = (grid.nGridX + 1) * (grid.nGridZ + 1);
    const uint16_t* pIndices = sea.pool.GetData() + pPatch->dwFirstIndex;
    for (uint32_t i = 0; i < 3 * pPatch->nTriangles; ++i)
        if (pIndices[i] >= nVertices)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    Reader in{data, size};
    FuzzSea sea;
    if (!PublishSeaGrid(1 + in.Byte() % 240, 1 + in.Byte() % 240))
        std::abort();
    SetCurrentSea3(&sea);
    SEA_PROJECTOR& proj = SeaProjector();
    for (float2& c : proj.vcCorners)
        c = {in.Coord(), in.Coord()};
    proj.vcEye = {in.Coord(), in.Coord()};
    proj.fHorizon = 5e-7f + float(in.Byte()) / 256.0f;
    BuildSeaProjector();
    while (in.n > 0) {
        const uint8_t op = in.Byte();
        if (op % 3 == 0) {
            float2 points[kMaxPolygonPoints];
            // The same byte gives operation and size: 9 means a polygon (9 % 3 = 0) of 9 / 3 = 3
            // points. Counts too small for a polygon are passed on purpose.
            const uint32_t count = op / 3 % (kMaxPolygonPoints + 1);
            for (uint32_t i = 0; i < count; ++i)
                points[i] = {in.Coord(), in.Coord()};
            Check(BuildPolygonPatch(points, count).get(), sea);
        } else if (op % 3 == 1) {
            const float r = in.Coord();
            Check(BuildInsideCirclePatch(r).get(), sea);
            Check(BuildOutsideCirclePatch(r).get(), sea);
        } else {
            // Without a device a sequence only checks its pattern.
            std::string sPattern(reinterpret_cast<const char*>(in.p), std::min<size_t>(in.n, op / 3));
            // An empty pattern cannot stall the loop, because op itself has used a byte.
            in.p += sPattern.size(), in.n -= sPattern.size();
            TEXTURE_SEQUENCE seq;
            if (LoadTextureSequence(seq, 1.0f, StringA(sPattern.c_str()), TextureLoadParams()) != 0)
                std::abort();
        }
    }
    SetCurrentSea3(nullptr);
    ClearSeaGrid();
    return 0;
}
