// The network respawn screen built by its page script on the game's skin,
// over a stand-in for the network game: creation and its checks, what
// opening shows (side box, vessel list per side, preview, description,
// players, the cancel button), the name rules, respawning with the choice,
// going back to the game and leaving it.
#include "menu/NetRespawn.h"
#include "menu/NetRespawnImpl.h"
#include "menu/NetRespawnWidgets.h"

#include "NetPageSupport.h"
#include "TitlePagesFixture.h"

#include "../gui/GuiTestSupport.h"
#include "../script/PythonTestSupport.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/InputSystem.h"
#include "config/ProfileManager.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/TableBox.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "view/ParticleServices.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Gui::NetRespawnImpl;

// The network game as the screen sees it, and what the screen asked.
class GameStub : public Gui::NetRespawnLink {
public:
    // One showNavalPreview call, copied in full, so a test can read the latest with back() and
    // count the calls with size().
    struct Preview {
        std::string sType;
        float3 vcAt;
        bool bCut;
    };

    bool isActive() const override { return active; }
    // The stub's own address stands for the mode: a non-null pointer that stays the same for the
    // whole test.
    const void* gameMode() const override { return this; }
    int32_t modeKind() const override { return kind; }
    std::vector<StringA> navalTypeNames() const override { return types; }
    // The numbers are positions in types. With the defaults the first side gets 0 and 2, elco and
    // Raft, and whatever else nSide holds gets 1, Submarine.
    std::vector<int32_t> navalTypeIndices(uint32_t nSide) const override
    {
        return nSide == NetRespawnImpl::kFirstSide ? firstSide : secondSide;
    }
    // Writes to player only when hasOwn is set. Otherwise the caller's record stays as it was and
    // the answer is false.
    bool localPlayer(Gui::NetRespawnPlayer& player) const override
    {
        if (hasOwn)
            player = own;
        return hasOwn;
    }
    // Joins the kind and the value with a space, so kind 2 with the value 32 is kept as "2 32".
    // Comparing the whole vector then checks kinds, values and their order together.
    void setNavalType(int32_t nKind, const StringA& sValue) override
    {
        choices.push_back(std::to_string(nKind) + " " + sValue.c_str());
    }
    void fillStatTable(Gui::TableBox&) override { ++tableFills; }
    // The slot goes onto the stub's own signal, so a test that emits playersChanged acts as the
    // game reporting a change among its players.
    sigc::connection connectPlayersChanged(const sigc::slot<void()>& slot) override
    {
        return playersChanged.connect(slot);
    }
    void showNavalPreview(const StringA& sType, const float3& vcAt, bool bCut) override
    {
        previews.push_back({sType.c_str(), vcAt, bCut});
    }
    // This call and the next three write to the same list, so one comparison shows both which were
    // made and in what order.
    void releaseNavalPreview() override { calls.push_back("release preview"); }
    void focusOwnNaval() override { calls.push_back("focus own"); }
    void focusNoNaval() override { calls.push_back("focus none"); }
    void leaveGame() override { calls.push_back("leave"); }

    bool active = true;
    // Decides what the screen does about sides. The tests expect a visible side box and a side
    // sent with 1, a hidden box but still a side sent with 2, and no side sent with 0.
    int32_t kind = 1;
    // Of these elco has a description, which gives its row the text "Elco torpedo boat". Raft has
    // none, so its row shows the type name itself.
    std::vector<StringA> types{"elco", "Submarine", "Raft"};
    std::vector<int32_t> firstSide{0, 2};
    std::vector<int32_t> secondSide{1};
    bool hasOwn = true;
    Gui::NetRespawnPlayer own;
    std::vector<std::string> choices;
    std::vector<Preview> previews;
    std::vector<std::string> calls;
    int tableFills = 0;
    sigc::signal<void()> playersChanged;
};

// A camera somewhere on the sea looking along x.
class SeaCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return eye; }
    float3 GetLookVector() const override { return float3{1.0f, 0.0f, 0.0f}; }
    // East of 6000, where the preview is not moved. Looking along x, 100 to the left means z plus
    // 100, and the height becomes 0, so this eye gives a preview at (7000, 0, 600).
    float3 eye{7000.0f, 20.0f, 500.0f};
};

