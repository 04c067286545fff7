// The shipped torpedo run played in process: its script on a sea scene, its
// keys through processInput, its automatic launch, and copies of it with
// faults in them.
#include "ai/CNavalAI.h"
#include "app/MissionScript.h"
#include "app/NavalServicesSeam.h"
#include "app/MissionStatsScript.h"
#include "config/ExplosionSignal.h"
#include "config/GameSettings.h"
#include "config/ProfileManager.h"
#include "config/AutomaticMode.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "crew/CBoatCrew.h"
#include "crew/CCrewManager.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"
#include "crew/CNavalCrew.h"
#include "crew/CrewKinds.h"
#include "gui/Skin.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "net/NetScript.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "screens/IngameScreen.h"
#include "screens/GroupsScript.h"
#include "screens/Hud1pScript.h"
#include "screens/IngameScreenScript.h"
#include "screens/MapScript.h"
#include "screens/MapSpace.h"
#include "screens/ScreensHost.h"
#include "screens/World.h"
#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalPhysicsComponent.h"
#include "weapons/ExplosionMaker.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CExplosion.h"
#include "naval/CNavalSearchlightSocket.h"
#include "weapons/CNavalSmokeTender.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/ItemFactoryTable.h"
#include "view/CCameraPolicy.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include "../naval/SeaSceneFixture.h"
#include "../script/PythonTestSupport.h"

#include <boost/python.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;
namespace fs = std::filesystem;

