// Rockets at sea with real bodies and water: what a rocket strikes is pushed
// and told, armed or not; an armed one goes off with its kind's effect (the
// ground's on land); the sea sets any rocket off with a splash; the motor
// holds below the speed of sound while the fuel and its trail last; the
// shipped rocket rail's rockets hurt the transport.
#include "ProjectileEffects.h"
#include "ProjectileTarget.h"
#include "TorpedoSeaFixture.h"

#include "config/ExplosionSignal.h"
#include "core/XmlDocument.h"
#include "view/CParticleEmitter.h"
#include "weapons/CRocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/ProjectileFlight.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace weaponstest {
namespace {

class RocketSeaTest : public TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        // The copy has to come before RecordedParticles is made, because its constructor loads the
        // effects at once. KORVANE_BIN must name the folder that holds gamedata.
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_pParticles = std::make_unique<RecordedParticles>();
        CurrentFrame().vcOrigin = float3{};
        // A copy, so each test can change arming time, fuel or lifetime without altering the
        // shared ammunition table.
        m_ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Kate_Rocket");
        ExplosionSignal().connect([this](const ExplosionEvent&) { ++m_nExplosions; });
    }
    void TearDown() override
    {
        // The world ends while the particle system is still registered, and only then is that
        // system unregistered and released.
        TorpedoSeaFixture::TearDown();
        m_pParticles.reset();
    }

    // Launches a rocket facing along its velocity, with the ammunition as m_ammo stands at the
    // call, so changes to it must come first. Callers keep the result in an ObjectPtr, which turns
    // false once the rocket is gone.
    CRocket* Fire(const float3& vcPosition, const float3& vcVelocity)
    {
        return new CRocket(vcVelocity, m_ammo, vcPosition, Normalize(vcVelocity), 0.0f,
                           CAmmoTypeManager::AMMO_PARAMS());
    }
    // Frames until the rocket is gone or the time is up.
    void FlyOut(const ObjectPtr& rocket, float fSeconds)
    {
        // The handle is tested before each frame, so the wait ends early. It returns the same way
        // on a timeout, and the caller must check which one happened.
        for (int i = 0; i < FramesFor(fSeconds) && rocket; ++i)
            Frames(1);
    }

    std::unique_ptr<RecordedParticles> m_pParticles;
    CAmmoTypeManager::AMMO_TTX m_ammo;
    int m_nExplosions = 0;
};

TEST_F(RocketSeaTest, WhatARocketStrikesIsPushedAndToldAndOnlyAnArmedOneGoesOff)
{
    struct Case {
        const char* pszName;
        // An arming time of 100 cannot pass within the half second of flight, while 0 has the
        // rocket armed from the start.
        float fArmingTime;
        int nGroup;
        int nExplosions;
        const char* pszEffect;
    } cases[] = {
        {"unarmed", 100.0f, PhysicsAPI::GROUP_NAVAL, 0, ""},
        {"armed", 0.0f, PhysicsAPI::GROUP_NAVAL, 1, "explosion"},
        {"armed, on land", 0.0f, PhysicsAPI::GROUP_LAND, 1, "GroundExplosion"},
    };
    float fX = 0.0f;
    for (const Case& c : cases) {
        m_ammo.detonator_activation_time = c.fArmingTime;
        m_nExplosions = 0;
        // The effect names pile up across cases, and each armed case expects exactly one request.
        m_pParticles->asked.clear();
        // The last argument makes the body dynamic. The default kinematic one would not take up
        // speed from the hit.
        auto* pBody = new Target(*m_pRoot, float3{fX, 10.0f, 30.0f}, 2.0f, RELATION_ENEMY, CAbstract3DObject::kNoTypeId,
                                 c.nGroup, false);
        pBody->pActor->SetBuoyancy(false);
        const ObjectPtr rocket(Fire(float3{fX, 10.0f, 0.0f}, float3{0.0f, 0.0f, 150.0f}));
        fX += 100.0f;
        // From z 0 to the sphere's near side at 28 takes about 0.19 seconds at 150, well inside
        // the half second allowed.
        for (int i = 0; i < FramesFor(0.5f) && pBody->nHits == 0; ++i)
            Frames(1);
        ASSERT_GT(pBody->nHits, 0) << c.pszName << ": the ray found the body";
        EXPECT_EQ(pBody->last.dwKind, projectiles::kFinnedHitKind) << c.pszName;
        // Gives the push and the burst time to show before they are checked.
        Frames(2);
        EXPECT_GT(pBody->pActor->GetLinearVelocity().z, 0.0f) << c.pszName << ": the body was pushed";
        EXPECT_EQ(m_nExplosions, c.nExplosions) << c.pszName;
        EXPECT_EQ(bool(rocket), c.nExplosions == 0) << c.pszName << ": a rocket that went off is gone";
        if (c.nExplosions)
            EXPECT_EQ(m_pParticles->Count(c.pszEffect), 1) << c.pszName;
        // Only the unarmed rocket is still there to release.
        if (rocket)
            rocket->Release();
        pBody->Release();
    }
}

