#pragma once
// Aircraft over the sea scene of the vessels' tests: the shipped aircraft
// descriptions beside the vessels, a stand-in main part whose state a test
// sets, and a bomb socket holding a launcher with bombs.
#include "../naval/SeaSceneFixture.h"

#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace airtest {

// A main part whose merged state and components the test sets.
class StandInPart : public CAirPlane::CPart {
public:
    void SetHealth(float fHealth) { m_own.m_fHealth = fHealth; }
    void SetAttached(bool bAttached) { m_own.m_bAttached = bAttached; }
    void SetGunsLoaded(bool bLoaded) { m_own.m_bGunsLoaded = m_accumulated.m_bGunsLoaded = bLoaded; }
    void SetControls(SPlaneControls* pControls) { m_pControls = pControls; }
    void CollectComponents(ARRAY<CComponent*>& out) const override
    {
        for (CComponent* p : components)
            out.Add(p);
    }
    std::vector<CComponent*> components;
};

class BombSocket : public CAirPlaneComponent {
public:
    explicit BombSocket(CWeaponObject* pWeapon) : m_pWeapon(pWeapon) {}
    CWeaponObject* GetBombWeapon() const override { return m_pWeapon; }

private:
    CWeaponObject* m_pWeapon;
};

// An aircraft whose description's main part is the stand-in.
class StandInAirPlane : public CAirPlane {
public:
    EdaxStruct* CreateItem(const StringA& sClassId) override
    {
        if (sClassId == StringA("CPart"))
            return new StandInPart();
        return CAirPlane::CreateItem(sClassId);
    }
    StandInPart* Part() const { return static_cast<StandInPart*>(GetMainPart()); }
};

// A floor under the sea at a height the test sets.
struct FloorEnvironment : IEnvironment {
    float GetFloorHeight() const override { return fFloor; }
    float fFloor = -60.0f;
};

class AirPlaneFixture : public navaltest::SeaSceneFixture {
protected:
    // A description with a main part and a cruise manual flying at 60.
    static constexpr const char* kFlyable = "<root><name>plane</name><initial_hp val=\"100\"/>"
                                            "<part_main><clsid>CPart</clsid><name>body</name></part_main>"
                                            "<cruise_manual><clsid>SPlaneManual</clsid><speed val=\"60\"/>"
                                            "</cruise_manual></root>";

    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "AIRPLANES",
                              m_data.GameData() / "AIRPLANES", std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        if (CurrentFrame().pEnvironment == &m_floor)
            CurrentFrame().pEnvironment = nullptr;
        SeaSceneFixture::TearDown();
        for (CWeaponObject* p : m_weapons)
            p->Release();
    }

    // An aircraft read from text, placed at a height, not yet in the scene.
    template <class T = StandInAirPlane>
    T* Loaded(const std::string& sText, float fHeight = 300.0f)
    {
        auto* pAirPlane = new T();
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        pAirPlane->LoadXml(doc);
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(float3{0.0f, fHeight, 0.0f});
        pAirPlane->SetFlightTransform(mx);
        return pAirPlane;
    }
    // The same in the scene (attaching runs its first update).
    template <class T = StandInAirPlane>
    T* FromText(const std::string& sText, float fHeight = 300.0f)
    {
        T* pAirPlane = Loaded<T>(sText, fHeight);
        m_pRoot->AttachChild(pAirPlane);
        return pAirPlane;
    }
    CAirPlane* Shipped(const std::string& sFolder)
    {
        auto* pAirPlane = new CAirPlane();
        XmlDocument doc(m_data.DataPath("AIRPLANES/" + sFolder + "/def.xml"), false);
        pAirPlane->LoadXml(doc);
        return pAirPlane;
    }
    // The same at a height in the scene, flying under its pilot.
    CAirPlane* ShippedInScene(const std::string& sFolder, float fHeight)
    {
        CAirPlane* pAirPlane = Shipped(sFolder);
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation({0.0f, fHeight, 0.0f});
        pAirPlane->SetFlightTransform(mx);
        m_pRoot->AttachChild(pAirPlane);
        return pAirPlane;
    }
    // A bomb launcher with a clip of bombs.
    CWeaponObject* BombLauncher(int32_t nBombs)
    {
        auto* pWeapon = new CWeaponObject(CWeaponObject::TYPEID_AIRBOMB_LAUNCHER);
        m_weapons.push_back(pWeapon);
        CWeaponAmmoClip* pClip = pWeapon->AddClip();
        pClip->name = "bombs";
        pClip->capacity = 4;
        pClip->ammo_count = nBombs;
        return pWeapon;
    }
    void UseFloor(float fFloor)
    {
        m_floor.fFloor = fFloor;
        CurrentFrame().pEnvironment = &m_floor;
    }
    static bool IsRegistered(const CAirPlane* pAirPlane)
    {
        for (const CAbstractInteractiveObject* p : WorldObjectRegistry::GetList(WorldObjectRegistry::kAir))
            if (p == pAirPlane)
                return true;
        return false;
    }

    FloorEnvironment m_floor;
    std::vector<CWeaponObject*> m_weapons;
};

} // namespace airtest
