// Posts of a team: how a man comes, serves, leaves, dies and floods out,
// the state names and priorities, and where the post holds him.
#include "HumanCrewFixture.h"

#include "crew/CGroundController.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"

#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using crewtest::HumanCrewFixture;

// A crew member record that notes what the team asks of it.
class SlotDuty : public ITeamSlotDuty {
public:
    void SetHuman(CHumanObject* pNew) override { pHuman = pNew; }
    void RestartCommands() override {}
    CHumanObject* GetDutyHuman() const override { return pHuman; }
    bool IsAutoManaged() const override { return bAuto; }
    void SetAutoManaged(bool bNew) override { bAuto = bNew; }
    // As the crew's own: the human forgets it too.
    void CutHuman() override
    {
        // The pointer is saved and cleared before the human is told, so during ClearOrder this
        // duty already reports no man.
        CHumanObject* pWas = pHuman;
        pHuman = nullptr;
        ++nCuts;
        // A man whose order is by now another duty keeps it; without this check, cutting a stale
        // link would strip him of his new order.
        if (pWas && pWas->GetOrder() == this)
            pWas->ClearOrder(false);
    }
    // Borrowed, never deleted here. The tests also set it directly, so that a cut has a man to let
    // go.
    CHumanObject* pHuman = nullptr;
    bool bAuto = true;
    // Counts calls of CutHuman, including those that find no man, so a value of 1 also proves that
    // the slot did not cut twice.
    int nCuts = 0;
};

// Keeps one gun team and at most one device mesh per test. Time moves only when a test says so,
// which lets the step durations be checked from both sides.
class TeamSlotTest : public HumanCrewFixture {
protected:
    void TearDown() override
    {
        // The order matters: the team goes while the mesh it was bound to is still held, then the
        // mesh, and the base fixture comes last.
        m_pTeam.reset();
        // Null in tests that never call StandMeshAt.
        if (m_pMesh)
            m_pMesh->Release();
        HumanCrewFixture::TearDown();
    }
    CHumanObject& Man() { return Build(WriteType("gunner", "<parts>HumanParts</parts>")); }
    // A gun team without a weapon read from its posts.
    CMachineGunTeam& Team(const std::string& sSlots, const std::string& sTeam = "")
    {
        // A second call destroys the earlier team, so references to it and its slots end there.
        // The team returned lives until TearDown.
        m_pTeam = std::make_unique<CMachineGunTeam>(nullptr);
        XmlDocument doc;
        doc.ParseText(("<root>" + sTeam + sSlots + "</root>").c_str());
        m_pTeam->LoadXml(doc);
        return *m_pTeam;
    }
    static std::string Slot(const std::string& sFields)
    {
        return "<team_slot><clsid>mashine_gunner</clsid>" + sFields + "</team_slot>";
    }
    // A device mesh standing at the height given, bound to the team.
    void StandMeshAt(const float3& vcAt)
    {
        // Made once and then moved by later calls, so a second call is the same device travelling
        // rather than a new one. Team() must have run before, since the binding below goes through
        // m_pTeam.
        if (!m_pMesh)
            m_pMesh = new CGameObject();
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(vcAt);
        // Local and world get the same matrix, as the mesh is given no parent here.
        m_pMesh->SetLocalMatrix(mx);
        m_pMesh->SetWorldMatrixRelative(mx);
        m_pTeam->BindMesh(m_pMesh);
    }
    // The clock is shared but only this slot is updated. Another slot sees the elapsed time at its
    // own next Update, so time advanced for one post also counts against the steps of the others.
    void Advance(CTeamSlot& slot, float fSeconds)
    {
        CurrentFrame().fGameTime += fSeconds;
        slot.Update();
    }

    std::unique_ptr<CMachineGunTeam> m_pTeam;
    // Held by hand: created in StandMeshAt and given back with Release in TearDown.
    CGameObject* m_pMesh = nullptr;
};

