// Plants a tree field from arbitrary bytes: the first two choose the patch
// size and the rectangle, the rest is the square tree map; no patch reads
// past the map, the grid or the jitter tables.
#include "environment/TreeField.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const float fPatch = float(data[0]) * 0.5f;
    const float fEdge = float(data[1]) * 8.0f;
    IslandVegetationMap map;
    map.a = fEdge > 0.0f ? 1.0f / fEdge : 0.0f;
    map.e = map.a;
    map.vcUEdge = float2(fEdge, 0.0f);
    map.vcVEdge = float2(0.0f, fEdge * float(data[2]) / 64.0f);
    const size_t nTexels = (size - 3) / 4;
    const uint32_t nMap = uint32_t(std::sqrt(double(nTexels)));
    TreeField field(fPatch, &map);
    field.Plant(data + 3, nMap, [](float x, float z) { return std::sin(x) * z; });
    float afTrees[15 * 3];
    int32_t i = 0, j = 0;
    field.WorldToPatch(float(data[3]), float(data[4]), i, j);
    for (int layer = 0; layer < TreeField::kLayers; ++layer)
        field.EmitInstances(afTrees, layer, i, j);
    return 0;
}
