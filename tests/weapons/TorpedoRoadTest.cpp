/*
 * Runs a torpedo from launch to explosion in the sea scene, and sets off explosions by ammunition
 * name or by power. RunTheRoad spawns a boat and a transport crossing ahead, launches through
 * WeaponProjectileLaunchers and steps frames until the explosion signal fires. Two tests share it
 * and differ only in whether those frames go through FramesOnWorker. The last test registers an
 * ExplosionMaker with RootExplosions around the calls that need one, and checks that the root
 * makes nothing while none is registered.
 */
#include "TorpedoSeaFixture.h"

#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "platform/rigid/Types.h"
#include "weapons/ExplosionMaker.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include <gtest/gtest.h>

namespace weaponstest {
namespace {

class TorpedoRoadTest : public TorpedoSeaFixture {
protected:
    // The boat's torpedo leaves its tube ahead along z.
    ProjectileLaunch TubeShot(CNavalObject& boat)
    {
        ProjectileLaunch launch;
        launch.pAmmo = &Torpedo();
        launch.vcPosition = boat.GetPosition() + float3{0.0f, 0.5f, 10.0f};
        launch.vcFacing = float3{0.0f, 0.0f, 1.0f};
        launch.vcVelocity = float3{0.0f, 0.0f, 15.0f};
        launch.fTime = CurrentFrame().fGameTime;
        launch.pShooter = &boat;
        launch.vcCourse = launch.vcFacing;
        // Far longer than the 20 seconds the test allows, so the run time cannot end the run
        // before the strike.
        launch.fRunTime = 1000000.0f;
        launch.fEngineDelay = 0.5f;
        return launch;
    }

    // The boat fires at the transport crossing ahead at 10 m/s; the torpedo
    // runs at depth, strikes it and explodes; the explosion pushes it once.
    void RunTheRoad(bool bOnWorker)
    {
        CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
        // A quarter turn lays the hull across the torpedo's path. At 10 m/s it covers the 70 to
        // the boat's line in 7 seconds, while the torpedo has 160 to run from z = 10 to z = 170.
        CNavalObject* pTransport = Spawn("Transport", float3{-70.0f, 0.0f, 170.0f}, 1.5707964f);
        CPhysActor* pHull = pTransport->GetPhysModel()->GetActor(0);
        ASSERT_NE(pHull, nullptr);
        int nPushes = 0;
        pHull->m_sigContact.connect([&](const PhysContactInfo& info) {
            // Only the first touch of an explosion counts; later contacts of the same touch and
            // those with other groups are left out.
            if (info.pOther && info.pOther->GetCollisionGroup() == PhysicsAPI::GROUP_EXPLOSION &&
                (info.dwEvents & rigid::ContactOnStartTouch))
                ++nPushes;
        });
        int nExplosions = 0;
        // The slot holds a reference to this local counter; the fixture's TearDown disconnects it
        // before the scene is taken down.
        ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });

        WeaponProjectileLaunchers launchers;
        CAbstractInteractiveObject* pShot = launchers.Launch(CAmmoTypeManager::kTorpedo, TubeShot(*pBoat));
        auto* pTorpedo = dynamic_cast<CTorpedo*>(pShot);
        ASSERT_NE(pTorpedo, nullptr);
        EXPECT_EQ(pTorpedo->GetLauncher(), pBoat);
        ProjectileLaunch untyped = TubeShot(*pBoat);
        untyped.pAmmo = nullptr;
        EXPECT_EQ(launchers.Launch(CAmmoTypeManager::kShell, untyped), nullptr) << "a shell needs its ammunition type";

        float fDeepest = 0.0f;
        for (int i = 0; i < FramesFor(20.0f) && nExplosions == 0; ++i) {
            float3 v = pHull->GetLinearVelocity();
            // The speed is set again before each frame so that nothing in the water slows the
            // crossing. The vertical part is kept, leaving the hull's rise and fall to the
            // simulation.
            pHull->SetLinearVelocity(float3{10.0f, v.y, 0.0f});
            if (bOnWorker)
                FramesOnWorker(1);
            else
                Frames(1);
            // The explosion count is tested first, so the torpedo is not touched once it has
            // exploded.
            if (nExplosions == 0 && pTorpedo->IsInWater())
                fDeepest = std::min(fDeepest, Height(*pTorpedo));
        }
        ASSERT_EQ(nExplosions, 1) << "the torpedo struck";
        EXPECT_LT(fDeepest, -1.0f) << "it ran at depth";
        // Half a second more gives a second push or explosion the time to show itself.
        Frames(FramesFor(0.5f));
        EXPECT_EQ(nPushes, 1) << "the explosion pushed the transport once";
        EXPECT_EQ(nExplosions, 1);
    }
};

TEST_F(TorpedoRoadTest, BoatsTorpedoRunsAtDepthStrikesTheCrossingTransportAndExplodes)
{
    RunTheRoad(false);
}

TEST_F(TorpedoRoadTest, ThreadRoadRunsWithThePhysicsStepOnAWorker)
{
    RunTheRoad(true);
}

TEST_F(TorpedoRoadTest, ScenesSetOffExplosionsOfAnAmmunitionType)
{
    ExplosionMaker maker;
    RootExplosions::Set(&maker);
    CNavalObject* pSource = Spawn("Transport", float3{0.0f, 0.0f, 300.0f});
    m_pRoot->CreateExplosion("Elco_Torpedo", float3{10.0f, -1.0f, 0.0f}, CExplosion::kTorpedo, pSource);
    // Taken between the two explosions, so that any sound from the unknown type would raise the
    // later count.
    const int nSounds = m_sounds.Count("Explosion");
    EXPECT_GT(nSounds, 0);
    m_pRoot->CreateExplosion("no such ammunition", float3{0.0f, 20.0f, 0.0f}, CExplosion::kGeneric, nullptr);
    // The explosions already made stay children of the root; only the making of new ones stops.
    RootExplosions::Set(nullptr);
    std::vector<CExplosion*> made;
    for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
        if (auto* p = dynamic_cast<CExplosion*>(m_pRoot->GetChild(i)))
            made.push_back(p);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FLOAT_EQ(made[0]->GetPower(), Torpedo().mass) << "the type's mass is its power";
    EXPECT_EQ(made[0]->GetKind(), CExplosion::kTorpedo);
    EXPECT_EQ(made[0]->GetTarget(), pSource);
    EXPECT_FLOAT_EQ(made[1]->GetPower(), CAmmoTypeManager::kFallbackMass) << "an unknown name uses the fallback";
    EXPECT_EQ(m_sounds.Count("Explosion"), nSounds) << "the fallback type is silent";

    m_pRoot->CreateExplosion("Elco_Torpedo", float3{}, 0, nullptr);
    EXPECT_TRUE(m_log.Contains("Explosions are not available ('Elco_Torpedo')")) << "nothing made without a maker";
    EXPECT_EQ(m_pRoot->CreateExplosion(float3{}, 250.0f, 0), nullptr);
    EXPECT_TRUE(m_log.Contains("Explosions are not available (power 250)"));

    // The power form that vessels set off when they blow up, through the same maker.
    RootExplosions::Set(&maker);
    auto* pBlast = dynamic_cast<CExplosion*>(m_pRoot->CreateExplosion(float3{0.0f, 2.0f, 0.0f}, 250.0f, 0));
    RootExplosions::Set(nullptr);
    ASSERT_NE(pBlast, nullptr);
    EXPECT_FLOAT_EQ(pBlast->GetPower(), 250.0f);
    EXPECT_EQ(pBlast->GetParent(), m_pRoot);
}

} // namespace
} // namespace weaponstest
