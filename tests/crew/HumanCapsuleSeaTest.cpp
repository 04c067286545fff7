// People's physics capsules on the shipped torpedo boat: carried with the
// deck on every physics step while the boat sails and rolls, freed into the
// water (by a man who jumps in, too), crushed by a hull, and forgotten before
// anything they point at goes.
#include "PeopleSeaFixture.h"

#include "crew/CAirController.h"
#include "crew/CDriftController.h"
#include "crew/CHumanMesh.h"
#include "physics/PhysModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace crewtest {
namespace {

// Returns the largest distance between matching rows, so that one number bounds the error in the
// axes and in the position together. 0 means the matrices are equal.
float MatrixGap(const float4x3& a, const float4x3& b)
{
    float fGap = 0.0f;
    for (int r = 0; r < 4; ++r)
        fGap = std::max(fGap, Length(a.Row(r) - b.Row(r)));
    return fGap;
}

class HumanCapsuleSeaTest : public PeopleSeaFixture {};

TEST_F(HumanCapsuleSeaTest, OnTheBoatUnderWayAndRollingTheCapsuleRidesTheDeckOnEveryStep)
{
    UseSeaFloor();
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    // The boat is made the crew's own vessel before the man is put on it, since a hull that is not
    // his own crushes him, as a later test shows.
    m_pCrew->m_pVessel = pBoat;
    CHumanObject& man = Man(float3{0.0f, 1.0f, -8.0f}, pBoat);
    CPhysActor* pCapsule = man.GetCapsule();
    ASSERT_NE(pCapsule, nullptr);
    EXPECT_TRUE(pCapsule->IsKinematic());
    EXPECT_FLOAT_EQ(pCapsule->GetMass(), CHumanObject::kCapsuleMass);
    // A second attach changes nothing.
    const size_t nEntries = CarrySet::GetCarrySet().GetSize();
    man.AttachPhysicsBody();
    EXPECT_EQ(man.GetCapsule(), pCapsule);
    EXPECT_EQ(man.GetPhysModel()->GetActorCount(), 1u);
    EXPECT_EQ(CarrySet::GetCarrySet().GetSize(), nEntries);

    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    // Full speed with the rudder over makes the deck move, turn and heel, so a capsule placed once
    // a frame instead of once a step would fall behind it.
    pBoat->SetRudder(1.0f);
    int nSteps = 0;
    float fWorst = 0.0f, fMaxRoll = 0.0f;
    // Connected after the carry set: it sees each step's placement.
    sigc::connection probe = PhysicsAPI::Instance().m_sigPreStep.connect([&](float) {
        const HUMAN_CARRY_ENTRY* pEntry = CarrySet::GetCarrySet().Find(&man);
        // Steps without an entry are not counted, so the count below also shows that the
        // comparison really ran.
        if (!pEntry)
            return;
        ++nSteps;
        // The expected pose is worked out afresh from the entry: the hips in the man, the man on
        // the deck, the deck in the world, with the boat's matrix as it is at this step.
        const float4x3 expected = pEntry->mxHips * pEntry->mxLocal * pBoat->GetLocalMatrix();
        fWorst = std::max(fWorst, MatrixGap(pCapsule->GetGlobalPoseSDK(), expected));
        // The height of the boat's sideways axis, which is 0 on an even keel. The 0.01 asked for
        // below is a heel of about 0.6 degrees.
        fMaxRoll = std::max(fMaxRoll, std::fabs(pBoat->GetLocalMatrix().Row(0).y));
    });
    const int nFrames = FramesFor(20.0f);
    Frames(nFrames);
    // The probe refers to this test's local variables and the physics signal outlives them, so it
    // has to be disconnected before they go.
    probe.disconnect();
    EXPECT_GT(nSteps, nFrames) << "several steps a frame";
    EXPECT_LT(fWorst, 1e-3f);
    EXPECT_GT(fMaxRoll, 0.01f) << "the boat heeled while turning";
    EXPECT_FALSE(man.IsDead()) << "his own deck never crushes him";
    // The frame's refresh: the entry holds the man's matrices.
    const HUMAN_CARRY_ENTRY* pEntry = CarrySet::GetCarrySet().Find(&man);
    ASSERT_NE(pEntry, nullptr);
    // The entry points at the boat's own matrix and keeps no copy, so each physics step finds the
    // deck where it is by then.
    EXPECT_EQ(pEntry->pCarrier, &pBoat->GetLocalMatrix());
    EXPECT_LT(MatrixGap(pEntry->mxLocal, man.GetLocalMatrix()), 1e-6f);
}

TEST_F(HumanCapsuleSeaTest, PlacingACapsuleTakesHipsThenLocalThenCarrier)
{
    CPhysModel model(5);
    CPhysActor* pActor = model.AddActor(true);
    const float4x3 hips = MatrixFromAngles(0.3f, 0.0f, 0.0f, float3{0.0f, 1.0f, 0.0f});
    const float4x3 local = MatrixFromAngles(0.0f, 0.2f, 0.0f, float3{2.0f, 0.5f, -3.0f});
    const float4x3 carrier = MatrixFromAngles(1.1f, 0.0f, 0.1f, float3{40.0f, 0.0f, 7.0f});
    const float4x3 world = MatrixFromAngles(-0.5f, 0.0f, 0.0f, float3{1.0f, 2.0f, 3.0f});
    // Only compared, never followed: two distinct addresses stand for the
    // body and the first-person mesh.
    const char marks[2] = {};
    const auto* pBody = reinterpret_cast<const CHumanMesh*>(&marks[0]);
    const auto* pEyes = reinterpret_cast<const CHumanMesh*>(&marks[1]);
    struct Case {
        const char* pszWhat;
        const float4x3* pCarrier;
        const CHumanMesh* pActive;
        float4x3 expected;
    };
    // Without a deck the pose comes from the man's world matrix. That is relative to the frame's
    // origin, so the origin is added to get the place in the physics world.
    float4x3 fromWorld = hips * world;
    fromWorld.SetTranslation(fromWorld.Translation() + CurrentFrame().vcOrigin);
    const Case cases[] = {
        {"on a deck", &carrier, pBody, hips * local * carrier},
        {"through his own eyes", &carrier, pEyes, fromWorld},
        {"no carrier", nullptr, pBody, fromWorld},
    };
    // The second case passes a carrier as well, but it is ignored: once the active mesh is the
    // first-person one, the world matrix decides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CarrySet::PlaceCarriedCapsule(c.pCarrier, local, hips, world, c.pActive, pEyes, pActor);
        EXPECT_LT(MatrixGap(pActor->GetGlobalPoseSDK(), c.expected), 1e-4f);
    }
    model.Release();
}

