// A person's text commands: each word with its arguments, the queue and the
// forced line at its front, the crew's order, and the routes the commands
// hand the ground controller (hide, evacuate, jump, walk to a node or a
// station).
#include "GroundFixture.h"

#include "crew/CMachineGunTeam.h"
#include "crew/CTeamSlot.h"

#include <functional>

namespace {

using crewtest::GroundFixture;
using G = CGroundController;

// A plain deck: two nodes, a hatch and a diving point.
const std::vector<crewtest::DeckNode> kDeck = {
    {"n0", "", {0.0f, 0.0f, 0.0f}, {"n1"}},
    {"n1", "", {3.0f, 0.0f, 0.0f}, {"HATCH_1", "DIVE_1"}},
    {"HATCH_1", "HATCH", {6.0f, 0.0f, 0.0f}, {}},
    {"DIVE_1", "DIVE", {3.0f, 0.0f, 3.0f}, {}},
};

class HumanCommandTest : public GroundFixture {
protected:
    // Without the reset the team would live until the fixture object itself is destroyed, after
    // the base has taken its world down.
    void TearDown() override
    {
        m_pTeam.reset();
        GroundFixture::TearDown();
    }
    // Team "A": three posts of member priorities 1, 3 and 2.
    CMachineGunTeam& TeamA()
    {
        m_pTeam = std::make_unique<CMachineGunTeam>(nullptr);
        XmlDocument doc;
        std::string sBody = "<name>A</name>";
        for (const char* pszPriority : {"1", "3", "2"})
            sBody += std::string("<team_slot><clsid>mashine_gunner</clsid><member_priority val=\"") + pszPriority +
                     "\"/></team_slot>";
        doc.ParseText(("<root>" + sBody + "</root>").c_str());
        m_pTeam->LoadXml(doc);
        // The crew keeps a plain pointer under the name that mov_team looks up, while m_pTeam owns
        // the team and has to outlive its use.
        m_pCrew->m_teams["A"] = m_pTeam.get();
        return *m_pTeam;
    }
    // The last point's name and action joined without a separator, since the action brings its own
    // "$": a way to the hatch reads "HATCH_1$HATCH", a plain walk "n0". No route and an empty
    // route both give "".
    static std::string RouteEnd(CHumanObject& man)
    {
        const CRoute* pRoute = Ground(man).GetRoute();
        if (!pRoute || pRoute->Points().empty())
            return "";
        const ROUTE_POINT& last = pRoute->Points().back();
        return std::string(last.name.c_str()) + last.action.c_str();
    }
    // Puts the walker on a ladder: busy for every command.
    static void Climb(CHumanObject& man)
    {
        CONTROLLER_ACTION step;
        step.state = G::GS_VC_CLIMB_UP;
        // Long enough that the climb does not run out by itself while a test checks the busy
        // person.
        step.stepDuration = 10.0f;
        // Pushing only queues the step. It has to be begun as well before the walker counts as
        // climbing.
        Ground(man).PushAction(step);
        Ground(man).BeginStep(&step);
    }
    // Copies the waiting lines, front first, into plain strings that can be compared with a list
    // in one go.
    static std::vector<std::string> Queue(CHumanObject& man)
    {
        std::vector<std::string> out;
        for (const StringA& s : man.CommandList())
            out.push_back(s.c_str());
        return out;
    }

