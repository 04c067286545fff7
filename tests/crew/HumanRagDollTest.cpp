// The rag doll of a person walking on the deck of the shipped torpedo boat
// under way: the limp body takes the walk, the boat's speed and its bones'
// own motion, and falls onto the deck.
#include "crew/CHumanMesh.h"
#include "HumanCrewFixture.h"
#include "crew/HUMAN_MOVER.h"

#include "../naval/SeaSceneFixture.h"

#include "physics/PhysActor.h"
#include "physics/RagDoll.h"
#include "scene/SceneObjectRegistry.h"

#include <cmath>
#include <filesystem>

namespace crewtest {
namespace {

// Makes people go limp on a moving Elco and checks the speeds that their rag-doll bodies start
// with. Both tests spawn the boat, let it float for a while, set its hull to 10 along z and run
// one frame, so that GetVelocity gives the boat's share. One test drives a CHumanMesh by hand,
// from channel to pose to CreateRagDoll to HandOverVelocities, and then follows the fall. The
// other leaves those steps to CHumanObject::ActivateRagDoll, which has to find the walk in the
// mover and the boat through the crew.
class HumanRagDollTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        // The copy throws if the source is missing or a file is already there, which fails the
        // test during set-up. KORVANE_BIN has to be set, since a path cannot be built from the
        // null that getenv returns otherwise.
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "HUMANS",
                              m_data.GameData() / "HUMANS", std::filesystem::copy_options::recursive);
    }
};

TEST_F(HumanRagDollTest, AWalkerOnABoatUnderWayFallsWithBothSpeedsOntoTheDeck)
{
    UseSeaFloor();
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    Frames(FramesFor(3.0f));
    CPhysModel* pHull = pBoat->GetPhysModel();
    ASSERT_TRUE(pHull && pHull->GetActorCount() > 0);
    // The speed is put straight on the hull's first actor. One frame later the boat must still
    // report more than 9 of the 10, and the measured value, not 10, is used from there on.
    pHull->GetActor(0)->SetLinearVelocity({0.0f, 0.0f, 10.0f});
    Frames(1);
    const float3 vBoat = pBoat->GetVelocity();
    ASSERT_GT(vBoat.z, 9.0f);

    // Standing on the after deck, walking forward, half a stride in: the
    // thighs swing through the upright at 100 degrees a stride.
    auto* pMesh = new CHumanMesh(GetSceneObject("HUMANS/Meshes/body.vq"), CHumanMesh::kMainBody);
    ASSERT_TRUE(pMesh->GetMesh());
    const float4x3 deck = pBoat->GetWorldMatrixRelative();
    // In boat space this is 1 above the origin and 8 aft of it. Point and rotation both come from
    // the boat's matrix, so the person stands square to the deck even if the boat has pitched.
    const float3 vcFeet = TransformPoint(float3{0.0f, 1.0f, -8.0f}, deck);
    pMesh->SetLocalMatrix(float4x3(deck.Rotation(), vcFeet));
    const float fNow = CurrentFrame().fGameTime;
    // A start time half a second in the past puts the pose in mid-stride at once, without running
    // frames in which the boat would move on.
    ASSERT_TRUE(pMesh->StartChannel(0, "walk", -1, HumanAnimChannel::kLoop, fNow - 0.5f, 1.0f, 0.0f));
    pMesh->m_bForceAnimation = 1;
    // The pose must exist before the rag doll is made, because the bodies are placed at the bones.
    // The identity parent below fits, as the local matrix is already in world space.
    pMesh->MixChannels();
    pMesh->Update(float4x3::Identity());

    // A failed load has to leave no doll behind, so that the real file can be tried on the same
    // mesh.
    EXPECT_EQ(pMesh->CreateRagDoll("HUMANS/Missing.xml"), nullptr);
    EXPECT_EQ(pMesh->GetRagDoll(), nullptr);
    CRagDoll* pDoll = pMesh->CreateRagDoll("HUMANS/RagDoll.xml");
    ASSERT_NE(pDoll, nullptr);
    ASSERT_EQ(pDoll->GetActorCount(), 11u);
    const int nHips = pDoll->FindActorIndex("Hips");
    ASSERT_GE(nHips, 0);
    const float3 vcHipsStart = pDoll->GetActor(uint32_t(nHips))->GetGlobalPosition();
    EXPECT_NEAR(vcHipsStart.y, vcFeet.y + 1.0f, 0.05f) << "the bodies stand where the bones are";

    // Row 2 of the matrix is the facing. On a level boat the walk is about (0, 0, 5) and the boat
    // about (0, 0, 10), so each body should go at about 15 along z.
    const float3 vWalk = pMesh->GetWorldMatrixRelative().Row(2) * 5.0f;
    pMesh->HandOverVelocities(vWalk + vBoat);
    for (uint32_t a = 0; a < pDoll->GetActorCount(); ++a) {
        const CPhysActor& actor = *pDoll->GetActor(a);
        const StringA& sName = actor.GetName();
        ASSERT_GE(pMesh->FindNode(sName.c_str()), 0) << sName.c_str();
        // The walk turns the legs about their joints: no bone moves sideways
        // or along, so every body goes at the walk plus the boat.
        const float3 v = actor.GetLinearVelocitySDK();
        EXPECT_NEAR(v.x, vWalk.x + vBoat.x, 0.02f) << sName.c_str();
        EXPECT_NEAR(v.z, vWalk.z + vBoat.z, 0.02f) << sName.c_str();
        const float fTurn = Length(actor.GetAngularVelocity());
        // 25 degrees times 4 is 100 degrees a second, about 1.745 rad/s. The length hides the
        // direction of the swing, which the dot product after the loop checks.
        if (sName == "LeftUpLeg" || sName == "RightUpLeg")
            EXPECT_NEAR(fTurn, 25.0f * 3.14159265f / 180.0f * 4.0f, 0.05f) << sName.c_str() << " swings its own way";
        else if (sName == "Head" || sName == "Spine" || sName == "LeftArm")
            EXPECT_LT(fTurn, 1e-3f) << sName.c_str();
    }
    // Two opposite turns of 1.745 rad/s give a dot product of about -3.05; legs swinging the same
    // way would give +3.05.
    EXPECT_NEAR(Dot(pDoll->GetActor(uint32_t(pDoll->FindActorIndex("LeftUpLeg")))->GetAngularVelocity(),
                    pDoll->GetActor(uint32_t(pDoll->FindActorIndex("RightUpLeg")))->GetAngularVelocity()),
                -std::pow(25.0f * 3.14159265f / 180.0f * 4.0f, 2.0f), 0.2f)
        << "the legs swing opposite ways";

    Frames(FramesFor(3.0f));
    const float3 vcHips = pDoll->GetActor(uint32_t(nHips))->GetGlobalPosition();
    // At about 10 a second the boat can travel some 30 in these three seconds, so the hips are
    // brought back into boat space before asking where on the deck they lie.
    const float3 vcOnBoat = TransformPoint(vcHips, Inverse(pBoat->GetWorldMatrixRelative()));
    EXPECT_LT(vcHips.y, vcHipsStart.y - 0.5f) << "the body fell";
    // The feet stood at 1.0 in boat space and the hips at about 2.0, so hips between 0.9 and 1.5
    // mean a body lying on the deck.
    EXPECT_GT(vcOnBoat.y, 0.9f) << "onto the deck, not through it";
    EXPECT_LT(vcOnBoat.y, 1.5f);
    EXPECT_LT(std::fabs(vcOnBoat.z), 12.0f) << "still aboard";
    EXPECT_LT(std::fabs(vcOnBoat.x), 3.0f);
    pMesh->Release();
}

