// Drift mines in the sea scene with real physics and water: four cubes keep
// them afloat; hard strikes, close strong explosions and lucky bullets set
// them off; bullet holes flood them until they sink and are gone.
#include "TorpedoSeaFixture.h"

#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "weapons/CDriftMine.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using weaponstest::TorpedoSeaFixture;

class DriftMineTest : public TorpedoSeaFixture {
protected:
    const CAmmoTypeManager::AMMO_TTX& Mine() { return CAmmoTypeManager::GetInstance()->GetAmmoType("Drift_Mine"); }

    CDriftMine* Make(const float3& vcPosition, float fDensity = 0.8f, float fHitPoints = 100.0f,
                     const CAmmoTypeManager::AMMO_TTX* pAmmo = nullptr)
    {
        return new CDriftMine(pAmmo ? *pAmmo : Mine(), vcPosition, float3{0.0f, 0.0f, 1.0f}, float3{}, float3{},
                              fDensity, fHitPoints, -1.0f);
    }
    // A contact with an actor of the group, pressing with the force.
    struct Other {
        explicit Other(int nGroup) : owner(nGroup) { pActor = owner.GetPhysModel()->AddActor(false); }
        CAbstractInteractiveObject owner;
        CPhysActor* pActor = nullptr;
    };
    static PhysContactInfo Contact(CPhysActor* pOther, float fForce)
    {
        PhysContactInfo info;
        info.pOther = pOther;
        info.vSumNormalForce = float3{0.0f, 0.0f, fForce};
        return info;
    }
    static uint32_t CountExplosions()
    {
        WorldObjectRegistry::ObjectArray found;
        return CollectObjectsOfType(CExplosion::TYPEID, found, 16);
    }
};

TEST_F(DriftMineTest, FourCubesHoldTheSpheresVolumeAndLiftItsWeightOfWaterWhenUnder)
{
    CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f});
    const float r = pMine->GetRadius();
    EXPECT_NEAR(r, 0.5f, 1e-4f) << "the mean half-extent of the shipped mesh";
    // 4/3 pi r cubed: for a radius of 0.5 the volume is 0.5236, so the mass is about 419 and the
    // flooding mass about 628, together twice the 524 of water the sphere displaces.
    const float V = 4.1887903f * r * r * r;
    EXPECT_NEAR(pMine->GetMass(), 0.8f * V * 1000.0f, 1e-2f);
    EXPECT_NEAR(pMine->GetFloodingMass(), 1.2f * V * 1000.0f, 1e-2f);
    const ARRAY<CDriftMine::BuoyancyCube>& cubes = pMine->GetCubes();
    ASSERT_EQ(cubes.GetSize(), 4u);
    float fFullLift = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        const float s = cubes[i].fHalfEdge;
        EXPECT_NEAR(8.0f * s * s * s, V / 4.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(cubes[i].vcCentre.x, cubes[i].vcCentre.z), 0.9f * r, 1e-5f);
        fFullLift += CDriftMine::CubeLift(s, 10.0f);
    }
    // Water of 1000 times gravity of 9.81: about 5137 for this volume, against some 4109 that a
    // mine of density 0.8 weighs.
    EXPECT_NEAR(fFullLift, V * 9810.0f, 1.0f);
    EXPECT_NEAR(cubes[0].vcCentre.x, -0.9f * r, 1e-5f) << "added from the last quarter turn to the first";

    // One cube: clear of the water above its half-edge, full below it.
    const float s = cubes[0].fHalfEdge;
    // The depth h of the cube's centre counts downwards. These points fit a straight rise from no
    // lift at -s to full lift at s, with half at 0 and no change beyond.
    const struct {
        float h, fShare;
    } cases[] = {{-2.0f * s, 0.0f}, {-s, 0.0f}, {0.0f, 0.5f}, {s, 1.0f}, {5.0f * s, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CDriftMine::CubeLift(s, c.h), c.fShare * V / 4.0f * 9810.0f, 1e-2f) << c.h;
    pMine->Release();
}

TEST_F(DriftMineTest, ALightMineFloatsAtTheSurfaceAndAHeavyOneSinks)
{
    // Starts 2 under water, so it has to rise to pass; the other weighs three times the water it
    // displaces and starts at the surface.
    CDriftMine* pLight = Make(float3{0.0f, -2.0f, 0.0f}, 0.8f);
    CDriftMine* pHeavy = Make(float3{20.0f, 0.0f, 0.0f}, 3.0f);
    ASSERT_FALSE(pLight->GetActor()->GetBuoyancy()) << "the cubes alone carry it";
    Frames(FramesFor(10.0f));
    EXPECT_LT(std::fabs(pLight->GetDepth()), pLight->GetRadius());
    EXPECT_LT(std::fabs(pLight->GetActor()->GetLinearVelocity().y), 0.5f) << "at rest on the water";
    EXPECT_GT(pHeavy->GetDepth(), 5.0f);
    pLight->Release();
    pHeavy->Release();
}

