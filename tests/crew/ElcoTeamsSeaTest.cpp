// The shipped torpedo boat at sea with a crew: a deck gun whose description
// names a team of two gunners fires only once both of them are at their
// posts, while the shipped tubes, which have no team, fire at once; each of
// her twin machine guns hands the crew a gunner's post in its tub, which
// the deck's walk graph leads to, and fires only with him there; the
// wheelhouse hands the crew its helm team, whose post the deck's walk graph
// leads to.
#include "../weapons/TorpedoSeaFixture.h"
#include "HumanCrewFixture.h"

#include "crew/CCabinTeam.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CPathMap.h"
#include "crew/CTeamSlot.h"
#include "crew/PathMapMesh.h"
#include "naval/CNavalCabin.h"
#include "naval/NavalServices.h"
#include "weapons/CBulletManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The vessel's crew: it takes the teams its weapons hand it.
class DeckCrew : public CAbstract3DObject, public ITeamCrew {
public:
    ~DeckCrew() override
    {
        for (CTeam* pTeam : teams)
            if (CMachineGunTeam* pGuns = pTeam->AsMachineGunTeam())
                pGuns->ForgetCrew();
    }
    void AddTeam(CTeam& team) override { teams.push_back(&team); }
    void RemoveTeam(CTeam& team) override { std::erase(teams, &team); }
    void ScheduleOrder(CTeamSlot&, const StringA&, float) override {}
    std::vector<CTeam*> teams;
};

// The game's launchers, counting what each weapon of the boat looses.
struct CountingLaunchers : ProjectileLaunchers {
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        ++nLaunches;
        return real.Launch(dwClass, launch);
    }
    WeaponProjectileLaunchers real;
    int nLaunches = 0;
};

class ElcoTeamsSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TorpedoSeaFixture::SetUp());
        UseSeaFloor();
        CNavalWeaponSocket::RegisterKind();
        CMachineGunTeam::RegisterKind();
        CCabinTeam::RegisterKind();
        CNavalObject::RegisterItem("naval_crew", [](CNavalObject&) -> EdaxStruct* { return new DeckCrew(); });
        ProjectileLaunchers::Set(&m_launchers);
        m_pPeople = std::make_unique<crewtest::TestCrew>();
        m_pPeople->m_bMeshes = false;
    }
    void TearDown() override
    {
        // The posts go with the boat before the men who held them.
        TorpedoSeaFixture::TearDown();
        for (CHumanObject* pMan : m_men)
            pMan->Release();
        m_men.clear();
        m_pPeople.reset();
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("naval_crew", nullptr);
        CWeaponObject::TeamKinds().Unregister(CMachineGunTeam::kTeamKind);
        NavalCabinItems().Unregister(CCabinTeam::kTeamKind);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }

    // Inserts the text before the closing root element of a data file.
    void AppendTo(const std::string& sRelative, const std::string& sText)
    {
        const std::filesystem::path file = m_data.GameData() / sRelative;
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A crew of the test's making replaces the shipped one.
        if (sText.rfind("<crew>", 0) == 0)
            if (const size_t from = text.find("<crew>"); from != std::string::npos)
                text.erase(from, text.find("</crew>", from) + std::strlen("</crew>") - from);
        const size_t at = text.rfind("</root>");
        ASSERT_NE(at, std::string::npos) << sRelative;
        text.insert(at, sText);
        std::ofstream(file) << text;
    }
    CWeaponObject* Weapon(CNavalObject& boat, const char* pszName)
    {
        for (CNavalComponent* pComponent : boat.GetComponentList())
            if (auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pComponent))
                if (CWeaponObject* pWeapon = pSocket->GetWeapon(); pWeapon && pWeapon->GetName() == pszName)
                    return pWeapon;
        return nullptr;
    }
    CHumanObject& Man()
    {
        m_dir.write("gunner.xml", "<?xml version=\"1.0\"?>\n<root></root>\n");
        m_men.push_back(new CHumanObject((m_dir.path() / "gunner").string().c_str(), m_pPeople.get()));
        return *m_men.back();
    }
    // Frames until the launches counted change or the time runs out.
    int LaunchesWithin(float fSeconds)
    {
        const int nBefore = m_launchers.nLaunches;
        for (int i = 0; i < FramesFor(fSeconds) && m_launchers.nLaunches == nBefore; ++i)
            Frames(1);
        return m_launchers.nLaunches - nBefore;
    }

    CountingLaunchers m_launchers;
    std::unique_ptr<crewtest::TestCrew> m_pPeople;
    std::vector<CHumanObject*> m_men;
    testsupport::TempDir m_dir;
};

