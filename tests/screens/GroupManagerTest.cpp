// The player's units in the third-person HUD: buttons, selection, focus,
// lost units and the per-frame step under the scene root.
#include "GroupsFixture.h"

#include "ai/CNavalAI.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/UnitButton.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Hud.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/NavalLinesRenderer.h"
#include "screens/ThinkingObject.h"
#include "screens/WaypointLineRegistry.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_Tactic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace screenstest;

// Exercises the group manager together with its row of unit buttons, the static panel, the map's
// signals and the cameras. Most tests take three units named a, b and c from Three(), select some
// by clicks on their buttons, give an order, and read the result from the selection, the unit's
// AI, the message log or the recorded script calls. Focus requests and waypoint counts are queued
// first and carried out by the manager's think step, so a test has to run think() or the root's
// update before it looks. Orders pass a gate that wants a visible cursor, the current screen and a
// selection.
TEST(UnitButton, HealthPaintsThePicture)
{
    struct Case {
        float health;
        uint32_t color;
    };
    // The test clamps first, so healthColor is given values from 0 to 1: a health of 2.0 must
    // match the colour of 1.0, and -1.0 that of a unit with almost nothing left.
    for (const Case& c : {Case{1.0f, 0xFF00FF00u}, Case{0.5f, 0xFFFFFF00u}, Case{0.25f, 0xFFFF7F00u},
                          Case{0.0005f, 0xFF000000u}, Case{2.0f, 0xFF00FF00u}, Case{-1.0f, 0xFF000000u}})
        EXPECT_EQ(Gui::UnitButton::healthColor(std::clamp(c.health, 0.0f, 1.0f)), c.color) << c.health;
}

// Mixes entries that must be skipped with more friendly vessels than the list takes, then hands
// the same list over twice.
TEST_F(GroupManagerTest, ScriptsListKeepsTheFirstSixteenFriendlyVesselsAndOneThinker)
{
    std::vector<CAbstract3DObject*> items;
    items.push_back(nullptr);
    CAbstract3DObject* pPlain = new CAbstract3DObject();
    items.push_back(pPlain);
    items.push_back(Vessel("enemy", 9, RELATION_ENEMY));
    // With the three entries before them these make 20 items. The limit counts items looked at and
    // not units accepted, so u0 to u12 get in and u13 to u16 are not reached.
    for (int i = 0; i < 17; ++i)
        items.push_back(Vessel(("u" + std::to_string(i)).c_str()));
    Gui::SetObjectsCanGrabFocus(items);
    // 16 items looked at: three are no friendly vessel.
    ASSERT_EQ(manager().getUnits().size(), 13u);
    EXPECT_EQ(manager().getUnits().front()->GetName(), StringA("u0"));
    EXPECT_EQ(manager().getUnits().back()->GetName(), StringA("u12"));
    for (CNavalObject* pUnit : manager().getUnits())
        EXPECT_TRUE(pUnit->HasUnitFocusFlag()) << pUnit->GetName().c_str();
    EXPECT_FALSE(static_cast<CNavalObject*>(items[2])->HasUnitFocusFlag()) << "the enemy is no unit";
    EXPECT_EQ(m_pPanel->row()->getNumChilds(), 13u);
    EXPECT_EQ(Thinkers(), 1u);
    // The second call with the same list must add neither a second thinking object nor a second
    // set of buttons.
    Gui::SetObjectsCanGrabFocus(items);
    EXPECT_EQ(Thinkers(), 1u);
    EXPECT_EQ(m_pPanel->row()->getNumChilds(), 13u);
    // Gives up the reference this test holds on the plain object it made with new.
    pPlain->Release();
}

TEST_F(GroupManagerTest, AnEmptyListMakesNoThinker)
{
    manager().setUnits({});
    EXPECT_EQ(Thinkers(), 0u);
    EXPECT_TRUE(manager().getUnits().empty());
}