constexpr uint32_t kUpMovingSlider = 12029;
constexpr uint32_t kTurning = 12025;
constexpr uint32_t kLaunchTorpedo = 12004;
constexpr uint32_t kCabin = 12013;
constexpr uint32_t kThisActor = 12012;
constexpr uint32_t kFreeLook = 12014;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TorpedoRunMissionTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override {
        SeaSceneFixture::SetUp();
        // A busy machine holds the mission's load and thinks up longer than
        // a player's script limits allow.
        const int nThreshold = Logger::Instance().GetThreshold();
        LoadStartParameters(m_startParams);
        Logger::Instance().SetThreshold(nThreshold);
        m_startParams.script_load_timeout = 600.0f;
        m_startParams.script_call_timeout = 600.0f;
        // Played as -automission plays it: the mission's own launch at 10 s.
        SetAutomaticMode(true);
        const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* folder : {"MISSIONS", "ENVIRONMENTS", "WEAPONS", "swarms", "OBJECTS", "HUMANS"})
            fs::copy(built / folder, m_data.GameData() / folder, fs::copy_options::recursive);
        fs::copy_file(built / "settings.xml", m_data.GameData() / "settings.xml");
        // What the program registers at start-up for weapons: the boat's
        // sockets and its cabin's sight, the projectiles, the explosions
        // and their pushes.
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
        CNavalSmokeTender::RegisterKind();
        CSearchlightObject::RegisterKind();
        // The vessels bring their crews, and the wheelhouse its helm team, as
        // the program registers them.
        RegisterCrewKinds();
        CAmmoTypeManager::Unload();
        CAmmoTypeManager::GetInstance()->Load();
        ProjectileLaunchers::Set(&m_launchers);
        RootExplosions::Set(&m_explosions);
        m_settings.Load();
        CExplosion::SetGameSettings(&m_settings.game_setting);
        CNavalCrew::SetGameSettings(&m_settings.game_setting);
        scripttest::StartPython();
        AddPythonModule("_map", &RegisterMapScript);
        AddPythonModule("_map", &RegisterMissionStatsScript);
        // The HUD's module as the program builds it: the first-person
        // methods join "Hud", and the groups panel's functions the module.
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        AddPythonModule("_hud", &RegisterHud1pScript);
        AddPythonModule("_hud", &RegisterGroupsScript);
        // Every vessel owns the naval AI, as in the program.
        NavalServices::Register(&m_navalServices);
    }
    void TearDown() override {
        m_pScript.reset();
        SetAutomaticMode(false);
        CProfileManager::DestroyInstance();
        ResetStartParameters();
        SeaSceneFixture::TearDown();
        if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
            pGlobal->Release();
        CCrewManager::ReleaseSharedMeshes();
        UnregisterCrewKinds();
        CNavalCrew::SetGameSettings(nullptr);
        CExplosion::SetGameSettings(nullptr);
        RootExplosions::Set(nullptr);
        ProjectileLaunchers::Set(nullptr);
        DisconnectExplosionSlots();
        CAmmoTypeManager::Unload();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        CNavalObject::RegisterItem("smoke_tender", nullptr);
        NavalCabinItems().Unregister("torpedo_sight");
        CNavalSearchlightSocket::Items().Unregister("searchlight");
        CArmedObjectSearchlightSocket::Items().Unregister("searchlight");
    }

    void AfterSceneEnded() override { m_pCamera.reset(); }

    // A camera of the test's own over the scene; it outlives the scene,
    // whose environment asks for it while it ends.
    CCamera& OwnCamera() {
        m_pCamera = std::make_unique<CCamera>(1);
        m_pCamera->SetProjection(1.0f, 1.3f, 0.5f, 5000.0f);
        m_pRoot->SetCamera(m_pCamera.get());
        return *m_pCamera;
    }
    // The mission started and run a moment; the boat and her first cabin.
    void StartWithTheBoat(CNavalObject*& pBoat, CNavalCabin*& pCabin) {
        StartMission();
        Play(0.5f);
        pBoat = Vessel("boat");
        ASSERT_NE(pBoat, nullptr);
        pCabin = pBoat->GetFirstCabin();
        ASSERT_NE(pCabin, nullptr);
    }
    // The camera 60 m astern of the boat, 3 m up, looking level along her.
    static void FollowFromAstern(CCamera& camera, const CNavalObject& boat) {
        const float3 vcAt = boat.GetPosition();
        camera.SetLookAt(vcAt + float3{0.0f, 3.0f, -60.0f}, vcAt + float3{0.0f, 3.0f, 0.0f}, float3{0.0f, 1.0f, 0.0f});
    }
    // A key pressed and let go.
    void Tap(uint32_t dwKey) {
        m_pScript->ProcessKey(dwKey, 1);
        m_pScript->ProcessKey(dwKey, 0);
    }

    // Runs a mission of the game data on the scene; a copy of the shipped
    // one with a text replaced when asked.
    void StartMission(const std::string& sFrom = "", const std::string& sTo = "") {
        std::string name = "training/torpedo_run";
        if (!sFrom.empty()) {
            std::string text = ReadText(m_data.GameData() / "MISSIONS/training/torpedo_run.py");
            const size_t at = text.find(sFrom);
            ASSERT_NE(at, std::string::npos) << sFrom;
            text.replace(at, sFrom.size(), sTo);
            m_data.Write("MISSIONS/training/torpedo_run_copy.py", text);
            name = "training/torpedo_run_copy";
        }
        m_pScript = std::make_unique<CMissionScript>();
        ASSERT_TRUE(m_pScript->Load(name.c_str()));
        m_pScript->Run();
    }
    // The scene's frames with the mission's think in each.
    void Play(float fSeconds) {
        for (int i = 0; i < FramesFor(fSeconds); ++i) {
            Frames(1);
            m_pScript->Think();
        }
    }
    bp::object Global(const char* pszName) const {
        bp::dict ns{bp::handle<>(bp::borrowed(m_pScript->GetNamespace()))};
        return ns.get(pszName);
    }
    int TorpedoesAway() const { return bp::extract<int>(Global("torpedoesAway"))(); }
    // Everybody in the scene, on board or in the sea.
    void People(CAbstract3DObject& object, std::vector<CHumanObject*>& out) const {
        if (auto* pHuman = dynamic_cast<CHumanObject*>(&object)) {
            out.push_back(pHuman);
            return;
        }
        for (uint32_t i = 0; i < object.GetChildCount(); ++i)
            People(*object.GetChild(i), out);
    }
    std::vector<CHumanObject*> People() const {
        std::vector<CHumanObject*> out;
        People(*m_pRoot, out);
        return out;
    }
    CNavalObject* Vessel(const char* pszName) const {
        const bp::object o = Global(pszName);
        return o.is_none() ? nullptr : bp::extract<CNavalObject*>(o)();
    }

    // Played without a mission, the script's task and end are refused and
    // said; nothing else goes wrong.
    void ExpectNoErrorButTheMissingMission() const {
        for (const scripttest::LogEntry& entry : m_levels.Entries()) {
            if (entry.text.find(": no mission is running") == std::string::npos) {
                EXPECT_LT(entry.level, Logger::Error) << entry.text;
            }
        }
    }

    // The run ended lost for the reason, said once, without a launch of its own.
    void ExpectLost(const char* pszReason) {
        ASSERT_FALSE(Global("result").is_none());
        EXPECT_EQ(bp::extract<std::string>(Global("result"))(), pszReason);
        EXPECT_EQ(m_levels.Count("torpedo_run: run lost at "), 1);
        EXPECT_EQ(m_levels.Count("torpedo_run: torpedo away at 10."), 0) << "no launch of its own";
        EXPECT_EQ(m_levels.LevelOf("endMission: no mission is running"), Logger::Error) << "the run ends";
    }

    scripttest::LevelLog m_levels;
    WeaponProjectileLaunchers m_launchers;
    ExplosionMaker m_explosions;
    NavalServicesSeam m_navalServices;
    GameSettings m_settings;
    std::unique_ptr<CMissionScript> m_pScript;
    INITIAL_PARAMS m_startParams;
    std::unique_ptr<CCamera> m_pCamera;
};

