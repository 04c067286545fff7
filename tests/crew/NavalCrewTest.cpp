// The crews of vessels: gun crews below deck by weapon class, the hide
// switch of a boat, who counts as on deck, blasts and collisions on the
// people, a vessel breaking in two and the people offered as targets.
#include "CrewFixture.h"

#include "crew/CBattleshipCrew.h"
#include "crew/CBoatCrew.h"
#include "crew/CNavalCrew.h"
#include "crew/HUMAN_HIT.h"

#include "config/ICamera.h"
#include "naval/CNavalObject.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponServices.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using crewtest::CrewFixture;

// A controller that keeps the hits it is offered.
class HitProbe : public CHumanAIController {
public:
    int32_t OnHit(HUMAN_HIT* pHit) override
    {
        // The hit is stored by value, so the tests can read it after the caller's own has gone.
        hits.push_back(*pHit);
        return 0;
    }
    static CHumanAIController* Make() { return new HitProbe(); }
    std::vector<HUMAN_HIT> hits;
};

// Plays a network role for as long as it is in scope. The constructor makes it the global
// WeaponServices and the destructor sets that to null, without bringing back an earlier one, so
// two of these must not be nested.
class NetworkRole : public WeaponServices {
public:
    explicit NetworkRole(int32_t nMode) : m_nMode(nMode) { WeaponServices::Set(this); }
    ~NetworkRole() override { WeaponServices::Set(nullptr); }
    int32_t GetNetworkMode() const override { return m_nMode; }
    int32_t m_nMode;
};

// A camera reduced to the point it looks from: the blast test moves vcEye to choose a distance,
// and the other members are only there to satisfy the interface.
struct EyeCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 vcEye;
};

// Builds vessel crews, gun teams and people on deck without a running scene. It keeps the teams,
// vessels and weapons it makes until TearDown, while crews go into the base fixture's m_crews.
class NavalCrewTest : public CrewFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CrewFixture::SetUp());
        m_saved = CurrentFrame().pCamera;
        // The blast test counts on these two numbers: a lift of at most 0.5 and a force factor of
        // 10.
        m_settings.RagdollOnExplosionMaxUp = 0.5f;
        m_settings.RagdollOnExplosionMul = 10.0f;
        CNavalCrew::SetGameSettings(&m_settings);
    }
    void TearDown() override
    {
        // The crew settings point into this fixture and the camera may point to a test's local
        // variable, so both are put back before anything is released. The teams go before the
        // weapons they were built on, and the base fixture comes last.
        CNavalCrew::SetGameSettings(nullptr);
        CurrentFrame().pCamera = m_saved;
        m_teams.clear();
        for (CNavalObject* pVessel : m_vessels)
            pVessel->Release();
        for (CWeaponObject* pWeapon : m_weapons)
            pWeapon->Release();
        CrewFixture::TearDown();
    }

    // A vessel crew of the kind from a template of the fields given, and
    // fields of its own element.
    template <class Crew = CNavalCrew>
    Crew& Naval(const std::string& sTemplate, const std::string& sOwn = "")
    {
        const std::string sName = "naval" + std::to_string(m_crews.size());
        m_dir.write(sName + ".xml", "<?xml version=\"1.0\"?>\n<root>" + Kinds() + sTemplate + "</root>\n");
        auto* pCrew = new Crew();
        XmlDocument doc;
        // The template is named by its path without the .xml under which it was written. Fields in
        // sOwn stand beside it, in the crew's own element.
        doc.ParseText(("<root><template>" + (m_dir.path() / sName).string() + "</template>" + sOwn + "</root>").c_str());
        pCrew->LoadXml(doc);
        // From here m_crews holds the crew, so a test that releases it early has to take it out of
        // this list first.
        m_crews.push_back(pCrew);
        return *pCrew;
    }
    // A one-post gun team whose weapon is of the kind (null: no weapon).
    CMachineGunTeam& GunTeam(CCrewManager& crew, const char* pszKind, const char* pszName)
    {
        CWeaponObject* pWeapon = nullptr;
        if (pszKind) {
            pWeapon = new CWeaponObject(CWeaponObject::KindFromCarrierWord(pszKind));
            m_weapons.push_back(pWeapon);
        }
        auto pTeam = std::make_unique<CMachineGunTeam>(pWeapon);
        XmlDocument doc;
        // There is exactly one slot, so GetTeamSlot(0) stands for the whole team in the tests.
        doc.ParseText("<root><team_slot><clsid>mashine_gunner</clsid><name>Gunner</name></team_slot></root>");
        pTeam->LoadXml(doc);
        pTeam->SetName(pszName);
        // The owner has to be set before JoinOwnerCrew, which enters the team into that crew.
        pTeam->SetOwner(&crew);
        pTeam->JoinOwnerCrew();
        // The teams live on the heap, so references handed out earlier stay valid when this vector
        // grows.
        m_teams.push_back(std::move(pTeam));
        return *m_teams.back();
    }
    // People on deck (shown, with a hit probe for a controller) at the points.
    std::vector<CHumanObject*> OnDeck(CCrewManager& crew, const std::vector<float3>& points, bool bOfficer = false)
    {
        // The maker must be in place before CreateHuman, because Hits casts the controller of each
        // of these people to HitProbe.
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &HitProbe::Make);
        std::vector<CHumanObject*> people;
        for (const float3& p : points) {
            CHumanObject* pMan = crew.CreateHuman(
                WriteType(bOfficer ? "probe_officer" : "probe_private",
                          std::string("<officer val=\"") + (bOfficer ? "1" : "0") +
                              "\"/><ground_controller>probe</ground_controller>")
                    .c_str());
            pMan->SetHidden(false);
            float4x3 mx = float4x3::Identity();
            mx.SetTranslation(p);
            pMan->SetLocalMatrix(mx);
            // No frame is run to work out the world matrix from the local one, so both are set and
            // the position counts at once.
            pMan->SetWorldMatrixRelative(mx);
            people.push_back(pMan);
        }
        return people;
    }
    // The cast is unchecked: pass only people made by OnDeck.
    static std::vector<HUMAN_HIT>& Hits(CHumanObject& man) { return static_cast<HitProbe*>(man.GetGroundController())->hits; }
    CNavalObject& Vessel(const char* pszName)
    {
        auto* pVessel = new CNavalObject();
        pVessel->SetName(pszName);
        m_vessels.push_back(pVessel);
        return *pVessel;
    }

    GameSettings::sGame m_settings;
    ICamera* m_saved = nullptr;
    std::vector<CNavalObject*> m_vessels;
    std::vector<CWeaponObject*> m_weapons;
};

