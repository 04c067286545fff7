// Reads arbitrary text as a vessel's description with the bridge's kinds
// known (cabin, radar antenna, searchlight socket, torpedo sight): hangs the
// components, switches the cabin's detail both ways, poses its instruments,
// turns and hides the antennas, fires a flare, saves and restores the bridge
// and releases it all; ASan and UBSan catch what goes wrong, and no
// instrument may be handed a number that is not finite.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/SignalFlareRecord.h"
#include "weapons/CTorpedoSight.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Aborting makes the fuzzer keep the input as a crash, which a plain return would not.
void CabinFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

// Flips the hiding, animates one step, then stops the turning and animates three more. The step
// may be zero or negative, and both the weight and the hide position must still come out finite.
void ExerciseAntenna(CNavalRadarAntenna& antenna, float fStep)
{
    antenna.mHide = !antenna.mHide;
    antenna.Animate(fStep);
    antenna.mStop = true;
    antenna.Animate(fStep * 3.0f);
    CabinFuzzCheck(std::isfinite(antenna.mRotationAniWeight) && std::isfinite(antenna.GetHidePosition()));
}

void ExerciseCabin(CNavalCabin& cabin, float fStep)
{
    // High, low and high again crosses the switch in both directions and leaves the cabin in high
    // detail for the checks below.
    for (bool bHigh : {true, false, true}) {
        cabin.SetHighDetail(bHigh);
        cabin.UpdateInstruments();
    }
    for (const CNavalCabin::Compass& c : cabin.compass)
        CabinFuzzCheck(std::isfinite(cabin.CompassPosition(c)));
    // A wheel is checked only with a section and a finite max_angle, since a limit that is not
    // finite can come straight from the text.
    for (const CNavalCabin::SteeringWheel& w : cabin.steering_wheel)
        if (w.m_pSection && std::isfinite(w.max_angle))
            CabinFuzzCheck(std::isfinite(CNavalCabin::WheelPosition(w)));
    for (const CNavalCabin::Tachometer& t : cabin.tachometer)
        if (t.m_pSection)
            CabinFuzzCheck(std::isfinite(CNavalCabin::TachometerPosition(*t.m_pSection)));
    if (CNavalRadarAntenna* pAntenna = cabin.GetRadarAntenna())
        ExerciseAntenna(*pAntenna, fStep);
    cabin.fireSignalFlare();
    cabin.SetFocus(true);
    // The sight gets the subfocus while the cabin has the focus, and loses it before the cabin
    // does.
    cabin.SetSubfocusedObject(cabin.GetTorpedoSight());
    cabin.SetSubfocusedObject(nullptr);
    cabin.SetFocus(false);
    (void)cabin.GetCameraBottomConstraint();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    cabin.TransferState(&state);
    // The same state is turned round, so loading reads exactly what was just saved.
    state.SetDirection(SaveLoadSystem::State::Load);
    cabin.TransferState(&state);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initialiser runs once per process, so all inputs share these registrations.
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        CTorpedoSight::RegisterKind();
        SignalFlareLaunch::Register([](const SignalFlareRecord&, const float3&, const float3&) {});
        return true;
    }();
    (void)s_bReady;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pVessel = new CNavalObject();
    // The input has no terminating zero, so it is copied; c_str() then ends the text at the first
    // zero byte. An odd length selects the low-detail mark.
    const std::string text(reinterpret_cast<const char*>(data), size);
    pVessel->LoadFromString(text.c_str(), EDAX_MODE_INLINE, size % 2 ? CNavalCabin::kLowDetailMark : 0);
    pVessel->AttachComponents();
    pRoot->AttachChild(pVessel);
    // The first byte, read as signed, gives a step from -8 to 7.9375; 0xF0, for example, is -16
    // and gives -1. Empty input takes 0.1.
    const float fStep = size ? static_cast<float>(static_cast<int8_t>(data[0])) / 16.0f : 0.1f;
    for (CNavalComponent* pComponent : pVessel->GetComponentList()) {
        if (auto* pCabin = dynamic_cast<CNavalCabin*>(pComponent))
            ExerciseCabin(*pCabin, fStep);
        if (auto* pAntenna = dynamic_cast<CNavalRadarAntenna*>(pComponent))
            ExerciseAntenna(*pAntenna, fStep);
        if (auto* pSocket = dynamic_cast<CNavalSearchlightSocket*>(pComponent)) {
            SaveLoadSystem::State state(SaveLoadSystem::State::Save);
            pSocket->TransferState(&state);
        }
    }
    // After the single parts the vessel as a whole is switched, focused and run through one scene
    // update.
    pVessel->SetHighDetailCabinMode(true);
    pVessel->SetFocusOnCabin();
    CurrentFrame().fRealTime += 0.1f;
    pRoot->AdvanceClock();
    pRoot->UpdateScene();
    pVessel->SetHighDetailCabinMode(false);
    (void)pVessel->SaveToString(EDAX_MODE_INLINE);
    // The vessel hangs under the root and is not released separately.
    pRoot->Release();
    return 0;
}