TEST_F(TorpedoRunMissionTest, BuildsTheSceneAndRunsCleanWithoutAnyKey) {
    StartMission();
    CNavalObject* pBoat = Vessel("boat");
    CNavalObject* pTarget = Vessel("target");
    ASSERT_NE(pBoat, nullptr);
    ASSERT_NE(pTarget, nullptr);
    EXPECT_EQ(pBoat->GetRelation(), RELATION_FRIEND);
    EXPECT_EQ(pTarget->GetRelation(), RELATION_ENEMY);
    for (CNavalObject* pVessel : {pBoat, pTarget})
        EXPECT_NE(dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()), nullptr) << "every vessel owns its AI";
    EXPECT_EQ(m_levels.LevelOf("Environment : loading complete"), Logger::Notice);
    EXPECT_EQ(pBoat->GetRequestedSpeed(), 0.0f) << "the boat lies stopped";
    EXPECT_FLOAT_EQ(pTarget->GetRequestedSpeed(), 0.25f) << "the transport steams at one third";
    const float3 ahead = pTarget->GetPosition() - pBoat->GetPosition();
    EXPECT_NEAR(ahead.z, 300.0f, 1.0f) << "the transport crosses 300 m ahead";
    EXPECT_EQ(pTarget->CountComponents(CNavalCannonHatch::TYPEID), 2u) << "its gun hatches";
    ASSERT_EQ(pTarget->CountComponents(CNavalPhysicsComponent::TYPEID), 2u) << "its lifeboats";
    // Both carry their crews: the boat's hands, the transport's people.
    EXPECT_NE(dynamic_cast<CBoatCrew*>(pBoat->GetCrewManager()), nullptr);
    EXPECT_EQ(pBoat->GetCrewCount(), 5);
    EXPECT_NE(dynamic_cast<CNavalCrew*>(pTarget->GetCrewManager()), nullptr);
    EXPECT_EQ(pTarget->GetCrewCount(), 15);
    const auto* pBoatOnDavits =
        dynamic_cast<const CNavalPhysicsComponent*>(pTarget->GetComponent(CNavalPhysicsComponent::TYPEID, 0));
    Play(9.5f);
    EXPECT_FALSE(pBoatOnDavits->IsAttached()) << "the lifeboat hangs on its ropes";
    EXPECT_GT(pTarget->GetPosition().x, -60.0f) << "the transport crosses the boat's bow";
    EXPECT_NEAR(pBoat->GetPosition().y, 0.0f, 2.0f) << "the boat floats";
    EXPECT_EQ(TorpedoesAway(), 0) << "nothing is launched before 10 s";
    // Left alone, the mission launches one torpedo itself.
    Play(2.0f);
    EXPECT_EQ(TorpedoesAway(), 1);
    EXPECT_EQ(m_levels.Count("torpedo_run: torpedo away at 10."), 1);
    Play(2.0f);
    EXPECT_EQ(TorpedoesAway(), 1) << "and only one";
    EXPECT_TRUE(Global("result").is_none()) << "the run goes on while the transport floats";
    // The torpedo sinks the transport, which ends the run; her people go
    // over the side and swim away, her own hull crushing none of them.
    size_t nSwimming = 0;
    for (int i = 0; i < FramesFor(40.0f); ++i) {
        Play(1.0f / 30.0f);
        size_t n = 0;
        for (CHumanObject* pHuman : People())
            if (CHumanAIController* pDrift = pHuman->GetDriftController();
                pDrift && pDrift->IsActive() && !pHuman->IsDead())
                ++n;
        nSwimming = std::max(nSwimming, n);
    }
    EXPECT_GE(nSwimming, 3u) << "the transport's people swim in the sea";
    EXPECT_EQ(bp::extract<std::string>(Global("result"))(), "target sunk");
    EXPECT_EQ(m_levels.Count("torpedo_run: target sunk at "), 1);
    EXPECT_EQ(m_levels.Count("torpedo_run: target broke in two at "), 1) << "the blow broke it at its weld";
    EXPECT_EQ(TorpedoesAway(), 1);
    for (const char* pszCall : {"setMissionStatisticParameters", "addMissionTask", "markMissionTaskAsCompleted",
                                "endMission"})
        EXPECT_EQ(m_levels.LevelOf(std::string(pszCall) + ": no mission is running"), Logger::Error) << pszCall;
    ExpectNoErrorButTheMissingMission();
}