TEST_F(GroupManagerTest, ButtonsShowTheVesselsPictureAndHealth)
{
    Units u = Three();
    // 20 of 100 is a health of 0.2. The damage signal has to follow the new value, because it is
    // what makes the button read the health again.
    u[1]->SetHP(20.0f, 100.0f);
    u[1]->signalReceiveDamage.emit(20);
    Gui::UnitButton* pButton = m_pPanel->findButton(u[1]);
    ASSERT_TRUE(pButton);
    EXPECT_EQ(pButton->picture()->getBitmap(), StringA("Map.FriendTorpedoBoat"));
    EXPECT_EQ(pButton->picture()->getColor(), Gui::UnitButton::healthColor(0.2f));
    EXPECT_TRUE(pButton->isBlinked());
    EXPECT_FLOAT_EQ(pButton->getBlinkPeriod(), 0.6f);
    // Blinking stops at 0.3 after it ran at 0.2, so the limit lies between the two.
    u[1]->SetHP(30.0f, 100.0f);
    u[1]->signalReceiveDamage.emit(30);
    EXPECT_FALSE(pButton->isBlinked());
    // The colour belongs to one button: a unit that took no damage keeps the full health colour.
    EXPECT_EQ(m_pPanel->findButton(u[0])->picture()->getColor(), 0xFF00FF00u);
}

// A plain click replaces the selection, and a click with Ctrl adds a unit or takes a selected one
// out. Clicking a leader stands for clicking its whole group.
TEST_F(GroupManagerTest, ClicksSelectToggleAndBringTheGroup)
{
    Units u = Three();
    Click(u[0]);
    EXPECT_EQ(manager().getSelection(), Units{u[0]});
    EXPECT_TRUE(m_pPanel->findButton(u[0])->isDown());
    Click(u[1]);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
    EXPECT_FALSE(m_pPanel->findButton(u[0])->isDown());
    s_control = true;
    Click(u[2]);
    EXPECT_EQ(manager().getSelection(), (Units{u[1], u[2]}));
    Click(u[1]);
    EXPECT_EQ(manager().getSelection(), Units{u[2]});
    s_control = false;
    Units none;
    // A request with no units clears the selection instead of being ignored.
    manager().selectRequested(none);
    EXPECT_TRUE(manager().getSelection().empty());

    // A leader brings its whole group, sorted and once each.
    CNavalObject* pLeader = NAI::CNavalAI::MakeGroupWithFormation({u[2], u[0]}, nullptr, 1);
    ASSERT_TRUE(pLeader);
    ASSERT_EQ(Gui::GroupManager::statusOf(pLeader), Gui::GroupManager::kLeader);
    Click(pLeader);
    Units expected{u[0], u[2]};
    // The units are pointers, so this sorts by address. The order changes from run to run, and the
    // expected list has to be sorted the same way before it is compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(manager().getSelection(), expected);
    // The focus goes to the leader and the script is told.
    EXPECT_EQ(m_script.calls.back(), "run __focusedNaval_.setFocus()");
    // The name is bound one call before setFocus() runs, because that script line acts on whatever
    // __focusedNaval_ holds at the time.
    EXPECT_EQ(m_script.calls[m_script.calls.size() - 2], "set __focusedNaval_ " + std::string(pLeader->GetName().c_str()));
    EXPECT_TRUE(m_pPanel->findButton(pLeader)->isLeaderIconShown());
    EXPECT_EQ(m_pPanel->findButton(pLeader)->getSoundSample(), Gui::UnitButton::kLeaderClick);
}

// Two separate conditions block a click: another screen being current, and a hidden cursor.
TEST_F(GroupManagerTest, ButtonsIgnoreClicksWhileTheScreenIsNotCurrent)
{
    Units u = Three();
    m_groupsFramework.current = false;
    Click(u[0]);
    EXPECT_TRUE(manager().getSelection().empty());
    // The screen is made current again first, so the second refusal can come from the hidden
    // cursor alone.
    m_groupsFramework.current = true;
    m_cursor->hide();
    Click(u[0]);
    EXPECT_TRUE(manager().getSelection().empty());
}

