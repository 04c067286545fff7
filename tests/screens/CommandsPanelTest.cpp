// The first-person commands panel: the boats that can take orders by
// function key, the orders menu of the boat picked, the held-key latch, the
// timeout and the torpedo list it pushes down.
#include "Hud3pFixture.h"

#include "ai/CNavalAI.h"
#include "config/Dictionary.h"
#include "gui/Label.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/CommandsPanel.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Hud1p.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/TorpedosList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Units = Gui::GroupManager::Units;

// Drives the commands panel through whole HUD frames with a simulated keyboard. Tests put key
// codes into a shared set, the panel reads them through a key query while the HUD renders, and the
// results are checked in the picked boat, the label texts and the behaviour of each boat's AI. The
// fixture registers this service so that vessels get a real CNavalAI to take the orders. Game time
// moves only when a test draws a frame, which makes the latch and the timeout repeatable.
struct CommandsAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

std::string Word(const char* key)
{
    return Gui::Dictionary::Instance().Translate(key).c_str();
}

// FunctionKeyDown is a free function with no fixture to look in, so the held keys live in a static
// set. It outlives each test, which is why SetUp clears it.
std::set<int32_t>& HeldKeys()
{
    static std::set<int32_t> s_keys;
    return s_keys;
}

bool FunctionKeyDown(int32_t code)
{
    return HeldKeys().count(code) != 0;
}

// Function key codes run on without a gap here, so the tests write F3 as kF2 + 1 = 61.
constexpr int32_t kF1 = 59;
constexpr int32_t kF2 = 60;
constexpr int32_t kF4 = 62;
constexpr int32_t kF5 = 63;
constexpr int32_t kNumLock = 69;
constexpr int32_t kKeypad7 = 71;

class CommandsPanelTest : public screenstest::Hud3pFixture {
protected:
    void SetUp() override
    {
        // Registered before the base set-up and withdrawn after the base teardown, so the service
        // is there for everything the fixture creates or destroys in between.
        NavalServices::Register(&m_services);
        ASSERT_NO_FATAL_FAILURE(Hud3pFixture::SetUp());
        Gui::CommandsPanel::setKeyQuery(&FunctionKeyDown);
        HeldKeys().clear();
        CurrentFrame().bInLogic = true;
        m_hud1p = m_screen->getContext()->m_pHud1p;
        ASSERT_TRUE(m_hud1p);
        ASSERT_TRUE(Gui::FindGroupsPanel());
    }
    void TearDown() override
    {
        // The manager and the HUD context let go of their units first; only then are the
        // references kept in m_vessels released.
        Gui::FindGroupsPanel()->manager().clear(true);
        m_screen->getContext()->setupContext(static_cast<CNavalObject*>(nullptr));
        m_screen->getContext()->m_naval.Reset();
        for (CNavalObject* p : m_vessels)
            p->Release();
        m_vessels.clear();
        m_hud1p.Reset();
        CurrentFrame().bInLogic = false;
        Gui::CommandsPanel::setKeyQuery(nullptr);
        Hud3pFixture::TearDown();
        // m_services is a member of the fixture, so its registration must end before the fixture
        // is destroyed.
        NavalServices::Register(nullptr);
    }
    CNavalObject* Vessel(const char* pszName, int32_t nRelation = RELATION_FRIEND)
    {
        return screenstest::AddVessel(*m_pRoot, m_vessels, pszName, 9, nRelation);
    }
    // The player's boat, then A with a broken radio, then B and C.
    void Group()
    {
        m_own = Vessel("own");
        m_a = Vessel("A");
        m_a->EnableRadio(false);
        m_b = Vessel("B");
        m_c = Vessel("C");
        // The unlisted boats A and own stand before B and C, so a panel that numbered its rows by
        // place in the group would give B the wrong key.
        Gui::FindGroupsPanel()->manager().setUnits({m_a, m_own, m_b, m_c});
        m_screen->getContext()->setupContext(m_own);
    }
    Gui::CommandsPanel& Panel() { return *m_hud1p->getCommandsPanel(); }
    // Advances game time and then renders. A key put into the held set has no effect on the panel
    // until a frame is drawn.
    void PanelFrame(float gameStep = 0.05f)
    {
        CurrentFrame().fGameTime += gameStep;
        Begin();
        m_hud1p->render(*m_pRenderer);
        m_pRenderer->flush();
    }
    void Press(int32_t code) { HeldKeys().insert(code); }
    void Release(int32_t code) { HeldKeys().erase(code); }
    // The second frame lets the panel see the key up; without it the next tap would still count as
    // the same held key. A tap therefore takes two frames, 0.1 s of game time.
    void Tap(int32_t code)
    {
        Press(code);
        PanelFrame();
        Release(code);
        PanelFrame();
    }
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < Panel().getNumChilds(); ++i)
            collect(Panel().getChild(i), texts);
        return texts;
    }
    // Walks the widgets depth first and takes the text of every label met. Both casts are tried on
    // each widget, so a label that is also a container would have its children visited too.
    static void collect(Gui::Widget* pWidget, std::vector<std::string>& texts)
    {
        if (auto* pLabel = dynamic_cast<Gui::Label*>(pWidget))
            texts.push_back(pLabel->getText().c_str());
        if (auto* pContainer = dynamic_cast<Gui::Container*>(pWidget))
            for (uint32_t i = 0; i < pContainer->getNumChilds(); ++i)
                collect(pContainer->getChild(i), texts);
    }
    int32_t Behaviour(CNavalObject* p) { return Gui::GroupManager::aiOf(p)->GetBehaviour(); }

    CommandsAIServices m_services;
    RefPtr<Gui::Hud1p> m_hud1p;
    std::vector<CNavalObject*> m_vessels;
    CNavalObject* m_own = nullptr;
    CNavalObject* m_a = nullptr;
    CNavalObject* m_b = nullptr;
    CNavalObject* m_c = nullptr;
};