// The in-game screen as the mission script finds it through "_map".
class ScreenSide : public Gui::ScreensHost::Framework {
public:
    Gui::IngameScreen* ingameScreen() const override { return screen; }
    Gui::IngameScreen* screen = nullptr;
};

// The tactical map's cycle over the running mission: the mission's own think
// clears it and gives it the boat and the transport every cycle; it shows
// them as a friend and an enemy where they are, each cycle in the same icon.
TEST_F(TorpedoRunMissionTest, TheMapCycleShowsTheBoatAsAFriendAndTheTransportAsAnEnemyWhereTheyAre) {
    // The map's two forms and the skin's icons.
    const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
    fs::copy(built / "GUI", m_data.GameData() / "GUI", fs::copy_options::recursive);
    Gui::Skin::release();
    {
        RefPtr<Gui::IngameScreen> screen = Gui::IngameScreen::create();
        ScreenSide side;
        side.screen = screen.Get();
        Gui::ScreensHost::setFramework(&side);
        Gui::Map& map = *screen->getMap();
        map.setRepresentation(0);
        StartMission();
        CNavalObject* pBoat = Vessel("boat");
        CNavalObject* pTarget = Vessel("target");
        ASSERT_NE(pBoat, nullptr);
        ASSERT_NE(pTarget, nullptr);
        Gui::World& world = map.getWorld();
        const Gui::Icon* pFirstBoatIcon = nullptr;
        for (int cycle = 0; cycle < 4; ++cycle) {
            Play(0.5f);
            map.refresh();
            world.syncVisibility();
            const Gui::Icon* pBoatIcon = nullptr;
            for (const RefPtr<Gui::Icon>& icon : world.icons()) {
                auto* pVessel = dynamic_cast<CNavalObject*>(icon->getLiveObject());
                ASSERT_NE(pVessel, nullptr);
                char name[96];
                const std::string sprite = world.spriteName(name, pVessel->GetObjectType(), pVessel->GetRelation(), pVessel);
                EXPECT_EQ(sprite.rfind(pVessel == pBoat ? "MAP.Friend" : "MAP.Enemy", 0), 0u) << sprite;
                // The icon's centre lies on the vessel's place on the map.
                const float3 at = pVessel->GetPosition();
                const float2 expected = world.worldToScreen({at.x, at.z});
                const float2 centre = Gui::MapToGui(icon->screenTransform(), {0.0f, 0.0f});
                EXPECT_NEAR(centre.x, expected.x, 1e-3f) << "cycle " << cycle;
                EXPECT_NEAR(centre.y, expected.y, 1e-3f) << "cycle " << cycle;
                if (pVessel == pBoat)
                    pBoatIcon = icon.Get();
            }
            ASSERT_NE(pBoatIcon, nullptr) << "the player's boat is always on the map";
            if (!pFirstBoatIcon)
                pFirstBoatIcon = pBoatIcon;
            EXPECT_EQ(pBoatIcon, pFirstBoatIcon) << "the same icon every cycle";
            const bool targetShown = pTarget->GetSideVisibility(0) == 2;
            EXPECT_EQ(world.icons().size(), targetShown ? 2u : 1u) << "the transport as its side sees it";
        }
        ExpectNoErrorButTheMissingMission();
        m_pScript.reset();
        world.clear();
        Gui::ScreensHost::setFramework(nullptr);
    }
    Gui::Skin::release();
}

