// What a post does to its man's bodies: the gunner turns and raises with
// the gun, the man the player looks from shows his first-person body, and a
// man blown off or flooded out is handed to the controller that takes him on.
#include "TeamFixture.h"

#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_HIT.h"

#include "scene/CSceneObject.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using crewtest::TeamFixture;

// A controller that keeps what it was handed when it took a man over.
class TakeOverProbe : public CHumanAIController {
public:
    // Only records the call. The list keeps the order of the hand-overs, which the tests use to
    // tell the first man from the second.
    void TakeOver(const float4x3& mxStart, const float3& vcVelocity) override
    {
        s_handed.push_back({this, mxStart, vcVelocity});
    }
    static CHumanAIController* Make() { return new TakeOverProbe(); }
    struct Handed {
        CHumanAIController* pController;
        float4x3 mxStart;
        float3 vcVelocity;
    };
    // Shared by all probes, because the controllers are made through a plain function and the test
    // never holds them itself. It outlives a single test, so SetUp empties it.
    static inline std::vector<Handed> s_handed;
};

class GunnerPoseTest : public TeamFixture<CMachineGunTeam> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TeamFixture::SetUp());
        TakeOverProbe::s_handed.clear();
    }
    static std::string Gunner(const std::string& sFields)
    {
        return "<team_slot><clsid>mashine_gunner</clsid>" + sFields + "</team_slot>";
    }
    CHumanObject& Man(const std::string& sExtra = "") { return VisibleMan("loader", sExtra); }
    // Sets the step and moves the clock by the same amount before the update, so that blending and
    // step times agree. Only the given post is updated, not the whole team.
    void Frame(CTeamSlot& slot, float fStep)
    {
        CurrentFrame().fStep = fStep;
        CurrentFrame().fGameTime += fStep;
        slot.Update();
    }
};

TEST_F(GunnerPoseTest, TheTraverseTurnsTheRotatePoseRoundAndAStopFreezesIt)
{
    // The first gunner borrows "walk", which the man's body has. The second post stays empty and
    // shows what happens without a man.
    CMachineGunTeam& team = Team(Gunner("<name>Gun1</name><rotate_anim>walk</rotate_anim>") +
                                 Gunner("<name>Gun2</name>"));
    CMachineGunner& gunner = *team.GetGunner(0);
    CMachineGunner& idle = *team.GetGunner(1);
    CHumanObject& man = Man();
    man.AssignToStation(&gunner);
    man.GetActiveMesh();
    // A negative index would mean that the body lacks the animation, and then no position would be
    // kept for the rows below to check.
    ASSERT_GE(gunner.GetRotateIndex().In(*man.GetMainMesh()), 0);
    EXPECT_EQ(gunner.GetRotatePhase(), CMachineGunner::kNotMoved);

    // Each row: the traverse handed over, then the position, phase and weight.
    const struct {
        float fTraverse;
        float fPosition;
        int32_t nPhase;
        float fWeight;
    } rows[] = {
        {0.1f, 0.9f, CMachineGunner::kTurning, 1.0f},  // turned back by 0.1 from 0
        {-0.2f, 0.2f, CMachineGunner::kTurning, 1.0f}, // dropped by 0.3 at 0.9
        {-0.2f, 0.0f, CMachineGunner::kStopped, 0.0f}, // held still: the pose freezes
        {0.0f, 0.0f, CMachineGunner::kStopped, 0.0f},  // turning waits for the pose to grow back
    };
    // The rows build on each other and cannot be reordered. The position moves against the change
    // in traverse and wraps within 0 to 1: from 0, a rise of 0.1 gives -0.1, so 0.9; then a drop
    // of 0.3 gives 1.2, so 0.2. An unchanged traverse stops the pose and sets it to 0.
    for (const auto& row : rows) {
        team.SetTraverse(row.fTraverse);
        EXPECT_NEAR(gunner.GetRotatePosition(), row.fPosition, 1e-5f) << row.fTraverse;
        EXPECT_EQ(gunner.GetRotatePhase(), row.nPhase) << row.fTraverse;
        EXPECT_FLOAT_EQ(gunner.GetRotateWeight(), row.fWeight) << row.fTraverse;
    }
    EXPECT_FLOAT_EQ(gunner.GetBlendTime(), CMachineGunner::kStopBlend);
    Frame(gunner, 0.2f);
    // Half the weight is back after 0.2 seconds. At that rate another 0.3 would make 1.25, so the
    // next check also shows that the weight ends at 1.
    EXPECT_NEAR(gunner.GetRotateWeight(), 0.5f, 1e-5f);
    Frame(gunner, 0.3f);
    EXPECT_FLOAT_EQ(gunner.GetRotateWeight(), 1.0f);
    // Back at full weight: rising by 0.3 from 0.1 gives 0.8.
    team.SetTraverse(-0.1f);
    // The change is counted from the 0.0 of the last row, although the pose was frozen then: a
    // drop of 0.1 gives 0.1. Counted from the older -0.2 it would come out as 0.9.
    EXPECT_NEAR(gunner.GetRotatePosition(), 0.1f, 1e-5f);
    team.SetTraverse(0.2f);
    EXPECT_NEAR(gunner.GetRotatePosition(), 0.8f, 1e-5f);
    // A post without a man, or a man without the animation, keeps no position.
    EXPECT_FLOAT_EQ(idle.GetRotatePosition(), 0.0f);
    // The traverse reaches every gunner, even at an empty post; only the pose position depends on
    // a man.
    EXPECT_FLOAT_EQ(idle.GetTraverse(), 0.2f);
}