TEST_F(GroupManagerTest, ALostRadioLeavesTheSelectionAtTheNextDraw)
{
    Units u = Three();
    Click(u[1]);
    u[1]->EnableRadio(false);
    // The selection is cleaned up while the panel is drawn, so the effect of the lost radio is
    // checked after a render and not straight after EnableRadio.
    m_pPanel->render(*m_pRenderer);
    EXPECT_TRUE(manager().getSelection().empty());
    EXPECT_TRUE(m_pPanel->findButton(u[1])->isShadowShown());
    EXPECT_TRUE(m_pPanel->findButton(u[1])->isOrdersBlocked());
    // The next draw also takes the shadow off again, so the mark follows the radio's state and is
    // not set for good.
    u[1]->EnableRadio(true);
    m_pPanel->render(*m_pRenderer);
    EXPECT_FALSE(m_pPanel->findButton(u[1])->isShadowShown());
}

// The flag gives the direction: false steps forward, true steps back. Forward goes to b, c and
// then round to a; one step back from a goes round to c.
TEST_F(GroupManagerTest, FocusNextWrapsAndNeedsAWorkingRadio)
{
    Units u = Three();
    manager().focusNext(false);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
    manager().focusNext(false);
    manager().focusNext(false);
    EXPECT_EQ(manager().getSelection(), Units{u[0]});
    manager().focusNext(true);
    EXPECT_EQ(manager().getSelection(), Units{u[2]});
    // From c the next unit forward would be a. With its radio dead it is passed over and b is
    // chosen.
    u[0]->EnableRadio(false);
    manager().focusNext(false);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
    // With no working radio left the search has no candidate; it has to end and keep the selection
    // as it was.
    for (CNavalObject* p : u)
        p->EnableRadio(false);
    Units before = manager().getSelection();
    manager().focusNext(false);
    EXPECT_EQ(manager().getSelection(), before);
}

// Waypoint counts reported outside the logic step wait in a list until the manager thinks, and a
// unit may be lost in between.
TEST_F(GroupManagerTest, TheStepAppliesWaypointCountsAndDropsLostUnits)
{
    Units u = Three();
    CurrentFrame().bInLogic = false;
    // Three reports leave two entries: a later count for the same unit replaces the earlier one,
    // so u[0] ends with 4 and not with 2 or 6.
    manager().onWaypointsChanged(2, u[0]);
    manager().onWaypointsChanged(4, u[0]);
    manager().onWaypointsChanged(3, u[2]);
    ASSERT_EQ(manager().pendingLines().size(), 2u);
    // The loss comes while an entry for this unit is still waiting; applying it later must not
    // bring the unit back, which is why its buoy count is expected to be 0.
    Lose(u[2]);
    CurrentFrame().bInLogic = true;
    // The root's update reaches the manager through its thinking object.
    m_pRoot->Update(float4x3::Identity());
    EXPECT_TRUE(manager().pendingLines().empty());
    EXPECT_EQ(manager().buoyCount(u[0]), 4);
    EXPECT_EQ(manager().buoyCount(u[2]), 0);
    // The lost unit's button stays dark and insensitive at its place.
    EXPECT_EQ(manager().getUnits().size(), 2u);
    // The units and the buttons go apart here on purpose: two units remain but three buttons, and
    // the lost one can no longer be found by its vessel.
    EXPECT_EQ(m_pPanel->row()->getNumChilds(), 3u);
    EXPECT_EQ(m_pPanel->lostButtonCount(), 1u);
    EXPECT_EQ(m_pPanel->findButton(u[2]), nullptr);
}

TEST_F(GroupManagerTest, OnlyTheLastFocusRequestIsServed)
{
    Units u = Three();
    // Empties the record so that calls made during the setup are not counted.
    m_script.calls.clear();
    manager().requestFocus(u[0]);
    manager().requestFocus(u[1]);
    manager().think();
    // Exactly one change of the game mode for two requests, and below it the name of the second
    // unit, b, without that of the first.
    EXPECT_EQ(std::count(m_script.calls.begin(), m_script.calls.end(),
                         "queue common.input.returnToFirstHudMode = False\nsetGameMode(1)"),
              1);
    EXPECT_NE(std::find(m_script.calls.begin(), m_script.calls.end(), "set __focusedNaval_ b"), m_script.calls.end());
    EXPECT_EQ(std::find(m_script.calls.begin(), m_script.calls.end(), "set __focusedNaval_ a"), m_script.calls.end());
}

