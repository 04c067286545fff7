// Reads arbitrary land-data chunks and searches the trees read; the seed is
// a built pair of trees (see FuzzSeedPatch.h).
#include "scene/XLandData.h"

#include "FuzzSeedPatch.h"

namespace {

// Builds three triangles into two search trees, one over positions and one over texture
// coordinates, and saves them once as the seed bytes. Each run combines its input with that seed,
// reads the result, probes the trees that came out and saves the land data again.
LANDFACE SeedFace(float x)
{
    LANDFACE face;
    face.m_Vertex0.m_vPosition = {x, 1, 0};
    face.m_Vertex1.m_vPosition = {x + 4, 2, 0};
    face.m_Vertex2.m_vPosition = {x, 3, 4};
    face.m_Vertex1.m_vTexCoord = {0.5f, 0};
    face.m_Vertex2.m_vTexCoord = {0, 0.5f};
    return face;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_seed = [] {
        ARRAY<LANDFACE> faces;
        // Faces start at x = 0, 5 and 10 and are 4 wide, so their x ranges do not meet.
        for (int i = 0; i < 3; ++i)
            faces.Add(SeedFace(float(i * 5)));
        XLandData land;
        land.m_bHasLand = 1;
        land.m_pFirstTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
        land.m_pSecondTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::TexCoord);
        std::vector<uint8_t> bytes;
        land.SaveToMemory(bytes);
        return bytes;
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    XLandData land;
    land.ReadFromMemory(input.data(), input.size());
    // As positions, the first three x values lie within the seed faces' ranges and -3 lies outside
    // them. A read may leave either tree null, hence the checks.
    for (float x : {0.5f, 6.0f, 11.0f, -3.0f}) {
        if (land.m_pFirstTree)
            land.m_pFirstTree->FindFace({x, 1.0f});
        if (land.m_pSecondTree)
            land.m_pSecondTree->FindFaceByTexCoord({x * 0.05f, 0.1f});
    }
    std::vector<uint8_t> again;
    land.SaveToMemory(again);
    return 0;
}
