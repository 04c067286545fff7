// Reads arbitrary text as an aircraft's description (deep trees, references
// that lead back to themselves, class ids nobody knows, hostile numbers),
// places it, runs its frames with and without a carrier, walks its flight
// states and turn table, writes it back in every mode and releases it;
// ASan and UBSan catch what goes wrong.
#include "aircraft/CAirPlane.h"
#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <string>

namespace {

struct FuzzFloor : IEnvironment {
    float GetFloorHeight() const override { return -60.0f; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static FuzzFloor s_floor;
    CurrentFrame().bInLogic = true;
    CurrentFrame().fStep = 0.5f;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pCarrier = new CAbstractInteractiveObject();
    pRoot->AttachChild(pCarrier);
    auto* pAirPlane = new CAirPlane();
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    doc.ParseText(text.c_str());
    doc.SetTransferMode(EDAX_MODE_INLINE);
    pAirPlane->LoadXml(doc);
    const float fValue = size ? static_cast<float>(static_cast<int8_t>(data[0])) * 4.0f : 100.0f;
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(float3{fValue, fValue, -fValue});
    pAirPlane->SetFlightTransform(mx);
    pRoot->AttachChild(pAirPlane);
    const ObjectPtr kept(pAirPlane);
    CurrentFrame().pEnvironment = size % 2 ? &s_floor : nullptr;
    pAirPlane->SetCarrier(pCarrier, size % 3 == 0);
    pAirPlane->SetFlightStatePhysical();
    pAirPlane->SetLookDistance(fValue, static_cast<int32_t>(size % 30));
    (void)pAirPlane->ApplyAccuracyFactor(fValue, static_cast<int32_t>(size % 40) - 5);
    if (SPlaneManual* pManual = pAirPlane->GetManual()) {
        StoreTurnSample(*pManual, fValue / 100.0f, {fValue, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        (void)LookupTurnTable(*pManual, fValue);
    }
    for (int i = 0; i < 3; ++i) {
        CurrentFrame().fRealTime += 0.5f;
        pRoot->AdvanceClock();
        pRoot->UpdateScene();
        pCarrier->signalUpdate.Emit();
    }
    // The frames may have removed it (under the floor, without a part or a manual).
    if (auto* pLeft = dynamic_cast<CAirPlane*>(kept.Get())) {
        (void)pLeft->GetMaxLookDistance();
        (void)pLeft->GetVelocity();
        (void)pLeft->SaveToString(EDAX_MODE_CLASS_ONLY);
        (void)pLeft->SaveToString(EDAX_MODE_INLINE);
    }
    CurrentFrame().pEnvironment = nullptr;
    pRoot->Release();
    return 0;
}
