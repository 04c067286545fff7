// Reads arbitrary bytes as an iceberg's or a tree branch's mesh file:
// naming the ice effect and measuring the branch end without reading past
// an object, a subset or its texture list.
#include "core/Logger.h"
#include "environment/CIcebergMesh.h"
#include "environment/TreeImpostor.h"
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
    if (!mesh.LoadFromMemory(data, size, "fuzz.vq"))
        return 0;
    StringA sTexture;
    TreeImpostor::FitsImpostor(mesh, sTexture);
    CIcebergMesh::MarkIceMaterial(mesh);
    return 0;
}
