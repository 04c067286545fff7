// The torpedo boat's cabin in a sea scene: the parts it carries, its two
// houses switched with the vessel's sub-focus, its helm team, its focus, the
// binocular view's camera limit, its flares and its saved state.
#include "BridgeStandIns.h"
#include "SeaSceneFixture.h"

#include "core/State.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalSearchlightSocket.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedoSight.h"
#include "world/CGameObject.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using navaltest::SeaSceneFixture;
using navaltest::TestSearchlight;

namespace {

// Changes only the first occurrence of sFrom and works on its own copy of the text. A missing
// sFrom fails the test through EXPECT, since ASSERT cannot be used in a function that returns a
// value; the text then comes back unedited and the test runs on.
std::string Replaced(std::string text, const std::string& sFrom, const std::string& sTo)
{
    const size_t at = text.find(sFrom);
    EXPECT_NE(at, std::string::npos) << sFrom;
    if (at != std::string::npos)
        text.replace(at, sFrom.size(), sTo);
    return text;
}

// The services of a game in the binocular view, with the vessel's replica.
struct BinocularView : INavalServices {
    bool IsBinocularView() const override { return bBinocular; }
    // Read on each call, so a test can switch the view between two checks without registering the
    // services again.
    bool bBinocular = false;
};

// Drops what it is told except flares, whose positions go to a list held by reference. Replicas
// built on the same list therefore share one count.
struct FlareReplica : INavalSyncObject {
    explicit FlareReplica(std::vector<float3>& log) : sent(log) {}
    void SendSpeed(float) override {}
    void SendRudder(float) override {}
    void SendRepairChoice(int) override {}
    void SendFocus(bool) override {}
    void SendSignalFlare(const float3& vcPosition, const float3&) override { sent.push_back(vcPosition); }
    std::vector<float3>& sent;
};

// A network game: every vessel gets a replica (which the vessel owns).
struct GameWithReplica : INavalServices {
    INavalSyncObject* CreateSyncObject(CNavalObject&) override { return new FlareReplica(sent); }
    std::vector<float3> sent;
};

// Fixture for the cabin tests. The kinds that a boat's description names by clsid are registered
// before a boat is loaded, and removed again afterwards because those tables outlive a single
// test. Tests either spawn the shipped boat or build a fuller one with SpawnFullBoat, and read
// what the helm team was told from m_team.
class NavalCabinTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        CTorpedoSight::RegisterKind();
        CNavalWeaponSocket::RegisterKind();
        // A plain object is enough as crew here, because the tests only ask whether the vessel has
        // one. The vessel passed to the factory is not used.
        CNavalObject::RegisterItem("boat_crew", [](CNavalObject&) -> EdaxStruct* { return new CAbstract3DObject(); });
    }
    void TearDown() override
    {
        // The flare test registers a callback that captures its local variables by reference. They
        // are gone by now, so the callback is dropped before the scene is torn down.
        SignalFlareLaunch::Register(nullptr);
        SeaSceneFixture::TearDown();
        // Registering a null factory is how an item key is taken back. It follows the base
        // tear-down, so the kinds stay known while the scene is dismantled.
        for (const char* pszKey : {"boat_crew", "weapon_socket"})
            CNavalObject::RegisterItem(pszKey, nullptr);
        NavalCabinItems().Unregister("torpedo_sight");
    }

    // A file that cannot be opened yields an empty string. The Replaced calls in SpawnFullBoat
    // then report the text they could not find.
    std::string Shipped(const std::string& sRelative) const
    {
        std::ifstream in(m_data.GameData() / sRelative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The boat with a crew and with a searchlight and a helm team in its
    // cabin, under the name "ElcoFull".
    CNavalObject* SpawnFullBoat(bool bCrew = true)
    {
        // The edits are made on text in memory and saved under new names, so the shipped
        // description and cabin stay as they are for the tests that spawn the plain boat.
        std::string sDef = Shipped("NAVALS/Elco/def.xml");
        // The crew is the test's own.
        sDef = Replaced(sDef, "<crew>\n\t\t<clsid>boat_crew</clsid>\n\t\t<template>HUMANS\\BoatCrew</template>\n\t</crew>", "");
        // The vessel's description refers to its cabin by file name, so it has to be pointed at
        // the edited cabin written below.
        sDef = Replaced(sDef, "<ref>cabin.xml</ref>", "<ref>cabin_full.xml</ref>");
        // The shipped crew was cut out above in either case, so with bCrew false the boat has no
        // crew at all.
        if (bCrew)
            sDef = Replaced(sDef, "<hp val=\"400\"/>", "<hp val=\"400\"/><crew><clsid>boat_crew</clsid></crew>");
        sDef = Replaced(sDef, "<control_without_team val=\"1\"/>",
                        "<control_without_team val=\"1\"/><block_fp_cabin_mesh val=\"1\"/>");
        // The new elements go in front of the antenna locator, and the replacement ends with that
        // same tag so that the element stays whole. The -0.3 is the binocular limit, which differs
        // from the ordinary one.
        std::string sCabin = Replaced(Shipped("NAVALS/Elco/cabin.xml"), "<antenna_locator>",
                                      "<searchlight><clsid>SearchLight</clsid></searchlight>"
                                      "<searchlight_locator>searchlight</searchlight_locator>"
                                      "<team><clsid>cabin_team</clsid></team>"
                                      "<binocular_camera_bottom_constraint val=\"-0.3\"/><antenna_locator>");
        // Both files must exist before Load, which reads the vessel's description and through it
        // the cabin's.
        m_data.Write("NAVALS/Elco/cabin_full.xml", sCabin);
        m_data.Write("NAVALS/Elco/def_full.xml", sDef);
        CNavalObject* pBoat = Load("NAVALS/Elco/def_full.xml");
        m_pRoot->AttachChild(pBoat);
        return pBoat;
    }

    navaltest::TeamLog m_team;
    navaltest::BridgeStandIns m_standIns{m_team};
};

} // namespace