// The particle system's emitters released and its quiet time, as the
// previews leave them.
class PreviewParticles final : public ParticleServices {
public:
    void SetStartTime(float fTime) override { fStart = fTime; }
    // Clears the start time as well, so a test that finds 0 after a preview knows that no later
    // SetStartTime call put a quiet time back.
    void ReleaseAllEmitters() override
    {
        ++releases;
        fStart = 0.0f;
    }
    // Starts away from 0, so a zero read later must come from a call on this object.
    float fStart = 50.0f;
    int releases = 0;
};

// Starts the whole GUI with the respawn page over GameStub. The link, the widget record, the
// frame's camera and the profile manager are shared by the whole process, so TearDown has to put
// each of them back for the next test.
class NetRespawnPage : public titlepages::TitlePages {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        boost::python::object ns = scripttest::ScriptNamespace();
        // Has to come before the base class's SetUp: the page script runs as the GUI starts there
        // and needs "_hud" with its creation functions by then.
        netpages::PreparePageNamespace(ns);
        Gui::NetRespawnLink::set(&m_game);
        m_game.own.sName = "10.0.0.1";
        m_game.own.sNavalType = "Raft";
        // A fatal failure inside the base's SetUp returns from that function only. The wrapper
        // ends this one too, so the lines below do not use a GUI that failed to start.
        ASSERT_NO_FATAL_FAILURE(TitlePages::SetUp());
        ASSERT_NE(Fw().getNetRespawn(), nullptr);
        ASSERT_TRUE(Fw().getNetRespawn()->isCreated()) << "the page script ran as the GUI started";
        // A plain pointer to a member of the fixture, which is why TearDown sets it back to null
        // before the fixture goes.
        CurrentFrame().pCamera = &m_camera;
        m_profile = CProfileManager::Instance()->GetCurrentProfile();
        ASSERT_TRUE(m_profile);
        // With no login name in the profile the screen falls back to the player's name, 10.0.0.1.
        // A test that wants the profile's name sets it before opening.
        m_profile->GetData().profileNetworkLogin = StringA();
    }
    // The order matters: the fixture lets go of the profile before the manager is destroyed, and
    // the GUI is taken down while the link to the game is still set. The record is cleared once
    // the base class is done.
    void TearDown() override
    {
        CurrentFrame().pCamera = nullptr;
        m_profile.Reset();
        TitlePages::TearDown();
        Gui::NetRespawnLink::set(nullptr);
        Gui::NetRespawnWidgets::instance().clear();
        CProfileManager::DestroyInstance();
    }
    static Gui::NetRespawn& Screen() { return *Fw().getNetRespawn(); }
    static NetRespawnImpl& Impl() { return Screen().impl(); }
    static Gui::NetRespawnWidgets& W() { return Gui::NetRespawnWidgets::instance(); }
    static bool ScriptInputDisabled() { return InputSystem::Instance()->IsScriptInputDisabled(); }
    // The texts of the vessel list's rows.
    static std::vector<std::string> ShipRows() { return guitest::ColumnTexts(*W().accNavals.get(), 0); }

    // A user folder of its own: other test programs running beside this one
    // save their profiles too.
    testsupport::TempDir m_dir;
    // Must stay below m_dir, whose path it reads: members are built in the order they are
    // declared. It is in place before SetUp runs, so the profiles opened there already use this
    // folder.
    testsupport::ScopedEnv m_user{"XDG_DATA_HOME", m_dir.str() + "/user"};
    GameStub m_game;
    SeaCamera m_camera;
    InputSystem m_input;
    RefPtr<CProfile> m_profile;
};

// Uses a second screen object, since the fixture's own one was created in SetUp.
TEST_F(NetRespawnPage, CreationFailsWhileThePageLeavesAMemberEmptyAndCanRunAgain)
{
    Gui::NetRespawn fresh;
    // Wraps the function that runs page scripts. The real one still builds the whole page, then a
    // single member is set back to None, so that one gap alone must make the creation fail.
    scripttest::ExpectScript("import routines\n"
                             "routines.realExecGui = routines.execGui\n"
                             "def leaveOne(name):\n"
                             "    page = routines.realExecGui(name)\n"
                             "    page['page'].etmCancelBt = None\n"
                             "    return page\n"
                             "routines.execGui = leaveOne\n");
    // A failed creation must leave nothing half built: the screen does not count as created and
    // has no root.
    EXPECT_FALSE(fresh.create());
    EXPECT_FALSE(fresh.isCreated());
    EXPECT_EQ(fresh.getRoot().Get(), nullptr);
    // The routines module belongs to the interpreter, which the tests share, so the wrapper has to
    // be taken out again. The second create() on the same object then gets a full page.
    scripttest::ExpectScript("import routines\nroutines.execGui = routines.realExecGui\n");
    EXPECT_TRUE(fresh.create()) << "a later run that fills every member";
    EXPECT_TRUE(fresh.isCreated());
}