TEST_F(TeamSlotTest, AManComesServesAndLeavesThroughHisSteps)
{
    CMachineGunTeam& team = Team(Slot("<name>Gun1</name><enter_ani><ani>A_enter</ani><duration val=\"0.5\"/></enter_ani>"
                                      "<exit_ani><ani>A_exit</ani><duration val=\"0.25\"/></exit_ani>"));
    ASSERT_EQ(team.GetSlotCount(), 1u);
    CTeamSlot& slot = *team.GetTeamSlot(0);
    EXPECT_EQ(slot.GetTeam(), &team);
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_VACANT);
    int nReady = 0;
    int nVacated = 0;
    slot.signalReady.connect([&] { ++nReady; });
    slot.signalVacated.connect([&] { ++nVacated; });

    CHumanObject& man = Man();
    CHumanObject& other = Man();
    ASSERT_TRUE(slot.TryAttach(man));
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_ENTERING);
    EXPECT_EQ(slot.GetOccupant(), &man);
    EXPECT_EQ(man.GetTeamSlot(), &slot);
    EXPECT_EQ(man.GetControlMode(), CHumanObject::kStation);
    // Taken: a second man is turned away and nothing changes.
    EXPECT_FALSE(slot.TryAttach(other));
    EXPECT_EQ(slot.GetOccupant(), &man);
    // A man still entering cannot be released: the call returns false and leaves the step running.
    EXPECT_EQ(slot.ReleaseSlot(), false);
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_ENTERING);

    // 0.4 s is short of the 0.5 s entry; the next advance brings the total to 0.6 s and ends it.
    Advance(slot, 0.4f);
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_ENTERING);
    Advance(slot, 0.2f);
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_READY);
    EXPECT_EQ(nReady, 1);
    EXPECT_EQ(nVacated, 0);

    // False here means that the man is not gone yet, though the call did start his exit.
    // signalVacated fires at this start, not when the exit step ends.
    EXPECT_FALSE(slot.ReleaseSlot());
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_EXITING);
    EXPECT_EQ(nVacated, 1);
    // 0.3 s outlasts the 0.25 s exit.
    Advance(slot, 0.3f);
    EXPECT_EQ(slot.GetState(), CTeamSlot::TS_VACANT);
    EXPECT_FALSE(slot.IsActive());
    EXPECT_TRUE(man.IsHidden());
    EXPECT_EQ(man.GetMeshLod(), -1);
    // He stays recorded until the crew moves him on; a vacant post lets him go.
    EXPECT_EQ(slot.GetOccupant(), &man);
    // The second release finds the post vacant, so it returns true and drops the recorded man.
    EXPECT_TRUE(slot.ReleaseSlot());
    EXPECT_EQ(slot.GetOccupant(), nullptr);
}

// Neither post has an enter or exit animation, so the man is ready and gone at once, with no
// Update between.
TEST_F(TeamSlotTest, AssigningAManElsewhereEmptiesHisPost)
{
    CMachineGunTeam& team = Team(Slot("<name>A</name>") + Slot("<name>B</name>"));
    CHumanObject& man = Man();
    man.AssignToStation(team.GetTeamSlot(0));
    EXPECT_TRUE(team.GetTeamSlot(0)->IsReady());
    man.AssignToStation(team.GetTeamSlot(1));
    EXPECT_EQ(team.GetTeamSlot(0)->GetState(), CTeamSlot::TS_VACANT);
    // Unlike a plain release with an exit step, moving him to another post also clears the old
    // post's record of him.
    EXPECT_EQ(team.GetTeamSlot(0)->GetOccupant(), nullptr);
    EXPECT_TRUE(team.GetTeamSlot(1)->IsReady());
    EXPECT_EQ(team.GetTeamSlot(1)->GetOccupant(), &man);
}