// Checks both ends of the accepted ranges and the codes beside them: 59 to 68 give keys 0 to 9, 87
// and 88 give 10 and 11, while 58, 69, 70, 71 and 86 give -1.
TEST_F(CommandsPanelTest, OnlyFunctionKeysCount)
{
    struct Case {
        int32_t code;
        int32_t key;
    };
    for (const Case& c : {Case{59, 0}, Case{68, 9}, Case{87, 10}, Case{88, 11}, Case{kNumLock, -1},
                          Case{70, -1}, Case{kKeypad7, -1}, Case{86, -1}, Case{58, -1}}) {
        HeldKeys() = {c.code};
        EXPECT_EQ(Gui::CommandsPanel::readFunctionKey(), c.key) << c.code;
    }
    HeldKeys() = {kF2, kF1};
    EXPECT_EQ(Gui::CommandsPanel::readFunctionKey(), 0) << "the lower key wins";
}

// Keys are numbered over the listed boats: B is F1, C is F2, and there is no F3 although the group
// has four units.
TEST_F(CommandsPanelTest, TheListShowsTheBoatsWithARadioButNotThePlayersOwn)
{
    Group();
    m_hud1p->toggleCommands();
    ASSERT_TRUE(Panel().visibleFlag());
    EXPECT_EQ(Gui::CommandsPanel::listedUnits(), (Units{m_b, m_c}));
    EXPECT_FLOAT_EQ(Panel().size().y, 16.0f) << "four units of the group, four rows' height";
    const std::vector<std::string> texts = RowTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "F1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "B"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "C"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "A"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "F3"), texts.end());
    // The torpedo list stands below the panel.
    EXPECT_FLOAT_EQ(m_hud1p->getTorpedosList()->windowRect().top, 16.0f);
    m_hud1p->toggleCommands();
    EXPECT_FALSE(Panel().visibleFlag());
    EXPECT_FLOAT_EQ(m_hud1p->getTorpedosList()->windowRect().top, 0.0f);
}

// Two separate reasons are tried: first the player's boat is alone, then it has company but its
// own radio is off.
TEST_F(CommandsPanelTest, AGroupOfOneOrABrokenRadioKeepsThePanelHidden)
{
    m_own = Vessel("own");
    Gui::FindGroupsPanel()->manager().setUnits({m_own});
    m_screen->getContext()->setupContext(m_own);
    m_hud1p->toggleCommands();
    EXPECT_FALSE(Panel().visibleFlag());
    Gui::FindGroupsPanel()->manager().setUnits({m_own, Vessel("B")});
    m_own->EnableRadio(false);
    m_hud1p->toggleCommands();
    EXPECT_FALSE(Panel().visibleFlag());
}

TEST_F(CommandsPanelTest, AHeldKeyPicksOnceAndTheOrderNeedsANewPress)
{
    Group();
    m_hud1p->toggleCommands();
    Press(kF1);
    PanelFrame();
    EXPECT_EQ(Panel().getSelectedUnit(), m_b);
    PanelFrame();
    PanelFrame();
    EXPECT_EQ(Panel().getSelectedUnit(), m_b) << "the held key gives no order";
    EXPECT_NE(Behaviour(m_b), NAI::BehaviorFollow);
    // Without a marked target: follow, status, retreat.
    const std::vector<std::string> texts = RowTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "F1 " + Word("Follow_me")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "F2 " + Word("Show_unit_status")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "F3 " + Word("Retreat")), texts.end());
    Release(kF1);
    PanelFrame();
    Tap(kF1);
    EXPECT_EQ(Behaviour(m_b), NAI::BehaviorFollow) << "released and pressed again, F1 orders it to follow";
    EXPECT_EQ(Panel().getSelectedUnit(), nullptr) << "back to the list";
    EXPECT_TRUE(Panel().visibleFlag());
    // With no marked target the menu has three rows, so F4 and F5 match none and lead back to the
    // list. Each later F2 therefore picks C again, and the final F3 is Retreat.
    Tap(kF2);
    EXPECT_EQ(Panel().getSelectedUnit(), m_c);
    Tap(kF4);
    EXPECT_EQ(Panel().getSelectedUnit(), nullptr) << "a row the menu lacks still returns to the list";
    Tap(kF2);
    Tap(kF5);
    Tap(kF2);
    Tap(kF2 + 1);
    EXPECT_EQ(Behaviour(m_c), NAI::BehaviorRetreat);
    EXPECT_FLOAT_EQ(m_hud1p->getTorpedosList()->windowRect().top, 16.0f)
        << "after three orders the list still stands just below the panel";
}