TEST_F(NavalCabinTest, TheShippedCabinHangsItsPartsOnTheLowHouseAndBindsItsInstruments)
{
    CNavalObject* pBoat = Spawn("Elco", float3{});
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    EXPECT_EQ(pCabin->GetTypeId(), CNavalCabin::TYPEID);
    CGameObject* pLow = pCabin->GetLoPolyMesh();
    ASSERT_NE(pLow, nullptr);
    ASSERT_NE(pCabin->GetHiPolyMesh(), nullptr);
    EXPECT_EQ(pCabin->GetMesh(), pLow);
    EXPECT_EQ(pCabin->GetCameraObject(), pLow);
    EXPECT_EQ(pCabin->GetCameraLocator(), StringA("ln_Camera")) << "the eye when the description names none";
    EXPECT_EQ(pCabin->GetMinScreenSize(), 2.0f);
    ASSERT_NE(dynamic_cast<CTorpedoSight*>(pCabin->GetTorpedoSight()), nullptr);
    EXPECT_EQ(pCabin->GetTorpedoSight()->GetParent(), pLow);
    ASSERT_NE(pCabin->GetRadarAntenna(), nullptr);
    EXPECT_EQ(pCabin->GetRadarAntenna()->GetParent(), pLow);
    // The shipped cabin describes no searchlight; SpawnFullBoat adds one for the tests that need
    // it.
    EXPECT_EQ(pCabin->GetSearchlight(), nullptr);
    EXPECT_NE(pCabin->GetTeam(), nullptr) << "the shipped boat's crew keeps its helm team";
    EXPECT_GE(pCabin->compass.GetHead()->value.m_nAni, 0);
    // The instruments point at the vessel's own components, the same objects that a search by name
    // finds, so they follow the live engine and steering.
    EXPECT_EQ(pCabin->tachometer.GetHead()->value.m_pSection, pBoat->FindComponentByName("engine"));
    EXPECT_EQ(pCabin->steering_wheel.GetHead()->value.m_pSection, pBoat->FindComponentByName("steering"));
    EXPECT_EQ(pCabin->signal_flare.GetSize(), 1u);
    // The house hangs at the deck's cabin locator and sails with the boat.
    Frames(3);
    // Compares world heights after three frames at sea: the cabin has to stand between 0.7 and 1.3
    // above the boat's origin. A house left behind at the world's origin height would fall outside
    // that.
    EXPECT_NEAR(pCabin->GetPosition().y - pBoat->GetPosition().y, 1.0f, 0.3f);
    EXPECT_EQ(pCabin->GetRadarAntenna()->GetCurrentMesh()->GetParent(), pCabin->GetRadarAntenna());
    EXPECT_GT(pCabin->GetRadarAntenna()->mRotationAniWeight, 0.0f) << "the cabin's antenna turns";
}