TEST_F(TorpedoRunMissionTest, EachLaunchKeyLaunchesOneTorpedoWhileATubeIsLoaded) {
    StartMission();
    Play(1.0f);
    for (int nExpected : {1, 2, 2}) {
        m_pScript->ProcessKey(kLaunchTorpedo, 1);
        m_pScript->ProcessKey(kLaunchTorpedo, 0);
        Play(1.5f);
        EXPECT_EQ(TorpedoesAway(), nExpected);
    }
    EXPECT_EQ(m_levels.Count("torpedo_run: torpedo away at "), 2);
    EXPECT_EQ(m_levels.Count("torpedo_run: every torpedo tube is empty"), 1) << "the third press finds none loaded";
    Play(8.0f);
    EXPECT_EQ(TorpedoesAway(), 2) << "no launch of the mission's own after the player's";
    ExpectNoErrorButTheMissingMission();
}

// The cabin key takes the player from the view of the boat into its
// wheelhouse: the cabin has the focus, the camera looks out from it and
// keeps it as its cabin. Looking at the enemy the key does nothing.
TEST_F(TorpedoRunMissionTest, TheCabinKeyTakesThePlayerIntoTheWheelhouseOfTheBoatInView) {
    CCamera& camera = OwnCamera();
    CNavalObject* pBoat = nullptr;
    CNavalCabin* pCabin = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheBoat(pBoat, pCabin));
    CNavalObject* pTarget = Vessel("target");
    ASSERT_NE(pTarget, nullptr);
    const auto lookAt = [&](const CNavalObject& vessel) {
        const float3 vcAt = vessel.GetPosition();
        camera.SetLookAt(vcAt + float3{0.0f, 8.0f, -80.0f}, vcAt, float3{0.0f, 1.0f, 0.0f});
    };
    lookAt(*pTarget);
    Tap(kCabin);
    EXPECT_FALSE(pCabin->IsInFocus()) << "the enemy in view: no wheelhouse of theirs";
    EXPECT_EQ(camera.GetCabin(), nullptr);

    lookAt(*pBoat);
    Tap(kCabin);
    EXPECT_TRUE(pCabin->IsInFocus());
    EXPECT_EQ(camera.GetCabin(), pCabin);
    const CCameraPolicy* pTop = camera.GetTopPolicy();
    ASSERT_NE(pTop, nullptr);
    EXPECT_TRUE(pTop->IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM)) << "the view from the cabin";
    Play(1.0f);
    ExpectNoErrorButTheMissingMission();
}

// A camera that follows the boat from astern looks level over her deck at
// the transport ahead: the key still takes the player into her wheelhouse.
TEST_F(TorpedoRunMissionTest, TheCabinKeyFindsTheBoatACameraFollowsFromAstern) {
    CCamera& camera = OwnCamera();
    CNavalObject* pBoat = nullptr;
    CNavalCabin* pCabin = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheBoat(pBoat, pCabin));
    FollowFromAstern(camera, *pBoat);
    Tap(kCabin);
    EXPECT_TRUE(pCabin->IsInFocus());
    EXPECT_EQ(camera.GetCabin(), pCabin);
    Play(1.0f);
    ExpectNoErrorButTheMissingMission();
}

