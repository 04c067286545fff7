// Reads arbitrary bytes as an item set's ".itm" cache: a refused file
// leaves the set empty; an accepted one writes back the same bytes and its
// patches' ranges stay inside their vertices and indices.
#include "environment/LandItem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLandItem items;
    if (!items.DecodeItemCache(data, size)) {
        if (!items.GetPatches().empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = items.EncodeItemCache();
    if (written.size() != size || !std::equal(written.begin(), written.end(), data))
        std::abort();
    for (const auto& pPatch : items.GetPatches()) {
        if (pPatch->aVertexOffsets.back() != pPatch->aVertices.size() ||
            pPatch->aIndexOffsets.back() != pPatch->aIndices.size())
            std::abort();
        items.SelectPatchLod(*pPatch, float3(), float3());
    }
    items.BuildPatchCircleTree();
    items.CollectPatchesAt(0.0f, 0.0f);
    return 0;
}