TEST_F(DriftMineTest, StrikesSetItOffByGroupAndStrength)
{
    const float fSensitivity = Mine().detonator_sensitivity;
    const float fStep = PhysicsAPI::Instance().GetStep();
    // The first two rows lie on either side of the threshold. The refused groups get 100 times the
    // threshold, so just their group can be the reason.
    const struct {
        const char* pszCase;
        int nGroup;
        float fImpulse;
        bool bDetonates;
    } cases[] = {
        {"a vessel brushing it", PhysicsAPI::GROUP_NAVAL, 0.9f * fSensitivity, false},
        {"a vessel striking it", PhysicsAPI::GROUP_NAVAL, 1.5f * fSensitivity, true},
        {"an aircraft striking it", PhysicsAPI::GROUP_AIR, 1.5f * fSensitivity, true},
        {"a torpedo", PhysicsAPI::GROUP_TORPEDO, 100.0f * fSensitivity, false},
        {"a bullet", PhysicsAPI::GROUP_BULLET, 100.0f * fSensitivity, false},
        {"another mine", PhysicsAPI::GROUP_MINE, 100.0f * fSensitivity, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f});
        Other other(c.nGroup);
        other.pActor->SetCollisionGroup(c.nGroup);
        // A contact carries a force, and the threshold is an impulse, force times step: with a
        // step of 0.02 an impulse of 3 needs a force of 150.
        pMine->OnContact(Contact(other.pActor, c.fImpulse / fStep));
        EXPECT_EQ(pMine->IsDetonating(), c.bDetonates);
        pMine->Release();
    }
}

TEST_F(DriftMineTest, OnlyAStrongExplosionCloseByBringsItOff)
{
    // Both limits are bracketed: at radius 30 a distance of 2 is enough and 3 isn't, and a radius
    // of 4.9 fails even at distance 0 while 5 works at 0.4.
    const struct {
        float fMaxRadius, fDistance;
        bool bDetonates;
    } cases[] = {{30.0f, 2.0f, true}, {30.0f, 3.0f, false}, {4.9f, 0.0f, false}, {5.0f, 0.4f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fMaxRadius << " at " << c.fDistance);
        CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f});
        auto* pExplosion = new CExplosion(float3{c.fDistance, 0.0f, 0.0f}, 1.0f, c.fMaxRadius, 100.0f, CExplosion::kGeneric);
        // The contact names an actor, not an explosion, so the mine has to reach the explosion's
        // radius and centre through this one.
        CPhysActor* pSphere = pExplosion->GetPhysModel()->AddActor(false);
        pSphere->SetCollisionGroup(PhysicsAPI::GROUP_EXPLOSION);
        pMine->OnContact(Contact(pSphere, 0.0f));
        EXPECT_EQ(pMine->IsDetonating(), c.bDetonates);
        pExplosion->Release();
        pMine->Release();
    }
}

TEST_F(DriftMineTest, BulletMomentumAbove15HolesItAndAboutOneHitInTenSetsItOff)
{
    CAmmoTypeManager::AMMO_TTX dud = Mine();
    // Without power the mine stays in the scene once set off, so the hits can go on and its flag
    // can be read after frames.
    dud.explosion = 0.0f;
    CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f}, 0.8f, 1.0e6f, &dud);
    // Exactly 15 still does nothing; beyond it the excess counts, so the hits of 25 below work
    // with 10.
    pMine->ApplyHitMomentum(15.0f);
    EXPECT_EQ(pMine->GetHP(), 1.0e6f) << "a glancing bullet";

    // Replays the seeded generator: each hit draws once.
    os::Random::Seed(1234);
    std::vector<int> draws(400);
    for (int& n : draws)
        n = os::Random::Next();
    // Seeds again so the hits draw the numbers just recorded. This holds while nothing else draws
    // between here and the end of the loop, and so no frame is run in it.
    os::Random::Seed(1234);
    float fExpectedHP = 1.0e6f;
    int nFirstLucky = -1;
    for (size_t i = 0; i < draws.size(); ++i) {
        pMine->ApplyHitMomentum(25.0f);
        // A draw of 0 gives 0.5 and one of 32767 gives 1.0. Above 0.95 takes a draw of 29491 or
        // more, a tenth of that span.
        const float g = static_cast<float>(draws[i]) / 65535.0f + 0.5f;
        fExpectedHP -= 10.0f * g;
        if (g > 0.95f && nFirstLucky < 0)
            nFirstLucky = static_cast<int>(i);
        ASSERT_EQ(pMine->IsDetonating(), nFirstLucky >= 0) << "hit " << i;
    }
    EXPECT_NEAR(pMine->GetHP(), fExpectedHP, 1.0f);
    int nLucky = 0;
    for (int n : draws)
        nLucky += static_cast<float>(n) / 65535.0f + 0.5f > 0.95f;
    EXPECT_NEAR(nLucky / 400.0f, 0.1f, 0.04f);

    // Without explosion power it keeps its flag and stays.
    ObjectPtr alive(pMine);
    Frames(3);
    EXPECT_NE(alive.Get(), nullptr);
    EXPECT_EQ(CountExplosions(), 0u);
    pMine->Release();
}