TEST_F(NavalCabinTest, TheSwitchCarriesSightSearchlightAntennaAndTeamToTheOtherHouse)
{
    CNavalObject* pBoat = SpawnFullBoat();
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    auto* pLight = dynamic_cast<TestSearchlight*>(pCabin->GetSearchlight());
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->pCabin, pCabin);
    ASSERT_NE(pCabin->GetTeam(), nullptr);
    // The team has to be given the very crew manager the vessel holds, and be registered there
    // just once, under the cabin's name.
    EXPECT_EQ(m_team.pCrew, pBoat->GetCrewManager()) << "the team goes to the vessel's crew";
    EXPECT_EQ(m_team.sName, StringA("cabin"));
    EXPECT_EQ(m_team.nRegistered, 1);
    CGameObject* pLow = pCabin->GetLoPolyMesh();
    CGameObject* pHigh = pCabin->GetHiPolyMesh();
    CNavalRadarAntenna* pAntenna = pCabin->GetRadarAntenna();
    auto* pSight = dynamic_cast<CTorpedoSight*>(pCabin->GetTorpedoSight());
    ASSERT_NE(pSight, nullptr);

    struct Step {
        bool bHigh;
        CGameObject* pHouse;
    };
    // The cabin starts with the low house, so the first step is a real change. Going high, low and
    // high again also shows that parts handed back once can be handed over a second time.
    for (const Step step : {Step{true, pHigh}, Step{false, pLow}, Step{true, pHigh}}) {
        SCOPED_TRACE(step.bHigh ? "high" : "low");
        pBoat->SetHighDetailCabinMode(step.bHigh);
        EXPECT_EQ(pCabin->GetMesh(), step.pHouse);
        EXPECT_EQ(step.pHouse->GetParent(), pCabin);
        // The house not in use must be off the scene tree altogether, otherwise both would be
        // drawn in the same place.
        EXPECT_EQ((step.bHigh ? pLow : pHigh)->GetParent(), nullptr);
        EXPECT_EQ(pSight->GetParent(), step.pHouse);
        EXPECT_EQ(pSight->GetMesh()->GetParent(), pSight) << "the sight binds its own mesh again";
        EXPECT_EQ(pLight->GetParent(), step.pHouse);
        EXPECT_EQ(pAntenna->GetParent(), step.pHouse);
        EXPECT_EQ(pAntenna->GetCurrentMesh(), step.bHigh ? pAntenna->GetHiPolyMesh() : pAntenna->GetLoPolyMesh());
        EXPECT_EQ(m_team.pMesh, step.pHouse);
        // The hidden flag and the vessel's sub-focus move together with the house: in high detail
        // the cabin is shown and is the sub-focus, in low detail it is hidden and the vessel has
        // none.
        EXPECT_EQ(pCabin->IsHidden(), !step.bHigh);
        EXPECT_EQ(pBoat->GetSubfocusedObject(), step.bHigh ? pCabin : nullptr);
        Frames(1);
    }
    // The loop goes high twice and low once. Loading already put the light in low detail once,
    // which makes two of each.
    EXPECT_EQ(pLight->nHiPoly, 2);
    EXPECT_EQ(pLight->nLoPoly, 2) << "once at load, once in the switch";
    // The instruments of the detailed house hand the helm its wheel.
    EXPECT_FALSE(m_team.rules.empty());
    EXPECT_FALSE(m_team.throttles.empty());
}

TEST_F(NavalCabinTest, ATeamWithoutACrewIsDroppedAndTheCabinStillSwitches)
{
    CNavalObject* pBoat = SpawnFullBoat(false);
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    // One team made and one destroyed by the time loading ends: the team is created first and
    // given up when the vessel turns out to have no crew.
    EXPECT_EQ(m_team.nTeams, 1);
    EXPECT_EQ(m_team.nDestroyed, 1);
    EXPECT_EQ(pCabin->GetTeam(), nullptr);
    // The switch, the focus and two frames all run with a null team, the paths that would
    // otherwise pass orders to the helm.
    pBoat->SetHighDetailCabinMode(true);
    EXPECT_EQ(pCabin->GetMesh(), pCabin->GetHiPolyMesh());
    pBoat->SetFocusOnCabin();
    Frames(2);
    // Released here rather than in the tear-down, so that the cabin's end is included in the count
    // below.
    pBoat->Release();
    EXPECT_EQ(m_team.nDestroyed, 1) << "destroyed once";
}

