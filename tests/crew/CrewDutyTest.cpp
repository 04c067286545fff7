// Who does what: the distribution hands stations, orders and the repair
// reserve to the free people, most important first, takes men from lower
// duties when nobody is free and never from the post the player looks
// from; the crew states send people below deck or overboard.
#include "CrewFixture.h"

#include "crew/CTeamSlot.h"
#include "crew/CrewDuty.h"

#include <algorithm>
#include <cmath>

namespace {

using crewtest::CrewFixture;

// Supplies the tests of duties with post descriptions. The tests share a pattern: make a crew from
// text, give it a team, choose a state, let the duties be distributed, and then compare what the
// duty, the man and the crew's lists say about each other.
class CrewDutyTest : public CrewFixture {
protected:
    // Gives the fields of one team slot. The priority decides the order in which posts are filled,
    // and the officer flag asks for an officer first, though a private may still end up there.
    static std::string Post(const char* pszName, float fPriority, bool bOfficer)
    {
        return std::string("<name>") + pszName + "</name><member_priority val=\"" + std::to_string(fPriority) +
               "\"/><officer val=\"" + (bOfficer ? "1" : "0") + "\"/>";
    }
};

TEST_F(CrewDutyTest, ATeamBringsItsStationsAndCallsUpItsMen)
{
    // These are counts of people who do not exist yet, unlike listed members. The team's arrival
    // turns them into people, as far as they reach.
    CCrewManager& crew = Crew("<num_officers val=\"1\"/><num_privates val=\"1\"/>");
    CMachineGunTeam& team = Team(crew, {Post("Layer", 2, true), Post("Trainer", 1, false), Post("Loader", 1, false)});
    ASSERT_EQ(crew.GetTeams().size(), 1u);
    EXPECT_EQ(crew.GetTeam("gun"), &team);
    // Teams are found by the whole name; the beginning of one is not enough.
    EXPECT_EQ(crew.GetTeam("gu"), nullptr);
    EXPECT_EQ(crew.GetPositionCount(), 3u);
    // One officer and one private were left: the third post gets nobody yet.
    EXPECT_EQ(crew.GetFreeMembers().size(), 2u);
    // The officer's post used up the one officer and the first private's post the one private, so
    // nothing remains for the Loader.
    EXPECT_EQ(crew.GetRemainOfficers(), 0);
    EXPECT_EQ(crew.GetRemainPrivates(), 0);
    const CrewDuty& layer = *DutyOf(*team.GetTeamSlot(0));
    EXPECT_EQ(layer.m_nKind, CrewDuty::kStation);
    EXPECT_EQ(layer.m_bOfficer, 1);
    EXPECT_EQ(layer.m_dwStateMask, 3u);
    // Its command waits for the man it is given to.
    EXPECT_EQ(layer.GetCurrentCommand(), nullptr);
    EXPECT_EQ(layer.m_commands.GetSize(), 1u);
    // The command names the team and the slot counted from zero, so the third post is "gun,2". It
    // is built from the team's name.
    EXPECT_STREQ(DutyOf(*team.GetTeamSlot(2))->m_commands.GetHead()->value.c_str(), "mov_team gun,2");
    // Taking a team in hides the crew until it is given another state.
    EXPECT_EQ(crew.GetState(), CCrewManager::kHidden);
    // The same team twice changes nothing.
    crew.AddTeam(team);
    EXPECT_EQ(crew.GetPositionCount(), 3u);

    crew.RemoveTeam(team);
    EXPECT_EQ(crew.GetPositionCount(), 0u);
    // Removing the team also unlinks its slots from their duties, so a slot no longer points to a
    // duty the crew has given up.
    EXPECT_EQ(team.GetTeamSlot(0)->GetCrewMember(), nullptr);
}

// Each case has an upper post for an officer with priority 5 and a lower one for a private with
// priority 1, and differs in who is there and whether the lower post is manned beforehand.
TEST_F(CrewDutyTest, TheDistributionFillsStationsByPriorityAndTakesFromLowerDuties)
{
    struct Case {
        const char* pszName;
        std::string sMembers;
        // Whether the lower post, a private's, is manned first and whether
        // the player looks from it.
        bool bLowerFirst;
        bool bLowerFocused;
        // Who holds the officer's post afterwards: "private", "officer" or "".
        const char* pszUpperHolder;
        bool bOfficerFlagKept;
        bool bLowerKeepsHisMan;
    };
    // The officer flag tells two roads apart. In the first case a free private takes the post and
    // its rank stays; in the third nobody is free, so the post drops its rank and then draws the
    // private from the lower duty. In the last the focus protects him, and the upper post loses
    // its rank yet stays empty.
    const Case cases[] = {
        {"a private takes an officer's station when no officer is free", "private", false, false, "private", true,
         false},
        {"a free officer is taken before a private", "both", false, false, "officer", true, true},
        {"nobody free: the officer's post forgets its rank and takes the private's man", "private", true, false,
         "private", false, false},
        {"the post the player looks from keeps its man", "private", true, true, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string sMembers =
            c.sMembers == "both" ? Members(1, Private()) + Members(1, Officer()) : Members(1, Private());
        CCrewManager& crew = Crew(sMembers);
        CMachineGunTeam& team = Team(crew, {Post("Upper", 5, true), Post("Lower", 1, false)});
        CrewDuty& upper = *DutyOf(*team.GetTeamSlot(0));
        CrewDuty& lower = *DutyOf(*team.GetTeamSlot(1));
        // Taking in the team has hidden the crew, so a state in which posts are manned must be
        // chosen before the distribution.
        crew.Peace();
        if (c.bLowerFirst) {
            // With the upper post out of management, the only private can go nowhere but to the
            // lower one. It is put back afterwards, so the next distribution has to decide whether
            // to take him away.
            upper.SetAutoManaged(false);
            crew.DistributeDuties();
            ASSERT_NE(lower.m_pHuman, nullptr);
            team.GetTeamSlot(1)->SetFocused(c.bLowerFocused ? 1 : 0);
            upper.SetAutoManaged(true);
        }
        CHumanObject* pLowerMan = lower.m_pHuman;
        crew.DistributeDuties();
        const std::string sHolder = upper.m_pHuman ? (upper.m_pHuman->IsPrivate() ? "private" : "officer") : "";
        EXPECT_EQ(sHolder, c.pszUpperHolder);
        // Checked apart from the holder, since a private at the post does not tell whether the
        // post still counts as an officer's.
        EXPECT_EQ(upper.m_bOfficer != 0, c.bOfficerFlagKept);
        if (upper.m_pHuman)
            EXPECT_EQ(upper.m_pHuman->GetOrder(), &upper);
        // Only in these cases was a man given the lower post beforehand, so only they can show
        // whether he stayed.
        if (c.bLowerFirst)
            EXPECT_EQ(lower.m_pHuman == pLowerMan, c.bLowerKeepsHisMan);
    }
}

TEST_F(CrewDutyTest, AHalfReserveOfTenIsHandedOutBeforeLowerStations)
{
    // Half of ten people makes five reserve duties. Their priority of 4 is above the stations' 1,
    // so they are filled first, and the other five men serve six stations, leaving one empty.
    CCrewManager& crew = Crew(Members(10, Private()));
    std::vector<std::string> posts;
    for (int i = 0; i < 6; ++i)
        posts.push_back(Post(("P" + std::to_string(i)).c_str(), 1, false));
    CMachineGunTeam& team = Team(crew, posts);
    crew.Peace();
    crew.SetReservePercent(50.0f);
    crew.DistributeDuties();
    ASSERT_EQ(crew.GetReserveDuties().size(), 5u);
    for (const CrewDuty* pReserve : crew.GetReserveDuties()) {
        EXPECT_NE(pReserve->m_pHuman, nullptr);
        EXPECT_EQ(pReserve->m_nKind, CrewDuty::kReserve);
        // A reserve duty belongs to no slot or order, and carries -1 where those have a number.
        EXPECT_EQ(pReserve->m_nId, -1);
        EXPECT_FLOAT_EQ(pReserve->m_fPriority, 4.0f);
    }
    int nManned = 0;
    for (uint32_t i = 0; i < team.GetSlotCount(); ++i)
        nManned += DutyOf(*team.GetTeamSlot(i))->m_pHuman ? 1 : 0;
    EXPECT_EQ(nManned, 5);
    EXPECT_TRUE(crew.GetFreeMembers().empty());

    // A smaller reserve lets its men go back to the free.
    crew.SetReservePercent(20.0f);
    // Only the reserve is brought up to date, with no new distribution, because one could send a
    // freed man to the sixth station and spoil the count of three.
    crew.UpdateReserveDuties();
    EXPECT_EQ(crew.GetReserveDuties().size(), 2u);
    EXPECT_EQ(crew.GetFreeMembers().size(), 3u);
}

TEST_F(CrewDutyTest, TheReservePercentIsClamped)
{
    CCrewManager& crew = Crew("");
    // Each pair is the value given and the value expected. NaN needs its own treatment: it
    // compares false with both limits, so plain comparisons would let it through, while here it
    // must become 0.
    const std::pair<float, float> cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {250, 100}, {NAN, 0}};
    for (const auto& [fIn, fOut] : cases) {
        crew.SetReservePercent(fIn);
        EXPECT_FLOAT_EQ(crew.GetReservePercent(), fOut) << fIn;
    }
}

TEST_F(CrewDutyTest, ADutyStartsWithinTwentySecondsOverItsPriorityAndAPriorityOfZeroStartsToo)
{
    struct Case {
        float fPriority;
        float fLongest;
    };
    // The limit is 20 divided by the priority: 2 gives 10 seconds and 20 gives 1. Zero and
    // negative priorities are treated like 0.1, which gives 200 instead of an endless or negative
    // delay.
    const Case cases[] = {{2.0f, 10.0f}, {20.0f, 1.0f}, {0.0f, 200.0f}, {-3.0f, 200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPriority);
        // The delay is random within its limit. Fixed seeds try several draws and still make a
        // failure repeatable.
        for (uint32_t nSeed : {1u, 2u, 3u, 4u}) {
            os::Random::Seed(nSeed);
            CCrewManager& crew = Crew(Members(1, Private()) + "<order><priority val=\"" + std::to_string(c.fPriority) +
                                      "\"/><command>wait 1</command><state val=\"1\"/></order>");
            crew.DistributeDuties();
            // There is no team in this crew, so the single order is the first duty in the list.
            const CrewDuty& order = *crew.GetDuties().front();
            ASSERT_NE(order.m_pHuman, nullptr);
            const float fDelay = order.m_fStartTime - CurrentFrame().fGameTime;
            // A division by a zero priority would give infinity, which would still pass the check
            // for not being negative.
            EXPECT_TRUE(std::isfinite(fDelay));
            EXPECT_GE(fDelay, 0.0f);
            // The small margin allows for rounding, as the delay is won back by subtracting the
            // game time from a stored start.
            EXPECT_LE(fDelay, c.fLongest * 1.0001f);
        }
    }
}

TEST_F(CrewDutyTest, TheStatesChangeAndTheirEffectsComeOnce)
{
    // Three people stand ready and four more exist only as a count. The evacuation must send off
    // the first and strike out the second, so that no new people are called up onto a boat being
    // left.
    CCrewManager& crew = Crew(Members(3, Private()) + "<num_privates val=\"4\"/>", "<maxEvacTime val=\"30\"/>");
    CMachineGunTeam& team = Team(crew, {Post("A", 1, false)});
    crew.Peace();
    crew.DistributeDuties();
    ASSERT_NE(DutyOf(*team.GetTeamSlot(0))->m_pHuman, nullptr);

    crew.Evacuate();
    EXPECT_EQ(crew.GetState(), CCrewManager::kEvacuation);
    EXPECT_EQ(crew.GetPreviousState(), CCrewManager::kPeace);
    EXPECT_TRUE(crew.GetRunMode());
    EXPECT_EQ(crew.GetRemainPrivates(), 0);
    // The free men and the man at his post are all told to leave.
    const size_t nTold = crew.GetDelayedCommandCount();
    // One command for each free man and one for the man at the post. The count is kept to show
    // that later calls add nothing.
    EXPECT_EQ(nTold, crew.GetFreeMembers().size() + 1);
    // The post leaves management, otherwise the next distribution would send someone back to it.
    EXPECT_FALSE(DutyOf(*team.GetTeamSlot(0))->IsAutoManaged());
    crew.Evacuate();
    EXPECT_EQ(crew.GetDelayedCommandCount(), nTold) << "a second evacuation has no effect";
    // A repeated change to the same state must not overwrite the state before it, or evacuation
    // would be remembered as its own predecessor.
    EXPECT_EQ(crew.GetPreviousState(), CCrewManager::kPeace);
    // Peace leaves the evacuation under way and the posts out of management.
    crew.Peace();
    EXPECT_EQ(crew.GetDelayedCommandCount(), nTold);
    EXPECT_FALSE(DutyOf(*team.GetTeamSlot(0))->IsAutoManaged());
}

TEST_F(CrewDutyTest, UnhidingRestoresTheStateBeforeTheLastChange)
{
    struct Case {
        const char* pszName;
        std::vector<const char*> steps;
        int32_t nState;
    };
    // Showing the crew goes back one real change. Alarm then hide goes back to alarm; panic then
    // alarm goes back to panic, though nothing was hidden. A second hide is no change, so the
    // peace from before the first is still remembered, and with no change at all the starting
    // state stays.
    const Case cases[] = {
        {"alarm, hidden, shown again", {"alarm", "hide", "show"}, CCrewManager::kAlarm},
        {"shown without hiding: the state before the last change", {"panic", "alarm", "show"}, CCrewManager::kPanic},
        {"hidden twice stays hidden when shown", {"hide", "hide", "show"}, CCrewManager::kPeace},
        {"peace from the start", {"show"}, CCrewManager::kPeace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CCrewManager& crew = Crew("");
        for (const char* psz : c.steps) {
            // "show" is this table's own word and becomes a call to unhide; the other steps are
            // passed to the crew as property names.
            if (std::string(psz) == "show")
                crew.SetHidden(false);
            else
                crew.SetProperty(psz);
        }
        EXPECT_EQ(crew.GetState(), c.nState);
    }
}

// The post is manned under alarm, and panic then makes its duty no longer apply. Leaving is a
// delayed command: the man keeps his duty until it runs, and only then are both sides cleared.
TEST_F(CrewDutyTest, PeopleWhoseDutyNoLongerAppliesAreSentBelowOnceAndFreedWhenTheyGo)
{
    CCrewManager& crew = Crew(Members(1, Private()));
    CMachineGunTeam& team = Team(crew, {Post("A", 1, false)});
    crew.Alarm();
    crew.DistributeDuties();
    CrewDuty& post = *DutyOf(*team.GetTeamSlot(0));
    CHumanObject* pMan = post.m_pHuman;
    ASSERT_NE(pMan, nullptr);
    crew.Panic();
    crew.DistributeDuties();
    // The second distribution finds the same man still waiting to leave and must not queue another
    // command for him.
    crew.DistributeDuties();
    EXPECT_EQ(crew.GetDelayedCommandCount(), 1u) << "told once";
    // Eleven seconds carry the clock past the delay of the queued command, so the next call runs
    // it.
    CurrentFrame().fGameTime += 11.0f;
    crew.RunDelayedCommands();
    EXPECT_EQ(crew.GetDelayedCommandCount(), 0u);
    EXPECT_EQ(post.m_pHuman, nullptr);
    // The link runs both ways: duty and man must each forget the other, or the man could not be
    // given new work.
    EXPECT_EQ(pMan->GetOrder(), nullptr);
    EXPECT_EQ(crew.GetFreeMembers(), (std::vector<CHumanObject*>{pMan}));
}

// Taking a team away removes its men from the scene and gives the living back to the count from
// which people are called up. The dead man leaves the scene too but is not counted.
TEST_F(CrewDutyTest, ARemovedTeamCountsItsLivingMenBackIntoTheReserve)
{
    CCrewManager& crew = Crew(Members(2, Private()));
    CMachineGunTeam& team = Team(crew, {Post("A", 1, false), Post("B", 1, false)});
    CHumanObject* pFirst = crew.FindHumanById(0);
    CHumanObject* pSecond = crew.FindHumanById(1);
    pFirst->AssignToStation(team.GetTeamSlot(0));
    pSecond->AssignToStation(team.GetTeamSlot(1));
    pSecond->SetDead(true);
    // The count is read after both men have taken their posts and one has died, so the difference
    // below comes from the removal alone.
    const int32_t nBefore = crew.GetRemainPrivates();
    crew.RemoveTeam(team);
    EXPECT_EQ(crew.GetRemainPrivates(), nBefore + 1);
    // The man is only marked as removed at this point and can still be asked. The crew drops its
    // removed children in its next update, after which the pointers must not be used.
    EXPECT_TRUE(pFirst->IsRemoved());
    EXPECT_EQ(pFirst->GetTeamSlot(), nullptr);
    EXPECT_EQ(team.GetTeamSlot(0)->GetOwner(), nullptr);
    crew.Update(float4x3::Identity());
    EXPECT_EQ(crew.GetChildCount(), 0u);
}

} // namespace

namespace {

using crewtest::CrewFixture;

class CrewPostTest : public CrewFixture {};

// A duty has one holder: given to another man, the first lets it go and is
// free again, whether the crew or a station hands it over.
TEST_F(CrewPostTest, ADutyGivenToAnotherManLeavesTheFirstWithoutIt)
{
    CCrewManager& crew = Crew(Members(2, Private()));
    CHumanObject* pFirst = crew.FindHumanById(0);
    CHumanObject* pSecond = crew.FindHumanById(1);
    // This duty is made by hand and belongs to no team or order, so the test owns it and deletes
    // it at the end.
    CrewDuty* pDuty = CrewDuty::MakeReserve();
    pFirst->SetOrder(pDuty);
    ASSERT_EQ(pDuty->GetDutyHuman(), pFirst);
    // Giving the duty to the second man has to clear the first man's order as well, not only
    // overwrite the holder in the duty.
    pSecond->SetOrder(pDuty);
    EXPECT_EQ(pDuty->GetDutyHuman(), pSecond);
    EXPECT_EQ(pSecond->GetOrder(), pDuty);
    EXPECT_EQ(pFirst->GetOrder(), nullptr) << "two men never hold one duty";
    const auto& free = crew.GetFreeMembers();
    EXPECT_NE(std::find(free.begin(), free.end(), pFirst), free.end()) << "the first is free again";
    // Taking it again keeps it his.
    pSecond->SetOrder(pDuty);
    EXPECT_EQ(pDuty->GetDutyHuman(), pSecond);
    EXPECT_EQ(pSecond->GetOrder(), pDuty);
    // The man lets go of the duty before it is deleted, so that no order is left pointing to freed
    // memory.
    pSecond->ClearOrder(false);
    delete pDuty;
}

// Man, post and duty point at one another, and any of them may be destroyed first. Each case
// destroys one side with a man at the post and another on his way to the next, then checks that
// the survivors hold no pointer to what has gone.
TEST_F(CrewPostTest, AManAndHisPostLetGoOfEachOtherWhicheverGoesFirst)
{
    struct Case {
        const char* pszName;
        bool bManFirst;
        bool bCrewTeam;
    };
    const Case cases[] = {
        {"the man is released at his post", true, true},
        {"the team goes with the man at his post", false, true},
        {"a team of no crew goes with the man at his post", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CCrewManager& crew = Crew(Members(2, Private()));
        CHumanObject* pMan = crew.FindHumanById(0);
        CHumanObject* pWalker = crew.FindHumanById(1);
        // The team has no weapon and is held by the test, which can therefore choose the moment of
        // its destruction.
        auto pTeam = std::make_unique<CMachineGunTeam>(nullptr);
        XmlDocument doc;
        doc.ParseText("<root><team_slot><clsid>mashine_gunner</clsid><name>A</name></team_slot>"
                      "<team_slot><clsid>mashine_gunner</clsid><name>B</name></team_slot></root>");
        pTeam->LoadXml(doc);
        pTeam->SetName("gun");
        if (c.bCrewTeam) {
            // The owner is set first, because joining means joining the crew of that owner.
            // Without these two calls the posts have no duties, and the checks on them are
            // skipped.
            pTeam->SetOwner(&crew);
            pTeam->JoinOwnerCrew();
        }
        CTeamSlot& post = *pTeam->GetTeamSlot(0);
        pMan->AssignToStation(&post);
        // Station mode puts the man under the control of his post, which gives the team's
        // destruction an active controller to clear.
        pMan->SetControlMode(CHumanObject::kStation);
        ASSERT_EQ(post.GetOwner(), pMan);
        if (c.bCrewTeam)
            ASSERT_EQ(DutyOf(post)->m_pHuman, pMan);
        // The other is on his way to the second post.
        (void)pWalker->MoveToTeam(pTeam->GetTeamSlot(1));
        if (c.bManFirst) {
            // The man is gone after this, so the checks look only at the post, its duty and the
            // crew's search by id.
            pMan->Release();
            EXPECT_EQ(post.GetOwner(), nullptr);
            EXPECT_EQ(post.GetState(), CTeamSlot::TS_VACANT);
            EXPECT_EQ(DutyOf(post)->m_pHuman, nullptr);
            EXPECT_EQ(crew.FindHumanById(0), nullptr);
            // The team is destroyed after the man, while the walker may still be heading for its
            // second post.
            pTeam.reset();
        } else {
            pTeam.reset();
            EXPECT_EQ(pMan->GetTeamSlot(), nullptr);
            // A controller left active here would belong to a post that no longer exists, and the
            // man's next update would go through it.
            EXPECT_EQ(pMan->GetActiveController(), nullptr);
            EXPECT_EQ(pMan->GetOrder(), nullptr);
            if (c.bCrewTeam) {
                // The walker never reached his post, so he is known to it only as someone on his
                // way. His targets must be cleared too, or he would walk on to a destroyed slot.
                EXPECT_EQ(pWalker->GetTargetSlot(), nullptr);
                EXPECT_EQ(pWalker->GetTargetTeam(), nullptr);
            }
            // The crew's next update goes on without the post.
            crew.Update(float4x3::Identity());
        }
    }
}

} // namespace
