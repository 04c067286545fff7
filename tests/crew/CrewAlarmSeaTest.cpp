// The road of an alarm on the torpedo boat at sea: the boat's crew comes
// from a template, its deck gun brings a team of two gunners, and the alarm
// sends both along the deck paths to their posts; the gun fires only once
// both are ready.
#include "../weapons/TorpedoSeaFixture.h"

#include "crew/CCabinTeam.h"
#include "crew/CCrewManager.h"
#include "crew/CGroundController.h"
#include "crew/CHumanObject.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CNavalCrew.h"
#include "crew/CPathMap.h"
#include "crew/CTeamSlot.h"
#include "crew/CrewDuty.h"
#include "crew/HUMAN_MOVER.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "weapons/CBulletManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Stands between the weapons and the real launchers and counts launches on the way. Since it
// passes each call on, a real shell flies and the rest of the scene behaves as usual.
struct GunLaunchers : ProjectileLaunchers {
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        ++nLaunches;
        return real.Launch(dwClass, launch);
    }
    WeaponProjectileLaunchers real;
    int nLaunches = 0;
};

// Adds to the boat scene the kinds of socket, team, controller and crew that the definitions name
// by class id. All of these registrations are global, so what is set up here is taken back at the
// end, or it would leak into later tests.
class CrewAlarmSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TorpedoSeaFixture::SetUp());
        UseSeaFloor();
        // The kinds must be known before a boat is spawned, because its definition is turned into
        // objects by looking up these names.
        CNavalWeaponSocket::RegisterKind();
        CMachineGunTeam::RegisterKind();
        CCabinTeam::RegisterKind();
        CGroundController::RegisterKind();
        CCrewManager::RegisterKind();
        CNavalCrew::RegisterKinds();
        ProjectileLaunchers::Set(&m_launchers);
    }
    void TearDown() override
    {
        // The base goes down first, while the registrations and the launchers its objects may
        // still need are in place. Only then are the shared things withdrawn.
        TorpedoSeaFixture::TearDown();
        if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
            pGlobal->Release();
        // The meshes shared between crews are let go after the global crew.
        CCrewManager::ReleaseSharedMeshes();
        // The launchers are a member of this fixture, so the global pointer to them must be
        // cleared before the fixture is destroyed.
        ProjectileLaunchers::Set(nullptr);
        for (int n = 0; n < 3; ++n)
            CHumanObject::SetControllerMaker(CHumanObject::ControllerKind(n), nullptr);
        // Registering a null maker under a name is how an item is withdrawn.
        CNavalObject::RegisterItem("naval_crew", nullptr);
        CNavalObject::RegisterItem("boat_crew", nullptr);
        CNavalObject::RegisterItem("battleship_crew", nullptr);
        CWeaponObject::TeamKinds().Unregister(CMachineGunTeam::kTeamKind);
        NavalCabinItems().Unregister(CCabinTeam::kTeamKind);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }

    // Edits a definition in the test's game data: the text goes in just before the last closing
    // root tag, so it becomes the last child of the root. It has to run before the object is
    // spawned from that file.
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
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and complete when the boat is loaded.
        std::ofstream(file) << text;
    }
    // Goes through the boat's components, skips those that are not weapon sockets and sockets with
    // no weapon, and gives the first weapon of that name. Null means the boat carries none.
    CWeaponObject* Weapon(CNavalObject& boat, const char* pszName)
    {
        for (CNavalComponent* pComponent : boat.GetComponentList())
            if (auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pComponent))
                if (CWeaponObject* pWeapon = pSocket->GetWeapon(); pWeapon && pWeapon->GetName() == pszName)
                    return pWeapon;
        return nullptr;
    }
    GunLaunchers m_launchers;
    testsupport::TempDir m_dir;
};

