// Reads arbitrary text as a vessel's description, then hangs its
// components, gives it orders, steps its engines and steering, burns and
// damages it, writes it back in every mode and releases it; ASan and UBSan
// catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "world/CRootObject.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pVessel = new CNavalObject();
    // The input need not end in a zero; the copy supplies one for c_str(). A zero byte inside the
    // input ends the text early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    pVessel->LoadFromString(text.c_str(), EDAX_MODE_INLINE);
    pVessel->AttachComponents();
    // From here the root holds the vessel, which is why only the root is released at the end.
    pRoot->AttachChild(pVessel);
    // The first byte as a signed number over 64: 0x40 gives 1.0, 0x80 gives -2.0. An empty input
    // has no data[0] to read, so it gets 0.5.
    const float fValue = size ? static_cast<float>(static_cast<int8_t>(data[0])) / 64.0f : 0.5f;
    pVessel->SetSpeed(fValue);
    pVessel->SetRudder(-fValue);
    pVessel->SetSpeedOrder(size ? data[size - 1] % 10 : 0);
    pVessel->SetSpeedPair(fValue, -fValue);
    pVessel->SetNavalSpeed(fValue * 40.0f);
    pVessel->SetRepairPriority(size % 9);
    for (CNavalComponent* pComponent : pVessel->GetComponentList()) {
        if (auto* pFormal = dynamic_cast<CNavalFormalComponent*>(pComponent))
            pFormal->StartBurn(fValue * 100.0f);
        if (auto* pEngine = dynamic_cast<CNavalMachineSection*>(pComponent))
            pEngine->OnPhysicsStep(0.05f);
        if (auto* pGear = dynamic_cast<CNavalRoolSection*>(pComponent))
            pGear->OnPhysicsStep(0.05f);
    }
    // Moved on before AdvanceClock() and UpdateScene(), so both run at a later time than the
    // orders.
    CurrentFrame().fRealTime += 0.1f;
    pRoot->AdvanceClock();
    pRoot->UpdateScene();
    pVessel->FightFire(1.0f);
    pVessel->RepairMachines(1.0f);
    pVessel->TakeDamage(static_cast<float>(size), {});
    (void)pVessel->SaveToString(EDAX_MODE_CLASS_ONLY);
    (void)pVessel->SaveToString(EDAX_MODE_INLINE);
    // The size alone picks the flags: 6 bytes set both, 7 neither, 4 only the first, 9 only the
    // second.
    pVessel->Divide(size % 2 == 0, size % 3 == 0);
    pRoot->Release();
    return 0;
}
