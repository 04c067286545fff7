// Reads arbitrary text as an armed object's description (sockets of known
// and unknown classes, odd limits, zero speeds), attaches its parts, then
// turns every turret toward targets taken from the bytes over a few frames,
// routes hits and destroys weapons; ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/CTurettObject.h"
#include "world/HitSources.h"
#include "world/ISocketHeld.h"
#include "world/WorldObjectRegistry.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Turns one input into a battery of guns under a scene root, and uses the same bytes again as
// numbers to drive it. The factories registered once per process let a description's sockets
// create test guns. LoadXml and AttachComponents then fill the battery, and four frames aim each
// gun and route a shot at the weapons before the root updates. Releasing the root ends the tree,
// and the frame values are unbound for the next input.
class FuzzGun : public CAbstractInteractiveObject, public IHeldWeapon {
public:
    explicit FuzzGun(TypeId pKind) { m_pTypeId = pKind; }
    void Transfer(EdaxArchive& ar) override
    {
        CAbstractInteractiveObject::Transfer(ar);
        // Passed as its EdaxStruct base, the turret becomes a nested "turret" record, so the text
        // can set the fields the turret itself transfers.
        RecordField(ar, static_cast<EdaxStruct&>(m_turret), "turret");
    }
    CTurettObject* GetTurret() override { return &m_turret; }
    void UseHiPolyMesh() override {}
    void UseLoPolyMesh() override {}
    float3 GetMeshPosition() const override { return GetPosition(); }
    void SetParkingYaw(float) override {}
    void SetAmmoSources(AmmoSourceMap*) override {}
    void SetCrew(CAbstract3DObject*) override {}
    void RegisterTeam(CArmedInteractiveObject&) override {}
    bool HasTeam() const override { return false; }
    void ResetTeamWord() override {}
    bool IsHeavyOrRocket() const override { return GetTypeId() == WorldTypeIds::kHeavyGun; }
    std::vector<StringA> GetAmmoTypes() const override { return {}; }
    bool IsTorpedoLauncher() const override { return false; }
    void SetDebugWeapon(bool) override {}
    bool IsDebugWeapon() const override { return false; }
    void SetLauncherFlag(bool) override {}
    bool GetLauncherFlag() const override { return false; }
    CTurettObject m_turret;
};

// One number serves as mass, size and all three velocity components, so a single NaN or huge input
// value reaches them together.
class FuzzShot : public CAbstractInteractiveObject, public IWeaponHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return fValue; }
    float3 GetVelocity() const override { return {fValue, fValue, fValue}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
    float GetSizeValue() const override { return fValue; }
    float fValue = 1.0f;
};

class FuzzBattery : public CArmedInteractiveObject {
public:
    // Just index 0 has a host; a description that asks for host 1 or -1 gets null.
    CAbstract3DObject* GetComponentHost(int32_t nHostIndex) override { return nHostIndex == 0 ? pHost : nullptr; }
    CAbstract3DObject* pHost = nullptr;
};

void RegisterFuzzKinds()
{
    CArmedObjectWeaponSocket::Items().Register(
        "light_gun", [](EdaxStruct&) -> EdaxStruct* { return new FuzzGun(WorldTypeIds::kLightGun); });
    CArmedObjectWeaponSocket::Items().Register(
        "heavy_gun", [](EdaxStruct&) -> EdaxStruct* { return new FuzzGun(WorldTypeIds::kHeavyGun); });
    CArmedObjectSearchlightSocket::Items().Register(
        "searchlight", [](EdaxStruct&) -> EdaxStruct* { return new FuzzGun(WorldTypeIds::kSearchlight); });
}

// Joins up to four bytes, lowest first, and leaves bytes beyond the end as zero: 00 00 80 3F gives
// 1.0, and an index past the end gives 0.0. NaN and infinity can come out too.
float FuzzFloat(const uint8_t* data, size_t size, size_t i)
{
    uint32_t dw = 0;
    for (size_t k = 0; k < 4 && i + k < size; ++k)
        dw |= uint32_t(data[i + k]) << (8 * k);
    float f = 0.0f;
    std::memcpy(&f, &dw, 4);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The entry point runs many times in one process; the static keeps the factories from being
    // registered again for each input.
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        RegisterFuzzKinds();
        return true;
    }();
    (void)s_bReady;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pBattery = new FuzzBattery();
    pBattery->pHost = new CGameObject();
    pBattery->AttachChild(pBattery->pHost);
    pRoot->AttachChild(pBattery);
    // The input has no terminating zero, so the copy supplies one. c_str() carries no length, so
    // the text ends at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    doc.ParseText(text.c_str());
    pBattery->LoadXml(doc);
    pBattery->AttachComponents();

    auto* pShot = new FuzzShot();
    pRoot->AttachChild(pShot);
    for (int nFrame = 0; nFrame < 4; ++nFrame) {
        CurrentFrame().fRealTime += 0.05f;
        pRoot->AdvanceClock();
        for (CInteractiveObjectComponent* pComponent : pBattery->GetComponents()) {
            auto* pSocket = dynamic_cast<CInteractiveObjectSocket*>(pComponent);
            auto* pGun = pSocket ? dynamic_cast<FuzzGun*>(pSocket->GetObject()) : nullptr;
            if (!pGun)
                continue;
            // Three floats a frame: frame 0 starts at byte 0 and frame 3 at byte 36.
            const size_t i = size_t(nFrame) * 12;
            pGun->m_turret.SetTargetDirection(
                {FuzzFloat(data, size, i), FuzzFloat(data, size, i + 4), FuzzFloat(data, size, i + 8)});
            // Keeps the mode in 0..4. With a first byte of 9 the four frames use modes 4, 0, 1 and
            // 2.
            pGun->m_turret.SetMode(uint32_t(nFrame + (size > 0 ? data[0] : 0)) % 5);
            pGun->m_turret.Update();
            (void)pGun->m_turret.CanFireAt({1.0f, FuzzFloat(data, size, i + 2), 0.5f});
            (void)pGun->m_turret.IsAimed();
        }
        pShot->fValue = FuzzFloat(data, size, size_t(nFrame) * 7);
        pBattery->RouteHitToWeapons(pShot, {}, {0.0f, -1.0f, 0.0f});
        pRoot->UpdateScene();
    }
    (void)pBattery->GetDamageWeaponsProc(true);
    // Maps the second byte to 0..1, so 255 gives exactly 1; shorter input uses one half.
    pBattery->SetDamagedWeaponProc(size > 1 ? float(data[1]) / 255.0f : 0.5f);
    if (CAbstractInteractiveObject* pWeapon = pBattery->GetWeapon(0))
        pBattery->ReleaseWeapon(pWeapon);
    (void)pBattery->GetTotalAmmoCount();
    pRoot->Release();
    CurrentFrame().Unbind();
    return 0;
}