TEST_F(TeamSlotTest, HitsKillAtThePostOrThrowOnlyWithAnAirController)
{
    CMachineGunTeam& team = Team(Slot("<name>A</name>") +
                                 Slot("<name>B</name><death_ani><ani>A_fall</ani><duration val=\"3\"/></death_ani>"));
    CTeamSlot& plain = *team.GetTeamSlot(0);
    CTeamSlot& own = *team.GetTeamSlot(1);
    // The slot keeps a pointer to this local object, so both men's business with the post must be
    // over before the test returns.
    SlotDuty duty;
    plain.SetCrewMember(&duty);
    CHumanObject& man = Man();
    CHumanObject& mate = Man();
    man.AssignToStation(&plain);
    mate.AssignToStation(&own);
    duty.pHuman = &man;

    // A blast would throw him off; without an air controller it does nothing.
    HUMAN_HIT blast;
    blast.type = CTeamSlot::kBlastHit;
    ASSERT_EQ(man.GetAirController(), nullptr);
    // Zero means that the hit was not taken; the post stays ready and the man alive.
    EXPECT_EQ(plain.OnHit(&blast), 0);
    EXPECT_TRUE(plain.IsReady());

    // Without death animations of its own the post plays the common death.
    HUMAN_HIT shot;
    shot.type = 2;
    EXPECT_NE(plain.OnHit(&shot), 0);
    EXPECT_EQ(plain.GetState(), CTeamSlot::TS_DYING);
    ASSERT_NE(plain.GetActions().GetTail(), nullptr);
    EXPECT_STREQ(plain.GetActions().GetTail()->value.animation.ani.c_str(), "A_death2");
    // The common death lasts 1 s, while the second post's own death_ani below gives its 3 s.
    EXPECT_FLOAT_EQ(plain.GetStepEnd() - plain.GetStepStart(), 1.0f);
    EXPECT_NE(own.OnHit(&shot), 0);
    EXPECT_FLOAT_EQ(own.GetStepEnd() - own.GetStepStart(), 3.0f);

    // 1.1 s passes the 1 s death. A dead man is dropped from the post without ReleaseSlot, and the
    // duty is cut exactly once.
    Advance(plain, 1.1f);
    EXPECT_EQ(plain.GetState(), CTeamSlot::TS_VACANT);
    EXPECT_EQ(plain.GetOccupant(), nullptr);
    EXPECT_EQ(duty.nCuts, 1);
    EXPECT_EQ(man.GetControlMode(), CHumanObject::kNoControl);
    // The clock has not moved since the Advance that ended the death, so the corpse's lifetime is
    // counted from that update.
    EXPECT_FLOAT_EQ(man.GetRemoveTime(), CurrentFrame().fGameTime + man.GetCorpseLifetime());

    // A man who walks the deck dies at a post without death animations of
    // its own as he would on deck: with his ground controller's.
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &CGroundController::Make);
    // Built after the maker is registered, because his type names a ground controller and the
    // checks below need him to have one.
    CHumanObject& walker =
        Build(WriteType("walker", "<parts>HumanParts</parts><ground_controller>GroundController</ground_controller>"));
    const auto* pGround = dynamic_cast<const CGroundController*>(walker.GetGroundController());
    ASSERT_NE(pGround, nullptr);
    ASSERT_FALSE(pGround->GetDeathAnimations().IsEmpty());
    // The dead man already left the post vacant, so this returns true and the same post can serve
    // again.
    ASSERT_TRUE(plain.ReleaseSlot());
    walker.AssignToStation(&plain);
    ASSERT_EQ(plain.GetOccupant(), &walker);
    EXPECT_NE(plain.OnHit(&shot), 0);
    ASSERT_NE(plain.GetActions().GetTail(), nullptr);
    // The death is the last action in the list, hence the tail; the reference is good only while
    // that entry stays there.
    const SCALED_ANI& death = plain.GetActions().GetTail()->value.animation;
    EXPECT_STREQ(death.ani.c_str(), pGround->GetDeathAnimations().GetHead()->value.ani.c_str());
    EXPECT_FLOAT_EQ(plain.GetStepEnd() - plain.GetStepStart(), pGround->GetDeathAnimations().GetHead()->value.duration);
    // Dead, he lets go of the post's duty, which ends with the test.
    Advance(plain, 2.0f);
    // The 2 s must outlast the controller's first death animation for the post to become vacant
    // here.
    EXPECT_EQ(plain.GetState(), CTeamSlot::TS_VACANT);
    EXPECT_EQ(walker.GetOrder(), nullptr);
}

