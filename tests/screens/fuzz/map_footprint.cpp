// Reads arbitrary bytes as a map outline's mesh file and turns what loads
// into the map's flat shape: whatever the file claims, the shape never
// reads past the mesh's data and every index names one of its vertices.
#include "core/Logger.h"
#include "scene/XMesh.h"
#include "screens/MapFootprint.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_quiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_quiet;
    XMesh mesh;
    mesh.LoadFromMemory(data, size, "fuzz.vq");
    Gui::MapFootprint footprint;
    if (!Gui::BuildMapFootprint(mesh, "fuzz", footprint)) {
        if (!footprint.vertices.empty() || !footprint.indices.empty())
            std::abort();
        return 0;
    }
    if (footprint.indices.size() % 3 != 0)
        std::abort();
    for (uint32_t index : footprint.indices)
        if (index >= footprint.vertices.size())
            std::abort();
    return 0;
}