TEST_F(HumanCapsuleSeaTest, DetachedTheCapsuleFallsFreeAndTheManFollowsIt)
{
    CHumanObject& man = Man(float3{30.0f, 6.0f, 0.0f});
    Frames(2);
    CPhysActor* pCapsule = man.GetCapsule();
    ASSERT_NE(pCapsule, nullptr);
    ASSERT_NE(CarrySet::GetCarrySet().Find(&man), nullptr);
    // Detaching lets the capsule move by itself and drops the carry entry with it. An entry left
    // behind would put the capsule back at every step.
    man.DetachPhysicsBody();
    EXPECT_FALSE(pCapsule->IsKinematic());
    EXPECT_TRUE(man.GetMover()->m_bFree);
    EXPECT_EQ(CarrySet::GetCarrySet().Find(&man), nullptr);
    const float fStart = pCapsule->GetGlobalPosition().y;
    Frames(FramesFor(0.5f));
    // Half a second of free fall is about 1.2 m, so 0.5 leaves room for damping. From a height of
    // 6 he is still well above the water.
    EXPECT_LT(pCapsule->GetGlobalPosition().y, fStart - 0.5f) << "it falls";
    float4x3 mxHips;
    man.GetHipsWorldMatrix(mxHips);
    EXPECT_LT(Length(mxHips.Translation() - pCapsule->GetGlobalPose().Translation()), 0.05f)
        << "his hips are where the capsule is";
}

TEST_F(HumanCapsuleSeaTest, AManWhoJumpsIntoTheSeaSplashesWithTheEffectMadeWithHimAndSwimsFree)
{
    // Both kinds are registered before the man is made, because his controllers are created along
    // with him.
    CAirController::RegisterKind();
    CDriftController::RegisterKind();
    CHumanObject& man = Man(float3{30.0f, 4.0f, 0.0f});
    auto* pAir = dynamic_cast<CAirController*>(man.GetAirController());
    auto* pDrift = dynamic_cast<CDriftController*>(man.GetDriftController());
    ASSERT_NE(pAir, nullptr);
    ASSERT_NE(pDrift, nullptr);
    Frames(2);
    CPhysActor* pCapsule = man.GetCapsule();
    ASSERT_NE(pCapsule, nullptr);
    ASSERT_TRUE(pCapsule->IsKinematic());
    // The splash's effect was looked up while he was made; no frame asks again.
    m_pParticles->asked.clear();
    pAir->JumpOut(float3{30.0f, 4.0f, 0.0f}, float3{1.0f, 0.0f, 0.0f}, float3{2.0f, 1.0f, 0.0f}, 0);
    // Ends as soon as the air controller hands him over; the 6 s only bound the wait.
    for (int i = 0; i < FramesFor(6.0f) && pAir->IsActive(); ++i)
        Frames(1);
    EXPECT_FALSE(pAir->IsActive());
    EXPECT_TRUE(pDrift->IsActive());
    EXPECT_EQ(pDrift->GetStateName(), "DC_SWIM_AWAY");
    EXPECT_EQ(man.GetControlMode(), CHumanObject::kDrift);
    ASSERT_NE(pAir->GetSplash(), nullptr) << "the splash plays";
    // Attaching to the scene may be deferred, so the splash counts as placed if it is under the
    // root already or still waiting to be attached.
    EXPECT_TRUE(pAir->GetSplash()->GetParent() == m_pRoot || m_pRoot->IsPendingAttach(pAir->GetSplash()));
    EXPECT_NEAR(pAir->GetSplash()->GetLocalMatrix().Translation().x, man.GetMover()->GetPosition().x, 3.0f);
    EXPECT_EQ(m_pParticles->Count("human_splash"), 0);
    // In the water the capsule floats free and the man follows it.
    EXPECT_FALSE(pCapsule->IsKinematic());
    EXPECT_TRUE(man.GetMover()->m_bFree);
    EXPECT_EQ(CarrySet::GetCarrySet().Find(&man), nullptr);
}

