#pragma once
// The shipped vessels and aircraft over a sea 60 deep with real
// projectiles, explosions and their damage to vessels.
#include "AirWeaponFixture.h"

#include "config/ExplosionSignal.h"
#include "config/GameSettings.h"
#include "naval/CNavalObject.h"
#include "weapons/CExplosion.h"
#include "weapons/ExplosionMaker.h"
#include "weapons/WeaponProjectileLaunchers.h"

namespace airtest {

// A sea 60 deep, both for the vessels' bottom and the aircraft's floor.
struct DeepSea : IEnvironment {
    float GetBottomLevel() const override { return -60.0f; }
    float GetFloorHeight() const override { return -60.0f; }
};

class AttackSeaFixture : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        AirWeaponFixture::SetUp();
        m_settings.ExplosionOnNaval_MassMul = 1.0f;
        m_settings.ExplosionOnNaval_MinEffect = 2.0f;
        CExplosion::SetGameSettings(&m_settings);
        RootExplosions::Set(&m_maker);
        ProjectileLaunchers::Set(&m_real);
        m_pRoot->SetEnvironment(&m_sea);
        CurrentFrame().pEnvironment = &m_sea;
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        RootExplosions::Set(nullptr);
        CExplosion::SetGameSettings(nullptr);
        DisconnectExplosionSlots();
        if (CurrentFrame().pEnvironment == &m_sea)
            CurrentFrame().pEnvironment = nullptr;
        m_pRoot->SetEnvironment(nullptr);
        AirWeaponFixture::TearDown();
    }

    // The first child of the scene root of a kind.
    template <class T>
    T* FindInRoot() const
    {
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            if (auto* p = dynamic_cast<T*>(m_pRoot->GetChild(i)))
                return p;
        return nullptr;
    }

    DeepSea m_sea;
    GameSettings::sGame m_settings;
    ExplosionMaker m_maker;
    WeaponProjectileLaunchers m_real;
};

} // namespace airtest
