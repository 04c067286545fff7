// Feeds arbitrary effect sources through the Direct3D 10 effect back end on
// a real GL device: the load, its fallback for a missing source, the set-up
// of technique records and a pass drawn with values set by semantic. Without
// a display the inputs are read and nothing else happens.
#include "FuzzUserFolder.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/dx10/EffectBackEnd_dx10.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Session {
    FuzzUserFolder folder{"dx10_effect"};
    std::unique_ptr<gpu::Device> device;
    std::unique_ptr<EffectBackEnd_dx10> backEnd;

    Session()
    {
        if (!dxut::Init({"-windowed", "-width:32", "-height:32"}) || !dxut::CreateWindow("Korvane") ||
            !dxut::CreateDevice(true, 32, 32))
            return;
        device = gpu::Device::Create(32, 32);
        if (device)
            backEnd = std::make_unique<EffectBackEnd_dx10>(*device);
    }
    ~Session()
    {
        backEnd.reset();
        device.reset();
        dxut::Reset();
    }
};

Session& TheSession()
{
    static Session s_session;
    return s_session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Session& session = TheSession();
    if (!session.backEnd)
        return 0;
    const std::string path = (session.folder.Path() / "fuzz.fx").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    EffectFiles files;
    files.sSource = path.c_str();
    // Every other input names a missing source, which loads the default in its place.
    if (size % 2)
        files.sSource = (path + ".missing").c_str();
    EffectMacroList macros;
    macros.Add(EffectMacro{"USE_FOG", ""});
    RefPtr<API3DEffect> effect = session.backEnd->CreateEffect("fuzz", 0, macros, files);
    if (effect) {
        const float values[64] = {1.0f};
        effect->SetValueBySemantic("WATER_DATA", values, 16);
        effect->SetValueByName("fTime", values, 1);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t i = 0; i < passes && i < 4; ++i) {
            effect->BeginPass(i);
            effect->CommitChanges();
            effect->EndPass();
        }
        effect->End();
    }
    std::remove(path.c_str());
    return 0;
}