// Kind 0 is accepted only while idling or ready. Kind 6 is refused only while exiting, dying or in
// emersion, when the man is already on his way out. Kinds 1 and 2 are accepted in all the states
// listed.
TEST_F(TeamSlotTest, StateNamesAndWhatABusyManRefuses)
{
    // No team, man or mesh is needed: names and refusals are checked from the state number alone.
    CTeamSlot slot;
    const struct {
        int32_t nState;
        const char* pszName;
        bool bRefusesCommand; // kind 0
        bool bRefusesFlooding; // kind 6
    } cases[] = {
        {CTeamSlot::TS_WAIT_OWNER, "TS_WAIT_OWNER", true, false},
        {CTeamSlot::TS_ENTERING, "TS_ENTERING", true, false},
        {CTeamSlot::TS_EXITING, "TS_EXITING", true, true},
        {CTeamSlot::TS_IDLING, "TS_IDLING", false, false},
        {CTeamSlot::TS_READY, "TS_READY", false, false},
        {CTeamSlot::TS_VACANT, "TS_VACANT", true, false},
        {CTeamSlot::TS_DYING, "TS_DYING", true, true},
        {CTeamSlot::TS_SCRIPT, "TS_SCRIPT", true, false},
        {CTeamSlot::TS_EMERSION, "TS_EMERSION", true, true},
        {CTeamSlot::TS_UNKOWN, "TS_UNKOWN", true, false},
        {13, "UNKNOW", true, false},
        {-1, "UNKNOW", true, false},
    };
    for (const auto& c : cases) {
        // SetState takes any number, so the rows 13 and -1 can reach the fallback name.
        slot.SetState(c.nState);
        EXPECT_STREQ(slot.GetStateName().c_str(), c.pszName) << c.nState;
        EXPECT_EQ(slot.IsBusy(0) != 0, c.bRefusesCommand) << c.pszName;
        EXPECT_EQ(slot.IsBusy(6) != 0, c.bRefusesFlooding) << c.pszName;
        EXPECT_EQ(slot.IsBusy(1), 0) << c.pszName;
        EXPECT_EQ(slot.IsBusy(2), 0) << c.pszName;
    }
    CMachineGunner gunner;
    gunner.SetState(CMachineGunner::MG_RELOAD);
    EXPECT_STREQ(gunner.GetStateName().c_str(), "MG_RELOAD");
    // 17 is still named and 18 is not, which pins the end of the gunner's own names. The gunner's
    // fallback is spelled UNKNOWN, the base slot's UNKNOW, and the tests hold both spellings; a
    // state of the base slot keeps its base name.
    gunner.SetState(17);
    EXPECT_STREQ(gunner.GetStateName().c_str(), "MG_BOLT");
    gunner.SetState(18);
    EXPECT_STREQ(gunner.GetStateName().c_str(), "UNKNOWN");
    gunner.SetState(CTeamSlot::TS_READY);
    EXPECT_STREQ(gunner.GetDescription().c_str(), "TS_READY:0:M");
}