    std::unique_ptr<CMachineGunTeam> m_pTeam;
};

TEST_F(HumanCommandTest, EachWordWithItsArguments)
{
    Deck(kDeck);
    CMachineGunTeam& team = TeamA();
    // The result is 1 in every row, also for unknown words and missing targets: it says that the
    // line is done with, not that it had an effect. The effect is what check looks at.
    struct Case {
        const char* pszLine;
        int32_t nResult;
        std::function<void(CHumanObject&)> check;
    };
    // Without a number mov_team picks the post of the highest member priority: of 1, 3 and 2 that
    // is index 1. A comma with nothing after it counts as no number, and spaces around the
    // arguments are skipped. Index 7 lies outside the three posts, so no post is targeted.
    const Case cases[] = {
        {"mov_team A", 1, [&](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), team.GetTeamSlot(1)); }},
        {"mov_team A, 2", 1, [&](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), team.GetTeamSlot(2)); }},
        {"mov_team A, ", 1, [&](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), team.GetTeamSlot(1)); }},
        {"mov_team  A ,  0 ", 1, [&](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), team.GetTeamSlot(0)); }},
        {"mov_team A, 7", 1, [](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), nullptr); }},
        {"mov_team Z", 1, [](CHumanObject& m) { EXPECT_EQ(m.GetTargetSlot(), nullptr); }},
        {"mov_team", 1, [](CHumanObject& m) { EXPECT_EQ(Ground(m).GetRoute(), nullptr); }},
        {"mov_wpt n0", 1, [](CHumanObject& m) { EXPECT_EQ(RouteEnd(m), "n0"); }},
        {"mov_wpt nowhere", 1, [](CHumanObject& m) { EXPECT_EQ(Ground(m).GetRoute(), nullptr); }},
        {"hide", 1, [](CHumanObject& m) { EXPECT_EQ(RouteEnd(m), "HATCH_1$HATCH"); }},
        {"at_ease", 1, [](CHumanObject& m) { EXPECT_EQ(RouteEnd(m), "HATCH_1$HATCH"); }},
        {"evac", 1, [](CHumanObject& m) { EXPECT_EQ(RouteEnd(m), "DIVE_1$JUMP"); }},
        {"wait 2.5", 1,
         [](CHumanObject& m) {
             EXPECT_EQ(State(m), "GS_WAIT");
             EXPECT_FLOAT_EQ(Current(m).stepDuration, 2.5f);
         }},
        {"wait nan", 1, [](CHumanObject& m) { EXPECT_FLOAT_EQ(Current(m).stepDuration, 0.0f); }},
        {"turn 30", 1, [](CHumanObject& m) { EXPECT_EQ(State(m), "GS_STOP"); }},
        {"turn_to 0, 0", 1,
         [](CHumanObject& m) {
             // The zero vector has no direction to scale to length 1. The turn still begins, with
             // the vector left at zero.
             EXPECT_EQ(State(m), "GS_TURN");
             EXPECT_EQ(Current(m).vector, float3{});
         }},
        {"turn_to 3, 4", 1,
         [](CHumanObject& m) {
             // The two arguments are x and z and are scaled to length 1: 3 and 4 have length 5,
             // giving 0.6 and 0.8.
             EXPECT_NEAR(Current(m).vector.x, 0.6f, 1e-6f);
             EXPECT_NEAR(Current(m).vector.z, 0.8f, 1e-6f);
         }},
        {"anim wave, 1.5, 0.25", 1,
         [](CHumanObject& m) {
             // An animation step has no state name of its own. The arguments are the name, the
             // duration and the blend time, in that order.
             EXPECT_EQ(State(m), "GS_UNKNOWN");
             EXPECT_STREQ(Current(m).animation.ani.c_str(), "wave");
             EXPECT_FLOAT_EQ(Current(m).stepDuration, 1.5f);
             EXPECT_FLOAT_EQ(Current(m).blend, 0.25f);
         }},
        {"script salute, 3", 1,
         [](CHumanObject& m) {
             // A script travels in the same record: its name takes the animation's place and its
             // number goes into param.
             EXPECT_STREQ(Current(m).animation.ani.c_str(), "salute");
             EXPECT_EQ(Current(m).param, 3);
         }},
        {"Wait 2", 1, [](CHumanObject& m) { EXPECT_EQ(State(m), "GS_STOP"); }},
        {"fly away", 1, [](CHumanObject& m) { EXPECT_EQ(State(m), "GS_STOP"); }},
        {"", 1, [](CHumanObject& m) { EXPECT_EQ(State(m), "GS_STOP"); }},
    };
    // The last rows leave the walker in GS_STOP because nothing was recognised. "Wait 2" is among
    // them, so the words are matched with case, unlike the animation names of the mesh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // A new walker for each row, so that no route or step of the row before can satisfy a
        // check. He stands half a unit from n1, close enough to a node for a route to start.
        CHumanObject& man = Walker({3.0f, 0.0f, 0.5f});
        EXPECT_EQ(man.ExecuteHumanCommand(c.pszLine), c.nResult);
        c.check(man);
    }
}

