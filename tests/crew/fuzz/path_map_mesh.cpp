// Arbitrary bytes as a path-map mesh file: whatever the mesh reader keeps
// is posed into nodes and built into a walk graph, which is then asked for
// routes between its nodes; ASan and UBSan catch what goes wrong.
#include "core/Logger.h"
#include "crew/CPathMap.h"
#include "crew/PathMapMesh.h"
#include "scene/XMesh.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    XMesh mesh;
    if (!mesh.LoadFromMemory(data, size, "fuzz.vq"))
        return 0;
    const auto pMap = BuildPathMap(mesh);
    CPathMap& map = *pMap;
    const auto n = int32_t(map.GetNodeCount());
    for (int32_t i = 0; i < n && i < 64; ++i) {
        if (CRoute* pRoute = map.FindRoute(0, i))
            pRoute->Release();
        if (CRoute* pRoute = map.FindRouteFromBelowDeck(i))
            pRoute->Release();
    }
    return 0;
}