TEST_F(HumanCapsuleSeaTest, ACapsuleTouchingAHullIsKilledOutright)
{
    UseSeaFloor();
    Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(2);
    // A man of no vessel's crew, standing in the boat's hull.
    CHumanObject& man = Man(float3{0.0f, 0.0f, 0.0f});
    Frames(3);
    ASSERT_FALSE(HitProbe::s_hits.empty());
    EXPECT_EQ(HitProbe::s_hits.front().type, 16);
    EXPECT_TRUE(man.IsDead());
    EXPECT_EQ(m_pCrew->m_killed.size(), 1u);
    // His own boat's hull never touches him.
    m_pCrew->m_pVessel = static_cast<CNavalObject*>(m_pRoot->GetChild(0));
    // Forgets the first man's hits, so that an empty list below speaks for the sailor.
    HitProbe::s_hits.clear();
    CHumanObject& sailor = Man(float3{0.0f, 1.2f, -8.0f}, m_pCrew->m_pVessel);
    Frames(5);
    EXPECT_TRUE(HitProbe::s_hits.empty());
    EXPECT_FALSE(sailor.IsDead());
    // Swept off the deck he leaves the boat's crew where he stands: the hull
    // he stood on still never crushes him.
    m_pCrew->m_pVessel = nullptr;
    sailor.DetachFromParent();
    m_pRoot->AttachChild(&sailor);
    Frames(5);
    EXPECT_TRUE(HitProbe::s_hits.empty());
    EXPECT_FALSE(sailor.IsDead());
}

TEST_F(HumanCapsuleSeaTest, NothingIsPlacedOnceTheSetIsDestroyed)
{
    CHumanObject& man = Man(float3{30.0f, 6.0f, 0.0f});
    Frames(2);
    CPhysActor* pCapsule = man.GetCapsule();
    ASSERT_NE(pCapsule, nullptr);
    CarrySet::Destroy();
    EXPECT_EQ(CarrySet::GetIfAny(), nullptr);
    float4x3 away = float4x3::Identity();
    away.SetTranslation(float3{-50.0f, 20.0f, 0.0f});
    // Puts the capsule far from the man, where no carry entry would place it. It is kinematic and
    // does not fall, so if it has moved after the step, something has placed it.
    pCapsule->SetGlobalPose(away);
    // Physics is stepped directly and no frame is run, so the man's own frame update has no part
    // in the result.
    PhysicsAPI::Instance().Step(CurrentFrame().fGameTime + 0.1f);
    EXPECT_LT(Length(pCapsule->GetGlobalPoseSDK().Translation() - away.Translation()), 1e-4f);
}

TEST_F(HumanCapsuleSeaTest, ReleasingAManDropsHisEntryBeforeHisBodies)
{
    CHumanObject& man = Man(float3{30.0f, 6.0f, 0.0f});
    Frames(2);
    ASSERT_NE(CarrySet::GetCarrySet().Find(&man), nullptr);
    CHumanObject* pMan = &man;
    // Starts as true, so that the test also fails if the body's release signal is never raised.
    bool bEntryAtBodyRelease = true;
    if (CHumanMesh* pBody = pMan->GetActiveMesh())
        pBody->signalRelease.connect([&] { bEntryAtBodyRelease = CarrySet::GetCarrySet().Find(pMan) != nullptr; });
    // The fixture's list gives him up first, so that he is not released a second time when the
    // test ends.
    m_men.back() = nullptr;
    pMan->Release();
    EXPECT_FALSE(bEntryAtBodyRelease);
    // The pointer is used here only as a key to search by; the man behind it is gone.
    EXPECT_EQ(CarrySet::GetCarrySet().Find(pMan), nullptr);
    // Frames that run on without him would reach any pointer to him or his bodies that had been
    // left behind.
    Frames(3);
}

} // namespace
} // namespace crewtest
