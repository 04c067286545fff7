// Reads arbitrary text as a wreck stub's description, throws it from a pose
// taken from the bytes and lets it fly, smoke and sink for a few frames;
// ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "physics/PhysicsAPI.h"
#include "world/CRootObject.h"
#include "world/CStubObject.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

float FloatAt(const uint8_t* data, size_t size, size_t at)
{
    float f = 0.0f;
    if (at + 4 <= size)
        std::memcpy(&f, data + at, 4);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        PhysicsAPI::Instance().Init();
        return true;
    }();
    (void)s_bReady;
    FrameValues& frame = CurrentFrame();
    frame.bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    frame.Bind(*pRoot);
    frame.fStep = 0.1f;
    auto* pStub = new CStubObject();
    const std::string text(reinterpret_cast<const char*>(data), size);
    pStub->LoadFromString(text.c_str());
    const float3 vcAt{FloatAt(data, size, 0), FloatAt(data, size, 4), FloatAt(data, size, 8)};
    pStub->Launch(MatrixFromAngles(FloatAt(data, size, 12), 0.0f, 0.0f, vcAt), FloatAt(data, size, 16),
                  float3{FloatAt(data, size, 20), 0.0f, 0.0f});
    if (!pStub->GetParent())
        pRoot->AttachChild(pStub);
    for (int i = 0; i < 4; ++i) {
        frame.fRealTime += 0.1f;
        pRoot->AdvanceClock();
        PhysicsAPI::Instance().Step(pRoot->Clock().fTime);
        pRoot->UpdateScene();
    }
    pRoot->Release();
    frame.Unbind();
    return 0;
}