TEST_F(HumanRagDollTest, APersonOfAVesselCrewFallsWithHisWalkAndTheVesselsSpeed)
{
    UseSeaFloor();
    CNavalObject* pBoat = Spawn<CNavalObject>("Elco", {0.0f, 0.0f, 0.0f});
    Frames(FramesFor(1.0f));
    pBoat->GetPhysModel()->GetActor(0)->SetLinearVelocity({0.0f, 0.0f, 10.0f});
    Frames(1);
    const float3 vBoat = pBoat->GetVelocity();
    ASSERT_GT(vBoat.z, 9.0f);
    TestCrew crew;
    // The crew's vessel is the only link between the person and the boat here, so the boat's speed
    // can reach the bodies only through it.
    crew.m_pVessel = pBoat;
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &ProbeController::Make);
    auto* pHuman = new CHumanObject("HUMANS/officer", &crew);
    // The maker is static and the controller comes from the constructor, so it is taken back at
    // once and later people do not get a probe.
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, nullptr);
    ASSERT_NE(pHuman->GetGroundController(), nullptr);
    // Walking at 2 m/s along his facing (+z): no channel runs, so no bone
    // adds its own motion.
    pHuman->GetMover()->m_fSpeed = 2.0f;
    CRagDoll* pDoll = pHuman->ActivateRagDoll();
    ASSERT_NE(pDoll, nullptr);
    EXPECT_EQ(pHuman->GetRagDoll(), pDoll);
    EXPECT_EQ(pDoll->GetOwner(), static_cast<IPhysOwner*>(pHuman)) << "hits on the limp body reach him";
    // Without this check an empty rag doll would pass, as the loop below would compare nothing.
    ASSERT_GT(pDoll->GetActorCount(), 0u);
    for (uint32_t a = 0; a < pDoll->GetActorCount(); ++a) {
        const float3 v = pDoll->GetActor(a)->GetLinearVelocitySDK();
        EXPECT_NEAR(v.x, vBoat.x, 0.02f) << pDoll->GetActor(a)->GetName().c_str();
        EXPECT_NEAR(v.z, vBoat.z + 2.0f, 0.02f) << pDoll->GetActor(a)->GetName().c_str();
    }
    pHuman->Release();
}

} // namespace
} // namespace crewtest