TEST_F(ElcoTeamsSeaTest, TheDeckGunWaitsForBothGunnersAndTheTubesFireAtOnce)
{
    // The gun's layer and trainer both serve its one device.
    AppendTo("WEAPONS/DeckGun/def.xml",
             "<team><clsid>machinegun_team</clsid>"
             "<team_slot><clsid>mashine_gunner</clsid><name>Layer</name><locator>layer</locator>"
             "<need_to_fire val=\"1\"/><need_to_raise val=\"1\"/></team_slot>"
             "<team_slot><clsid>mashine_gunner</clsid><name>Trainer</name><locator>trainer</locator>"
             "<need_to_fire val=\"1\"/><need_to_rotate val=\"1\"/></team_slot></team>");
    AppendTo("NAVALS/Elco/def.xml", "<crew><clsid>naval_crew</clsid></crew>");
    ArmBoat("heavy_gun", "DeckGun", "cabin");
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(1.0f));
    auto* pCrew = dynamic_cast<DeckCrew*>(pBoat->GetCrewManager());
    ASSERT_NE(pCrew, nullptr);
    CWeaponObject* pGun = Weapon(*pBoat, "DeckGun");
    ASSERT_NE(pGun, nullptr);
    auto* pTeam = dynamic_cast<CMachineGunTeam*>(pGun->GetTeam());
    ASSERT_NE(pTeam, nullptr) << "the crew keeps the gun's team";
    ASSERT_EQ(pTeam->GetSlotCount(), 2u);
    EXPECT_EQ(std::count(pCrew->teams.begin(), pCrew->teams.end(), pTeam), 1);

    // Nobody at the gun, then only the layer: no round leaves it.
    EXPECT_FALSE(pGun->MakeShot(-1));
    EXPECT_EQ(LaunchesWithin(2.0f), 0);
    Man().AssignToStation(pTeam->GetTeamSlot(0));
    EXPECT_EQ(pTeam->GetSlotState(0), CTeamSlot::TS_READY);
    EXPECT_FALSE(pGun->MakeShot(-1));
    EXPECT_EQ(LaunchesWithin(2.0f), 0);
    // The trainer joins him: the next order fires.
    Man().AssignToStation(pTeam->GetTeamSlot(1));
    EXPECT_EQ(pTeam->GetSlotState(1), CTeamSlot::TS_READY);
    EXPECT_TRUE(pGun->MakeShot(-1));
    EXPECT_EQ(LaunchesWithin(2.0f), 1);
    // The shell falls before the scene ends.
    for (int i = 0; i < FramesFor(20.0f) && CBulletManager::GetInstance()->CountLive() > 0; ++i)
        Frames(1);
    // The trainer leaves his post: the gun waits for him again.
    pTeam->GetTeamSlot(1)->ReleaseSlot();
    EXPECT_FALSE(pGun->GetDevice(0)->IsManned());
    EXPECT_FALSE(pGun->MakeShot(-1));

    // A tube has no team: the first order looses its torpedo.
    CWeaponObject* pTube = Weapon(*pBoat, "torpedo_tube_port");
    ASSERT_NE(pTube, nullptr);
    EXPECT_EQ(pTube->GetTeam(), nullptr);
    EXPECT_TRUE(pTube->MakeShot(-1));
    EXPECT_EQ(LaunchesWithin(2.0f), 1);
}

TEST_F(ElcoTeamsSeaTest, EachTwinGunWaitsForItsGunnerWhosePostInItsTubTheDeckLeadsTo)
{
    AppendTo("NAVALS/Elco/def.xml", "<crew><clsid>naval_crew</clsid></crew>");
    const auto pDeck = LoadPathMap("NAVALS/Elco/paths.vq");
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(1.0f));
    auto* pCrew = dynamic_cast<DeckCrew*>(pBoat->GetCrewManager());
    ASSERT_NE(pCrew, nullptr);
    const struct {
        const char* pszGun;
        float fSide;
    } tubs[] = {{"mg_port", -1.0f}, {"mg_starboard", 1.0f}};
    for (const auto& tub : tubs) {
        SCOPED_TRACE(tub.pszGun);
        CWeaponObject* pGun = Weapon(*pBoat, tub.pszGun);
        ASSERT_NE(pGun, nullptr);
        EXPECT_TRUE(pGun->isLightGun());
        auto* pTeam = dynamic_cast<CMachineGunTeam*>(pGun->GetTeam());
        ASSERT_NE(pTeam, nullptr) << "the crew keeps the gun's team";
        EXPECT_EQ(std::count(pCrew->teams.begin(), pCrew->teams.end(), pTeam), 1);
        ASSERT_EQ(pTeam->GetSlotCount(), 1u);
        CTeamSlot& post = *pTeam->GetTeamSlot(0);
        ASSERT_GE(post.GetLocatorNode(), 0) << "the mount has the gunner's post";
        // In the tub abreast the wheelhouse on the gun's own side.
        const float3 vcPost = post.GetLocatorTransform().Translation();
        EXPECT_NEAR(vcPost.x, 1.6f * tub.fSide, 0.8f);
        EXPECT_NEAR(vcPost.z, -1.6f, 0.8f);
        EXPECT_NEAR(vcPost.y, 1.0f, 0.2f) << "on the deck";
        CRoute* pRoute = pDeck->FindRouteToStation(pDeck->FindNodeByName("deck_stern"), post);
        ASSERT_NE(pRoute, nullptr) << "a man aft reaches the tub";
        EXPECT_STREQ(pRoute->Points().back().action.c_str(), "$ENTER_TEAM");
        pRoute->Release();

        // Nobody in the tub: the pair is silent.
        EXPECT_FALSE(pGun->MakeShot(-1));
        EXPECT_EQ(LaunchesWithin(1.0f), 0);
        // The gunner at his post: it fires.
        Man().AssignToStation(&post);
        EXPECT_TRUE(post.IsReady());
        EXPECT_TRUE(pGun->MakeShot(-1));
        EXPECT_GE(LaunchesWithin(1.0f), 1);
        pGun->StopFire(-1);
        for (int i = 0; i < FramesFor(10.0f) && CBulletManager::GetInstance()->CountLive() > 0; ++i)
            Frames(1);
    }
}

