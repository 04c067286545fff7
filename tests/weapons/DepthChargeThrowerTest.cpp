// The shipped depth-charge thrower and rocket rail on a boat's socket: the
// vessel's charge order and the rail's fire order go through the game's
// projectile makers, and what they throw hurts the enemy transport: the
// charge sinks under it, trailing its tail and splashing in, and goes off
// at its depth; the rockets strike its side.
#include "ProjectileEffects.h"
#include "TorpedoSeaFixture.h"

#include "weapons/CDepthCharge.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CRocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "view/CParticleEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class DepthChargeThrowerTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_pParticles = std::make_unique<weaponstest::RecordedParticles>();
        CurrentFrame().vcOrigin = float3{};
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
        m_pParticles.reset();
    }

    // The friendly boat at the origin heading along z and the enemy
    // transport broadside on ahead of it.
    void Sides(CNavalObject*& pBoat, CNavalObject*& pTransport, float fDistance)
    {
        pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
        pBoat->control_without_team = true;
        pBoat->SetRelation(RELATION_FRIEND);
        pTransport = Spawn("Transport", float3{0.0f, 0.0f, fDistance}, 1.5707964f);
        pTransport->SetRelation(RELATION_ENEMY);
        Frames(FramesFor(1.0f));
    }

    WeaponProjectileLaunchers m_launchers;
    std::unique_ptr<weaponstest::RecordedParticles> m_pParticles;
};

TEST_F(DepthChargeThrowerTest, TheBoatsChargeOrderThrowsAChargeThatGoesOffUnderTheTransport)
{
    ArmBoat("depth_charge_launcher", "DepthChargeThrower", "torpedo_tube_1");
    CNavalObject* pBoat = nullptr;
    CNavalObject* pTransport = nullptr;
    // The charge falls some 13 ahead of the thrower, by the bow: the
    // transport lies broadside on across that spot, clear of the boat.
    Sides(pBoat, pTransport, 20.0f);
    ASSERT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER), 1u);
    const float fStartHP = pTransport->GetHP();
    ASSERT_GT(fStartHP, 0.0f);
    float fLowest = fStartHP;
    pTransport->signalReceiveDamage.connect([&](int) { fLowest = std::min(fLowest, pTransport->GetHP()); });

    pBoat->dropCharge();
    Frames(2);
    WorldObjectRegistry::ObjectArray sea;
    CollectObjectsOfType(CDepthCharge::TYPEID, sea, 4);
    ASSERT_EQ(sea.size(), 1u) << "one charge thrown";
    auto* pCharge = static_cast<CDepthCharge*>(sea[0]);
    EXPECT_EQ(pCharge->GetLauncher(), pBoat);
    EXPECT_EQ(pCharge->GetRelation(), pBoat->GetRelation());
    // Its tail follows it from the throw, five times as thick.
    CParticleEmitter* pTrail = pCharge->GetTrail();
    ASSERT_NE(pTrail, nullptr);
    EXPECT_EQ(m_pParticles->Count(pCharge->GetAmmoType()->tail_effect.c_str()), 1);
    EXPECT_FLOAT_EQ(pTrail->m_fNumberMultiplier, 5.0f);

    // The splash is asked for in the frame the charge breaks the surface
    // (the vessels' own spray plays the same effect now and then).
    const std::string sSplash = pCharge->GetAmmoType()->splash_effect.c_str();
    ASSERT_FALSE(sSplash.empty());
    bool bEntered = false;
    bool bSplashOnEntry = false;
    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
    const ObjectPtr charge(pCharge);
    float3 vcLast = pCharge->GetPosition();
    float fPrevDepth = pCharge->GetDepth();
    for (int i = 0; i < FramesFor(30.0f) && nExplosions == 0; ++i) {
        const int nSplashes = m_pParticles->Count(sSplash);
        Frames(1);
        if (!charge)
            continue;
        vcLast = pCharge->GetPosition();
        const float fDepth = pCharge->GetDepth();
        if (!bEntered && fPrevDepth < 0.0f && fDepth > 0.0f) {
            bEntered = true;
            bSplashOnEntry = m_pParticles->Count(sSplash) > nSplashes;
        }
        fPrevDepth = fDepth;
    }
    EXPECT_TRUE(bEntered) << "thrown from the deck into the sea";
    EXPECT_TRUE(bSplashOnEntry) << "a splash as it broke the surface";
    ASSERT_EQ(nExplosions, 2) << "the underwater and the surface explosion";
    EXPECT_LT(std::fabs(vcLast.z - pTransport->GetPosition().z), 8.0f) << "under the transport";
    Frames(FramesFor(1.0f));
    EXPECT_LT(fLowest, fStartHP) << "the explosions hurt the transport";
}

TEST_F(DepthChargeThrowerTest, TheShippedRocketRailsSalvoHurtsTheTransport)
{
    ArmBoat("rocket_launcher", "RocketRail", "cabin");
    CNavalObject* pBoat = nullptr;
    CNavalObject* pTransport = nullptr;
    Sides(pBoat, pTransport, 300.0f);
    CWeaponObject* pRail = nullptr;
    for (CNavalComponent* pComponent : pBoat->GetComponentList())
        if (auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pComponent))
            if (pSocket->GetWeapon() && pSocket->GetWeapon()->isRocketLauncher())
                pRail = pSocket->GetWeapon();
    ASSERT_NE(pRail, nullptr);
    const float fStartHP = pTransport->GetHP();
    float fLowest = fStartHP;
    pTransport->signalReceiveDamage.connect([&](int) { fLowest = std::min(fLowest, pTransport->GetHP()); });
    int nRockets = 0;
    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });

    pRail->SetTarget(pTransport, float3{0.0f, 3.0f, 0.0f});
    Frames(FramesFor(3.0f));
    pRail->StartFire(-1);
    for (int i = 0; i < FramesFor(8.0f); ++i) {
        Frames(1);
        WorldObjectRegistry::ObjectArray flying;
        CollectObjectsOfType(CRocket::TYPEID, flying, 8);
        nRockets = std::max(nRockets, int(flying.size()));
    }
    pRail->StopFire(-1);
    EXPECT_GE(nRockets, 1) << "the rail fired";
    EXPECT_GE(nExplosions, 1);
    EXPECT_LT(fLowest, fStartHP) << "the rockets hurt the transport";
}

} // namespace
