// Reads arbitrary text as a vessel's description with the deck fittings'
// kinds known (doors, gun hatches, gadgets, range finders, rope-hung boats,
// catapults, cockpits), hangs them, then drives each with numbers taken from
// the input (NaN, infinities and huge values among them): hatch positions
// and steps, range-finder aims and turns, catapult turns and launches, boat
// hangings and forced moves, cockpit focus and radar marks. ASan and UBSan
// catch what goes wrong; no state may be handed a number that is not finite.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalCockpit.h"
#include "naval/CNavalCockpitRadar.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalGadget.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalPhysicsComponent.h"
#include "naval/CNavalPlaneCatapult.h"
#include "naval/CNavalRangeFinder.h"
#include "physics/PhysicsAPI.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

void FittingsFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

// The n-th of a few hostile numbers, or a float read from the input.
float NumberAt(const uint8_t* data, size_t size, size_t n)
{
    static const float kHostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, 0.0f, 1e-30f};
    if (size < 4 || n >= size)
        return kHostile[n % std::size(kHostile)];
    if (data[n] % 3 == 0)
        return kHostile[data[n] % std::size(kHostile)];
    float f = 0.0f;
    const size_t at = n % (size - 3);
    std::memcpy(&f, data + at, sizeof(f));
    return f;
}

void ExerciseHatch(CNavalCannonHatch& hatch, float a, float b)
{
    hatch.SwitchToStopped(a);
    FittingsFuzzCheck(hatch.GetOpening() >= 0.0f && hatch.GetOpening() <= 1.0f);
    FittingsFuzzCheck(std::isfinite(hatch.Open()));
    hatch.Animate(b);
    FittingsFuzzCheck(hatch.Close() >= 0.0f);
    hatch.Animate(a);
    FittingsFuzzCheck(std::isfinite(hatch.GetOpening()));
}

void ExerciseFinder(CNavalRangeFinder& finder, float a, float b)
{
    finder.RotateTo({a, b});
    FittingsFuzzCheck(std::isfinite(finder.GetAimDirection().x) && std::isfinite(finder.GetAimDirection().y));
    float fAngle = std::isfinite(a) ? std::fmod(a, 3.0f) : 0.0f;
    CNavalRangeFinder::TurnStep(fAngle, b, std::fabs(a));
    finder.Park();
}

void ExerciseCatapult(CNavalPlaneCatapult& catapult, float a, float b)
{
    catapult.AttachPlane(nullptr);
    catapult.SetRailLength(a);
    catapult.RotateLeft();
    for (int i = 0; i < 4; ++i)
        catapult.Animate(b);
    catapult.Shoot();
    catapult.Animate(a);
    catapult.Animate(b);
    catapult.Park();
    catapult.Animate(b);
    FittingsFuzzCheck(!std::isnan(catapult.GetShootPosition()));
}

void ExerciseCockpit(CNavalCockpit& cockpit, CNavalObject& vessel, float a, float b)
{
    cockpit.SetFocus(true);
    cockpit.SetFocus(false);
    using CRadar = CNavalCockpit::CDevice::CRadar;
    CRadar::Mark mark;
    const float4x3 own(float3{a, 0.0f, b}, float3{0.0f, 1.0f, 0.0f}, float3{b, 0.0f, a}, vessel.GetPosition());
    if (CRadar::MarkOf(own, {a, b, a}, float3x3::Identity(), std::fabs(b), std::fabs(a), mark))
        FittingsFuzzCheck(!std::isnan(mark.fObjectRadius));
    (void)CRadar::OwnMark(a, b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        PhysicsAPI::Instance().Init();
        CNavalDoor::RegisterKind();
        CNavalCannonHatch::RegisterKind();
        CNavalGadget::RegisterKind();
        CNavalRangeFinder::RegisterKind();
        CNavalPhysicsComponent::RegisterKind();
        CNavalPlaneCatapult::RegisterKind();
        CNavalCockpit::RegisterKind();
        return true;
    }();
    (void)s_bReady;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pVessel = new CNavalObject();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Read as a vessel's description file is: its hull parts hung on it.
    XmlDocument doc;
    doc.ParseText(text.c_str());
    pVessel->LoadXml(doc);
    pRoot->AttachChild(pVessel);
    const float a = NumberAt(data, size, 0);
    const float b = NumberAt(data, size, 1);
    for (CNavalComponent* pComponent : pVessel->GetComponentList()) {
        if (auto* pHatch = dynamic_cast<CNavalCannonHatch*>(pComponent))
            ExerciseHatch(*pHatch, a, b);
        if (auto* pDoor = dynamic_cast<CNavalDoor*>(pComponent)) {
            pDoor->Open();
            pDoor->Close();
        }
        if (auto* pFinder = dynamic_cast<CNavalRangeFinder*>(pComponent))
            ExerciseFinder(*pFinder, a, b);
        if (auto* pCatapult = dynamic_cast<CNavalPlaneCatapult*>(pComponent))
            ExerciseCatapult(*pCatapult, a, b);
        if (auto* pCockpit = dynamic_cast<CNavalCockpit*>(pComponent))
            ExerciseCockpit(*pCockpit, *pVessel, a, b);
    }
    pVessel->SetPosition({0.0f, 0.0f, 10.0f});
    CurrentFrame().fRealTime += 0.1f;
    pRoot->AdvanceClock();
    pRoot->UpdateScene();
    (void)pVessel->SaveToString(EDAX_MODE_INLINE);
    pRoot->Release();
    return 0;
}