// A joined copy of a network game: the network game's hooks take the
// mission's place and the player takes over the server's vessel. The view
// keys then work on her as in a mission of one's own: the own boat's view,
// the free camera, and the wheelhouse from a camera following her astern.
TEST_F(TorpedoRunMissionTest, OnAJoinedNetworkGameTheViewKeysWorkOnTheTakenVessel) {
    CCamera& camera = OwnCamera();
    CNavalObject* pBoat = nullptr;
    CNavalCabin* pCabin = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheBoat(pBoat, pCabin));
    // The boat is nobody's until the client takes her over, and the
    // mission's own hooks give way to the network game's.
    ASSERT_TRUE(CCommonScript::RunString("common.input.setPlayerVessel(None)\n", *m_pScript));
    ASSERT_TRUE(CCommonScript::RunString(Net::NetScripts::kNetworkHud.text(), *m_pScript));
    m_pScript->RebindHooks();
    ASSERT_TRUE(CCommonScript::RunString(StringA(Net::NetScripts::kControlledNavalVariable) + " = boat\n" +
                                             Net::NetScripts::kFocusControlledNaval.text(),
                                         *m_pScript));
    const struct {
        uint32_t dwKey;
        const char* pszPolicy;
    } cases[] = {{kFreeLook, CCameraPolicy::TYPEID_FREE_LOOK},
                 {kThisActor, CCameraPolicy::TYPEID_FREE_LOCK_ON},
                 {kCabin, CCameraPolicy::TYPEID_FREE_LOOK_FROM}};
    for (const auto& c : cases) {
        FollowFromAstern(camera, *pBoat);
        Tap(c.dwKey);
        const CCameraPolicy* pTop = camera.GetTopPolicy();
        ASSERT_NE(pTop, nullptr) << c.dwKey;
        EXPECT_TRUE(pTop->IsKindOf(c.pszPolicy)) << c.dwKey;
        Play(0.2f);
    }
    EXPECT_TRUE(pCabin->IsInFocus());
    EXPECT_EQ(camera.GetCabin(), pCabin);
    ExpectNoErrorButTheMissingMission();
}

// Out of automatic mode (a player's run from the menu) nothing is launched
// without a key; the run is lost when the boat goes down, or when her last
// torpedo has gone with the transport afloat.
TEST_F(TorpedoRunMissionTest, ThePlayersRunIsLostWhenTheBoatSinks) {
    SetAutomaticMode(false);
    StartMission();
    Play(2.0f);
    ASSERT_TRUE(CCommonScript::RunString("boat.explode()\n", *m_pScript));
    Play(10.0f);
    ExpectLost("boat sunk");
}

TEST_F(TorpedoRunMissionTest, ThePlayersRunIsLostWhenItsTorpedoesAreSpentWithTheTransportAfloat) {
    SetAutomaticMode(false);
    StartMission();
    Play(2.0f);
    // The transport far away, both tubes fired.
    ASSERT_TRUE(CCommonScript::RunString(
        "launched = []\nfor l in torpedoLaunchers(boat):\n    l.signalShotOffToPython.connect(launched.append)\n"
        "target.setPosition(float3(4000.0, 0.0, 4000.0))\nlaunchTorpedo()\n",
        *m_pScript));
    Play(1.5f);
    ASSERT_TRUE(CCommonScript::RunString("launchTorpedo()\n", *m_pScript));
    Play(1.0f);
    EXPECT_EQ(TorpedoesAway(), 2);
    EXPECT_TRUE(Global("result").is_none()) << "lost only once the torpedoes have gone";
    ASSERT_TRUE(CCommonScript::RunString("for t in launched:\n    t.release()\n", *m_pScript));
    Play(4.0f);
    EXPECT_TRUE(Global("result").is_none()) << "the transport is given time to sink from a late blow";
    Play(3.0f);
    ExpectLost("torpedoes spent");
}

TEST_F(TorpedoRunMissionTest, TelegraphKeysStepANotchAndTheTurningAxisPutsTheRudderOver) {
    StartMission();
    CNavalObject* pBoat = Vessel("boat");
    ASSERT_NE(pBoat, nullptr);
    for (int i = 0; i < 2; ++i) {
        m_pScript->ProcessKey(kUpMovingSlider, 1);
        m_pScript->ProcessKey(kUpMovingSlider, 0);
    }
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), 0.5f) << "two notches up from stop: one half ahead";
    Play(10.0f);
    const float fHeading = Heading(*pBoat);
    m_pScript->ProcessDeflection(kTurning, 1.0f, 1.0f);
    EXPECT_EQ(pBoat->GetRudderRequest(), 1.0f);
    Play(5.0f);
    EXPECT_GT(std::fabs(Heading(*pBoat) - fHeading), 0.1f) << "the heading turns";
    ExpectNoErrorButTheMissingMission();
}

