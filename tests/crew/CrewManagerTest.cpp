// The crew manager's template, its members and its update: the crew element
// and the template file read back, the reserve rule that calls people up,
// the global crew and its shared bodies, the throttles of a crew nobody
// sees, the neighbours who step apart, the voices of the gun teams, the rag
// doll kept ready and the witnesses of a death.
#include "CrewFixture.h"

#include "crew/CHumanMesh.h"
#include "crew/CLookTarget.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/LookTargetQueue.h"

#include "core/State.h"
#include "physics/PhysModelManager.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"

#include <cmath>

namespace {

using crewtest::CrewFixture;
using crewtest::ProbeController;

// Each Crew() call makes a new manager that stays alive until CrewFixture::TearDown releases it,
// so a loop over cases starts each pass with a crew of its own and still has the crews of the
// earlier passes beside it.
class CrewManagerTest : public CrewFixture {};

TEST_F(CrewManagerTest, TheCrewElementKeepsSensibleEvacuationDelays)
{
    struct Case {
        const char* pszElement;
        float fMin, fMax, fTeamMin, fTeamMax;
    };
    const Case cases[] = {
        {"", 0.0f, 20.0f, 0.0f, 5.0f},
        // A maximum too small to be meant keeps the usual spread; minimums stay.
        {"<minEvacTime val=\"0.05\"/><maxEvacTime val=\"0.05\"/>"
         "<minTeamEvacTime val=\"0.05\"/><maxTeamEvacTime val=\"0.05\"/>",
         0.05f, 20.0f, 0.05f, 5.0f},
        {"<minEvacTime val=\"3\"/><maxEvacTime val=\"9\"/><maxTeamEvacTime val=\"2\"/>", 3.0f, 9.0f, 0.0f, 2.0f},
        {"<maxEvacTime val=\"-4\"/>", 0.0f, 20.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        CCrewManager& crew = Crew("", c.pszElement);
        SCOPED_TRACE(c.pszElement);
        EXPECT_FLOAT_EQ(crew.GetMinEvacTime(), c.fMin);
        EXPECT_FLOAT_EQ(crew.GetMaxEvacTime(), c.fMax);
        EXPECT_FLOAT_EQ(crew.GetMinTeamEvacTime(), c.fTeamMin);
        EXPECT_FLOAT_EQ(crew.GetMaxTeamEvacTime(), c.fTeamMax);
    }
}

// The template has two sources of people: the two num_ counts are people who may be called up
// later, the human elements are people made during the load. The getters treat them differently,
// which the numbers below pin down.
TEST_F(CrewManagerTest, TheTemplateGivesNameCountsMembersOrdersAndSamples)
{
    CCrewManager& crew = Crew("<name>Deck</name><num_officers val=\"2\"/><num_privates val=\"5\"/>" +
                              Members(3, Private()) +
                              "<order><priority val=\"3\"/><command>wait 1</command><command>hide</command>"
                              "<loop val=\"1\"/><state val=\"5\"/><officer val=\"1\"/><part val=\"2\"/></order>"
                              "<sound_dead><name>a.wav</name></sound_dead><sound_splash><name>b.wav</name></sound_splash>");
    EXPECT_EQ(crew.GetName(), "Deck");
    EXPECT_EQ(crew.GetRemainOfficers(), 2);
    EXPECT_EQ(crew.GetRemainPrivates(), 5);
    EXPECT_EQ(crew.GetTotalMembers(), 7);
    // The listed people come on top of the counts.
    ASSERT_EQ(crew.GetChildCount(), 3u);
    // The 2 officers and 5 privates still to be called up and the 3 people already made add up to
    // 10, while GetTotalMembers stays at 7 because the listed people are not part of the written
    // counts.
    EXPECT_EQ(crew.GetRemainMembers(), 10);
    EXPECT_EQ(crew.GetMemberCount(), 10u);
    EXPECT_EQ(crew.GetFreeMembers().size(), 3u);
    // Ids start at 0 and run without a gap for people made from the template. The network tests
    // rely on this too, since both ends find the template's first man under the same id.
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_NE(crew.FindHumanById(n), nullptr);
        EXPECT_EQ(crew.FindHumanById(n)->GetCrew(), &crew);
        EXPECT_NE(crew.FindHumanById(n)->GetMainMesh(), nullptr) << "built on the template's body";
    }
    ASSERT_EQ(crew.GetDuties().size(), 1u);
    const CrewDuty& order = *crew.GetDuties().front();
    EXPECT_EQ(order.m_nKind, CrewDuty::kOrder);
    EXPECT_EQ(order.m_nId, 0);
    EXPECT_FLOAT_EQ(order.m_fPriority, 3.0f);
    EXPECT_EQ(order.m_commands.GetSize(), 2u);
    EXPECT_EQ(order.m_bLoop, 1);
    // The mask is a sum of state bits: 5 is 1 + 4, the values GetState returns after the words
    // "peace" and "panic" in ThePropertyWordsSetTheStates.
    EXPECT_EQ(order.m_dwStateMask, 5u);
    EXPECT_EQ(order.m_bOfficer, 1);
    EXPECT_EQ(order.m_parts.GetSize(), 1u);
    EXPECT_EQ(crew.FindDutyById(0), &order);
    EXPECT_EQ(crew.FindDutyById(1), nullptr);
    // Without a global crew its own samples serve.
    EXPECT_EQ(crew.GetDeathSounds().GetSize(), 1u);
    EXPECT_EQ(crew.GetSplashSounds().GetSize(), 1u);
}

// The two templates reach an empty crew by different ways, one with counts written as 0 and one
// with no counts at all. The getters must answer null rather than pick from an empty list, and
// asking for creation must not make a person the counts do not hold.
TEST_F(CrewManagerTest, AnEmptyOrMissingTemplateMakesNobody)
{
    for (const char* pszTemplate : {"<num_officers val=\"0\"/><num_privates val=\"0\"/>", ""}) {
        CCrewManager& crew = Crew(pszTemplate);
        EXPECT_EQ(crew.GetChildCount(), 0u);
        EXPECT_EQ(crew.GetRandomVisibleHuman(), nullptr);
        EXPECT_EQ(crew.GetNearestVisibleHuman(), nullptr);
        EXPECT_EQ(crew.GetFreeMember(true, true), nullptr);
        EXPECT_EQ(crew.GetFreeMember(false, true), nullptr);
        EXPECT_EQ(crew.GetMemberCount(), 0u);
    }
    // Crew() writes the template file it names, so a crew whose template is missing has to be
    // built by hand. It goes into m_crews before the load, so that TearDown releases it however
    // the load ends.
    auto* pCrew = new CCrewManager();
    m_crews.push_back(pCrew);
    XmlDocument doc;
    doc.ParseText(("<root><template>" + (m_dir.path() / "nowhere").string() + "</template></root>").c_str());
    pCrew->LoadXml(doc);
    EXPECT_EQ(pCrew->GetChildCount(), 0u);
    EXPECT_TRUE(pCrew->GetDuties().empty());
    // The path map does not depend on the template: it is there even when no file could be read.
    EXPECT_NE(pCrew->GetCrewPathMap(), nullptr);
}

// The wanted kind is a preference and the reserve percentage is a limit. When the wanted kind has
// run out the other one is called up, but a crew kept wholly in reserve gives nobody of either
// kind. With 2 officers, 8 privates and 50 percent, 5 of the 10 would have to stay, so a first
// call still succeeds.
TEST_F(CrewManagerTest, TheReserveRuleDecidesWhoIsCalledUp)
{
    struct Case {
        const char* pszName;
        int nOfficers, nPrivates;
        float fReserve;
        bool bWantOfficer;
        // "officer", "private" or "" for nobody.
        const char* pszCalled;
    };
    const Case cases[] = {
        {"an officer when one is left", 1, 1, 0.0f, true, "officer"},
        {"a private when the officers are gone", 0, 1, 0.0f, true, "private"},
        {"a private first when one is wanted", 1, 1, 0.0f, false, "private"},
        {"an officer when the privates are gone", 1, 0, 0.0f, false, "officer"},
        {"nobody: the whole crew stays in reserve", 1, 4, 100.0f, false, ""},
        {"nobody: the whole crew stays in reserve, officers either", 1, 4, 100.0f, true, ""},
        {"half in reserve still leaves some", 2, 8, 50.0f, false, "private"},
        {"nobody left", 0, 0, 0.0f, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CCrewManager& crew = Crew("<num_officers val=\"" + std::to_string(c.nOfficers) + "\"/><num_privates val=\"" +
                                  std::to_string(c.nPrivates) + "\"/>");
        crew.SetReservePercent(c.fReserve);
        // Nobody free and no creating: nobody.
        EXPECT_EQ(crew.GetFreeMember(c.bWantOfficer, false), nullptr);
        CHumanObject* pCalled = crew.GetFreeMember(c.bWantOfficer, true);
        const std::string sCalled = pCalled ? (pCalled->IsPrivate() ? "private" : "officer") : "";
        EXPECT_EQ(sCalled, c.pszCalled);
        // GetRemainMembers adds the uncalled counts and the people already made. With 1 officer
        // and 1 private, calling up the officer gives 0 + 1 uncalled and 1 made, still 2. When
        // nobody is called the sum stays as it was as well.
        EXPECT_EQ(crew.GetRemainMembers(), c.nOfficers + c.nPrivates) << "a call-up moves one from the counts";
        // The caller owns the man: he is not free.
        EXPECT_TRUE(crew.GetFreeMembers().empty());
    }
}

// The private is listed before the officer, so simply taking the first free person would fail the
// first check. Creation is switched off in all three calls, which keeps the reserve rule out of
// it. Each successful call takes its person off the free list, so the third finds nobody.
TEST_F(CrewManagerTest, AFreeMemberOfTheWantedKindIsTakenFirst)
{
    CCrewManager& crew = Crew(Members(1, Private()) + Members(1, Officer()));
    ASSERT_EQ(crew.GetFreeMembers().size(), 2u);
    CHumanObject* pOfficer = crew.GetFreeMember(true, false);
    ASSERT_NE(pOfficer, nullptr);
    EXPECT_FALSE(pOfficer->IsPrivate());
    // Only the private is left: he serves where an officer is wanted.
    CHumanObject* pAny = crew.GetFreeMember(true, false);
    ASSERT_NE(pAny, nullptr);
    EXPECT_TRUE(pAny->IsPrivate());
    EXPECT_EQ(crew.GetFreeMember(true, false), nullptr);
}

TEST_F(CrewManagerTest, TheGlobalCrewIsMadeOnceAndItsEndGivesTheBodiesBack)
{
    CCrewManager* pGlobal = CCrewManager::GetGlobalCrew();
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(CCrewManager::GetGlobalCrew(), pGlobal);
    EXPECT_TRUE(pGlobal->IsAbandoned());
    EXPECT_EQ(pGlobal->GetName(), "GlobalCrew");
    CSceneObject* pBody = CCrewManager::GetSharedMesh(CHumanMesh::kMainBody);
    ASSERT_NE(pBody, nullptr);
    ASSERT_NE(CCrewManager::GetSharedMesh(CHumanMesh::kLowPoly), nullptr);
    ASSERT_NE(CCrewManager::GetSharedMesh(CHumanMesh::kFirstPerson), nullptr);
    // The count is read once the global crew has taken its use of the body. The later checks are
    // relative to it: another crew must add nothing, and the end of the global crew must take away
    // exactly one.
    const int nUses = GetSceneObjectUseCount(pBody);
    // Its death and splash samples serve every crew.
    CCrewManager& crew = Crew("<sound_dead><name>own.wav</name></sound_dead>");
    // The crew names own.wav in its template, yet its getter returns the very list of the global
    // crew. The addresses are compared because equal contents would not show that the list is
    // shared.
    EXPECT_EQ(&crew.GetDeathSounds(), &pGlobal->GetDeathSounds());
    EXPECT_GE(pGlobal->GetDeathSounds().GetSize(), 1u);
    EXPECT_EQ(CCrewManager::GetSharedMesh(CHumanMesh::kMainBody), pBody) << "taken once only";
    EXPECT_EQ(GetSceneObjectUseCount(pBody), nUses);

    // People made in it are shown at once.
    CHumanObject* pSwimmer = CCrewManager::PlaceHuman(Private().c_str(), float3{1, 0, 0}, float3{0, -2, 0});
    ASSERT_NE(pSwimmer, nullptr);
    EXPECT_EQ(pSwimmer->GetParent(), pGlobal);
    EXPECT_FALSE(pSwimmer->IsHidden());

    // The other crew made above is still alive at this point. The shared bodies therefore go with
    // the global crew and not with the last crew that used them, and a later template has to fetch
    // them anew.
    pGlobal->Release();
    EXPECT_EQ(CCrewManager::GetGlobalCrewIfAny(), nullptr);
    EXPECT_EQ(CCrewManager::GetSharedMesh(CHumanMesh::kMainBody), nullptr);
    EXPECT_EQ(GetSceneObjectUseCount(pBody), nUses - 1);
    // The next template applied takes them again.
    Crew("");
    EXPECT_EQ(CCrewManager::GetSharedMesh(CHumanMesh::kMainBody), pBody);
}

// A child that counts its updates.
struct CountingChild : CAbstract3DObject {
    bool Update(const float4x3&) override
    {
        ++nUpdates;
        return true;
    }
    int nUpdates = 0;
};

// Forty frames of a tenth cover the game times 100.0 to 103.9. A shown crew passes on all 40
// updates and hands out duties at about 100, 101, 102 and 103, which makes 4. A crew nobody sees
// hands them out twice. Its child may be updated 8 to 10 times, that is once in five frames down
// to once in four, which leaves room for rounding of the times.
TEST_F(CrewManagerTest, ACrewNobodySeesUpdatesItsMembersTwiceASecondAndItselfEveryTwoSeconds)
{
    struct Case {
        bool bShown;
        int nMinChild, nMaxChild, nDistributions;
    };
    // Forty frames of a tenth of a second.
    const Case cases[] = {{true, 40, 40, 4}, {false, 8, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bShown ? "shown" : "not shown");
        CCrewManager& crew = Crew("");
        auto* pChild = new CountingChild();
        crew.AttachChild(pChild);
        crew.SetCrewShown(c.bShown);
        int nDistributions = 0;
        // A distribution is recognised by the next due time having moved. The value is read before
        // the first Update, so a distribution in the very first frame counts too.
        float fLast = crew.GetNextDistributionTime();
        for (int k = 0; k < 40; ++k) {
            // The time is worked out from the frame number and not summed up, so rounding errors
            // do not pile up over the frames. Each case goes back to 100 with a new crew, whose
            // timers know nothing of the case before.
            CurrentFrame().fGameTime = 100.0f + float(k) * 0.1f;
            crew.Update(float4x3::Identity());
            if (crew.GetNextDistributionTime() != fLast)
                ++nDistributions;
            fLast = crew.GetNextDistributionTime();
        }
        EXPECT_GE(pChild->nUpdates, c.nMinChild);
        EXPECT_LE(pChild->nUpdates, c.nMaxChild);
        EXPECT_EQ(nDistributions, c.nDistributions);
    }
}

// The height limit lies between 0.1 and 0.3. The distance along the deck is 0.3 in all three
// cases, so only the height or the hidden flag can change the outcome. A push goes both ways: each
// man's controller is told once to avoid the other.
TEST_F(CrewManagerTest, NeighboursAtOneNodeStepApartOnlyWhenLevelAndOnDeck)
{
    struct Case {
        const char* pszName;
        float fHeightApart;
        bool bHidden;
        size_t nPushes;
    };
    const Case cases[] = {
        {"a tenth apart", 0.1f, false, 1},
        {"three tenths apart", 0.3f, false, 0},
        {"one of them below deck", 0.1f, true, 0},
    };
    // The maker must be set before Crew() builds the men, because the casts to ProbeController
    // further down are unchecked and rely on it.
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &ProbeController::Make);
    const std::string sWalker = WriteType("walker", "<ground_controller>probe</ground_controller>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CCrewManager& crew = Crew(Members(2, sWalker));
        auto* a = crew.FindHumanById(0);
        auto* b = crew.FindHumanById(1);
        ASSERT_TRUE(a && b);
        a->SetHidden(false);
        b->SetHidden(c.bHidden);
        a->GetMover()->m_vcPos = float3{0.0f, 1.0f, 0.0f};
        b->GetMover()->m_vcPos = float3{0.0f, 1.0f + c.fHeightApart, 0.3f};
        crew.AddToNode(7, *a);
        crew.AddToNode(7, *b);
        // The first man also stands at node 8, alone. A node with one person has no pair, so this
        // entry must not add a second push to his count.
        crew.AddToNode(8, *a);
        crew.ResolveCrowding();
        auto* pA = static_cast<ProbeController*>(a->GetGroundController());
        auto* pB = static_cast<ProbeController*>(b->GetGroundController());
        EXPECT_EQ(pA->m_avoided.size(), c.nPushes);
        EXPECT_EQ(pB->m_avoided.size(), c.nPushes);
        if (c.nPushes) {
            EXPECT_EQ(pA->m_avoided.front(), b);
        }
    }
}

TEST_F(CrewManagerTest, APersonReleasedOrMarkedLeavesEveryListOfTheCrew)
{
    CCrewManager& crew = Crew(Members(3, Private()));
    CHumanObject* pGone = crew.FindHumanById(0);
    CHumanObject* pMarked = crew.FindHumanById(1);
    crew.AddToNode(3, *pGone);
    crew.AddToNode(3, *pMarked);
    // A time of 1e6 keeps both commands waiting throughout the test, so the count can fall only
    // because the person they belong to leaves the crew.
    crew.ScheduleCommand(pGone, 1e6f, "hide");
    crew.ScheduleCommand(pMarked, 1e6f, "hide");
    // A direct Release must clean the lists at once, with no Update in between. Otherwise the crew
    // would go on holding a pointer to a person who is gone.
    pGone->Release();
    EXPECT_EQ(crew.GetFreeMembers().size(), 2u);
    EXPECT_EQ(crew.GetOccupancy().at(3).count(pGone), 0u);
    EXPECT_EQ(crew.GetDelayedCommandCount(), 1u);

    // Marking the same person twice must still lead to a single removal: the two people left
    // become one after the Update, not none.
    crew.MarkForRemoval(pMarked);
    crew.MarkForRemoval(pMarked);
    EXPECT_TRUE(pMarked->IsRemoved());
    crew.Update(float4x3::Identity());
    EXPECT_EQ(crew.GetChildCount(), 1u);
    EXPECT_EQ(crew.FindHumanById(1), nullptr);
    // The lookup with at() throws for an unknown node, so this also expects node 3 to keep its
    // entry with an empty set after its last person has gone.
    EXPECT_TRUE(crew.GetOccupancy().at(3).empty());
    EXPECT_EQ(crew.GetDelayedCommandCount(), 0u);
    EXPECT_EQ(crew.GetFreeMembers().size(), 1u);
}

TEST_F(CrewManagerTest, APersonHandedOverJoinsTheGlobalCrew)
{
    CCrewManager& crew = Crew(Members(2, Private()));
    CHumanObject* pSwimmer = crew.FindHumanById(1);
    crew.AddToNode(1, *pSwimmer);
    // A person who leaves his crew asks to be handed over.
    pSwimmer->SetCrew(nullptr);
    // The handover is carried out by Update, not by SetCrew. Nothing in this test calls
    // GetGlobalCrew, so the handover itself has to see to it that a global crew is there to take
    // the swimmer.
    crew.Update(float4x3::Identity());
    CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny();
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(pSwimmer->GetParent(), pGlobal);
    EXPECT_EQ(pSwimmer->GetCrew(), pGlobal);
    EXPECT_EQ(crew.GetChildCount(), 1u);
    EXPECT_EQ(crew.GetFreeMembers().size(), 1u);
    EXPECT_TRUE(crew.GetOccupancy().at(1).empty());
}

TEST_F(CrewManagerTest, TheSavedStateKeepsTheModesAndTheCounts)
{
    CCrewManager& crew = Crew("<num_officers val=\"3\"/><num_privates val=\"7\"/>");
    crew.SetGodMode(true);
    crew.SetRunMode(true);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(crew.TransferState(&state));
    // The second crew is loaded from a template without counts, so the 3 and 7 it reports after
    // the load can only have come from the saved state. The same state object serves both ways
    // once its direction is turned round.
    CCrewManager& other = Crew("");
    state.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(other.TransferState(&state));
    EXPECT_EQ(other.GetRemainOfficers(), 3);
    EXPECT_EQ(other.GetRemainPrivates(), 7);
    EXPECT_TRUE(other.GetRunMode());
}

TEST_F(CrewManagerTest, ThePropertyWordsSetTheStates)
{
    CCrewManager& crew = Crew("");
    struct Case {
        const char* pszWord;
        bool bKnown;
        int32_t nState;
    };
    // The order of the rows matters, since one crew goes through them all. The unknown word comes
    // last and must leave the 16 that "evac" has just set.
    const Case cases[] = {{"alarm", true, 2}, {"peace", true, 1}, {"panic", true, 4}, {"hide", true, 32},
                          {"evac", true, 16}, {"dance", false, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(crew.SetProperty(c.pszWord), c.bKnown) << c.pszWord;
        EXPECT_EQ(crew.GetState(), c.nState) << c.pszWord;
    }
    std::set<StringA> names;
    crew.GetPropertyNames(names);
    for (const char* psz : {"alarm", "peace", "panic", "hide", "evac"})
        EXPECT_EQ(names.count(StringA(psz)), 1u) << psz;
}

} // namespace

TEST_F(CrewManagerTest, TheRagDollOfEveryDeathIsReadWhenACrewIsMade)
{
    PhysModelManager& cache = *PhysicsAPI::Instance().GetModelCache();
    // The cache belongs to a single instance shared by the whole process, so it is emptied first.
    // The count of 1 then comes from this crew, and the second crew must find that entry instead
    // of adding another.
    cache.Clear();
    Crew("");
    EXPECT_EQ(cache.GetCount(), 1u) << "the crew leaves the rag doll's container cached";
    Crew("");
    EXPECT_EQ(cache.GetCount(), 1u);
}

TEST_F(CrewManagerTest, TheSailorAndTheBosunSpeakFromTheFirstGunTeamOfTheirSocket)
{
    CCrewManager& crew = Crew("");
    EXPECT_EQ(crew.GetSailorSlot(), nullptr);
    auto* pVessel = new CNavalObject();
    struct Gun {
        uint32_t dwVoice;
        bool bSpeaks;  // the team's second slot may speak
    };
    // The fields are the voice of the socket and whether the second slot may speak. Voice 2 is the
    // sailor: team 1 has it but may not speak, so team 2 is chosen, and team 4 comes too late.
    // Voice 1 is the bosun, found at team 3. Voice 0 at team 0 is neither of them.
    const Gun guns[] = {{0, true}, {2, false}, {2, true}, {1, true}, {2, true}};
    std::vector<CNavalWeaponSocket*> sockets;
    std::vector<CMachineGunTeam*> teams;
    for (const Gun& gun : guns) {
        auto* pSocket = new CNavalWeaponSocket(pVessel);
        // The voice is written to the socket alone, and the team is given just the weapon, so the
        // crew has to get from the weapon to its parent socket. That is why the weapon is attached
        // and the voice set before the team joins.
        pSocket->m_dwSpeechPerson = gun.dwVoice;
        auto* pWeapon = new CWeaponObject(CWeaponObject::KindFromCarrierWord("light_gun"));
        pSocket->AttachChild(pWeapon);
        sockets.push_back(pSocket);
        auto pTeam = std::make_unique<CMachineGunTeam>(pWeapon);
        XmlDocument doc;
        doc.ParseText((std::string("<root><team_slot><clsid>mashine_gunner</clsid></team_slot>"
                                   "<team_slot><clsid>mashine_gunner</clsid><human_can_speek val=\"") +
                       (gun.bSpeaks ? "1" : "0") + "\"/></team_slot></root>")
                          .c_str());
        pTeam->LoadXml(doc);
        pTeam->SetOwner(&crew);
        pTeam->JoinOwnerCrew();
        teams.push_back(pTeam.get());
        m_teams.push_back(std::move(pTeam));
    }
    EXPECT_EQ(crew.GetSailorSlot(), teams[2]->GetTeamSlot(1)) << "the first sailor's team has nobody to speak";
    EXPECT_EQ(crew.GetBosunSlot(), teams[3]->GetTeamSlot(1));
    // The teams refer to weapons that hang on the sockets, so they go first. Leaving this to
    // TearDown would be too late, as the sockets are released right here and the vessel they were
    // made with after them.
    m_teams.clear();
    for (CNavalWeaponSocket* pSocket : sockets)
        pSocket->Release();
    pVessel->Release();
}

// A man whose head follows look targets.
class HeadedMan : public CHumanObject {
public:
    using CHumanObject::CHumanObject;
    // The fallen man is of this class, so he could take a look target himself. Without that, the
    // final check that he has none would prove nothing.
    bool IsHeadEnabled() const override { return true; }
};

TEST_F(CrewManagerTest, WhoSeesAManFallCloseByLooksAtHisHead)
{
    CCrewManager& crew = Crew("");
    // Both the local and the world matrix are set, because no scene update runs before the
    // distances are measured.
    const auto place = [&](CHumanObject* pMan, const float3& vcAt) {
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(vcAt);
        pMan->SetLocalMatrix(mx);
        pMan->SetWorldMatrixRelative(mx);
        return pMan;
    };
    auto* pDead = new HeadedMan(StringA(Private().c_str()), &crew);
    crew.AttachChild(pDead);
    place(pDead, float3{0.0f, 0.0f, 0.0f});
    ASSERT_NE(pDead->GetMainMesh(), nullptr);
    struct Case {
        const char* pszName;
        float3 vcAt;
        bool bShown;
        bool bLooks;
    };
    // The first witness stands exactly 5 away (3 and 4 give 5) and still looks, the second about
    // 5.08 away and does not. The limit therefore includes 5 and ends before 5.08. The third is
    // well inside it and fails on visibility alone.
    const Case cases[] = {
        {"near and seen", {3.0f, 0.0f, 4.0f}, true, true},
        {"too far", {3.0f, 0.0f, 4.1f}, true, false},
        {"near but not seen", {1.0f, 0.0f, 0.0f}, false, false},
    };
    std::vector<CHumanObject*> witnesses;
    for (const Case& c : cases) {
        // CreateMemberOfKind makes the person outright: this crew's counts are 0, and
        // GetFreeMember would have called up nobody.
        CHumanObject* pMan = place(crew.CreateMemberOfKind(false), c.vcAt);
        pMan->SetHidden(!c.bShown);
        pMan->SetForceVisible(c.bShown);
        ASSERT_NE(pMan->GetLookTargets(), nullptr);
        witnesses.push_back(pMan);
    }
    // The death is reported without a hit, which must be enough for the witnesses. Only the
    // network message needs the hit itself.
    crew.OnMemberKilled(*pDead, nullptr);
    for (size_t i = 0; i < witnesses.size(); ++i) {
        SCOPED_TRACE(cases[i].pszName);
        const CLookTarget* pTarget = witnesses[i]->GetLookTargets()->GetCurrent();
        ASSERT_EQ(pTarget != nullptr, cases[i].bLooks);
        if (pTarget) {
            EXPECT_EQ(pTarget->GetParent(), pDead->GetMainMesh()) << "on the fallen man's body";
            EXPECT_EQ(pTarget->GetDuration(), 2.0f);
        }
    }
    EXPECT_EQ(pDead->GetLookTargets()->GetCurrent(), nullptr) << "not the dead man himself";
}
