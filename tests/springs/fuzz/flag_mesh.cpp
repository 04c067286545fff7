// Reads arbitrary bytes as a flag mesh (the seed is a flag mesh made here,
// see FuzzSeedPatch.h), loads it as a flag's shared data without a graphics
// device and plays a flag on it; ASan and UBSan catch what goes wrong.
#include "SpringFuzzFrames.h"

#include "../FlagMeshes.h"
#include "../../scene/fuzz/FuzzSeedPatch.h"

#include "springs/CFlagSharedAnimationData.h"
#include "springs/CFlagVQ.h"

#include "core/Logger.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static const std::vector<uint8_t> s_seed = [] {
        XMesh mesh = flagtest::MakeFlagMesh({"cloth", "wave_bs01", "wave_bs02"});
        flagtest::AddFlagAnimation(mesh, "wave", {{"wave_bs01"}, {"wave_bs02", "wave_bs01"}, {}});
        std::vector<uint8_t> bytes;
        mesh.SaveToMemory(bytes);
        return bytes;
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    XMesh mesh;
    mesh.LoadFromMemory(input.data(), input.size(), "fuzz.vq");
    CFlagSharedAnimationData shared;
    CFlagSharedAnimationData::CFlagLevel level;
    level.level_ani_float = "wave";
    level.level_hi = 1.0f;
    shared.m_aLevels.Add(level);
    shared.LoadMesh(mesh);
    CFlagVQ flag;
    flag.SetSharedData(&shared);
    flag.m_fWindStrength = 2.0f;
    RunSpringFrames(flag, 0.3f);
    return 0;
}