TEST_F(TorpedoRunMissionTest, ARaisingThinkIsReportedOnceAndDroppedWhileTheBoatsFloatOn) {
    StartMission("def think():\n", "def think():\n    raise RuntimeError('broken think')\n");
    CNavalObject* pBoat = Vessel("boat");
    CNavalObject* pTarget = Vessel("target");
    ASSERT_NE(pBoat, nullptr);
    ASSERT_NE(pTarget, nullptr);
    Play(1.0f);
    const float fBoat = pBoat->GetPosition().y, fTarget = pTarget->GetPosition().y;
    Play(2.0f);
    EXPECT_EQ(m_levels.Count("RuntimeError: broken think"), 1);
    EXPECT_EQ(m_levels.LevelOf("RuntimeError: broken think"), Logger::Error);
    EXPECT_EQ(m_levels.Count("think failed on 3 call(s), 3 in a row, and is no longer called"), 1);
    EXPECT_NEAR(pBoat->GetPosition().y, fBoat, 0.5f) << "the boat floats on";
    EXPECT_NEAR(pTarget->GetPosition().y, fTarget, 0.5f) << "the transport floats on";
    EXPECT_GT(pTarget->GetPosition().x, -60.0f) << "and steams on";
}

TEST_F(TorpedoRunMissionTest, AMisspeltTargetSpawnsTheTorpedoBoatInItsPlace) {
    StartMission("TARGET = 'transport\\\\def.xml'", "TARGET = 'transprot\\\\def.xml'");
    EXPECT_EQ(m_levels.LevelOf("Trying to create bad naval 'transprot\\def.xml'. Elco will spawned"), Logger::Error);
    CNavalObject* pTarget = Vessel("target");
    ASSERT_NE(pTarget, nullptr);
    EXPECT_EQ(pTarget->GetName(), StringA("Elco"));
    EXPECT_EQ(pTarget->GetRelation(), RELATION_ENEMY);
    Play(1.0f);
    EXPECT_EQ(m_levels.Count("Traceback"), 0);
}

TEST_F(TorpedoRunMissionTest, WithTheTransportWatchingEveryFiveSecondsItTurnsToTheTorpedosTrack) {
    // The profile's AI level 2: ships of the other side look every 5 s.
    CProfileManager::DestroyInstance();
    CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.dwAiComplexity = 2;
    StartMission();
    CNavalObject* pTarget = Vessel("target");
    ASSERT_NE(pTarget, nullptr);
    auto* pAI = dynamic_cast<NAI::CNavalAI*>(pTarget->GetAI());
    ASSERT_NE(pAI, nullptr);
    EXPECT_EQ(pAI->GetTorpedoAvoidingMode(), 2);
    const float fEast = Heading(*pTarget);
    ObjectPtr target(pTarget);
    float fLaunched = -1.0f, fEvading = -1.0f, fTurn = 0.0f;
    int32_t eInMind = -1;
    for (int i = 0; i < FramesFor(30.0f) && target.Get(); ++i) {
        Play(1.0f / 30.0f);
        if (!target.Get())
            break;
        const float t = static_cast<float>(i + 1) / 30.0f;
        if (fLaunched < 0.0f && TorpedoesAway() > 0)
            fLaunched = t;
        if (fEvading < 0.0f && pAI->GetBehaviour() == NAI::BehaviorTorpedoEvasion) {
            fEvading = t;
            eInMind = pAI->GetInMindBehavior();
        }
        if (fEvading >= 0.0f && !pTarget->IsDead())
            fTurn = Heading(*pTarget) - fEast;
    }
    ASSERT_GT(fLaunched, 0.0f);
    ASSERT_GT(fEvading, fLaunched) << "evasion follows the launch";
    EXPECT_LE(fEvading - fLaunched, 5.5f) << "at the next look";
    EXPECT_EQ(eInMind, NAI::BehaviorControlLocked) << "the script's steering waits in mind";
    // The torpedo runs north along the boat's bow; the transport steaming
    // east puts its bow round towards the track's start (south).
    EXPECT_GT(fTurn, 0.003f);
}

} // namespace
