// Physics-model descriptions from arbitrary XML built into bodies and joints
// and stepped: NaN or negative masses, zero quaternions, flat or tiny hulls,
// meshes with bad counts and indices are skipped or kept at defaults, never a
// crash.
#include "physics/PVQRecords.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <string>

namespace {

void PrepareFuzzPhysics()
{
    static const FuzzUserFolder s_folder("phys");
    static const bool s_bReady = [] {
        PhysicsAPI::Instance().Init();
        return true;
    }();
    (void)s_bReady;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzPhysics();
    const std::string text(reinterpret_cast<const char*>(data), size);
    PVQ::Container container;
    if (!PVQ::FromXmlText(container, text.c_str()) || container.vecModels.empty())
        return 0;
    CPhysModel model(3);
    model.BuildFromModel(container.vecModels.front());
    PhysicsAPI& api = PhysicsAPI::Instance();
    static float s_fTime = 1.0f;
    for (int i = 0; i < 3; ++i) {
        s_fTime += api.GetStep();
        api.Step(s_fTime);
    }
    (void)model.GetBounds();
    return 0;
}
