#pragma once
// Weapons built in place for the AI's tests: one device of one barrel that
// only notes the shots it is asked for, fed by one clip; the fixture
// releases them.
#include "FilterFixture.h"

#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"

#include <vector>

namespace aitest {

class QuietBarrel : public CWeaponBarrel {
public:
    using CWeaponBarrel::CWeaponBarrel;
    void TryFire(float) override {}
};

class StateWeapon : public CWeaponObject {
public:
    using CWeaponObject::CWeaponObject;
    void SetFiringDuration(float f) { m_fFiringDuration = f; }
};

// One device of one quiet barrel fed by one clip; the caller releases it.
inline StateWeapon* MakeStateWeapon(CAbstract3DObject::TypeId pKind, int32_t nAmmo, float fRate = 120.0f)
{
    auto* pWeapon = new StateWeapon(pKind);
    auto* pClip = pWeapon->AddClip();
    pClip->name = "main";
    pClip->capacity = 10;
    pClip->ammo_count = nAmmo;
    CWeaponDevice* pDevice = pWeapon->AddDevice();
    auto* pBarrel = new QuietBarrel(pDevice);
    pBarrel->ammo_clip = "MAIN";
    pBarrel->firing_rate = fRate;
    pDevice->AddBarrel(pBarrel);
    pDevice->Bind();
    return pWeapon;
}

class WeaponFixture : public FilterFixture {
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().fStep = 0.05f;
    }
    void TearDown() override
    {
        for (CWeaponObject* p : m_weapons)
            if (p)
                p->Release();
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        FilterFixture::TearDown();
    }
    // A weapon of a kind firing at a rate (shots a minute), with ammunition.
    StateWeapon* Make(CAbstract3DObject::TypeId pKind, int32_t nAmmo, float fRate = 120.0f)
    {
        StateWeapon* pWeapon = MakeStateWeapon(pKind, nAmmo, fRate);
        m_weapons.push_back(pWeapon);
        return pWeapon;
    }
    std::vector<CWeaponObject*> m_weapons;
};

} // namespace aitest