TEST_F(RocketSeaTest, TheSeaSetsOffEvenAnUnarmedRocketWithASplashInsteadOfTheAirBurst)
{
    m_ammo.detonator_activation_time = 100.0f;
    // Falling at 30 from a height of 3, it meets the water after about 0.1 seconds, long before it
    // could arm.
    const ObjectPtr rocket(Fire(float3{0.0f, 3.0f, 0.0f}, float3{0.0f, -30.0f, 40.0f}));
    FlyOut(rocket, 2.0f);
    EXPECT_FALSE(rocket) << "it went off in the sea";
    EXPECT_EQ(m_nExplosions, 1);
    EXPECT_GE(m_sounds.Count("Splash"), 1);
    EXPECT_GE(m_sounds.Count("Explosion"), 1);
    EXPECT_EQ(m_pParticles->Count(m_ammo.explosion_effect.c_str()), 0) << "no air burst under water";
    EXPECT_EQ(m_pParticles->Count("GroundExplosion"), 0);
}

TEST_F(RocketSeaTest, TheMotorHoldsBelowTheSpeedOfSoundAndStopsWithItsFuelAndTrail)
{
    // Long enough that the rocket outlives its fuel and can be watched coasting.
    m_ammo.lifetime = 20.0f;
    // The height keeps the sea out of the test, and the start at 300 leaves the motor something to
    // add before the limit.
    CRocket* pRocket = Fire(float3{0.0f, 2000.0f, 0.0f}, float3{0.0f, 0.0f, 300.0f});
    const ObjectPtr rocket(pRocket);
    ASSERT_NE(pRocket->GetTrail(), nullptr) << "the shipped rocket trails its smoke";
    float fFastest = 0.0f;
    // Covers the first half of the burn and keeps the highest speed seen, so a brief overshoot
    // would also fail the upper bound.
    for (int i = 0; i < FramesFor(m_ammo.fuel * 0.5f); ++i) {
        Frames(1);
        fFastest = std::max(fFastest, Length(pRocket->GetActor()->GetLinearVelocity()));
    }
    EXPECT_GT(fFastest, 330.0f) << "the motor pushed it up to the limit";
    EXPECT_LT(fFastest, 350.0f) << "and no further";
    EXPECT_TRUE(pRocket->GetTrail()->IsActive());
    // The other half of the burn plus 0.2 seconds, which ends just past the last of the fuel.
    Frames(FramesFor(m_ammo.fuel * 0.5f + 0.2f));
    EXPECT_LE(pRocket->GetFuel(), 0.0f);
    EXPECT_FALSE(pRocket->GetTrail()->IsActive()) << "the trail ends with the fuel";
    // Only the level part of the speed is compared, since gravity goes on adding to the downward
    // part.
    const float fSpeed = pRocket->GetActor()->GetLinearVelocity().z;
    Frames(FramesFor(1.0f));
    EXPECT_LT(pRocket->GetActor()->GetLinearVelocity().z, fSpeed + 1.0f) << "no push without fuel";
    pRocket->Release();
}

TEST_F(RocketSeaTest, ARocketAtRestStaysFiniteAndOneOutOfLifetimeEndsWithoutABang)
{
    m_ammo.fuel = 0.0f;
    m_ammo.lifetime = 1.0f;
    // Zero velocity also gives Normalize a zero vector for the facing, the case that could spread
    // values that are not finite.
    CRocket* pRocket = Fire(float3{0.0f, 50.0f, 0.0f}, float3{});
    const ObjectPtr rocket(pRocket);
    EXPECT_EQ(pRocket->ComputeTorque(), float3{}) << "no flight path, no torque";
    Frames(FramesFor(0.5f));
    ASSERT_TRUE(rocket);
    const float3 p = pRocket->GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // With the half second already flown this makes 1.5 seconds, past the lifetime of 1. A fall of
    // about 5 in that lifetime leaves the rocket far above the sea, so no splash can set it off.
    FlyOut(rocket, 1.0f);
    EXPECT_FALSE(rocket) << "its lifetime ended";
    EXPECT_EQ(m_nExplosions, 0);
}