TEST_F(GroupManagerTest, LossesAfterAQuitStillLeaveTheLists)
{
    Units u = Three();
    Click(u[0]);
    // With the script side already quitting, the manager must still drop the lost unit from its
    // own lists.
    m_script.quit = true;
    Lose(u[0]);
    EXPECT_EQ(manager().getUnits().size(), 2u);
    EXPECT_TRUE(manager().getSelection().empty());
    // Nothing reaches the freed vessel.
    manager().refresh();
    m_pPanel->render(*m_pRenderer);
    manager().think();
}

// A pushed kind is shown at once, and the kind shown before it is kept. One pop from Shield goes
// back to Hand; a reset skips whatever is still stacked and returns to Arrow, the kind from before
// the first push.
TEST_F(GroupManagerTest, TheCursorStackRestoresTheSavedKinds)
{
    m_cursor->setAppearance(Gui::Cursor::Arrow);
    manager().pushCursorKind(Gui::Cursor::Hand);
    manager().pushCursorKind(Gui::Cursor::Hand);
    manager().pushCursorKind(Gui::Cursor::Shield);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Shield);
    manager().popCursorKind();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand);
    manager().pushCursorKind(Gui::Cursor::KeepHand);
    manager().resetCursorKind();
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Arrow);
    // The reset also empties the store, so a later pop finds nothing old there.
    EXPECT_EQ(manager().cursorRing()[0], Gui::GroupManager::kEmptySlot);
}

// Leaving the tactical view puts the units' lines and buoys away and keeps
// the tactic camera's distance; a detour through the binocular view keeps
// what was saved, and coming back restores both.
TEST_F(GroupManagerTest, TheTacticalViewComesBackAsItWasLeft)
{
    Units u = Three();
    Gui::Hud& hud = *m_screen->getContext();
    // The third-person mode comes first because the camera's tactic policy, read further down, has
    // to be on top by then.
    hud.changeHud(Gui::Hud::kThirdPerson, nullptr);
    u[1]->SetPosition({40.0f, 0.0f, 60.0f});
    Click(u[1]);
    auto* pLines = NavalChilds::NavalLinesRenderer::findLinesRenderer(u[1]);
    ASSERT_TRUE(pLines);
    ASSERT_TRUE(pLines->isEnabled());
    WaypointLineRegistry::instance().setBuoyCount(u[1], 2);
    // Buoys put away stay in the registry and just lose their parent, so counting those with a
    // parent gives the number in the scene.
    const auto buoysShown = [&] {
        int n = 0;
        for (CAbstractInteractiveObject* pBuoy : WaypointLineRegistry::instance().getBuoys(u[1]))
            n += pBuoy->GetParent() != nullptr;
        return n;
    };
    ASSERT_EQ(buoysShown(), 2);
    auto* pTactic = dynamic_cast<CCameraPolicy_Tactic*>(m_camera->GetTopPolicy());
    ASSERT_TRUE(pTactic);
    // The distance and the direction are set to values of the test's own, so finding them again
    // later shows they were saved and not set up afresh.
    pTactic->m_fViewDistance = 321.0f;
    const float3 looking = Normalize(float3(1.0f, -1.0f, 0.0f));
    pTactic->Aim(looking);

    // The second mode is entered from the first and not from the tactical view, so that change has
    // no tactic camera to save and must not wipe what the first one kept.
    for (const int32_t nMode : {Gui::Hud::kFirstPerson, Gui::Hud::kBinocular}) {
        hud.changeHud(nMode, nullptr);
        EXPECT_FALSE(pLines->isEnabled()) << nMode;
        EXPECT_EQ(buoysShown(), 0) << nMode;
    }
    hud.changeHud(Gui::Hud::kThirdPerson, nullptr);
    EXPECT_TRUE(pLines->isEnabled());
    EXPECT_EQ(buoysShown(), 2);
    // The policy is asked for again because the one held above may have been replaced on the way.
    auto* pBack = dynamic_cast<CCameraPolicy_Tactic*>(m_camera->GetTopPolicy());
    ASSERT_TRUE(pBack);
    EXPECT_FLOAT_EQ(pBack->m_fViewDistance, 321.0f);
    // The length of the difference between two directions is near zero only if both agree, so one
    // number checks all three axes.
    EXPECT_NEAR(Length(pBack->vcDirection - looking), 0.0f, 1e-4f) << "the view looks where it looked";
    // The focused unit is the view's target again.
    const float3 target = pBack->m_target.GetWorldMatrix().Translation();
    EXPECT_NEAR(target.x, 40.0f, 1e-3f);
    EXPECT_NEAR(target.z, 60.0f, 1e-3f);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
}