TEST_F(NetRespawnPage, OpeningInATeamGameOffersTheSidesShipsWithTheirNamesAndPreviewsTheOwnType)
{
    Fw().showNetRespawnScreen();
    ASSERT_TRUE(Fw().isRoot(W().root.get()));
    EXPECT_TRUE(W().sideContRoot->visibleFlag()) << "team games show the side box";
    // The side's types, by the descriptions' names or by the type name.
    EXPECT_EQ(ShipRows(), (std::vector<std::string>{"Elco torpedo boat", "Raft"}));
    // The rows follow the side's list {0, 2}, so Raft, which is type 2, stands on row 1.
    EXPECT_EQ(W().accNavals->getCurentRow(), 1) << "the own current type";
    EXPECT_EQ(Impl().selectedNavalType(), "Raft");
    ASSERT_FALSE(m_game.previews.empty());
    EXPECT_EQ(m_game.previews.back().sType, "Raft");
    // 100 to the camera's left, on the water; east of 6000 it stays put.
    EXPECT_FLOAT_EQ(m_game.previews.back().vcAt.x, 7000.0f);
    EXPECT_FLOAT_EQ(m_game.previews.back().vcAt.y, 0.0f);
    EXPECT_FLOAT_EQ(m_game.previews.back().vcAt.z, 600.0f);
    EXPECT_FALSE(m_game.previews.back().bCut);
    EXPECT_GE(m_game.tableFills, 1);
    EXPECT_FALSE(W().cancelBt->isPickable()) << "no ship yet: nothing to go back to";
    EXPECT_TRUE(ScriptInputDisabled());
    EXPECT_STREQ(W().playerNameEB->getText().c_str(), "10.0.0.1") << "the player's name without a profile's";

    // Choosing the described type shows its description.
    W().accNavals->selectRow(0);
    // Selecting a row asks for a new preview at once, and it is asked for by type name, not by the
    // text the row shows.
    EXPECT_EQ(m_game.previews.back().sType, "elco");
    EXPECT_NE(std::string(Impl().descriptionLabel()->getText().c_str()).find("fast patrol torpedo boat"),
              std::string::npos);
    EXPECT_EQ(W().navalDesc->getRowCount(), 1u);

    // The players' table follows the game.
    const int nFills = m_game.tableFills;
    // Compared with the count taken just before, because opening the screen has already filled the
    // table at least once.
    m_game.playersChanged.emit();
    EXPECT_EQ(m_game.tableFills, nFills + 1);
}

// The page's creation clears the framework's list of script-made objects
// before the framework holds the page: the widgets the script made keep
// the handlers they made for themselves, so the side box opens at a click.
TEST_F(NetRespawnPage, ThePagesWidgetsKeepTheirHandlersThroughItsCreationSoTheSideBoxOpensAtAClick)
{
    Fw().showNetRespawnScreen();
    ASSERT_TRUE(Fw().isRoot(W().root.get()));
    ASSERT_TRUE(W().sideContRoot->visibleFlag());
    ASSERT_FALSE(W().sideDrop->isOpen());
    Click(*W().sideDrop.get());
    EXPECT_TRUE(W().sideDrop->isOpen());
}

