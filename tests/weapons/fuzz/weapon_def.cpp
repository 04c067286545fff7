// Loads arbitrary text as a weapon description, then steps the weapon a few
// frames with its fire requested, reloads and writes it back; ASan and UBSan
// catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponObject.h"

#include <cstdint>
#include <string>

namespace {

// Three levels under an owner, as sockets hold weapons.
struct Carrier {
    Carrier()
    {
        pOwner->AttachChild(pPart);
        pPart->AttachChild(pSocket);
    }
    ~Carrier()
    {
        if (pOwner)
            pOwner->Release();
    }
    CAbstractInteractiveObject* pOwner = new CAbstractInteractiveObject();
    CAbstract3DObject* pPart = new CAbstract3DObject();
    CAbstract3DObject* pSocket = new CAbstract3DObject();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sText(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    if (!doc.ParseText(sText.c_str()))
        return 0;
    FrameValues& frame = CurrentFrame();
    frame.fGameTime = 1.0f;
    frame.fStep = 0.1f;
    frame.vcOrigin = float3{};
    const CAbstract3DObject::TypeId kinds[] = {CWeaponObject::TYPEID_LIGHT_GUN, CWeaponObject::TYPEID_TORPEDO_LAUNCHER,
                                               CWeaponObject::TYPEID_ROCKET_LAUNCHER};
    auto* pWeapon = new CWeaponObject(kinds[size % 3]);
    pWeapon->LoadXml(doc);
    Carrier carrier;
    carrier.pSocket->AttachChild(pWeapon);
    pWeapon->SetAimPoint(float3{10.0f, 5.0f, 300.0f});
    pWeapon->EnableAutoAttack();
    pWeapon->StartFire(-1);
    pWeapon->ReloadAmmo();
    for (int i = 0; i < 8; ++i) {
        frame.fGameTime += frame.fStep;
        carrier.pOwner->Update(float4x3::Identity());
    }
    (void)pWeapon->SaveToString();
    carrier.pOwner->Release();
    carrier.pOwner = nullptr;
    // Nothing of one input stays for the next (or for the leak check).
    CAmmoTypeManager::Unload();
    PurgeUnusedSceneObjects();
    return 0;
}