TEST_F(NavalCrewTest, GunCrewsGoBelowByTheClassOfTheirWeapon)
{
    CNavalCrew& crew = Naval("<num_privates val=\"5\"/>");
    // The null entry makes a team without a weapon, which belongs to no class and must stay on
    // duty whichever class is hidden.
    const char* kinds[] = {"light_gun", "flak_gun", "heavy_gun", "rocket_launcher", nullptr};
    std::vector<CMachineGunTeam*> teams;
    for (const char* pszKind : kinds)
        teams.push_back(&GunTeam(crew, pszKind, pszKind ? pszKind : "bare"));
    struct Case {
        const char* pszName;
        void (CNavalCrew::*pfnHide)(bool);
        // Which teams (in the order above) leave automatic management.
        std::vector<bool> hidden;
    };
    // The rocket launcher appears in two rows: it goes below with the flak and also with the heavy
    // guns. Each row is undone before the next, so the rows do not add up.
    const Case cases[] = {
        {"light", &CNavalCrew::HideLightGunners, {true, false, false, false, false}},
        {"flak", &CNavalCrew::HideFlakGunners, {false, true, false, true, false}},
        {"heavy", &CNavalCrew::HideHeavyGunners, {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        (crew.*c.pfnHide)(true);
        for (size_t i = 0; i < teams.size(); ++i)
            EXPECT_EQ(!DutyOf(*teams[i]->GetTeamSlot(0))->IsAutoManaged(), c.hidden[i]) << i;
        EXPECT_FALSE(crew.AreAllGunnersHidden());
        (crew.*c.pfnHide)(false);
        for (CMachineGunTeam* pTeam : teams)
            EXPECT_TRUE(DutyOf(*pTeam->GetTeamSlot(0))->IsAutoManaged());
    }
    crew.HideLightGunners(true);
    crew.HideFlakGunners(true);
    // With light and flak below, the heavy gun is still manned, so all three switches are needed
    // before the crew counts as hidden.
    EXPECT_FALSE(crew.AreAllGunnersHidden());
    crew.HideHeavyGunners(true);
    EXPECT_TRUE(crew.AreAllGunnersHidden());
    EXPECT_TRUE(crew.AreGunnersHidden());
}

TEST_F(NavalCrewTest, ABoatsSwitchHidesAllUnlessLightAndFlakAreBelowAlready)
{
    // This crew has no gun teams at all, so the answers below come from the switches it remembers
    // and not from where any people are.
    CBoatCrew& crew = Naval<CBoatCrew>("");
    crew.HideLightGunners(true);
    crew.SwitchPeoples();
    EXPECT_TRUE(crew.AreAllGunnersHidden()) << "light below, flak on deck: all go below";
    // Now light and flak are both below, so the same switch brings everybody up again, the heavy
    // gunners included.
    crew.SwitchPeoples();
    EXPECT_FALSE(crew.AreLightGunnersHidden());
    EXPECT_FALSE(crew.AreFlakGunnersHidden());
    EXPECT_FALSE(crew.AreHeavyGunnersHidden());
    // A plain vessel crew switches between hidden and its state before.
    CNavalCrew& ship = Naval("");
    // The alarm gives the ship a state of its own to return to. Going back to a fixed default
    // after hiding would not pass.
    ship.Alarm();
    ship.SwitchPeoples();
    EXPECT_EQ(ship.GetState(), CCrewManager::kHidden);
    ship.SwitchPeoples();
    EXPECT_EQ(ship.GetState(), CCrewManager::kAlarm);
}

TEST_F(NavalCrewTest, ABoatsHandsStandAtTheirPostsAtOnce)
{
    // There is a single private in reserve: manning the gun takes him, and the count falls from 1
    // to 0.
    CBoatCrew& crew = Naval<CBoatCrew>("<num_privates val=\"1\"/>");
    const int32_t nState = crew.GetState();
    // No frame is run after the team joins, so a man found in the slot was put there by the
    // joining itself.
    CMachineGunTeam& team = GunTeam(crew, "light_gun", "gun");
    CHumanObject* pMan = team.GetTeamSlot(0)->GetOccupant();
    ASSERT_NE(pMan, nullptr) << "manned without walking there";
    EXPECT_EQ(pMan->GetControlMode(), CHumanObject::kStation);
    EXPECT_EQ(crew.GetState(), nState) << "the crew is not sent below";
    EXPECT_EQ(crew.GetRemainPrivates(), 0);
}

TEST_F(NavalCrewTest, OnlyPrivatesOnDeckAliveKeepACrewFromBeingAllHidden)
{
    CNavalCrew& crew = Naval("");
    EXPECT_TRUE(crew.IsAllHidden()) << "nobody at all";
    OnDeck(crew, {float3{}}, true);
    EXPECT_TRUE(crew.IsAllHidden()) << "officers are not counted";
    CHumanObject* pPrivate = OnDeck(crew, {float3{}})[0];
    EXPECT_FALSE(crew.IsAllHidden());
    pPrivate->SetDead(true);
    EXPECT_TRUE(crew.IsAllHidden());
    // He is brought back to life first, so that being hidden is the only thing left that can make
    // the answer true.
    pPrivate->SetDead(false);
    pPrivate->SetHidden(true);
    EXPECT_TRUE(crew.IsAllHidden());
}

TEST_F(NavalCrewTest, ABlastHitsThePeopleOnDeckWithinItsRadiusByTheCamerasDistance)
{
    CNavalCrew& crew = Naval("");
    // The distances from the blast are 3, 9, 0 and 11. With a radius of 10 the first three are
    // inside.
    const std::vector<CHumanObject*> people = OnDeck(crew, {{0, 0, 3}, {0, 0, 9}, {0, 0, 0}, {0, 0, 11}});
    people[3]->SetHidden(true);
    EyeCamera camera;
    CurrentFrame().pCamera = &camera;
    struct Case {
        float fCameraDistance;
        int32_t nKind;
    };
    // The kind of hit changes somewhere between 299 and 301. The camera stands off along x and the
    // people along z, so their own distances to it hardly differ from that of the blast: for the
    // man at 9 it is 299.14 instead of 299.
    for (const Case& c : {Case{299.0f, 64}, Case{301.0f, 32}}) {
        camera.vcEye = float3{c.fCameraDistance, 0.0f, 0.0f};
        // The hits of the previous case are dropped, since exactly one a person is expected below.
        for (CHumanObject* p : people)
            Hits(*p).clear();
        crew.PushMembers(float3{0.0f, 0.0f, 0.0f}, 10.0f);
        ASSERT_EQ(Hits(*people[0]).size(), 1u);
        const HUMAN_HIT& hit = Hits(*people[0])[0];
        EXPECT_EQ(hit.type, c.nKind) << c.fCameraDistance;
        // The force falls off with distance: at 3 of 10 it is 1 - 0.3 = 0.7, times the factor of
        // 10 from the settings, which makes 7.
        EXPECT_NEAR(hit.force, 0.7f * 10.0f, 1e-4f);
        // The vector is not of unit length: it is a level direction of length 1 with the lift
        // added, here (0, 0.5, 1).
        EXPECT_NEAR(hit.vector.z, 1.0f, 1e-5f);
        EXPECT_NEAR(hit.vector.y, 0.5f, 1e-5f) << "lifted, but no higher than the setting";
        EXPECT_EQ(hit.position, (float3{0, 0, 3}));
        EXPECT_EQ(Hits(*people[1]).size(), 1u);
        ASSERT_EQ(Hits(*people[2]).size(), 1u) << "at the blast's centre";
        // At the centre there is no direction away from the blast. The level part must come out as
        // zero, not as the result of a division by zero, and only the lift remains.
        EXPECT_NEAR(Hits(*people[2])[0].vector.x, 0.0f, 1e-6f);
        EXPECT_NEAR(Hits(*people[2])[0].vector.y, 0.5f, 1e-6f);
        EXPECT_TRUE(Hits(*people[3]).empty()) << "hidden below deck";
    }
    // Beyond the radius nobody is hit.
    for (CHumanObject* p : people)
        Hits(*p).clear();
    // With a radius of 2 the man at the centre is still hit, and the one at 3 is not.
    crew.PushMembers(float3{0.0f, 0.0f, 0.0f}, 2.0f);
    EXPECT_EQ(Hits(*people[2]).size(), 1u);
    EXPECT_TRUE(Hits(*people[0]).empty());
}

TEST_F(NavalCrewTest, AHardJoltThrowsAboutHalfThePeopleOnDeckOnceTheVesselHasSettled)
{
    CNavalCrew& crew = Naval("");
    // Forty people at one point give the random choice enough draws for its share to be checked.
    std::vector<float3> points(40, float3{});
    const std::vector<CHumanObject*> people = OnDeck(crew, points);
    people[0]->SetHidden(true);
    const auto hitCount = [&] {
        size_t n = 0;
        for (CHumanObject* p : people)
            n += Hits(*p).size();
        return n;
    };
    const float3 vcHard{300.0f, 0.0f, 0.0f};
    crew.ShakeMembers(vcHard);
    EXPECT_EQ(hitCount(), 0u) << "the vessel is settling";
    // The clock is moved past the settling time by hand. The same jolt that did nothing above must
    // count from here on.
    CurrentFrame().fGameTime += CNavalCrew::kSettleTime + 0.1f;
    // The jolt's squared length is 59999 here and 90000 for the hard one, so the limit lies
    // between these two.
    crew.ShakeMembers(float3{std::sqrt(59999.0f), 0.0f, 0.0f});
    EXPECT_EQ(hitCount(), 0u) << "too soft";
    crew.ShakeMembers(vcHard);
    // One man is hidden, so about half of 39 are expected, some 20 with a spread of about 3. The
    // wide bounds keep chance from failing the test.
    EXPECT_GT(hitCount(), 8u);
    EXPECT_LT(hitCount(), 32u);
    EXPECT_TRUE(Hits(*people[0]).empty());
    // People are thrown against the jolt and upwards in equal parts: a jolt along +x gives about
    // (-0.707, 0.707, 0).
    const float3 vcThrow = Normalize(float3{-1.0f, 1.0f, 0.0f});
    for (CHumanObject* p : people)
        for (const HUMAN_HIT& hit : Hits(*p)) {
            EXPECT_NEAR(hit.vector.x, vcThrow.x, 1e-5f);
            EXPECT_NEAR(hit.vector.y, vcThrow.y, 1e-5f);
        }
}

TEST_F(NavalCrewTest, BlastsAndJoltsAreJudgedAsEveryHitSoANetworkGamesOfficersSurviveThem)
{
    // The server role has to last through both calls below, and it ends with the test.
    NetworkRole server(WeaponServices::kServer);
    CNavalCrew& crew = Naval("");
    const std::vector<CHumanObject*> officers = OnDeck(crew, std::vector<float3>(10, float3{}), true);
    const std::vector<CHumanObject*> privates = OnDeck(crew, std::vector<float3>(10, float3{}));
    CurrentFrame().fGameTime += CNavalCrew::kSettleTime + 0.1f;
    // Everyone stands 1 away from this blast, well within its radius of 10, so distance spares
    // nobody and only the rank can make the difference.
    crew.PushMembers(float3{0.0f, 0.0f, 1.0f}, 10.0f);
    crew.ShakeMembers(float3{300.0f, 0.0f, 0.0f});
    size_t nPrivateHits = 0;
    for (CHumanObject* p : officers)
        EXPECT_TRUE(Hits(*p).empty()) << "no controller starts a death an officer will not die";
    for (CHumanObject* p : privates)
        nPrivateHits += Hits(*p).size();
    // The blast gives ten hits, one a man, and the jolt adds one for each man it picks, so only
    // the lower bound is certain.
    EXPECT_GE(nPrivateHits, privates.size()) << "every private is blasted, some are thrown too";
}

TEST_F(NavalCrewTest, TheLivingPeopleOnDeckAreOfferedAsTargets)
{
    CNavalCrew& crew = Naval("");
    const std::vector<CHumanObject*> people = OnDeck(crew, {{}, {}, {}});
    people[1]->SetHidden(true);
    people[2]->SetDead(true);
    // The list starts with an entry in it, to show that the people are added behind what is there
    // and the list is not cleared.
    std::vector<CAbstractInteractiveObject*> targets{nullptr};
    crew.ListMembersForAttack(targets);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], people[0]);
    // A single push onto a vector of one commonly grows it to 2, so a capacity of 3 shows that
    // room was made beforehand.
    EXPECT_GE(targets.capacity(), 3u);
}