TEST_F(NetRespawnPage, TheSideBoxChoosesTheShipsAndAWestCameraMovesThePreviewEastAtOnce)
{
    // 100 lies west of the 6000 limit, so the preview is moved 10000 to the east: 100 + 10000 =
    // 10100.
    m_camera.eye = float3{100.0f, 20.0f, 0.0f};
    Fw().showNetRespawnScreen();
    EXPECT_EQ(Impl().sideFlag(), NetRespawnImpl::kFirstSide);
    ASSERT_FALSE(m_game.previews.empty());
    EXPECT_FLOAT_EQ(m_game.previews.back().vcAt.x, 10100.0f);
    EXPECT_TRUE(m_game.previews.back().bCut) << "the camera cuts to a moved preview";
    EXPECT_TRUE(Impl().previewMoved());

    // Choosing an entry has to change the flag, the ship list, the selected row and the preview
    // together, without opening the screen again.
    W().sideDrop->selEntry(1);
    EXPECT_EQ(Impl().sideFlag(), NetRespawnImpl::kSecondSide);
    EXPECT_EQ(ShipRows(), (std::vector<std::string>{"Submarine"}));
    EXPECT_EQ(W().accNavals->getCurentRow(), 0) << "the own type is not the side's: row 0";
    EXPECT_EQ(m_game.previews.back().sType, "Submarine");

    // Outside a team game the side box hides, yet the flag still picks a list.
    m_game.kind = 2;
    // Nothing chooses a side again before this opening, so the second side picked above must carry
    // over.
    Fw().showNetRespawnScreen();
    EXPECT_FALSE(W().sideContRoot->visibleFlag());
    EXPECT_EQ(ShipRows(), (std::vector<std::string>{"Submarine"}));
}

TEST_F(NetRespawnPage, WithNoSideSelectedThePlayersAgainstBotsGameOffersAndAsksForTheSecondSide)
{
    m_game.kind = 2;
    // A side box the script left without a selection.
    W().sideDrop->clearEntries();
    // Fresh entries come without a selection. The check below makes sure the index really is
    // negative before the opening depends on it.
    W().sideDrop->pushEntries(2);
    ASSERT_LT(W().sideDrop->getCurentEntryIdx(), 0);
    Fw().showNetRespawnScreen();
    EXPECT_EQ(Impl().sideFlag(), NetRespawnImpl::kSecondSide);
    EXPECT_EQ(ShipRows(), (std::vector<std::string>{"Submarine"}));
    W().selectBt->signalClick.emit();
    ASSERT_FALSE(m_game.choices.empty());
    // Kind 2 carries the side, and the second side is sent as 32. The respawning test shows the
    // first one sent as 16.
    EXPECT_EQ(m_game.choices.back(), "2 32");
}

TEST_F(NetRespawnPage, EachPreviewReleasesTheEmittersAndLetsTheParticlesGoAtOnce)
{
    PreviewParticles particles;
    // Set before the screen opens, so the very first preview already reaches these particles.
    ParticleServices::Set(&particles);
    Fw().showNetRespawnScreen();
    ASSERT_FALSE(m_game.previews.empty());
    // Compared with the number of previews rather than a fixed figure, so the check holds however
    // many times opening the screen shows one.
    EXPECT_EQ(size_t(particles.releases), m_game.previews.size()) << "one release before every preview";
    EXPECT_EQ(particles.fStart, 0.0f);
    // Put back to 50, so the zero checked below must come from selecting the row and not from the
    // opening.
    particles.fStart = 50.0f;
    W().accNavals->selectRow(0);
    EXPECT_EQ(size_t(particles.releases), m_game.previews.size());
    EXPECT_EQ(particles.fStart, 0.0f);
    // The object is local to this test, so the shared pointer must not outlive it.
    ParticleServices::Set(nullptr);
}

