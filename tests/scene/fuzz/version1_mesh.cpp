// Reads arbitrary version-1 mesh files; the seed is a file made here with a
// skinned subset (see FuzzSeedPatch.h).
#include "scene/XMesh.h"

#include "core/Logger.h"

#include "../Version1Writer.h"
#include "FuzzSeedPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_seed = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        scenetest::Version1Writer w;
        w.U32(1).Str("MAIN").U32(1).Subset("steel_a", 3, 2, 3);
        w.Str("root").U32(1).Str("child").U32(0);
        w.U32(1).Str("Default").Str("").U32(1).F32(0).U32(1).Str("child");
        for (int i = 0; i < 16; ++i)
            w.F32(1.0f);
        return w.bytes;
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    XMesh mesh;
    if (mesh.LoadFromMemory(input.data(), input.size(), "fuzz")) {
        std::vector<uint8_t> again;
        mesh.SaveToMemory(again);
    }
    return 0;
}