TEST_F(CrewAlarmSeaTest, TheAlarmSendsBothGunnersToTheirPostsAndOnlyThenDoesTheGunFire)
{
    // The gun's layer and trainer both serve its one device; they matter
    // more than the helm and come to the gun over the deck, not through a
    // hatch of its own.
    AppendTo("WEAPONS/DeckGun/def.xml",
             "<team><clsid>machinegun_team</clsid>"
             "<team_slot><clsid>mashine_gunner</clsid><name>Layer</name><locator>layer</locator>"
             "<member_priority val=\"10\"/><hatch_enter val=\"0\"/><need_to_fire val=\"1\"/><need_to_raise val=\"1\"/></team_slot>"
             "<team_slot><clsid>mashine_gunner</clsid><name>Trainer</name><locator>trainer</locator>"
             "<member_priority val=\"10\"/><hatch_enter val=\"0\"/><need_to_fire val=\"1\"/><need_to_rotate val=\"1\"/></team_slot></team>");
    // The file is written with its extension but named without it in the crew template below.
    m_dir.write("gunner.xml", "<?xml version=\"1.0\"?>\n<root><ground_controller>GroundController</ground_controller>"
                              "<parts>HumanParts</parts></root>\n");
    // The crew has two privates and no officers, exactly as many as the gun has posts, so both
    // must be called up for the gun to be served.
    m_dir.write("boat.xml", "<?xml version=\"1.0\"?>\n<root><name>AlarmCrew</name>"
                            "<body>HUMANS\\Meshes\\body.vq</body><lowpoly>HUMANS\\Meshes\\body_lowpoly.vq</lowpoly>"
                            "<fp_mesh>HUMANS\\Meshes\\first_person.vq</fp_mesh>"
                            "<path_map>NAVALS\\Elco\\paths.vq</path_map>"
                            "<private_type>" + (m_dir.path() / "gunner").string() + "</private_type>"
                            "<officer_type>" + (m_dir.path() / "gunner").string() + "</officer_type>"
                            "<num_privates val=\"2\"/></root>\n");
    // The crew element holds nothing but its class and the template, so the name and the path map
    // checked below can only have come from the template.
    AppendTo("NAVALS/Elco/def.xml", "<crew><clsid>naval_crew</clsid><template>" + (m_dir.path() / "boat").string() +
                                        "</template></crew>");
    ArmBoat("heavy_gun", "DeckGun", "cabin");
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    auto* pCrew = dynamic_cast<CCrewManager*>(pBoat->GetCrewManager());
    ASSERT_NE(pCrew, nullptr) << "the boat's crew element makes a crew manager";
    EXPECT_EQ(pCrew->GetName(), "AlarmCrew");
    // Without deck paths nobody could walk to the gun, and the failure would show only after the
    // long wait below.
    ASSERT_GT(pCrew->GetCrewPathMap()->GetNodeCount(), 0u);
    CWeaponObject* pGun = Weapon(*pBoat, "DeckGun");
    ASSERT_NE(pGun, nullptr);
    auto* pTeam = dynamic_cast<CMachineGunTeam*>(pGun->GetTeam());
    ASSERT_NE(pTeam, nullptr);
    // The crew knows the team under the name of its weapon.
    EXPECT_EQ(pCrew->GetTeam("DeckGun"), pTeam);
    // Both gunners were called up for their posts; the crew waits below.
    EXPECT_EQ(pCrew->GetChildCount(), 2u);
    // Taking in a team leaves the crew hidden, so nobody sets out before the alarm.
    EXPECT_EQ(pCrew->GetState(), CCrewManager::kHidden);
    // The people's own updates run in the scene's.
    Frames(FramesFor(3.0f));
    // Three seconds without an alarm change nothing: the post is empty and the gun refuses to
    // shoot.
    EXPECT_EQ(pTeam->GetSlotState(0), CTeamSlot::TS_VACANT);
    EXPECT_FALSE(pGun->MakeShot(-1));

    pCrew->Alarm();
    const float fAlarm = CurrentFrame().fGameTime;
    bool bFiredEarly = false;
    bool bReady = false;
    bool bWalked = false;
    // The minute is only an upper limit; the loop ends in the frame where both posts report ready.
    for (int i = 0; i < FramesFor(60.0f) && !bReady; ++i) {
        Frames(1);
        bReady = pTeam->GetSlotState(0) == CTeamSlot::TS_READY && pTeam->GetSlotState(1) == CTeamSlot::TS_READY;
        // No shot is ordered during the wait, so what is watched is whether the gun's device
        // counts as manned. With one gunner ready and the other still walking it must not.
        bFiredEarly = bFiredEarly || (!bReady && pGun->GetDevice(0)->IsManned());
        // The walk has to be caught while it happens, because afterwards the men are at their
        // posts. One frame with one visible man on a route under an active ground controller is
        // enough.
        for (uint32_t n = 0; n < pCrew->GetChildCount(); ++n)
            if (auto* pMan = dynamic_cast<CHumanObject*>(pCrew->GetChild(n)))
                if (auto* pGround = dynamic_cast<CGroundController*>(pMan->GetGroundController()))
                    bWalked = bWalked || (pGround->IsActive() && pGround->IsOnRoute() && !pMan->IsHidden());
    }
    ASSERT_TRUE(bReady) << "slot states " << pTeam->GetSlotState(0) << ", " << pTeam->GetSlotState(1);
    EXPECT_FALSE(bFiredEarly);
    // They came up from below and walked the deck there.
    EXPECT_TRUE(bWalked);
    // The men take time to arrive; being ready at the instant of the alarm would mean they were
    // simply put in place.
    EXPECT_GT(CurrentFrame().fGameTime, fAlarm);
    // Each came by his duty, walking the deck.
    for (uint32_t n = 0; n < 2; ++n) {
        CHumanObject* pMan = pTeam->GetTeamSlot(n)->GetOwner();
        ASSERT_NE(pMan, nullptr);
        EXPECT_EQ(pMan->GetParent(), pCrew);
        // The slot hands out its crew member under a general type; the cast holds because this
        // team belongs to a crew, whose members are duties. Slot and duty must agree on the man.
        EXPECT_EQ(static_cast<CrewDuty*>(pTeam->GetTeamSlot(n)->GetCrewMember())->m_pHuman, pMan);
    }
    // True means that the order to fire was accepted. The launch itself may follow some frames
    // later, hence the wait of up to two seconds.
    EXPECT_TRUE(pGun->MakeShot(-1));
    int nLaunched = 0;
    for (int i = 0; i < FramesFor(2.0f) && nLaunched == 0; ++i) {
        Frames(1);
        nLaunched = m_launchers.nLaunches;
    }
    EXPECT_EQ(nLaunched, 1);
    // The shell falls before the scene ends.
    for (int i = 0; i < FramesFor(20.0f) && CBulletManager::GetInstance()->CountLive() > 0; ++i)
        Frames(1);
}

} // namespace