TEST_F(RocketSeaTest, TheShippedRocketRailsRocketsHurtTheTransportAndReportTheirFlight)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->SetRelation(RELATION_FRIEND);
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 200.0f}, 1.5707964f);
    pTransport->SetRelation(RELATION_ENEMY);
    // Lets both vessels settle in the water before the hit points are read.
    Frames(FramesFor(1.0f));
    const float fHP = pTransport->GetHP();
    auto* pRail = new CWeaponObject(CWeaponObject::TYPEID_ROCKET_LAUNCHER);
    CWeaponObject& rail = *pRail;
    // Must come before the launches, as the rail's table is read at the end for the flights it
    // recorded.
    rail.enableRanging();
    WeaponProjectileLaunchers launchers;
    for (int i = 0; i < 4; ++i) {
        ProjectileLaunch launch;
        launch.pAmmo = &CAmmoTypeManager::GetInstance()->GetAmmoType("Kate_Rocket");
        // The four rockets start side by side at x offsets -1.5, -0.5, 0.5 and 1.5, ahead of the
        // boat's centre and above it.
        launch.vcPosition = pBoat->GetPosition() + float3{float(i) - 1.5f, 3.0f, 14.0f};
        // Worked out anew for each launch, because both vessels may move in the frames between.
        const float3 vcAim = pTransport->GetPosition() + float3{0.0f, 4.0f, 0.0f};
        launch.vcFacing = Normalize(vcAim - launch.vcPosition);
        launch.vcVelocity = launch.vcFacing * 150.0f;
        launch.fTime = CurrentFrame().fGameTime;
        launch.pShooter = pBoat;
        launch.pWeapon = &rail;
        auto* pRocket = dynamic_cast<CRocket*>(launchers.Launch(CAmmoTypeManager::kRocket, launch));
        ASSERT_NE(pRocket, nullptr);
        EXPECT_EQ(pRocket->GetLauncher(), pBoat);
        Frames(3);
    }
    // About 186 to fly at 150 takes some 1.2 seconds, so the last rocket also has time to arrive.
    Frames(FramesFor(3.0f));
    EXPECT_GE(m_nExplosions, 1);
    EXPECT_LT(pTransport->GetHP(), fHP) << "the transport lost hit points";
    ASSERT_GT(rail.GetRangingTable().GetSize(), 0u) << "the rail recorded the rockets' flight";
    const float2 row = rail.GetRangingTable()[rail.GetRangingTable().GetSize() - 1];
    EXPECT_GT(row.y, 100.0f) << "the distance flown";
    pRail->Release();
}

TEST_F(RocketSeaTest, TheShippedRailsRangingRowsMatchItsRocketsFlight)
{
    auto* pRail = new CWeaponObject(CWeaponObject::TYPEID_ROCKET_LAUNCHER);
    XmlDocument doc(m_data.DataPath("WEAPONS/RocketRail/def.xml"), false);
    pRail->LoadXml(doc);
    // Held by value, like the muzzle speed below, because the rail is released before the rockets
    // fly.
    const ARRAY<float2> rows = pRail->GetRangingTable();
    ASSERT_GT(pRail->GetDeviceCount(), 0u);
    const float fSpeed = pRail->GetDevice(0)->GetBarrel(0)->GetMuzzleSpeed();
    pRail->Release();
    ASSERT_GE(rows.GetSize(), 2u);
    ASSERT_GT(fSpeed, 0.0f);
    m_ammo.lifetime = 20.0f;
    // One rocket a row, side by side, launched at the row's elevation from
    // 20 above the sea; where each comes back down through that height.
    constexpr float kHeight = 20.0f;
    std::vector<ObjectPtr> rockets;
    std::vector<float> reach(rows.GetSize(), 0.0f);
    std::vector<float3> last(rows.GetSize());
    for (uint32_t i = 0; i < rows.GetSize(); ++i) {
        const float x = rows[i].x;
        last[i] = float3{100.0f * float(i), kHeight, 0.0f};
        // A row's x is the sine of the elevation and the root gives its cosine: a sine of 0.6
        // launches along (0, 0.6, 0.8) times the muzzle speed.
        rockets.emplace_back(Fire(last[i], float3{0.0f, x, std::sqrt(1.0f - x * x)} * fSpeed));
    }
    for (int n = 0; n < FramesFor(m_ammo.lifetime); ++n) {
        Frames(1);
        for (uint32_t i = 0; i < rows.GetSize(); ++i) {
            // A reach above zero marks a row as done, so only the first descent counts.
            if (!rockets[i] || reach[i] > 0.0f)
                continue;
            const float3 p = rockets[i]->GetPosition();
            // A rocket starts exactly at kHeight and may dip at once, so crossings within the
            // first 10 are ignored. The reach is interpolated between frames: from height 21 at z
            // 500 to height 19 at z 503, it is 500 + 3 * 1 / 2 = 501.5.
            if (p.y < kHeight && last[i].y >= kHeight && p.z > 10.0f)
                reach[i] = last[i].z + (p.z - last[i].z) * (last[i].y - kHeight) / (last[i].y - p.y);
            last[i] = p;
        }
    }
    // A rocket that never came back down keeps a reach of 0 and fails its row. The tolerance is a
    // tenth of the listed distance.
    for (uint32_t i = 0; i < rows.GetSize(); ++i)
        EXPECT_NEAR(reach[i], rows[i].y, rows[i].y * 0.1f) << "row " << i << " (sine " << rows[i].x << ")";
    for (ObjectPtr& rocket : rockets)
        if (rocket)
            rocket->Release();
}

} // namespace
} // namespace weaponstest