TEST_F(NavalCrewTest, ABreakingVesselSplitsItsCrewBetweenTheHalves)
{
    // The three orders cover the three ways to go: no part, part 7 from the second half's list,
    // and part 9, which is in neither list.
    CNavalCrew& crew = Naval("<num_officers val=\"5\"/><num_privates val=\"3\"/>"
                             "<order><priority val=\"1\"/><command>wait 1</command><state val=\"1\"/></order>"
                             "<order><priority val=\"1\"/><command>wait 2</command><state val=\"1\"/><part val=\"7\"/></order>"
                             "<order><priority val=\"1\"/><command>wait 3</command><state val=\"1\"/><part val=\"9\"/></order>",
                             "<minEvacTime val=\"1\"/><maxEvacTime val=\"3\"/><maxTeamEvacTime val=\"2\"/>");
    CMachineGunTeam& fore = GunTeam(crew, "light_gun", "fore");
    CMachineGunTeam& aft = GunTeam(crew, "light_gun", "aft");
    CMachineGunTeam& lost = GunTeam(crew, "light_gun", "lost");
    // Index 1 is in the first half's list and 7 in the second's; 4 is in neither, so that team
    // loses its crew.
    fore.SetTeamIndex(1);
    aft.SetTeamIndex(7);
    lost.SetTeamIndex(4);
    // The alarm is raised before the split, because both halves have to take over the state of the
    // whole crew.
    crew.Alarm();
    const std::vector<CHumanObject*> people = OnDeck(crew, {{0, 0, 12}, {0, 0, -8}, {0, 0, 2}});
    // The reserves are read just before the split, so the shares are checked against what is
    // really left and not against the template's numbers.
    const int32_t nOfficers = crew.GetRemainOfficers();
    const int32_t nPrivates = crew.GetRemainPrivates();
    CNavalObject& first = Vessel("Transport-L");
    CNavalObject& second = Vessel("Transport-R");
    // The lists hold the parts of each half, and the 2.0 is the break along z: people at 12 and 2
    // go to the first half, the one at -8 to the second.
    const auto [pA, pB] = crew.Split(first, {0, 1, 2}, second, {6, 7, 8}, 2.0f);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pA->GetParent(), &first);
    EXPECT_EQ(pB->GetParent(), &second);
    EXPECT_EQ(pA->GetName(), "Transport-L");
    EXPECT_EQ(pA->GetState(), CCrewManager::kAlarm);
    EXPECT_EQ(pB->GetState(), CCrewManager::kAlarm);
    // The reserve is shared, the first half taking the smaller halves.
    EXPECT_EQ(pA->GetRemainOfficers(), nOfficers / 2);
    // An odd reserve leaves the extra person in the second half: 5 would be shared as 2 and 3.
    EXPECT_EQ(pB->GetRemainOfficers(), nOfficers - nOfficers / 2);
    EXPECT_EQ(pA->GetRemainPrivates(), nPrivates / 2);
    EXPECT_EQ(pB->GetRemainPrivates(), nPrivates - nPrivates / 2);
    // Both halves abandon ship as the whole would have.
    for (const CNavalCrew* pHalf : {pA, pB}) {
        EXPECT_FLOAT_EQ(pHalf->GetMinEvacTime(), 1.0f);
        EXPECT_FLOAT_EQ(pHalf->GetMaxEvacTime(), 3.0f);
        EXPECT_FLOAT_EQ(pHalf->GetMaxTeamEvacTime(), 2.0f);
    }
    // People go by where they stand; one exactly at the break stays fore.
    EXPECT_EQ(people[0]->GetParent(), pA);
    EXPECT_EQ(people[1]->GetParent(), pB);
    EXPECT_EQ(people[2]->GetParent(), pA);
    EXPECT_EQ(people[1]->GetCrew(), pB);
    // Teams go by their index; one of neither half belongs to no crew.
    EXPECT_EQ(pA->GetTeam("fore"), &fore);
    EXPECT_EQ(pB->GetTeam("aft"), &aft);
    EXPECT_EQ(fore.GetOwner(), pA);
    EXPECT_EQ(lost.GetOwner(), nullptr);
    EXPECT_EQ(lost.GetOrders(), nullptr);
    EXPECT_EQ(lost.GetTeamSlot(0)->GetCrewMember(), nullptr) << "its station duty went with the old crew";
    // Orders: without parts to the first half, by their parts otherwise.
    std::vector<std::string> commandsA, commandsB;
    for (const auto& pDuty : pA->GetDuties())
        if (pDuty->m_nKind == CrewDuty::kOrder)
            commandsA.push_back(pDuty->m_commands.GetHead()->value.c_str());
    // Only orders are collected, since the halves' duties also include the gunners' stations. The
    // order for part 9 must turn up in neither list.
    for (const auto& pDuty : pB->GetDuties())
        if (pDuty->m_nKind == CrewDuty::kOrder)
            commandsB.push_back(pDuty->m_commands.GetHead()->value.c_str());
    EXPECT_EQ(commandsA, std::vector<std::string>{"wait 1"});
    EXPECT_EQ(commandsB, std::vector<std::string>{"wait 2"});
    EXPECT_EQ(DutyOf(*aft.GetTeamSlot(0))->m_nKind, CrewDuty::kStation);
    // The old crew is left empty, and goes without touching what it gave away.
    EXPECT_TRUE(crew.GetDuties().empty());
    EXPECT_TRUE(crew.GetTeams().empty());
    EXPECT_EQ(crew.GetChildCount(), 0u);
    // The crew is taken out of m_crews before its release, or the fixture would release it a
    // second time.
    m_crews.erase(std::find(m_crews.begin(), m_crews.end(), &crew));
    crew.Release();
    // The team without a crew is used after its old crew has gone, so it must not hold on to a
    // pointer to it.
    lost.Hide(0.0f, 1.0f);
    EXPECT_EQ(pB->GetTeam("aft"), &aft);
}