TEST_F(GunnerPoseTest, TheElevationPosesTheBodyOnceTheGunHasBeenRaised)
{
    CMachineGunTeam& team = Team(Gunner("<name>Gun1</name><raise_anim>walk</raise_anim>"));
    CMachineGunner& gunner = *team.GetGunner(0);
    CHumanObject& man = Man();
    man.AssignToStation(&gunner);
    CHumanMesh& body = *man.GetMainMesh();
    const float4x3 mxBefore = NodeOf(body, "LeftUpLeg");
    Frame(gunner, 0.1f);
    // As long as no elevation has been set, an update must leave the bone exactly where it was.
    EXPECT_EQ(NodeOf(body, "LeftUpLeg"), mxBefore);

    team.SetElevation(0.25f);
    Frame(gunner, 0.1f);
    // The elevation serves directly as the position in the raise animation, so 0.25 must match
    // "walk" at 0.25.
    EXPECT_EQ(NodeOf(body, "LeftUpLeg"), PoseOf(body, "walk", 0.25f, "LeftUpLeg"));
    // Guards the check above: if the bone stood the same at 0 and at 0.25, that check would prove
    // nothing.
    EXPECT_NE(NodeOf(body, "LeftUpLeg"), PoseOf(body, "walk", 0.0f, "LeftUpLeg"));
}

TEST_F(GunnerPoseTest, ThePlayersManShowsHisFirstPersonBodyOrIsHidden)
{
    CMachineGunTeam& team =
        Team(Gunner("<name>Gun1</name>") + Gunner("<name>Gun2</name><hide_first_person val=\"1\"/>"));
    CHumanObject& swapped = Man();
    CHumanObject& hidden = Man();
    swapped.AssignToStation(team.GetGunner(0));
    hidden.AssignToStation(team.GetGunner(1));
    ASSERT_NE(swapped.GetFpMesh(), nullptr);
    CHumanMesh* pMain = swapped.GetMainMesh();
    ASSERT_EQ(swapped.GetActiveMesh(), pMain);

    // The first argument switches the focus on or off and the second is the index of the post,
    // which is easy to mix up with 0 and 1 in both places.
    team.SetFocusedSlot(1, 0);
    EXPECT_EQ(swapped.GetActiveMesh(), swapped.GetFpMesh());
    // The two bodies change places under the man: the one shown is his child and the other has no
    // parent, so they are never both drawn.
    EXPECT_EQ(swapped.GetFpMesh()->GetParent(), &swapped);
    EXPECT_EQ(pMain->GetParent(), nullptr);
    team.SetFocusedSlot(0, 0);
    EXPECT_EQ(swapped.GetActiveMesh(), pMain);
    EXPECT_EQ(pMain->GetParent(), &swapped);
    EXPECT_EQ(swapped.GetFpMesh()->GetParent(), nullptr);

    team.SetFocusedSlot(1, 1);
    // With hide_first_person the bodies are not exchanged. The main one stays active and the
    // detail level of -1 keeps it from being drawn.
    EXPECT_EQ(hidden.GetMeshLod(), -1);
    EXPECT_EQ(hidden.GetActiveMesh(), hidden.GetMainMesh());
    // The focused man leaves: the view is told and he is drawn again.
    int nLost = 0;
    // The signal is static and the lambda refers to a local counter, so it has to be disconnected
    // before the test returns.
    sigc::connection lost = CTeam::FocusMemberLost().connect([&] { ++nLost; });
    team.GetGunner(1)->ReleaseSlot();
    lost.disconnect();
    EXPECT_EQ(nLost, 1);
    EXPECT_EQ(hidden.GetMeshLod(), 1);
}