// Coming to the tactical view with none saved (the camera followed a vessel
// from behind, looking level): the view starts over the focused unit, keeps
// the camera's heading and looks down on the sea from above it.
TEST_F(GroupManagerTest, AFreshTacticalViewLooksDownOnTheUnitFromAboveTheSea)
{
    Units u = Three();
    Gui::Hud& hud = *m_screen->getContext();
    hud.changeHud(Gui::Hud::kThirdPerson, nullptr);
    u[1]->SetPosition({40.0f, 0.0f, 60.0f});
    Click(u[1]);
    // Covers the tactic policy with another kind, so leaving the third-person mode finds no tactic
    // camera on top and has no view to save.
    m_camera->PushPolicy(new CCameraPolicy_FreeLockOn(0.0f), 0.0f);
    // The second direction looks slightly upwards. Copied as it is, it would point the new view at
    // the sky, so the downward tilt has to come from elsewhere.
    for (const float3& level : {float3(0.0f, 0.0f, 1.0f), float3(0.0f, 0.3f, 1.0f)}) {
        // The eye stands at x 30 and looks along z, so the heading has no x part. The direction
        // checks below rest on that.
        m_camera->SetLookAt({30.0f, 2.0f, 0.0f}, float3(30.0f, 2.0f, 0.0f) + level * 100.0f, {0.0f, 1.0f, 0.0f});
        hud.changeHud(Gui::Hud::kFirstPerson, nullptr);
        hud.changeHud(Gui::Hud::kThirdPerson, nullptr);
        auto* pFresh = dynamic_cast<CCameraPolicy_Tactic*>(m_camera->GetTopPolicy());
        ASSERT_TRUE(pFresh);
        // Run by hand so that the eye and the direction are worked out before they are read.
        pFresh->Update(*m_camera);
        const float3 d = pFresh->vcDirection;
        EXPECT_LT(d.y, -0.1f) << "looking down, from " << level.y;
        EXPECT_NEAR(d.x, 0.0f, 1e-4f) << "the camera's heading";
        EXPECT_GT(d.z, 0.0f);
        const float3 focus = pFresh->m_target.GetWorldMatrix().Translation();
        EXPECT_NEAR(focus.x, 40.0f, 1e-3f);
        EXPECT_NEAR(focus.z, 60.0f, 1e-3f);
        EXPECT_GE(pFresh->vcEye.y, pFresh->m_fMinEyeHeight);
        // The eye must also lie at the view's own distance from the unit, so raising it above the
        // sea may not simply stretch the line of sight.
        EXPECT_NEAR(Length(focus - pFresh->vcEye), pFresh->m_fViewDistance, 1e-2f);
        EXPECT_EQ(manager().getSelection(), Units{u[1]});
        // Puts the other policy back on top, so the second round also starts without a saved view.
        m_camera->PushPolicy(new CCameraPolicy_FreeLockOn(0.0f), 0.0f);
    }
}

} // namespace