TEST_F(NavalCrewTest, TheVesselCrewKindsAreMadeByTheirElementNames)
{
    CNavalCrew::RegisterKinds();
    struct Case {
        const char* pszKind;
        // Each check is a dynamic_cast, which also accepts a class derived from the one named.
        bool (*pfnIs)(const CAbstract3DObject*);
    };
    const Case cases[] = {
        {"naval_crew", [](const CAbstract3DObject* p) { return dynamic_cast<const CNavalCrew*>(p) != nullptr; }},
        {"boat_crew", [](const CAbstract3DObject* p) { return dynamic_cast<const CBoatCrew*>(p) != nullptr; }},
        {"battleship_crew", [](const CAbstract3DObject* p) { return dynamic_cast<const CBattleshipCrew*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        // Each kind gets a fresh vessel, so the crew found on it can only come from the element
        // just loaded.
        CNavalObject& vessel = Vessel("boat");
        XmlDocument doc;
        doc.ParseText((std::string("<root><crew><clsid>") + c.pszKind + "</clsid></crew></root>").c_str());
        vessel.LoadXml(doc);
        EXPECT_TRUE(c.pfnIs(vessel.GetCrewManager())) << c.pszKind;
        EXPECT_EQ(vessel.GetCrewManager()->GetParent(), &vessel);
        // The kinds are registered for the whole program, so each is taken out again with a null
        // maker and later tests do not see it.
        CNavalObject::RegisterItem(c.pszKind, nullptr);
    }
}

} // namespace