// A vessel read in low detail skips the detailed house and every instrument;
// its high-detail switch finds no house and changes nothing.
TEST_F(NavalCabinTest, ALowDetailDocumentHasNoInstrumentsEvenAfterTheHighSwitch)
{
    // Built by hand because the low-detail mark has to be put on the document after it is opened
    // and before the vessel reads it.
    auto* pBoat = new CNavalObject();
    XmlDocument doc(m_data.DataPath("NAVALS/Elco/def.xml"), false);
    doc.SetTransferArg(CNavalCabin::kLowDetailMark);
    pBoat->LoadXml(doc);
    m_pRoot->AttachChild(pBoat);
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    EXPECT_EQ(pCabin->GetHiPolyMesh(), nullptr);
    for (size_t n : {pCabin->compass.GetSize(), pCabin->tachometer.GetSize(), pCabin->clock.GetSize(),
                     pCabin->steering_wheel.GetSize(), pCabin->course_slider.GetSize(),
                     pCabin->throttle_control.GetSize()})
        EXPECT_EQ(n, 0u);
    CGameObject* pLow = pCabin->GetMesh();
    ASSERT_NE(pLow, nullptr);
    // With no detailed house to go to, the switch must leave the low house and the sight hung on
    // it exactly as they were.
    pBoat->SetHighDetailCabinMode(true);
    EXPECT_EQ(pCabin->GetMesh(), pLow);
    EXPECT_EQ(pCabin->GetTorpedoSight()->GetParent(), pLow);
    Frames(2);
}

TEST_F(NavalCabinTest, FocusActivatesTheHelmAndTheSightTakesItsSlot)
{
    // The scene's camera keeps the wheelhouse the player looks out of.
    CCamera camera(1);
    m_pRoot->SetCamera(&camera);
    CNavalObject* pBoat = SpawnFullBoat();
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    // Loading may already have written to the log. Emptied here, its last entry can only come from
    // the focus.
    m_team.active.clear();
    pBoat->SetFocusOnCabin();
    EXPECT_TRUE(pBoat->IsInFocus());
    EXPECT_TRUE(pCabin->IsInFocus());
    EXPECT_EQ(camera.GetCabin(), pCabin);
    // Checked first because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(m_team.active.empty());
    EXPECT_EQ(m_team.active.back(), (std::pair<bool, uint32_t>{true, 0}));
    ASSERT_FALSE(m_team.firstPerson.empty());
    EXPECT_EQ(m_team.firstPerson.back(), -1.0f) << "the helmsman's figure yields to the player's eye";

    // The helm is active only while the cabin has the focus and the sight is not its sub-focus.
    // Taking the sight stops the helm, and clearing the sub-focus starts it again.
    pCabin->SetSubfocusedObject(pCabin->GetTorpedoSight());
    EXPECT_EQ(m_team.active.back(), (std::pair<bool, uint32_t>{false, 0}));
    pCabin->SetSubfocusedObject(nullptr);
    EXPECT_EQ(m_team.active.back(), (std::pair<bool, uint32_t>{true, 0}));
    pCabin->SetSubfocusedObject(pCabin->GetRadarAntenna());
    EXPECT_EQ(m_team.active.back(), (std::pair<bool, uint32_t>{true, 0})) << "any other part changes nothing";

    pCabin->SetFocus(false);
    EXPECT_EQ(m_team.active.back(), (std::pair<bool, uint32_t>{false, 0}));
    EXPECT_EQ(m_team.firstPerson.back(), 1.0f);
    EXPECT_EQ(camera.GetCabin(), nullptr) << "cleared with the focus";

    // Another cabin's focus loss leaves the camera's cabin as it is; the
    // cabin's end clears it.
    pCabin->SetFocus(true);
    // This boat writes to the same team log as the first one, so from here on only the camera is
    // checked.
    CNavalObject* pOther = SpawnFullBoat();
    pOther->GetFirstCabin()->SetFocus(false);
    EXPECT_EQ(camera.GetCabin(), pCabin);
    // The camera keeps a plain link to the cabin, so the cabin's end has to clear it, even though
    // the focus was never taken away first.
    pBoat->Release();
    EXPECT_EQ(camera.GetCabin(), nullptr) << "gone with the cabin";
    // The camera is a local variable and the scene outlives it, so the scene must let go of it
    // here.
    m_pRoot->SetCamera(nullptr);
}