// The member priorities are 1, 3, 3 and 2 by index. FindVacantSlot takes the highest vacant one
// above the bound, FindReleasableSlot the lowest manned one below it.
TEST_F(TeamSlotTest, PrioritiesPickTheSlotsTheCrewFillsAndEmpties)
{
    CMachineGunTeam& team = Team(Slot("<member_priority val=\"1\"/><priority val=\"7\"/>") +
                                     Slot("<member_priority val=\"3\"/>") + Slot("<member_priority val=\"3\"/>") +
                                     Slot("<member_priority val=\"2\"/>"));
    ASSERT_EQ(team.GetSlotCount(), 4u);

    // Slots 1 and 2 tie at 3, and the earlier index wins.
    EXPECT_EQ(team.FindVacantSlot(0.0f), team.GetTeamSlot(1));
    EXPECT_EQ(team.FindVacantSlot(2.0f), team.GetTeamSlot(1));
    // Strictly above the bound.
    EXPECT_EQ(team.FindVacantSlot(3.0f), nullptr);
    // Nobody is posted yet, so there is no one to release, however high the bound.
    EXPECT_EQ(team.FindReleasableSlot(10.0f), nullptr);
    CHumanObject& a = Man();
    CHumanObject& b = Man();
    a.AssignToStation(team.GetTeamSlot(3));
    b.AssignToStation(team.GetTeamSlot(1));
    // With slots 1 and 3 manned, slot 0 at 1 and slot 2 at 3 are left, so slot 2 is picked.
    EXPECT_EQ(team.FindVacantSlot(0.0f), team.GetTeamSlot(2));
    // The manned posts stand at 3 and 2; the lower, slot 3, gives up its man first. With a bound
    // of 2 it no longer qualifies, as 2 is not below 2.
    EXPECT_EQ(team.FindReleasableSlot(10.0f), team.GetTeamSlot(3));
    EXPECT_EQ(team.FindReleasableSlot(2.0f), nullptr);

    // The player's team is kept manned first.
    EXPECT_FLOAT_EQ(team.GetTeamSlot(1)->GetPriority(), 3.0f);
    team.SetFocusedSlot(1, 1);
    // Slot 3 is not the focused one, yet it rises from 2 to 4: the focus lifts the other posts of
    // the team as well.
    EXPECT_FLOAT_EQ(team.GetTeamSlot(3)->GetPriority(), 4.0f);
    EXPECT_TRUE(team.GetTeamSlot(1)->IsFocused());

    CTeamSlot& first = *team.GetTeamSlot(0);
    // An index past the array is recorded but leaves the priority as it is;
    // the same index again changes nothing.
    first.SelectPriority(1);
    EXPECT_EQ(first.GetPriorityIndex(), 1u);
    EXPECT_FLOAT_EQ(first.GetMemberPriority(), 1.0f);
    // The priority array holds the single value 7, so index 0 replaces the 1 from member_priority.
    first.SelectPriority(0);
    EXPECT_FLOAT_EQ(first.GetMemberPriority(), 7.0f);
    // At 7 the first post now beats slot 2, the other vacant one.
    EXPECT_EQ(team.FindVacantSlot(3.0f), &first);
}