TEST_F(HumanCommandTest, WithoutAControllerTheControllerWordsAreDropped)
{
    Deck(kDeck);
    CHumanObject& man = Walker({3.0f, 0.0f, 0.5f});
    // With no control chosen, each of these lines still answers 1 and so would not be kept for
    // later. The ground controller can be asked afterwards, and has no route.
    man.SetControlMode(CHumanObject::kNoControl);
    for (const char* pszLine : {"wait 1", "turn 2", "turn_to 1, 0", "script a, 1", "anim a, 1, 1", "hide", "evac",
                                "mov_wpt n0"})
        EXPECT_EQ(man.ExecuteHumanCommand(pszLine), 1) << pszLine;
    EXPECT_EQ(Ground(man).GetRoute(), nullptr);
    // The dead refuse hiding and evacuation and ignore the walks.
    man.SetControlMode(CHumanObject::kGround);
    man.SetDead(true);
    // Here 0 marks a refusal, while the walks still answer 1. The first entry spells out std::pair
    // because the type of the list cannot be deduced from bare braces.
    for (const auto& [pszLine, nResult] : {std::pair{"hide", 0}, {"evac", 0}, {"mov_wpt n0", 1}, {"mov_team A", 1}})
        EXPECT_EQ(man.ExecuteHumanCommand(pszLine), nResult) << pszLine;
}

TEST_F(HumanCommandTest, ForcedLinesGoFirstOnceAndTheQueueWaitsForABusyPerson)
{
    Deck(kDeck);
    CHumanObject& man = Walker({3.0f, 0.0f, 0.5f});
    Climb(man);
    // The checks below rest on this: for a person who is not busy the lines would run at once or
    // on the first serve.
    ASSERT_EQ(Ground(man).IsBusy(0), 1);
    EXPECT_EQ(man.PushCommand("mov_wpt n0"), 1);
    EXPECT_EQ(man.PushCommand("evac"), 1);
    // With 0 as its second argument a forced line is not put into a busy person's queue.
    EXPECT_EQ(man.ForceCommand("hide", 0), 0);
    EXPECT_EQ(Queue(man), (std::vector<std::string>{"mov_wpt n0", "evac"}));
    // With 1 it goes to the front, ahead of lines pushed earlier, and asking twice for the same
    // line leaves it there once.
    EXPECT_EQ(man.ForceCommand("hide", 1), 0);
    EXPECT_EQ(man.ForceCommand("hide", 1), 1);
    EXPECT_EQ(Queue(man), (std::vector<std::string>{"hide", "mov_wpt n0", "evac"}));
    EXPECT_TRUE(man.IsCommandForced());
    // Busy, the forced line is still served, but cannot run yet.
    EXPECT_TRUE(man.CanServeCommands());
    // A line leaves the queue only when it has been run, so all three are still there after this
    // serve.
    man.ServeCommands();
    EXPECT_EQ(Queue(man).size(), 3u);

    // Off the ladder they run in the order hide, the walk, the evacuation.
    Ground(man).CancelRoute();
    // Cancelling takes the climb away, and one frame lets the controller settle into idle. Still
    // climbing, he would run none of the lines.
    Frame();
    ASSERT_EQ(State(man), "GS_IDLE");
    // Each call runs one line. No frame passes between the calls, and each new route replaces the
    // last: walking a route does not make him busy.
    man.ServeCommands();
    EXPECT_EQ(RouteEnd(man), "HATCH_1$HATCH");
    EXPECT_FALSE(man.IsCommandForced());
    man.ServeCommands();
    EXPECT_EQ(RouteEnd(man), "n0");
    man.ServeCommands();
    EXPECT_EQ(RouteEnd(man), "DIVE_1$JUMP");
    EXPECT_TRUE(Queue(man).empty());
    EXPECT_FALSE(man.CanServeCommands());
}

