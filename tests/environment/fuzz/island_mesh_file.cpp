// Reads arbitrary bytes as an island's mesh file: whatever its objects
// hold, the terrain and vegetation reading ends without reading past a
// polygon or a vertex stream.
#include "core/Logger.h"
#include "environment/CIslandMesh.h"
#include "environment/IslandDesc.h"
#include "scene/XMesh.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    XMesh mesh;
    mesh.LoadFromMemory(data, size, "fuzz.vq");
    const IslandDesc desc;
    CIslandMesh island(desc);
    island.ReadIslandObjects(mesh);
    return 0;
}