TEST_F(GunnerPoseTest, AManBlownOffOrFloodedOutIsHandedToTheControllerThatTakesHimOn)
{
    // The makers are set before the men are built, since a man's controllers come from them.
    CHumanObject::SetControllerMaker(CHumanObject::kAirController, &TakeOverProbe::Make);
    CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &TakeOverProbe::Make);
    CMachineGunTeam& team = Team(Gunner("<name>Gun1</name>") + Gunner("<name>Gun2</name>"));
    // Both men get both controllers, so the pointer checks below show which one the post chose.
    const std::string sControllers = "<air_controller>air</air_controller><drift_controller>drift</drift_controller>";
    CHumanObject& blown = Man(sControllers);
    CHumanObject& flooded = Man(sControllers);
    blown.AssignToStation(team.GetGunner(0));
    flooded.AssignToStation(team.GetGunner(1));
    // An origin away from zero tells local from world positions: the hand-over has to add it to
    // the place where the man stood.
    CurrentFrame().vcOrigin = float3{100.0f, 0.0f, -50.0f};
    const float3 vcStood = blown.GetLocalMatrix().Translation();

    HUMAN_HIT blast;
    blast.type = CTeamSlot::kBlastHit;
    blast.vector = float3{0.0f, 0.0f, 3.0f};
    ASSERT_NE(team.GetGunner(0)->OnHit(&blast), 0);
    // Taking the hit starts a step and hands nothing over yet. The hand-over comes with the update
    // after that step is finished, and FinishStep saves waiting for its length.
    EXPECT_TRUE(TakeOverProbe::s_handed.empty());
    team.GetGunner(0)->FinishStep();
    team.GetGunner(0)->Update();
    ASSERT_EQ(TakeOverProbe::s_handed.size(), 1u);
    // This refers into the list itself. The second hand-over may move the list's storage, so the
    // reference must not be used after the flooded man is updated.
    const TakeOverProbe::Handed& thrown = TakeOverProbe::s_handed[0];
    EXPECT_EQ(thrown.pController, blown.GetAirController());
    EXPECT_EQ(thrown.mxStart.Translation(), (vcStood + float3{100.0f, 0.0f, -50.0f}));
    EXPECT_EQ(thrown.vcVelocity.x, 0.0f);
    // The blast of length 3 along z gives only the direction; the speed is between 5 and 10
    // whatever that length is.
    EXPECT_GE(thrown.vcVelocity.z, 5.0f);
    EXPECT_LE(thrown.vcVelocity.z, 10.0f);
    // The crew lets him go.
    EXPECT_EQ(m_pCrew->m_detached, (std::vector<CHumanObject*>{&blown}));

    team.GetGunner(1)->Emerge();
    team.GetGunner(1)->FinishStep();
    team.GetGunner(1)->Update();
    ASSERT_EQ(TakeOverProbe::s_handed.size(), 2u);
    const TakeOverProbe::Handed& drifting = TakeOverProbe::s_handed[1];
    EXPECT_EQ(drifting.pController, flooded.GetDriftController());
    float4x3 mxHips;
    flooded.GetHipsWorldMatrix(mxHips);
    // The drift starts from the hips in the world and at rest, unlike the blown man, who starts
    // from where he stood and with a speed.
    EXPECT_EQ(drifting.mxStart, mxHips);
    EXPECT_EQ(drifting.vcVelocity, float3{});
    EXPECT_EQ(team.GetGunner(1)->GetState(), CTeamSlot::TS_VACANT);
}

} // namespace