TEST_F(NavalCabinTest, TheBinocularLimitHoldsOnlyInTheBinocularViewAndOnlyWhenSet)
{
    BinocularView view;
    NavalServices::Register(&view);
    CNavalObject* pBoat = SpawnFullBoat();
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    // The qualified name calls the base class's version past the cabin's override, which gives the
    // limit that applies outside the binocular view.
    const float fOrdinary = pCabin->CAbstractInteractiveObject::GetCameraBottomConstraint();
    // If the ordinary limit were also -0.3, the cases below could not tell which of the two was
    // returned.
    ASSERT_NE(fOrdinary, -0.3f);
    struct Case {
        bool bBinocular;
        float fSet;
        float fExpected;
    };
    // The cabin's own limit applies only when both conditions hold. Outside the binocular view
    // -0.3 is ignored, and inside it a limit of 0 counts as not set, so both give the ordinary
    // one.
    for (const Case c : {Case{true, -0.3f, -0.3f}, Case{false, -0.3f, fOrdinary}, Case{true, 0.0f, fOrdinary}}) {
        SCOPED_TRACE(testing::Message() << c.bBinocular << " " << c.fSet);
        view.bBinocular = c.bBinocular;
        pCabin->binocular_camera_bottom_constraint = c.fSet;
        EXPECT_EQ(pCabin->GetCameraBottomConstraint(), c.fExpected);
    }
}

TEST_F(NavalCabinTest, AFlareGoesUpFromTheCabinButNotFromANetworkCopy)
{
    struct Launched {
        StringA sRising;
        float3 vcPosition;
    };
    std::vector<Launched> launched;
    // The callback stands in for the launch and only notes which emitter rises and from where.
    SignalFlareLaunch::Register([&](const SignalFlareRecord& flare, const float3& vcPosition, const float3&) {
        launched.push_back({flare.rising_emitter, vcPosition});
    });
    GameWithReplica game;
    // Registered before the boat is spawned, so that the boat can get its replica from this game.
    NavalServices::Register(&game);
    // Away from the origin, so that a flare launched from the world's zero point would fail the
    // position check below.
    CNavalObject* pBoat = Spawn("Elco", float3{10.0f, 0.0f, 20.0f});
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    Frames(2);
    pCabin->fireSignalFlare();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].sRising, StringA("flare_rising"));
    EXPECT_NEAR(launched[0].vcPosition.x, pCabin->GetPosition().x, 1e-4f);
    EXPECT_EQ(game.sent.size(), 1u) << "the other peers are told";
    pBoat->SetNetworkCopy(true);
    pCabin->fireSignalFlare();
    EXPECT_EQ(launched.size(), 1u) << "a copy fires none of its own";
    // The list is emptied and the copy flag taken off again, so that the empty list is the only
    // thing left that can hold the flare back.
    pCabin->signal_flare.Clear();
    pBoat->SetNetworkCopy(false);
    pCabin->fireSignalFlare();
    EXPECT_EQ(launched.size(), 1u) << "no flare described, none fired";
}

TEST_F(NavalCabinTest, SavesWhetherItIsHiddenWithItsSightsState)
{
    CNavalObject* pBoat = Spawn("Elco", float3{});
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    pCabin->SetHidden(true);
    auto* pSight = dynamic_cast<CTorpedoSight*>(pCabin->GetTorpedoSight());
    pSight->setZoomMode(true);
    // One state object serves both ways: TransferState writes to it now and reads from it once the
    // direction is changed.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pCabin->TransferState(&state));
    // Set to the opposite of what was saved, so that the final check passes only if loading really
    // brings the flag back.
    pCabin->SetHidden(false);
    state.SetDirection(SaveLoadSystem::State::Load);
    // The sight is stored under its own name inside the cabin's state, and can be restored from
    // there apart from the cabin.
    EXPECT_TRUE(state.RestoreChild("m_torpedoSight", pSight)) << "the sight's state as a child";
    ASSERT_TRUE(pCabin->TransferState(&state));
    EXPECT_TRUE(pCabin->IsHidden());
}
