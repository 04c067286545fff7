// Reads arbitrary bytes three ways: as a searchlight's description (then
// switches it, lights, dies, saves and restores it), as a signal flare's
// description flown to the sea, and as peers' aim points; ASan and UBSan
// catch what goes wrong, and no aim or flight may leave the finite numbers.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/XmlDocument.h"
#include "naval/SignalFlareRecord.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/SignalFlareObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Aborting turns a failed check into a crash, so the fuzzer stops and keeps the input; unlike
// assert, this also works with NDEBUG set.
void LightFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExerciseLight(CRootObject& root, const std::string& sText)
{
    auto* pLight = CSearchlightObject::Create();
    pLight->LoadFromString(sText.c_str(), EDAX_MODE_INLINE, 0);
    root.AttachChild(pLight);
    pLight->Enable();
    pLight->UseHiPolyMesh();
    pLight->LightVessels();
    pLight->StartDying();
    // Twenty seconds of game time pass here, in steps of 5, after StartDying, so the checks and
    // the save below see a light whose death has already begun.
    for (int i = 0; i < 4; ++i) {
        CurrentFrame().fGameTime += 5.0f;
        pLight->Update(float4x3::Identity());
    }
    LightFuzzCheck(IsFinite(pLight->GetLightDirection()) && std::isfinite(pLight->GetBeamScale()));
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pLight->TransferState(&state);
    // One state object serves both ways: the light reads back what it has just written.
    state.SetDirection(SaveLoadSystem::State::Load);
    pLight->TransferState(&state);
    (void)pLight->GetCameraLocator();
    pLight->UseLoPolyMesh();
    pLight->Release();
}

void ExerciseAim(CRootObject& root, const uint8_t* data, size_t size)
{
    auto* pLight = CSearchlightObject::Create();
    root.AttachChild(pLight);
    // An aim point takes 12 bytes, three floats, and a shorter tail is left unread: 30 bytes give
    // two aims and drop 6, while 11 bytes give none.
    for (size_t i = 0; i + 12 <= size; i += 12) {
        float3 p;
        // Copying the bytes avoids a misaligned float read and lets any bit pattern through, NaN
        // and infinity included.
        std::memcpy(&p, data + i, sizeof(p));
        pLight->ApplyReplicatedAim(p);
        LightFuzzCheck(IsFinite(pLight->GetTurret()->GetTargetDirection()));
    }
    pLight->Release();
}

void ExerciseFlare(const std::string& sText)
{
    SignalFlareRecord flare;
    flare.LoadFromString(sText.c_str(), EDAX_MODE_INLINE, 0);
    ObjectPtr flying(SignalFlareObject::Fire(flare, {0.0f, 5.0f, 0.0f}, {3.0f, 0.0f, 1.0f}));
    // At most 600 steps of half a second, 300 seconds of flight. The pointer is asked anew before
    // each step because the root's update can end the flare.
    for (int i = 0; i < 600 && flying.Get(); ++i) {
        CurrentFrame().fGameTime += 0.5f;
        CurrentFrame().fStep = 0.5f;
        auto* pFlare = static_cast<SignalFlareObject*>(flying.Get());
        LightFuzzCheck(IsFinite(pFlare->GetFlightPosition()) && IsFinite(pFlare->GetFlightVelocity()));
        CRootObject::Current()->Update(float4x3::Identity());
    }
    if (CAbstract3DObject* pLeft = flying.Get())
        pLeft->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bReady;
    FrameValues& frame = CurrentFrame();
    frame.bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    frame.Bind(*pRoot);
    // The frame values outlive one call, so the clock goes back to 0 here; otherwise an input's
    // result would depend on the inputs run before it.
    frame.fGameTime = 0.0f;
    frame.fStep = 0.1f;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ExerciseLight(*pRoot, text);
    ExerciseAim(*pRoot, data, size);
    ExerciseFlare(text);
    pRoot->Release();
    frame.Unbind();
    return 0;
}