TEST_F(NetRespawnPage, RespawningSendsTypeNameAndSideSavesANewNameAndGivesTheGameBack)
{
    // Having a ship and being alive decides two things here: the cancel button can be clicked, and
    // the camera goes to the player's own ship after respawning.
    m_game.own.bHasShip = true;
    m_game.own.bDead = false;
    Gui::Hud& context = *Fw().getIngameScreen()->getContext();
    // Starts from the third-person view, so finding the first-person one afterwards proves that
    // respawning changed it.
    context.changeHud(Gui::Hud::kThirdPerson);
    Fw().showNetRespawnScreen();
    EXPECT_TRUE(W().cancelBt->isPickable()) << "a player with a ship may go back";
    W().accNavals->selectRow(0);
    W().playerNameEB->setText("Captain");
    W().selectBt->signalClick.emit();
    // The type goes first as kind 1, then the name as kind 0, then the side as kind 2, with 16 for
    // the first side.
    EXPECT_EQ(m_game.choices, (std::vector<std::string>{"1 elco", "0 Captain", "2 16"}));
    EXPECT_STREQ(m_profile->GetData().profileNetworkLogin.c_str(), "Captain") << "the profile takes the new name";
    // Leaves the profile and selects it again by name, so the check below looks at what was saved
    // and not at the object m_profile still holds.
    CProfileManager::Instance()->SelectProfile(StringA());
    CProfileManager::Instance()->SelectProfile(m_profile->GetName());
    EXPECT_STREQ(CProfileManager::Instance()->GetCurrentProfile()->GetData().profileNetworkLogin.c_str(), "Captain")
        << "saved at once";
    EXPECT_TRUE(Fw().isRoot(Fw().getIngameScreen()));
    EXPECT_EQ(context.getMode(), Gui::Hud::kFirstPerson) << "back in the normal view";
    // The preview is released before the camera turns to the ship. Comparing the whole list also
    // shows that the game was not left.
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"release preview", "focus own"}));
    EXPECT_FALSE(ScriptInputDisabled());

    // Clicks reach the screen's handlers only while it is current.
    m_game.choices.clear();
    // The in-game screen is the root by now and the list was just emptied, so a single entry would
    // mean that the handler still ran.
    W().selectBt->signalClick.emit();
    EXPECT_TRUE(m_game.choices.empty());
}

TEST_F(NetRespawnPage, AnEmptyNamePlaysAsTheDefaultPlayerAndLeavesTheProfileAlone)
{
    m_profile->GetData().profileNetworkLogin = "Keeper";
    m_game.kind = 0;
    m_game.own.bDead = true;
    Fw().showNetRespawnScreen();
    EXPECT_STREQ(W().playerNameEB->getText().c_str(), "Keeper") << "the profile's name first";
    W().playerNameEB->setText("");
    W().selectBt->signalClick.emit();
    // Has to stop the test when it fails, because the next line reads the second entry. The type
    // comes first and the name after it.
    ASSERT_EQ(m_game.choices.size(), 2u) << "no side outside team games";
    EXPECT_EQ(m_game.choices[1], "0 Default Player");
    // The default name is sent to the game only. Writing it back would cost the player the stored
    // name.
    EXPECT_STREQ(m_profile->GetData().profileNetworkLogin.c_str(), "Keeper");
    EXPECT_EQ(m_game.calls.back(), "focus none") << "a dead player's camera is the game mode's";
}

TEST_F(NetRespawnPage, TheNameBoxRefusesPathAndQuoteCharactersAndStopsAt31)
{
    Fw().showNetRespawnScreen();
    W().playerNameEB->setText("");
    // The box needs the focus first, so that the typed characters land in it.
    Fw().setFocus(W().playerNameEB.get());
    for (const char c : std::string("A/b\\c:d*e?f\"g<h>i|j&k'l"))
        Type(c);
    // Twelve letters stay and the eleven signs between them are dropped one by one; a refused sign
    // does not stop the letters after it.
    EXPECT_STREQ(W().playerNameEB->getText().c_str(), "Abcdefghijkl");
    for (int i = 0; i < 40; ++i)
        Type('x');
    // Twelve letters and forty more would make 52, so the limit cuts in during the loop and the
    // rest of the typing is ignored.
    EXPECT_EQ(W().playerNameEB->getText().GetLength(), NetRespawnImpl::kMaxNameLength);
}

TEST_F(NetRespawnPage, LeavingForTheMainMenuLeavesTheGameAndLoadsTheMenuMission)
{
    Fw().showNetRespawnScreen();
    W().etmOKBt->signalClick.emit();
    // Only the presence of the call counts here; other calls, such as releasing the preview, may
    // stand before or after it.
    EXPECT_NE(std::find(m_game.calls.begin(), m_game.calls.end(), "leave"), m_game.calls.end());
    ASSERT_FALSE(m_link.asked.empty());
    EXPECT_EQ(m_link.asked.back(), std::string("load ") + m_params.menu_mission_holder.c_str());
    EXPECT_TRUE(m_link.mainMenuShown);
}

TEST_F(NetRespawnPage, WithoutARunningNetworkGameOpeningChangesNothing)
{
    // Switched off only after SetUp, so the screen exists and its page is complete. What is
    // refused is the opening alone.
    m_game.active = false;
    Fw().showNetRespawnScreen();
    EXPECT_TRUE(m_game.previews.empty());
    EXPECT_FALSE(ScriptInputDisabled());
}

} // namespace