namespace {


// Takes the gate's conditions one at a time and restores each before breaking the next, so every
// refusal has one possible cause. The count of log lines shows whether the order got through.
TEST_F(GroupOrdersTest, TheGateRefusesWithoutCursorScreenOrSelection)
{
    Units u = Three();
    Gui::Hud::clearMessageLog();
    manager().retreat();
    EXPECT_EQ(LogLines("I do not see anyone"), 0u) << "no selection";
    manager().selectAll();
    m_cursor->hide();
    manager().retreat();
    EXPECT_EQ(LogLines("I do not see anyone"), 0u) << "cursor hidden";
    m_cursor->show();
    m_groupsFramework.current = false;
    manager().retreat();
    EXPECT_EQ(LogLines("I do not see anyone"), 0u) << "another screen";
    m_groupsFramework.current = true;
    // Three units that see nobody say so once each.
    manager().retreat();
    // The count starts from the log cleared at the top, so 3 means that none of the refused orders
    // wrote a line.
    EXPECT_EQ(LogLines("I do not see anyone"), 3u);
}

// Retreat works as a switch: for a unit already retreating, a second press ends it and leaves the
// unit moving to a point.
TEST_F(GroupOrdersTest, ARetreatInProgressEndsAtTheSecondPress)
{
    Units u = Three();
    Click(u[0]);
    AI(u[0]).SetBehaviorNumber(NAI::BehaviorRetreat);
    manager().retreat();
    EXPECT_EQ(AI(u[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);
}

TEST_F(GroupOrdersTest, AColumnOfOneMakesItALeaderAndHandsItTheFocus)
{
    Units u = Three();
    Click(u[1]);
    m_script.calls.clear();
    CNavalObject* pLeader = manager().makeFormation(1, manager().getSelection());
    EXPECT_EQ(pLeader, u[1]);
    EXPECT_EQ(Gui::GroupManager::statusOf(u[1]), Gui::GroupManager::kLeader);
    // Cleared again so that the calls read below come from pressFormation and not from
    // makeFormation.
    m_script.calls.clear();
    manager().pressFormation(1);
    ASSERT_GE(m_script.calls.size(), 2u);
    // The focus is handed over by the call that leaves the camera alone, not by the setFocus() a
    // click on a leader uses.
    EXPECT_EQ(m_script.calls.back(), "run __focusedNaval_.grabTacticFocusWithoutCamera()");
    // With no units there is nobody to lead, and the result is null.
    EXPECT_EQ(manager().makeFormation(1, {}), nullptr);
}

TEST_F(GroupOrdersTest, RemovingTheLastWaypointKeepsTheOthersInOrder)
{
    Units u = Three();
    Click(u[0]);
    // The x values differ so that the two points left can be told apart and their order checked.
    for (float x : {100.0f, 200.0f, 300.0f})
        AI(u[0]).PushWaypoint(x, 50.0f);
    ASSERT_EQ(AI(u[0]).GetWayPointsCount(), 3u);
    manager().removeLastWaypoint();
    std::vector<float2> points;
    AI(u[0]).GetWaypoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 100.0f);
    EXPECT_FLOAT_EQ(points[1].x, 200.0f);
    manager().deleteAllWaypoints();
    EXPECT_EQ(AI(u[0]).GetWayPointsCount(), 0u);
}

TEST_F(GroupOrdersTest, LeadersComeFirstAndTheirMembersStayWithThem)
{
    Units u = Three();
    CNavalObject* pLeader = NAI::CNavalAI::MakeGroupWithFormation({u[0], u[1]}, nullptr, 1);
    ASSERT_TRUE(pLeader);
    Units leaders, others;
    // The units go in with the lone one first. The leader is listed for its group, u[2] stands
    // alone, and the leader's member appears in neither list.
    Gui::GroupManager::splitLeadersAndOthers({u[2], u[0], u[1]}, leaders, others);
    EXPECT_EQ(leaders, Units{pLeader});
    EXPECT_EQ(others, Units{u[2]});
}

// The translated text is used only if its conversions match the key's; otherwise the key itself
// comes back. The accepted text is later filled with a unit's name, and a format that asks for
// other arguments than it gets has undefined behaviour.
TEST(GroupOrders, ALossTextsTranslationMustKeepTheKeysConversions)
{
    const StringA key = "Radio destroyed on '%s'";
    EXPECT_EQ(Gui::GroupManager::checkedFormat(key, "Funk zerstört auf '%s'"), StringA("Funk zerstört auf '%s'"));
    EXPECT_EQ(Gui::GroupManager::checkedFormat(key, "%s %s"), key);
    // The doubled percent sign is a literal and does not count, which leaves %d, the wrong kind
    // for a name. The line above has one conversion too many, the line below none.
    EXPECT_EQ(Gui::GroupManager::checkedFormat(key, "100%% %d"), key);
    EXPECT_EQ(Gui::GroupManager::checkedFormat(key, "no name"), key);
}

TEST_F(GroupOrdersTest, ALostRadioIsReportedInTheLogAndOnScreen)
{
    Units u = Three();
    // The message log is cleared through a static call and is not tied to this test's objects, so
    // it is emptied before lines are counted.
    Gui::Hud::clearMessageLog();
    u[2]->signalRadioDestroyed.emit();
    EXPECT_EQ(LogLines("Radio destroyed on 'c'"), 1u);
    u[0]->signalRadarDestroyed.emit();
    EXPECT_EQ(LogLines("Radar destroyed on 'a'"), 1u);
}

} // namespace

namespace {

// Builds a shift matrix with the offset in the fourth row, the layout used with row vectors.
float4x4 Shifted(float3 t)
{
    float4x4 m = float4x4::Identity();
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

// The point under the screen's middle lies at (0, 10, 0); the eye decides
// the ray.
TEST(GroupMapOrders, OnlyARayGoingDownMeetsTheSea)
{
    const float4x4 inverse = Shifted({0.0f, 10.0f, 0.0f});
    // The ray runs from the eye through the point, here along (0, -10, 10). From a height of 20 it
    // reaches the sea after two such steps, so z is -10 + 20 = 10.
    const float3 down = Gui::GroupManager::seaPointUnder({50.0f, 50.0f}, inverse, {0.0f, 20.0f, -10.0f});
    EXPECT_NEAR(down.y, 0.0f, 1e-4f);
    EXPECT_NEAR(down.z, 10.0f, 1e-3f);
    struct Case {
        const char* what;
        float3 eye;
    };
    // Each eye gives a ray with no usable meeting point. The barely falling one drops 0.005 for
    // every 10 forward and would meet the sea some 20000 units away, so it is refused like a level
    // one. With the eye on the point there is no direction at all.
    for (const Case& c : {Case{"level", {0.0f, 10.0f, -10.0f}}, Case{"rising", {0.0f, 0.0f, -10.0f}},
                          Case{"barely down", {0.0f, 10.0f + 0.005f, -10.0f}}, Case{"eye on the point", {0.0f, 10.0f, 0.0f}}})
        EXPECT_EQ(Gui::GroupManager::seaPointUnder({50.0f, 50.0f}, inverse, c.eye).x, Gui::MapCommandSignals::kNoPoint)
            << c.what;
}

// A plain move order throws away old waypoints and sends the selected units to the point; with
// Ctrl held it adds the point to the route.
TEST_F(GroupOrdersTest, AMoveOrderSendsTheSelectionAndCtrlAddsAWaypoint)
{
    Units u = Three();
    ASSERT_TRUE(manager().getMapCommands());
    Gui::MapCommandSignals& commands = *manager().getMapCommands();
    s_control = true;
    Click(u[0]);
    Click(u[1]);
    // Ctrl was needed for the second click to add to the selection. It has to be let go before the
    // order, which would otherwise add a waypoint.
    s_control = false;
    // An old waypoint is planted on one unit so that the count of 0 below shows it was dropped.
    AI(u[0]).PushWaypoint(500.0f, 500.0f);
    commands.moveOrder.emit({100.0f, 200.0f});
    for (CNavalObject* p : {u[0], u[1]}) {
        EXPECT_EQ(AI(p).GetBehaviour(), NAI::BehaviorMoveToPoint) << p->GetName().c_str();
        EXPECT_EQ(AI(p).GetWayPointsCount(), 0u);
    }
    EXPECT_NE(AI(u[2]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "not selected";

    Click(u[2]);
    s_control = true;
    commands.moveOrder.emit({300.0f, 400.0f});
    std::vector<float2> points;
    AI(u[2]).GetWaypoints(points);
    // Stops the test here if no point was added, since back() on an empty vector is undefined.
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.back().x, 300.0f);
    EXPECT_FLOAT_EQ(points.back().y, 400.0f);
    EXPECT_EQ(AI(u[2]).GetBehaviour(), NAI::BehaviorWaypoints);
}

TEST_F(GroupOrdersTest, AnEditedRouteReplacesTheWaypoints)
{
    Units u = Three();
    ASSERT_TRUE(manager().getMapCommands());
    AI(u[0]).PushWaypoint(10.0f, 10.0f);
    // The old point at (10, 10) must be gone afterwards: two points with 100 first means replaced,
    // three would mean appended.
    manager().getMapCommands()->waypointsEdited.emit(u[0], {{100.0f, 0.0f}, {200.0f, 0.0f}});
    std::vector<float2> points;
    AI(u[0]).GetWaypoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 100.0f);
    EXPECT_EQ(AI(u[0]).GetBehaviour(), NAI::BehaviorWaypoints);
    // An empty route is a valid edit and clears the waypoints.
    manager().getMapCommands()->waypointsEdited.emit(u[0], {});
    EXPECT_EQ(AI(u[0]).GetWayPointsCount(), 0u);
}

} // namespace

namespace {

TEST_F(GroupOrdersTest, HoldingAllFireDropsTheTargets)
{
    Units u = Three();
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    Click(u[0]);
    AI(u[0]).AddAttackedEnemy(AI(u[0]).GetBehaviorParams(), pEnemy, NAI::AttackAll, false);
    ASSERT_EQ(AI(u[0]).GetAttackedObject(0), pEnemy);
    // The call is made directly while the cursor is hidden, to show that holding fire goes through
    // the same gate as the other orders.
    m_cursor->hide();
    manager().holdFire(0);
    EXPECT_EQ(AI(u[0]).GetAttackedObject(0), pEnemy) << "through the gate only";
    m_cursor->show();
    // The weapon row's right click is the way in.
    m_panel->m_weaponSlots[0].button->signalRButtonRelease.emit();
    EXPECT_EQ(AI(u[0]).GetAttackedObject(0), nullptr);
}

} // namespace

namespace {

TEST_F(GroupOrdersTest, IconClicksSelectAndAskForTheFocus)
{
    Units u = Three();
    Gui::MapCommandSignals& commands = *manager().getMapCommands();
    commands.iconLeftRelease.emit(u[2]);
    EXPECT_EQ(manager().getSelection(), Units{u[2]});
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    // An enemy's icon sends the same signal, but it has no button in the row, so the selection
    // stays with u[2].
    commands.iconLeftRelease.emit(pEnemy);
    EXPECT_EQ(manager().getSelection(), Units{u[2]}) << "no unit, no button";
    m_script.calls.clear();
    commands.iconDoubleClick.emit(u[0]);
    // The double click just leaves a request; the script hears of it when the manager thinks.
    manager().think();
    EXPECT_NE(std::find(m_script.calls.begin(), m_script.calls.end(), "set __focusedNaval_ a"), m_script.calls.end());
}

} // namespace

namespace {

// The static panel's buttons and the map outlive a manager that listened to
// them: once it is gone their signals reach nothing of it.
TEST_F(GroupOrdersTest, AGoneManagerLeavesNoListenerOnTheButtonsOrTheMap)
{
    // A second manager on the same panel, besides the fixture's own, so that it can be destroyed
    // while the buttons and the map live on.
    RefPtr<Gui::GroupManager> pGone(new Gui::GroupManager(m_pPanel));
    // Called even with no units, and the assert after it makes sure the manager is attached;
    // otherwise there would be no listeners to lose.
    pGone->setUnits({});
    ASSERT_TRUE(pGone->isAttached());
    Gui::MapCommandSignals* pCommands = pGone->getMapCommands();
    ASSERT_TRUE(pCommands);
    ASSERT_TRUE(m_panel->m_buttons[8]);
    // Counted while both managers listen. The numbers must fall by exactly one: no fall means a
    // listener was left behind, a larger one that the other manager's was removed too.
    const size_t nClickSlots = m_panel->m_buttons[8]->signalClick.size();
    const size_t nMoveSlots = pCommands->formationMove.size();
    const size_t nIconSlots = pCommands->iconLeftRelease.size();
    pGone.Reset();
    EXPECT_EQ(m_panel->m_buttons[8]->signalClick.size(), nClickSlots - 1);
    EXPECT_EQ(pCommands->formationMove.size(), nMoveSlots - 1);
    EXPECT_EQ(pCommands->iconLeftRelease.size(), nIconSlots - 1);
    // Under the address sanitiser these would reach freed memory.
    m_panel->m_buttons[8]->signalClick.emit();
    pCommands->formationMove.emit({10.0f, 10.0f});
}

} // namespace