TEST_F(HumanCommandTest, ACrewOrderRunsItsCommandsFromItsStartTime)
{
    struct Order : IHumanDuty {
        void SetHuman(CHumanObject*) override {}
        void RestartCommands() override { nAt = 0; }
        const StringA* GetCurrentCommand() const override { return nAt < commands.size() ? &commands[nAt] : nullptr; }
        float GetCommandStartTime() const override { return fStart; }
        void NextCommand() override { ++nAt; }
        std::vector<StringA> commands{StringA("wait 1"), StringA("turn_to 1, 0")};
        size_t nAt = 0;
        float fStart = 0.0f;
    } order;
    CHumanObject& man = Walker();
    // One second ahead, so the first serve falls before the start and the second, after the clock
    // has moved on by 2 s, one second past it.
    order.fStart = CurrentFrame().fGameTime + 1.0f;
    man.SetOrder(&order);
    man.PushCommand("wait 5");
    // Before its start the queue is served instead.
    man.ServeCommands();
    EXPECT_FLOAT_EQ(Current(man).stepDuration, 5.0f);
    EXPECT_EQ(order.nAt, 0u);
    CurrentFrame().fGameTime += 2.0f;
    man.ServeCommands();
    EXPECT_FLOAT_EQ(Current(man).stepDuration, 1.0f);
    // The wait begun by the serve before does not hold up the next line. Each serve moves the
    // order on by one, so after two lines nAt stands at 2.
    man.ServeCommands();
    EXPECT_EQ(State(man), "GS_TURN");
    EXPECT_EQ(order.nAt, 2u);
    // The order lives on this function's stack and the person lives until the teardown, so he has
    // to let go of it here.
    man.SetOrder(nullptr);
}

TEST_F(HumanCommandTest, EvacuationWithoutWayOutRemovesOrJumpsWhereThePersonStands)
{
    // Below deck on a map without doors or hatches: the crew takes him away.
    Deck({{"n0", "", {0.0f, 0.0f, 0.0f}, {"n1"}}, {"n1", "", {3.0f, 0.0f, 0.0f}, {}}});
    CHumanObject& hidden = Walker();
    // Being hidden is what counts as below deck. With no exit to route to, the removal time is set
    // to the present frame.
    hidden.SetHidden(true);
    EXPECT_EQ(hidden.ExecuteHumanCommand("evac"), 1);
    EXPECT_FLOAT_EQ(hidden.GetRemoveTime(), CurrentFrame().fGameTime);

    // Far from every node on deck: a single jump point, taken where he stands.
    Deck(kDeck);
    CHumanObject& far = Walker({40.0f, 0.0f, 40.0f});
    EXPECT_EQ(far.ExecuteHumanCommand("evac"), 1);
    ASSERT_NE(Ground(far).GetRoute(), nullptr);
    // The route is made up on the spot and holds just the jump, since no node is near enough to
    // lead him to DIVE_1.
    ASSERT_EQ(Ground(far).GetRoute()->Points().size(), 1u);
    EXPECT_STREQ(Ground(far).GetRoute()->Points()[0].action.c_str(), "$JUMP");
    Frame();
    EXPECT_EQ(State(far), "GS_JUMP_OUT");
    // The ground controller goes inactive when the jump is over and the air controller takes the
    // person on.
    ASSERT_TRUE(RunUntil([&] { return !Ground(far).IsActive(); }, 2.0f));
    EXPECT_EQ(Air(far)->m_sGot, "jump");
    EXPECT_EQ(Air(far)->m_nIndex, 0);
    // The diving point lies at x = 3, so an x near 40 shows that he jumped from where he stood.
    EXPECT_NEAR(Air(far)->m_vcAt.x, 40.0f, 1.0f);
    // Far from every node a walk has nowhere to start: dropped, not kept.
    EXPECT_EQ(Walker({40.0f, 0.0f, 40.0f}).ExecuteHumanCommand("mov_wpt n0"), 1);
}

TEST_F(HumanCommandTest, TheConsoleTakesTheObjectsPropertiesAndThePersonsWords)
{
    CHumanObject& man = Walker();
    std::set<StringA> names;
    man.GetPropertyNames(names);
    // One list holds the person's own words and, with "translation", a property that comes from
    // the object underneath.
    for (const char* pszName : {"evac", "hide", "mov", "mov_wpt", "mov_team", "wait", "turn", "turn_to", "script",
                                "animation", "at_ease", "translation"})
        EXPECT_EQ(names.count(StringA(pszName)), 1u) << pszName;
    // SetProperty takes the whole line, word and arguments together. The person's words and the
    // object's properties are both reached through it, and ExecuteCommand below runs the same
    // words.
    EXPECT_TRUE(man.SetProperty("wait 3"));
    EXPECT_EQ(State(man), "GS_WAIT");
    EXPECT_TRUE(man.SetProperty("translation 1, 2, 3"));
    EXPECT_EQ(man.GetLocalMatrix().Translation(), (float3{1.0f, 2.0f, 3.0f}));
    man.ExecuteCommand("wait 4");
    EXPECT_FLOAT_EQ(Current(man).stepDuration, 4.0f);
}

} // namespace