TEST_F(DriftMineTest, AHoledMineFloodsSinksAndIsGoneBelow500)
{
    CAmmoTypeManager::AMMO_TTX dud = Mine();
    // The hit below may also be a lucky one, and a mine with power would then explode instead of
    // flooding.
    dud.explosion = 0.0f;
    CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f}, 0.8f, 10.0f, &dud);
    CDriftMine* pUnhurt = Make(float3{30.0f, 0.0f, 0.0f}, 0.8f, 0.0f);
    const float fStart = pMine->GetMass();
    // At least 985 times 0.5 is taken from 10 hit points; the exact 0 below shows that they stop
    // there.
    pMine->ApplyHitMomentum(1000.0f);
    ASSERT_EQ(pMine->GetHP(), 0.0f);
    Frames(FramesFor(1.0f));
    // A second adds 0.3 of about 628, some 188. The mine outweighs its water after 105 more, so in
    // a little over half a second.
    EXPECT_NEAR(pMine->GetMass() - fStart, 0.3f * pMine->GetFloodingMass(), 0.02f * pMine->GetFloodingMass());
    EXPECT_NEAR(pMine->GetActor()->GetMass(), pMine->GetMass(), 1e-2f);
    EXPECT_FLOAT_EQ(pUnhurt->GetMass(), 0.8f * 4.1887903f * 0.125f * 1000.0f) << "no flooding at 0 initial hit points";
    Frames(FramesFor(10.0f));
    EXPECT_GT(pMine->GetDepth(), 3.0f) << "it sank";
    ObjectPtr alive(pMine);
    float4x3 mPose = pMine->GetActor()->GetGlobalPose();
    // Moves it straight past the limit of 500 and keeps its rotation, which saves the frames of
    // sinking that far.
    mPose.SetTranslation(float3{0.0f, -501.0f, 0.0f});
    pMine->GetActor()->SetGlobalPose(mPose);
    Frames(1);
    EXPECT_EQ(alive.Get(), nullptr);
    pUnhurt->Release();
}

TEST_F(DriftMineTest, ASetOffMineExplodesOnceAndIsRemoved)
{
    CDriftMine* pMine = Make(float3{0.0f, 0.0f, 0.0f});
    ObjectPtr alive(pMine);
    Other vessel(PhysicsAPI::GROUP_NAVAL);
    vessel.pActor->SetCollisionGroup(PhysicsAPI::GROUP_NAVAL);
    pMine->OnContact(Contact(vessel.pActor, 1.0e6f));
    // OnContact just sets the flag; the next frame makes the explosion and removes the mine.
    Frames(1);
    EXPECT_EQ(alive.Get(), nullptr);
    WorldObjectRegistry::ObjectArray found;
    ASSERT_EQ(CollectObjectsOfType(CExplosion::TYPEID, found, 16), 1u);
    const auto* pExplosion = static_cast<CExplosion*>(found[0]);
    EXPECT_EQ(pExplosion->GetKind(), CExplosion::kDepthCharge);
    EXPECT_FLOAT_EQ(pExplosion->GetPower(), Mine().explosion);
    EXPECT_EQ(m_sounds.Count("Explosion_Underwater"), 1);
}

TEST_F(DriftMineTest, TheCreatorRefusesBadValuesAndTakesTheFallbackType)
{
    const float fNaN = std::nanf("");
    const float3 z{0.0f, 0.0f, 1.0f};
    // One bad value a row, so a refusal has a single cause. NaN needs its own rows because a
    // comparison such as "0 or less" is false for it and would let it through.
    const struct {
        const char* pszCase;
        float3 p;
        float fDensity, fHitPoints;
        float3 v;
    } refused[] = {
        {"density 0", {}, 0.0f, 100.0f, {}},
        {"negative density", {}, -1.0f, 100.0f, {}},
        {"density NaN", {}, fNaN, 100.0f, {}},
        {"hit points NaN", {}, 0.8f, fNaN, {}},
        {"a place beyond the world", {1e30f, 0.0f, 0.0f}, 0.8f, 100.0f, {}},
        {"a huge speed", {}, 0.8f, 100.0f, {0.0f, 1e20f, 0.0f}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.pszCase);
        EXPECT_EQ(CreateDriftMine("Drift_Mine", c.p, c.fDensity, c.fHitPoints, z, c.v, float3{}, -1.0f), nullptr);
    }
    // An unknown name still makes a mine, and negative hit points pass where NaN is refused.
    CDriftMine* pMine = CreateDriftMine("NoSuchMine", float3{5.0f, 0.0f, 5.0f}, 0.8f, -5.0f, z, float3{}, float3{}, 7.0f);
    ASSERT_NE(pMine, nullptr);
    EXPECT_EQ(pMine->GetParent(), m_pRoot);
    EXPECT_EQ(pMine->GetUserValue(), 7.0f);
    EXPECT_EQ(pMine->GetAmmoType(), &CAmmoTypeManager::GetInstance()->GetAmmoType("NoSuchMine"));
    Frames(FramesFor(1.0f));
    EXPECT_TRUE(std::isfinite(pMine->GetMass())) << "no flooding from negative hit points";
    pMine->Release();
}

} // namespace