// Wherever the boat lies and however she is turned, the helm's post is the
// same place aboard, the deck's walk graph leads to it, and a man put at it
// stands on it in the world.
TEST_F(ElcoTeamsSeaTest, TheWheelhouseGivesTheCrewAHelmTeamWhosePostTheDeckLeadsTo)
{
    AppendTo("NAVALS/Elco/def.xml", "<crew><clsid>naval_crew</clsid></crew>");
    const auto pDeck = LoadPathMap("NAVALS/Elco/paths.vq");
    struct Placement {
        const char* name;
        float3 vcAt;
        float fHeading;
    };
    const Placement placements[] = {
        {"at the origin", {0.0f, 0.0f, 0.0f}, 0.0f},
        {"away and turned", {350.0f, 0.0f, -420.0f}, 2.0f},
        {"further, turned the other way", {-1200.0f, 0.0f, 800.0f}, -0.7f},
    };
    for (const Placement& at : placements) {
        SCOPED_TRACE(at.name);
        CNavalObject* pBoat = Spawn("Elco", at.vcAt, at.fHeading);
        Frames(FramesFor(1.0f));
        auto* pCrew = dynamic_cast<DeckCrew*>(pBoat->GetCrewManager());
        ASSERT_NE(pCrew, nullptr);
        CNavalCabin* pCabin = pBoat->GetFirstCabin();
        ASSERT_NE(pCabin, nullptr);
        auto* pTeam = dynamic_cast<CCabinTeam*>(pCabin->GetTeam());
        ASSERT_NE(pTeam, nullptr) << "the crew keeps the helm team";
        // Beside the two gun tubs' teams.
        EXPECT_EQ(std::count(pCrew->teams.begin(), pCrew->teams.end(), pTeam), 1);
        EXPECT_EQ(pCrew->teams.size(), 3u);
        EXPECT_STREQ(pTeam->GetTeamName().c_str(), "cabin");
        ASSERT_EQ(pTeam->GetSlotCount(), 1u);
        CTeamSlot& helm = *pTeam->GetTeamSlot(0);
        EXPECT_STREQ(helm.GetName().c_str(), "Helm");
        ASSERT_GE(helm.GetLocatorNode(), 0) << "the wheelhouse has the helm's post";
        // Behind the wheel, on the wheelhouse floor: a place aboard.
        const float3 vcPost = helm.GetLocatorTransform().Translation();
        EXPECT_NEAR(vcPost.x, 0.0f, 0.1f);
        EXPECT_NEAR(vcPost.z, 2.2f, 0.2f);

        // A man aft walks through the wheelhouse door to the post.
        CRoute* pRoute = pDeck->FindRouteToStation(pDeck->FindNodeByName("deck_stern"), helm);
        ASSERT_NE(pRoute, nullptr);
        const std::vector<ROUTE_POINT>& points = pRoute->Points();
        ASSERT_GE(points.size(), 4u);
        EXPECT_STREQ(points.front().name.c_str(), "deck_stern");
        EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                [](const ROUTE_POINT& p) { return p.name == "wheelhouse_door_in"; }));
        EXPECT_STREQ(points.back().name.c_str(), "cabin");
        EXPECT_STREQ(points.back().action.c_str(), "$ENTER_TEAM");
        EXPECT_EQ(points.back().slot, 0);
        pRoute->Release();

        // One of the crew put at the post is held there: the place the post
        // hands him is taken in his crew's frame (his parent's, which rides
        // with the boat), so it lands on the locator in the world.
        CHumanObject& man = Man();
        pCrew->AttachChild(&man);
        man.AssignToStation(&helm);
        Frames(2);
        const float3 vcStands = TransformPoint(helm.GetCurrentTransform().Translation(), pCrew->GetWorldMatrixRelative());
        const float3 vcLocator = helm.GetLocatorMatrix().Translation();
        EXPECT_LT(Length(vcStands - vcLocator), 0.1f)
            << "stands at " << vcStands.x << " " << vcStands.y << " " << vcStands.z << ", the post is at "
            << vcLocator.x << " " << vcLocator.y << " " << vcLocator.z;
        // He goes before his post does.
        m_men.pop_back();
        man.Release();
        pBoat->Release();
    }
}

} // namespace