// The first post has no interpolate_transform and takes its man to the locator at once; the second
// glides for 0.5 s.
TEST_F(TeamSlotTest, TheManGlidesToTheLocatorAndStaysThereAsTheDeviceMoves)
{
    CMachineGunTeam& team = Team(Slot("<name>A</name>") + Slot("<name>B</name><interpolate_transform val=\"0.5\"/>"));
    StandMeshAt({4.0f, 1.0f, 0.0f});
    CHumanObject& quick = Man();
    CHumanObject& slow = Man();
    ASSERT_NE(quick.GetMover(), nullptr);
    team.GetTeamSlot(0)->Attach(quick);
    team.GetTeamSlot(1)->Attach(slow);
    team.GetTeamSlot(0)->Update();
    EXPECT_EQ(team.GetTeamSlot(0)->GetCurrentTransform().Translation(), (float3{4.0f, 1.0f, 0.0f}));
    EXPECT_EQ(quick.GetMover()->m_nMode, HUMAN_MOVER::kFixed);

    Advance(*team.GetTeamSlot(1), 0.25f);
    // After 0.25 of 0.5 s he is halfway from the origin to (4, 1, 0), that is at (2, 0.5, 0).
    const float3 vcHalf = team.GetTeamSlot(1)->GetCurrentTransform().Translation();
    EXPECT_NEAR(vcHalf.x, 2.0f, 1e-4f);
    EXPECT_NEAR(vcHalf.y, 0.5f, 1e-4f);
    // 0.55 s in total is past the glide, so the transform must equal the target exactly, with no
    // tolerance.
    Advance(*team.GetTeamSlot(1), 0.3f);
    EXPECT_EQ(team.GetTeamSlot(1)->GetCurrentTransform().Translation(), (float3{4.0f, 1.0f, 0.0f}));

    // The device moves on: both men go with it.
    StandMeshAt({6.0f, 1.0f, 2.0f});
    // No time is advanced: following the device depends on Update alone, and the finished glide
    // does not start again.
    team.GetTeamSlot(0)->Update();
    team.GetTeamSlot(1)->Update();
    EXPECT_EQ(team.GetTeamSlot(0)->GetCurrentTransform().Translation(), (float3{6.0f, 1.0f, 2.0f}));
    EXPECT_EQ(team.GetTeamSlot(1)->GetCurrentTransform().Translation(), (float3{6.0f, 1.0f, 2.0f}));
    // No locator node of that name: the mesh's own matrix, and one message.
    team.GetTeamSlot(0)->GetLocatorTransform();
    team.GetTeamSlot(0)->GetLocatorTransform();
    // Counts all the lines the log has kept, so messages from the earlier updates would count too.
    EXPECT_EQ(std::count_if(m_log.Lines().begin(), m_log.Lines().end(),
                            [](const std::string& s) { return s.find("transform locator is not found") != s.npos; }),
              1);
}

// Both posts sink together, but only the man who is not already leaving goes into emersion. This
// is the refusal of kind 6 while exiting, seen at work.
TEST_F(TeamSlotTest, APostGoneUnderWaterIsLeftUnlessTheManIsAlreadyGoing)
{
    CMachineGunTeam& team = Team(Slot("<name>A</name><exit_ani><ani>A_exit</ani><duration val=\"2\"/></exit_ani>") +
                                 Slot("<name>B</name>"));
    StandMeshAt({0.0f, 0.0f, 0.0f});
    SlotDuty duty;
    team.GetTeamSlot(1)->SetCrewMember(&duty);
    CHumanObject& leaving = Man();
    CHumanObject& staying = Man();
    leaving.AssignToStation(team.GetTeamSlot(0));
    staying.AssignToStation(team.GetTeamSlot(1));
    // Starts a 2 s exit. The advances below add up to 0.2 s, so he is still on his way when his
    // post is checked.
    team.GetTeamSlot(0)->ReleaseSlot();
    duty.pHuman = &staying;

    // Just above the mark nothing happens.
    StandMeshAt({0.0f, -1.59f, 0.0f});
    // The mark lies between -1.59 and -1.7: the first depth leaves the post ready, the second
    // floods it.
    Advance(*team.GetTeamSlot(1), 0.1f);
    EXPECT_TRUE(team.GetTeamSlot(1)->IsReady());
    StandMeshAt({0.0f, -1.7f, 0.0f});
    Advance(*team.GetTeamSlot(1), 0.1f);
    team.GetTeamSlot(0)->Update();
    EXPECT_EQ(team.GetTeamSlot(1)->GetState(), CTeamSlot::TS_EMERSION);
    // Flooding also takes the duty out of automatic management, which was on at the start.
    EXPECT_FALSE(duty.bAuto);
    EXPECT_EQ(team.GetTeamSlot(0)->GetState(), CTeamSlot::TS_EXITING);
    // Emersion is open-ended: it lasts until the step is finished.
    team.GetTeamSlot(1)->FinishStep();
    // FinishStep only ends the step; it takes this update to vacate the post, drop the man and cut
    // the duty, as after a death.
    team.GetTeamSlot(1)->Update();
    EXPECT_EQ(team.GetTeamSlot(1)->GetState(), CTeamSlot::TS_VACANT);
    EXPECT_EQ(team.GetTeamSlot(1)->GetOccupant(), nullptr);
    EXPECT_EQ(duty.nCuts, 1);
}

} // namespace
