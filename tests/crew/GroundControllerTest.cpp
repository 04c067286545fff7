// The ground controller on its own: its file and defaults, the busy table,
// what hits do in each state, death and the hand-overs, the fall into the
// sea, and the commands that replace the running step.
#include "GroundFixture.h"

#include "core/XmlDocument.h"

#include <cmath>
#include <set>

namespace {

using crewtest::GroundFixture;
using G = CGroundController;

// Tests the ground controller in two ways: bare, for reading files, the busy table and the length
// of a death, and on a person from Walker for everything that needs a body, a crew or other
// controllers. Enter forces a state by beginning a step directly, so a test need not find the
// command that leads there. Frame moves the shared clock and updates the people; RunUntil repeats
// it until a condition holds. A test that calls Update itself sees one update without any time
// passing.
class GroundControllerTest : public GroundFixture {
protected:
    // Puts the controller in a state the way a step of it begins.
    static void Enter(CGroundController& g, int32_t nState)
    {
        CONTROLLER_ACTION step;
        step.state = nState;
        step.stepDuration = CONTROLLER_ACTION::kOpenEnded;
        g.BeginStep(&step);
    }
};

TEST_F(GroundControllerTest, FileKeysAreReadAndMissingOnesKeepTheirDefaults)
{
    struct Case {
        const char* pszFields;
        float fWalk, fRun, fCaution;
    };
    // The rows cover a missing key, a partly filled file and values that are not numbers. In the
    // last row both "nan" and "oops" count as missing, so the run speed stays 10 and the walk
    // speed 5.
    const Case cases[] = {
        {"", 5.0f, 10.0f, 0.0f},
        {"<walk_speed val=\"1.5\"/><caution_walk_speed val=\"0.5\"/>", 1.5f, 10.0f, 0.5f},
        {"<run_speed val=\"nan\"/><walk_speed val=\"oops\"/>", 5.0f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        m_dir.write("ground.xml", std::string("<?xml version=\"1.0\"?>\n<root>") + c.pszFields + "</root>\n");
        // Each row needs a fresh controller. Otherwise the walk speed of 1.5 from the second row
        // could still be there when the third expects the default of 5.
        CGroundController g;
        XmlDocument doc(StringA((m_dir.path() / "ground.xml").string().c_str()), false);
        g.LoadXml(doc);
        EXPECT_FLOAT_EQ(g.GetWalkSpeed(), c.fWalk) << c.pszFields;
        EXPECT_FLOAT_EQ(g.GetRunSpeed(), c.fRun) << c.pszFields;
        EXPECT_FLOAT_EQ(g.GetCautionWalkSpeed(), c.fCaution) << c.pszFields;
    }
    // The shipped file, through the person's type.
    CHumanObject& man = Walker();
    // 1.4 and 4 differ from the built-in 5 and 10, so these checks can only pass if the shipped
    // file was really read.
    EXPECT_FLOAT_EQ(Ground(man).GetWalkSpeed(), 1.4f);
    EXPECT_FLOAT_EQ(Ground(man).GetRunSpeed(), 4.0f);
    EXPECT_EQ(man.GetControlMode(), CHumanObject::kGround);
    EXPECT_EQ(State(man), "GS_STOP");
    // 33 is the last number with a name of its own; from 34 on the common unknown name is
    // returned.
    EXPECT_EQ(G::StateName(33), "GS_UNKNOWN");
    EXPECT_EQ(G::StateName(34), CHumanAIController::kUnknownState);
}

TEST_F(GroundControllerTest, BusyTableOverEveryStateAndKind)
{
    // The row is the kind asked about and the set holds the states that answer 1. State 26, for
    // example, is busy for kinds 0, 2 and 6 but not for kind 1. Kinds 5 and 7 are never busy
    // through the table. A new state has to be entered in each row where it blocks.
    const std::set<int> busy[] = {
        {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 22, 25, 26, 29, 32},
        {16, 17, 18, 19, 22, 32},
        {16, 17, 18, 19, 22, 26, 32},
        {32},
        {32},
        {},
        {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 21, 22, 26, 29, 32},
        {},
    };
    CGroundController g;
    for (int nState = 0; nState < G::kStateCount; ++nState) {
        Enter(g, nState);
        // Stops the test if the state was not taken over, since the answers below would then
        // belong to another state.
        ASSERT_EQ(g.GetState(), nState);
        for (int nKind = 0; nKind < 8; ++nKind)
            EXPECT_EQ(g.IsBusy(nKind), busy[nKind].count(nState) ? 1 : 0) << "kind " << nKind << " state " << nState;
        // A negative kind is not used as an index; it answers 0 in every state.
        EXPECT_EQ(g.IsBusy(-1), 0);
    }
    // Kind 6 is always busy below deck or dead.
    CHumanObject& man = Walker();
    // Walking is not in the row of kind 6, so the answers of 1 below come from the person's flags
    // and not from the table.
    Enter(Ground(man), G::GS_WALK);
    EXPECT_EQ(Ground(man).IsBusy(6), 0);
    man.SetHidden(true);
    EXPECT_EQ(Ground(man).IsBusy(6), 1);
    // He is shown again first, so that being dead is the only reason left for the last answer.
    man.SetHidden(false);
    man.SetDead(true);
    EXPECT_EQ(Ground(man).IsBusy(6), 1);
}

TEST_F(GroundControllerTest, HitsByStateKillBlowOffOrAreIgnored)
{
    struct Case {
        int32_t nState;
        int32_t nHit;
        bool bAir;
        int32_t nResult;
        const char* pszAfter;
    };
    // A result of 1 goes with a change of state and 0 leaves the state as it was. Hit 4 blows a
    // running man off but kills an idle one where he is, and without an air controller a turning
    // man ignores it. On the climb hit 2 is ignored while hit 4 still counts.
    const Case cases[] = {
        {G::GS_REQUESTING_ENTER, 4, true, 0, "GS_REQUESTING_ENTER"},
        {G::GS_REQUESTING_ENTER, 2, true, 0, "GS_REQUESTING_ENTER"},
        {G::GS_WALK, 2, true, 1, "GS_DYING"},
        {G::GS_RUN, 4, true, 1, "GS_BLOWUP"},
        {G::GS_TURN, 4, false, 0, "GS_TURN"},
        {G::GS_RISING_TEAM, 16, true, 1, "GS_DYING"},
        {G::GS_VC_CLIMB_UP, 4, true, 1, "GS_BLOWUP"},
        {G::GS_VC_CLIMB_UP, 2, true, 0, "GS_VC_CLIMB_UP"},
        {G::GS_UPST, 8, true, 0, "GS_UPST"},
        {G::GS_INDOOR_MOVE, 4, true, 1, "GS_BLOWUP"},
        {G::GS_IDLE, 4, true, 1, "GS_DYING"},
        {G::GS_QUEUING, 2, true, 1, "GS_DYING"},
    };
    for (const Case& c : cases) {
        // Each row gets a new man, because a row may leave its man dying or blown off.
        CHumanObject& man = Walker({}, c.bAir);
        Enter(Ground(man), c.nState);
        HUMAN_HIT hit = Hit(c.nHit);
        EXPECT_EQ(Ground(man).OnHit(&hit), c.nResult) << G::StateName(c.nState).c_str() << " hit " << c.nHit;
        EXPECT_EQ(State(man), c.pszAfter) << G::StateName(c.nState).c_str() << " hit " << c.nHit;
    }
    EXPECT_EQ(Ground(Walker()).OnHit(nullptr), 0);
}

TEST_F(GroundControllerTest, WalkingDiesWithTheFirstDeathAndOtherwiseTheSecond)
{
    // The two lengths differ so that the step shows which entry was picked: 2 seconds for the
    // first, 3 for the second.
    m_dir.write("two_deaths.xml", "<root><death_ani><ani>fall_a</ani><duration val=\"2\"/></death_ani>"
                                  "<death_ani><ani>fall_b</ani><duration val=\"3\"/></death_ani></root>");
    m_dir.write("no_lists.xml", "<root/>");
    struct Case {
        const char* pszFile;
        int32_t bAlternative;
        float fLasts;
    };
    // An empty list dies without an animation in a second; a list of one
    // serves both deaths.
    const Case cases[] = {{"two_deaths.xml", 0, 2.0f}, {"two_deaths.xml", 1, 3.0f}, {"no_lists.xml", 0, 1.0f},
                          {"no_lists.xml", 1, 1.0f}};
    for (const Case& c : cases) {
        CGroundController g;
        XmlDocument doc(StringA((m_dir.path() / c.pszFile).string().c_str()), false);
        g.LoadXml(doc);
        g.SetActive(1);
        EXPECT_EQ(g.Die(c.bAlternative), 1);
        EXPECT_EQ(g.GetState(), G::GS_DYING);
        // The length is taken from the step's own start and end, so the test does not have to run
        // the clock.
        EXPECT_FLOAT_EQ(g.GetStepEnd() - g.GetStepStart(), c.fLasts) << c.pszFile << " " << c.bAlternative;
    }
}

TEST_F(GroundControllerTest, DeathEndsWithARemovalTimeAndTheControllerOff)
{
    CHumanObject& man = Walker();
    man.SetDead(true);
    Ground(man).Die(0);
    ASSERT_TRUE(RunUntil([&] { return !Ground(man).IsActive(); }, 3.0f));
    // The tolerance is just over one frame of 0.05 seconds, so the time may be counted from the
    // end of the step or from the frame that noticed it.
    EXPECT_NEAR(man.GetRemoveTime(), CurrentFrame().fGameTime + man.GetCorpseLifetime(), 0.051f);
    // A dead man does not come up from the sea either.
    Ground(man).Emerge();
    EXPECT_EQ(State(man), "GS_DYING");
}

TEST_F(GroundControllerTest, BlastsThrowThePersonToTheAirControllerOutOfTheCrew)
{
    CHumanObject& man = Walker({1.0f, 0.0f, 2.0f});
    Enter(Ground(man), G::GS_WALK);
    HUMAN_HIT blast = Hit(4);
    blast.vector = float3{0.0f, 0.0f, 3.0f};
    ASSERT_EQ(Ground(man).OnHit(&blast), 1);
    // The hit only begins the blow-up; the air controller gets the man when the next frame updates
    // him.
    Frame();
    EXPECT_EQ(Air(man)->m_sGot, "blowup");
    const float fSpeed = Length(Air(man)->m_vcVelocity);
    EXPECT_GE(fSpeed, 5.0f);
    EXPECT_LE(fSpeed, 10.0f);
    // With z equal to the whole speed, x and y must be about zero. The blast gives the direction,
    // while its length of 3 is not the speed, which lies between 5 and 10.
    EXPECT_NEAR(Air(man)->m_vcVelocity.z, fSpeed, 1e-4f);
    EXPECT_FALSE(Ground(man).IsActive());
    ASSERT_EQ(m_pCrew->m_detached.size(), 1u);
    EXPECT_EQ(m_pCrew->m_detached[0], &man);
}

TEST_F(GroundControllerTest, BelowTwoMetresInTheSeaOnlyOutsideTheBusyStates)
{
    struct Case {
        int32_t nState;
        bool bHidden;
        bool bEmerges;
    };
    // All rows stand at -2.5, below the line, so only the state or the hidden flag can keep a man
    // from emerging.
    const Case cases[] = {{G::GS_WALK, false, true},         {G::GS_IDLE, false, true},
                          {G::GS_VC_CLIMB_UP, false, false}, {G::GS_EXIT_TEAM, false, false},
                          {G::GS_WAIT, true, false},         {G::GS_OPEN_HATCH, false, false}};
    for (const Case& c : cases) {
        CHumanObject& man = Walker({0.0f, -2.5f, 0.0f});
        Enter(Ground(man), c.nState);
        man.SetHidden(c.bHidden);
        // A single update is run instead of a frame, so the state is read right after the
        // decision, before the emersion can go on to its hand-over.
        Ground(man).Update();
        EXPECT_EQ(State(man) == "GS_EMERSION", c.bEmerges) << G::StateName(c.nState).c_str();
    }
    // Just above the line nothing happens; below it the drift controller takes him.
    CHumanObject& dry = Walker({0.0f, -1.9f, 0.0f});
    Frame();
    EXPECT_NE(State(dry), "GS_EMERSION");
    CHumanObject& wet = Walker({0.0f, -2.1f, 0.0f});
    // One update brings a man into GS_EMERSION, as the loop above shows, so the hand-over is
    // looked for only after a second frame.
    Frame();
    Frame();
    EXPECT_EQ(Drift(wet)->m_sGot, "drift");
    EXPECT_FALSE(Ground(wet).IsActive());
}

TEST_F(GroundControllerTest, CommandsReplaceTheRunningStepAndBeginAtOnce)
{
    // A new person stands, idle, until something is asked of him.
    CHumanObject& man = Walker();
    Frame();
    ASSERT_EQ(State(man), "GS_STOP");
    // GS_STOP counts as idle too, not only GS_IDLE.
    EXPECT_EQ(Ground(man).IsIdle(), 1);

    EXPECT_EQ(Ground(man).Wait(2.0f), 1);
    EXPECT_EQ(State(man), "GS_WAIT");
    EXPECT_EQ(Ground(man).IsIdle(), 0);
    EXPECT_FLOAT_EQ(Ground(man).GetStepEnd() - Ground(man).GetStepStart(), 2.0f);
    // Still one action: the wait took the place of the standing step and was not queued behind it.
    EXPECT_EQ(Ground(man).GetActions().GetSize(), 1u);

    const float2 left(-1.0f, 0.0f);
    // The wait of 2 seconds has not run at all here, so the turn has to cut it short to show at
    // once.
    EXPECT_EQ(Ground(man).TurnTo(&left), 1);
    EXPECT_EQ(State(man), "GS_TURN");
    ASSERT_TRUE(RunUntil([&] { return State(man) == "GS_IDLE"; }, 5.0f));
    EXPECT_NEAR(Ground(man).GetLeave().x, -1.0f, 1e-3f);

    EXPECT_EQ(Ground(man).PlayAnimation("wave", 0.5f, 0.1f), 1);
    // A free animation has no state of its own and reports the named state 33, not the answer for
    // a number out of range.
    EXPECT_EQ(State(man), "GS_UNKNOWN");
    ASSERT_TRUE(RunUntil([&] { return State(man) == "GS_IDLE"; }, 1.0f));

    // A script the crew does not know ends at the next frame.
    EXPECT_EQ(Ground(man).PlayScript("salute", 2), 1);
    EXPECT_EQ(State(man), "GS_SCRIPT");
    Frame();
    EXPECT_EQ(State(man), "GS_IDLE");
    // Pushing the unknown script is refused at once, whereas PlayScript accepted it and gave up a
    // frame later.
    EXPECT_EQ(Ground(man).PushScript("salute", 2), 0);
    EXPECT_EQ(Ground(man).ReservedQuery(3), 0);
}

} // namespace