// The group manager marks its units; a vessel evading torpedoes follows
// only when it carries that mark. (Steered by the player, its AI itself
// would take the order while evading: the mark alone decides.)
TEST_F(CommandsPanelTest, AnEvadingVesselFollowsOnlyAsAMarkedUnit)
{
    Group();
    EXPECT_TRUE(m_b->HasUnitFocusFlag()) << "set for every unit";
    m_b->SetPlayerControllable(true);
    m_hud1p->toggleCommands();
    for (const bool bMarked : {false, true}) {
        m_b->SetUnitFocusFlag(bMarked);
        // Set anew in each pass, because an accepted order replaces the evasion.
        Gui::GroupManager::aiOf(m_b)->SetBehavior(NAI::BehaviorTorpedoEvasion);
        Tap(kF1);
        ASSERT_EQ(Panel().getSelectedUnit(), m_b);
        Tap(kF1);
        EXPECT_EQ(Behaviour(m_b), bMarked ? NAI::BehaviorFollow : NAI::BehaviorTorpedoEvasion) << bMarked;
        // If the boat is still picked, F4, which this three-row menu lacks, brings back the list,
        // so that the next pass can pick B with F1.
        if (Panel().getSelectedUnit())
            Tap(kF4);
    }
}

TEST_F(CommandsPanelTest, KeypadKeysPickNothing)
{
    Group();
    m_hud1p->toggleCommands();
    Tap(kNumLock);
    Tap(kKeypad7);
    EXPECT_EQ(Panel().getSelectedUnit(), nullptr);
}

TEST_F(CommandsPanelTest, TheStatusOrderWritesThreeLinesFireOnTop)
{
    Group();
    m_b->SetHP(50.0f, 100.0f);
    // The whole log is compared below, so lines from before the order must be gone.
    Gui::Hud::clearMessageLog();
    m_hud1p->toggleCommands();
    Tap(kF1);
    Tap(kF2);
    const std::string log = Gui::Hud::messageLog().c_str();
    EXPECT_EQ(log, Word("No fire") + "\n " + Word("Engines - canceled") + "\n " + Word("Hull - average damage") + "\n ")
        << "a boat without machines, its hull at half";
    Gui::Hud::clearMessageLog();
}

// A marked target adds attack and defend to the three orders, which moves defend to F3, where
// retreat stands without a target. Defend is taken only for a friend: the enemy leaves B's
// behaviour alone, and C, friendly by Vessel's default, makes B defend.
TEST_F(CommandsPanelTest, AttackAndDefendNeedTheRightSideOfTheMarkedTarget)
{
    Group();
    CNavalObject* pEnemy = Vessel("enemy", RELATION_ENEMY);
    auto* pMark = dynamic_cast<Gui::ObjectTargetHighlight*>(m_screen->getBinocular().sight.Get());
    ASSERT_TRUE(pMark);
    pMark->setTarget(pEnemy);
    m_hud1p->toggleCommands();
    Tap(kF1);
    EXPECT_EQ(RowTexts().size(), 5u) << "five orders with a target";
    Tap(kF2 + 1); // F3 defend: the enemy is no friend
    EXPECT_NE(Behaviour(m_b), NAI::BehaviorDefend);
    pMark->setTarget(m_c);
    Tap(kF1);
    Tap(kF2 + 1);
    EXPECT_EQ(Behaviour(m_b), NAI::BehaviorDefend);
    // Clears the mark before TearDown releases the vessels.
    pMark->setTarget(nullptr);
}

// Nine frames of 0.5 s make 4.5 s, short of the limit. The pick restarts the count: the tap's
// release frame and nine more frames reach 4.55 s, still visible, where an unrestarted count would
// be past 9 s. Two further frames give 5.55 s and the panel hides.
TEST_F(CommandsPanelTest, ThePanelHidesFiveGameSecondsAfterItsLastRebuild)
{
    Group();
    m_hud1p->toggleCommands();
    for (int i = 0; i < 9; ++i)
        PanelFrame(0.5f);
    EXPECT_TRUE(Panel().visibleFlag());
    Tap(kF1);
    for (int i = 0; i < 9; ++i)
        PanelFrame(0.5f);
    EXPECT_TRUE(Panel().visibleFlag()) << "picking a boat starts the time again";
    PanelFrame(0.5f);
    PanelFrame(0.5f);
    EXPECT_FALSE(Panel().visibleFlag());
    EXPECT_FLOAT_EQ(m_hud1p->getTorpedosList()->windowRect().top, 0.0f);
}

} // namespace
