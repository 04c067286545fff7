// The naval AI object: what a vessel's AI holds from its construction, how
// it lets go of released objects, its tables, and the order of its
// per-frame step.
#include "NavalAIFixture.h"

#include "ai/CFilter.h"
#include "ai/CNavalControl.h"
#include "naval/CNavalComponent.h"
#include "naval/NavalKinds.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace aitest {
namespace {

using NAI::CNavalAI;

class NavalAITest : public NavalAIFixture {};

// Checks the state of an AI right after its vessel is built and that the AI ends with the vessel.
// Tests elsewhere lean on these defaults, for instance on the locked behaviour a new ship starts
// with.
TEST_F(NavalAITest, EveryVesselOwnsAnAIWithTheDefaultsAndTheProcessCountsThem)
{
    // The counter belongs to the process and may not be zero here, so the test compares with the
    // value it had before the two ships.
    const uint32_t dwBefore = CNavalAI::GetInstanceCount();
    PlacedVessel* pShip = Ship();
    PlacedVessel* pOther = Ship("TorpedoBoat", {200.0f, 0.0f, 0.0f});
    EXPECT_EQ(CNavalAI::GetInstanceCount(), dwBefore + 2);
    RecordingAI& ai = AIOf(pShip);
    EXPECT_EQ(AIOf(pOther).GetInstanceIndex(), ai.GetInstanceIndex() + 1);
    EXPECT_EQ(ai.GetNavalObject(), pShip);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorControlLocked);
    EXPECT_EQ(ai.GetInMindBehavior(), NAI::BehaviorStay);
    EXPECT_EQ(ai.GetStatus(), NAI::StatusCommon);
    EXPECT_EQ(ai.GetBattleBehavior(), NAI::BattleNone);
    EXPECT_EQ(ai.GetSearchlightBehavior(), NAI::SearchLightNone);
    EXPECT_TRUE(ai.IsEnabled());
    EXPECT_TRUE(ai.GetCommonControl()->IsEnabled()) << "the current control is active";
    EXPECT_EQ(ai.GetActiveControl(), ai.GetCommonControl());
    ASSERT_NE(ai.GetGroupControl(), nullptr) << "ready for the day it leads a group";
    // The active control follows the status: the group control while the ship leads, the common
    // one otherwise. The status is put back because the checks below describe a ship on its own.
    ai.SetStatus(NAI::StatusLeader);
    EXPECT_EQ(ai.GetActiveControl(), ai.GetGroupControl());
    ai.SetStatus(NAI::StatusCommon);
    EXPECT_EQ(static_cast<INavalAI&>(ai).GetFilter(), ai.GetTargetFilter());
    EXPECT_FALSE(ai.KeepsEnginesRunning()) << "locked, alone: the player's orders hold the engines";
    for (int32_t t = 0; t < 7; ++t) {
        EXPECT_EQ(ai.GetOptimumAttackDistance(t), 300.0f) << t;
        EXPECT_EQ(ai.GetOptimumAttackDistanceFactor(t), 1.0f) << t;
        for (int32_t k = 0; k < 26; ++k) {
            EXPECT_EQ(ai.GetAttackTypeValue(k, t), 0.0f);
            EXPECT_EQ(ai.GetAttackTypeDistanceFactor(k, t), 1.0f);
        }
    }
    // The expected defaults for near and far attack. They differ in two places, index 0 (light gun
    // near, heavy gun far) and index 5 (torpedo near, heavy gun far), so swapped tables would be
    // noticed.
    const NAI::AttackType near[] = {NAI::AttackLightGun, NAI::AttackTorpedo, NAI::AttackHeavyGun,
                                    NAI::AttackHeavyGun, NAI::AttackLightGun, NAI::AttackTorpedo,
                                    NAI::AttackTorpedo,  NAI::AttackFlakGun};
    const NAI::AttackType far[] = {NAI::AttackHeavyGun, NAI::AttackTorpedo, NAI::AttackHeavyGun, NAI::AttackHeavyGun,
                                   NAI::AttackLightGun, NAI::AttackHeavyGun, NAI::AttackTorpedo, NAI::AttackFlakGun};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ai.GetPriorityEntry(i, false), near[i]) << i;
        EXPECT_EQ(ai.GetPriorityEntry(i, true), far[i]) << i;
    }
    m_vessels.pop_back();
    EXPECT_EQ(CNavalAI::GetInstanceCount(), dwBefore + 1) << "the AI ends with its vessel";
}

// Two watch lists with the same rule: when one listed object is released the whole list is
// dropped, survivors included, and is left for a later look to fill again.
TEST_F(NavalAITest, AReleasedEnemyDropsTheWholeListForARebuildAndAReleasedTorpedoTheWatch)
{
    RecordingAI& ai = AIOf(Ship());
    PlacedVessel* pFirst = Ship("Transport", {500.0f, 0.0f, 0.0f});
    PlacedVessel* pSecond = Ship("Cruiser", {0.0f, 0.0f, 800.0f});
    ai.ListEnemy(pFirst, 2.0f, NAI::AttackTorpedo);
    ai.ListEnemy(pSecond, 1.0f, NAI::AttackHeavyGun);
    auto* pTorpedo = new StandIn(WorldTypeIds::kTorpedo, WorldObjectRegistry::kSea, RELATION_ENEMY);
    auto* pOtherTorpedo = new StandIn(WorldTypeIds::kTorpedo, WorldObjectRegistry::kSea, RELATION_ENEMY);
    ai.WatchTorpedo(pTorpedo);
    ai.WatchTorpedo(pOtherTorpedo);
    ASSERT_EQ(ai.GetEnemyList().size(), 2u);
    EXPECT_EQ(ai.GetCurrentTarget(), pFirst);
    // Index 2 is the cruiser. The current target was the transport, which still exists, yet it is
    // gone as well because the target comes from the list that was just dropped.
    m_vessels.erase(m_vessels.begin() + 2);
    EXPECT_TRUE(ai.GetEnemyList().empty());
    EXPECT_EQ(ai.GetEnemyFilterTimer(), 3.0f) << "the next battle step rebuilds the list";
    EXPECT_EQ(ai.GetCurrentTarget(), nullptr);
    // The loss of an enemy leaves the torpedo watch alone; the two lists are dropped
    // independently.
    EXPECT_EQ(ai.GetTorpedoList().size(), 2u);
    pOtherTorpedo->Release();
    EXPECT_TRUE(ai.GetTorpedoList().empty());
    // The survivors are not tied to the AI any more.
    pTorpedo->Release();
    m_vessels.erase(m_vessels.begin() + 1);
    EXPECT_TRUE(ai.GetEnemyList().empty());
}

// The cruiser is both the secondary target and the defended ship, so its single release has to
// clear two pointers.
TEST_F(NavalAITest, ReleasedTargetsOfTheBehaviourAndTheDefendedShipClearTheirPointers)
{
    RecordingAI& ai = AIOf(Ship());
    PlacedVessel* pTarget = Ship("Transport", {500.0f, 0.0f, 0.0f});
    PlacedVessel* pDefended = Ship("Cruiser", {0.0f, 0.0f, 800.0f});
    ai.SetParamTarget(0, pTarget);
    ai.SetParamTarget(1, pDefended);
    ai.SetDefendedTarget(pDefended);
    ai.SetBehaviorNumber(NAI::BehaviorDefend);
    EXPECT_EQ(ai.GetDefendedTarget(), pDefended);
    // Copies the current behaviour and its parameters to the ones in mind. The copied target
    // pointer must follow the object by itself, which the last check proves by releasing the
    // transport.
    ai.RememberBehavior();
    EXPECT_EQ(ai.GetInMindBehavior(), NAI::BehaviorDefend);
    EXPECT_EQ(ai.GetInMindParams().m_pTarget.Get(), pTarget);
    m_vessels.erase(m_vessels.begin() + 2);
    EXPECT_EQ(ai.GetDefendedTarget(), nullptr);
    EXPECT_EQ(ai.GetBehaviorParams().m_pSecondaryTarget.Get(), nullptr);
    m_vessels.erase(m_vessels.begin() + 1);
    EXPECT_EQ(ai.GetBehaviorParams().m_pTarget.Get(), nullptr);
    EXPECT_EQ(ai.GetInMindParams().m_pTarget.Get(), nullptr) << "the copy tracks the target too";
}

TEST_F(NavalAITest, TheFireDistanceOfARowIsItsEntryAndZeroForAnUnarmedShip)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    for (int32_t t : {1, 3, 5, 7})
        EXPECT_EQ(ai.GetMaxFireDistance(t), 0.0f) << "unarmed, type " << t;
    EXPECT_TRUE(ai.IsUnarmed());
    // A single light gun is enough to make the ship count as armed. Without it the zeros checked
    // above would hide whatever the table says.
    Arm(pShip, NAI::AttackLightGun, 10);
    EXPECT_FALSE(ai.IsUnarmed());
    const float table[] = {100.0f, 800.0f, 1200.0f, 4000.0f, 600.0f, 2500.0f, 50.0f};
    for (int32_t t = 0; t < 7; ++t)
        ai.SetMaximumFireDistance(t, table[t]);
    // Not every type answers with its own row. Type 1 gives 1200, the entry of row 2, and not its
    // own 800; type 7 gives 4000, the largest in the table. Types outside the range, 8 and -1,
    // give 0 and must not read past the table.
    const struct {
        int32_t eType;
        float fDistance;
    } cases[] = {{0, 100.0f},  {1, 1200.0f}, {2, 1200.0f}, {3, 4000.0f}, {5, 2500.0f},
                 {6, 50.0f},   {7, 4000.0f}, {8, 0.0f},    {-1, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(ai.GetMaxFireDistance(c.eType), c.fDistance) << "type " << c.eType;
    // With -5 in every row the largest entry is negative, and the answer for type 7 must still
    // stop at 0.
    for (int32_t t = 0; t < 7; ++t)
        ai.SetMaximumFireDistance(t, -5.0f);
    EXPECT_EQ(ai.GetMaxFireDistance(7), 0.0f) << "never below 0";
}

TEST_F(NavalAITest, AWeaponPreferenceWritesItsNavalTypesRowsAndRefusesOutsideTheTables)
{
    // Opened before the first call, so that the refusals can be counted at the end.
    testsupport::LogCapture log;
    RecordingAI& ai = AIOf(Ship());
    EXPECT_TRUE(ai.SetPriorWeaponForType(NAVAL_TYPE_CUTTER, NAI::AttackTorpedo));
    EXPECT_EQ(ai.GetPriorityEntry(NAVAL_TYPE_CUTTER, false), NAI::AttackTorpedo);
    // Goes through all 182 cells, so it proves not just that the cutter's cell, row 9, became 10
    // but that no other cell was touched.
    for (int32_t k = 0; k < 26; ++k)
        for (int32_t t = 0; t < 7; ++t)
            EXPECT_EQ(ai.GetAttackTypeValue(k, t), k == 9 && t == NAI::AttackTorpedo ? 10.0f : 0.0f)
                << "object type " << k << ", attack type " << t;
    EXPECT_TRUE(ai.SetPriorWeaponForType(NAVAL_TYPE_CRUISER, NAI::AttackRocket));
    // One naval type can stand for several object types: the cruiser's preference lands in three
    // rows.
    for (int32_t k : {1, 2, 3})
        EXPECT_EQ(ai.GetAttackTypeValue(k, NAI::AttackRocket), 10.0f) << k;
    EXPECT_TRUE(ai.SetPriorWeaponForType(7, NAI::AttackFlakGun)) << "the entry against aircraft";
    EXPECT_EQ(ai.GetPriorityEntry(7, false), NAI::AttackFlakGun);
    // Values just outside either end, 8 and -1, for the naval type and for the attack type, and
    // one far outside.
    const struct {
        int32_t eNaval, eAttack;
    } refused[] = {{8, 1}, {-1, 1}, {1, 8}, {1, -1}, {1000000, 3}};
    for (const auto& r : refused) {
        EXPECT_FALSE(ai.SetPriorWeaponForType(r.eNaval, r.eAttack)) << r.eNaval << ", " << r.eAttack;
        // The cast turns -1 into 4294967295, so on this path a negative index arrives as a huge
        // one and the upper bound has to catch it.
        EXPECT_FALSE(ai.SetPriorityTableEntry(static_cast<uint32_t>(r.eNaval), r.eAttack, true));
    }
    // Entry 1 is the cruiser's, set to rockets above. Two of the refused rows aimed at it, so a
    // write made before the check would show here.
    EXPECT_EQ(ai.GetPriorityEntry(1, false), NAI::AttackRocket) << "nothing written by a refusal";
    int nRefusals = 0;
    for (const std::string& sLine : log.Lines())
        nRefusals += sLine.find("refused") != std::string::npos;
    // Five rows with two calls each make ten refusals; the accepted calls before them must not
    // have logged the word.
    EXPECT_EQ(nRefusals, 10) << "each refusal is said";
}

// ---- the per-frame step ----

TEST_F(NavalAITest, ADisabledAIWatchesButNeverSteersOrFights)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    ai.SetBehaviorNumber(NAI::BehaviorStay);
    ai.SetBattleBehavior(NAI::BattleAttackEnemy);
    ai.Smoke(10.0f);
    ai.Enable(false);
    NAI::CNavalControl& control = *ai.GetCommonControl();
    // SetMaximumSpeed alone doesn't change the current limit; the control takes it over when it is
    // stepped. An unchanged current limit is therefore the sign that the step was skipped.
    control.SetMaximumSpeed(50.0f);
    const float fSpeedLimit = control.GetCurrMaximumSpeed();
    const float fFilterTimer = ai.GetTargetFilter()->GetFastTimer();
    Think(pShip);
    EXPECT_EQ(ai.Count("surroundings"), 1);
    EXPECT_NE(ai.GetTargetFilter()->GetFastTimer(), fFilterTimer) << "the filter looks";
    EXPECT_LT(ai.GetSmokingTimer(), 10.0f) << "the smoke screen runs";
    EXPECT_EQ(ai.Count("battle") + ai.Count("torpedoes") + ai.Count("handler 2"), 0);
    EXPECT_EQ(control.GetCurrMaximumSpeed(), fSpeedLimit) << "the control is not stepped";
    ai.Enable(true);
    Think(pShip);
    // The behaviour's handler comes last in the frame, after the battle and torpedo steps. The
    // counts of 1 below cover both frames, so the disabled one added nothing.
    EXPECT_EQ(ai.steps.back(), "handler 2");
    EXPECT_EQ(ai.Count("battle"), 1);
    EXPECT_EQ(ai.Count("torpedoes"), 1);
    EXPECT_NE(control.GetCurrMaximumSpeed(), fSpeedLimit);
    // The surroundings are judged once a second.
    Think(pShip, 0.5f);
    // 0.5 and 0.4 seconds leave the second unfinished, and the further 0.2 completes it. The first
    // judgement was made in the very first frame, without a wait.
    Think(pShip, 0.4f);
    EXPECT_EQ(ai.Count("surroundings"), 1);
    Think(pShip, 0.2f);
    EXPECT_EQ(ai.Count("surroundings"), 2);
}

TEST_F(NavalAITest, ALockedShipSkipsItsControlUnlessItLeadsAndLedShipsRunNoHandler)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    NAI::CNavalBaseControl& group = *ai.GetGroupControl();
    NAI::CNavalControl& common = *ai.GetCommonControl();
    pShip->SetMaxPhysicalSpeed(20.0f);
    // Raised by one in each case, from 2 to 6, so a control that shows the present limit was
    // stepped in this case and not in an earlier one. The values stay well below the ship's
    // physical 20.
    float fLimit = 1.0f;
    const struct {
        NAI::NavalAIStatus eStatus;
        int32_t eBehavior;
        bool bCommonStepped, bGroupStepped;
        const char* pszHandler;
    } cases[] = {
        {NAI::StatusCommon, NAI::BehaviorControlLocked, false, false, "handler 1"},
        {NAI::StatusChild, NAI::BehaviorControlLocked, false, false, "handler 1"},
        {NAI::StatusLeader, NAI::BehaviorControlLocked, false, true, "handler 1"},
        {NAI::StatusChild, NAI::BehaviorLedByLeader, true, false, nullptr},
        {NAI::StatusCommon, NAI::BehaviorWaypoints, true, false, "handler 3"},
    };
    for (const auto& c : cases) {
        ai.SetStatus(c.eStatus);
        ai.SetBehaviorNumber(c.eBehavior);
        // Forgets the steps of the previous case; the same handler name occurs in several rows.
        ai.steps.clear();
        // A stepped control takes this limit as its current one.
        fLimit += 1.0f;
        common.SetMaximumSpeed(fLimit);
        group.SetMaximumSpeed(fLimit);
        Think(pShip);
        EXPECT_EQ(common.GetCurrMaximumSpeed() == fLimit, c.bCommonStepped) << c.eStatus << "/" << c.eBehavior;
        EXPECT_EQ(group.GetCurrMaximumSpeed() == fLimit, c.bGroupStepped) << c.eStatus << "/" << c.eBehavior;
        EXPECT_EQ(ai.Count("retreat"), 0);
        // Counts handlers of whatever number, since looking for the expected name alone would miss
        // a second, wrong one. A null name in the table means that none may run.
        int nHandlers = 0;
        for (const std::string& sStep : ai.steps)
            nHandlers += sStep.rfind("handler", 0) == 0;
        EXPECT_EQ(nHandlers, c.pszHandler ? 1 : 0) << c.eStatus << "/" << c.eBehavior;
        if (c.pszHandler) {
            EXPECT_EQ(ai.Count(c.pszHandler), 1) << c.eStatus << "/" << c.eBehavior;
        }
    }
}

TEST_F(NavalAITest, ACrippledPlayerShipWithoutRadioRetreats)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    ai.SetBehaviorNumber(NAI::BehaviorStay);
    pShip->SetPlayerControllable(true);
    // A fifth of 400 is 80, so 70 is low enough to retreat and the 90 used later is not. The
    // working radio is what still holds the ship back here.
    pShip->SetHP(70.0f, 400.0f);
    Think(pShip);
    EXPECT_EQ(ai.Count("retreat"), 0) << "its radio still works";
    pShip->EnableRadio(false);
    Think(pShip);
    EXPECT_EQ(ai.Count("retreat"), 1);
    pShip->SetHP(90.0f, 400.0f);
    Think(pShip);
    // The steps are not cleared between the frames, so the count staying at 1 means that this
    // frame added no retreat.
    EXPECT_EQ(ai.Count("retreat"), 1) << "above a fifth of its hit points it holds on";
}

TEST_F(NavalAITest, TheNoEnemiesSignalIsRaisedOnceForTheProcessWhenTheLastSeenEnemyIsGone)
{
    PlacedVessel* pFirst = Ship();
    PlacedVessel* pSecond = Ship("Cruiser", {300.0f, 0.0f, 0.0f});
    int nSignals = 0;
    // The signal is shared by the whole process and outlives this test, while the function
    // connected to it uses a local counter. It has to be disconnected before the test returns.
    sigc::connection conn = CNavalAI::NoEnemiesSignal().connect([&] { ++nSignals; });
    auto* pEnemy = new StandIn(WorldTypeIds::kNaval, WorldObjectRegistry::kSea, RELATION_ENEMY, 4);
    m_pRoot->AttachChild(pEnemy);
    for (int i = 0; i < 3; ++i) {
        // Both AIs look at the enemy before its release and both look again afterwards. Two of
        // them notice the loss, and still one signal may come out.
        Think(pFirst);
        AIOf(pSecond).Update(0.3f);
    }
    EXPECT_EQ(nSignals, 0);
    pEnemy->Release();
    for (int i = 0; i < 3; ++i) {
        Think(pFirst);
        AIOf(pSecond).Update(0.3f);
    }
    EXPECT_EQ(nSignals, 1);
    conn.disconnect();
}

TEST_F(NavalAITest, TheDamageAlarmSoundsOncePerCrossingAndNeverWithoutACriticalShare)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    int nAlarms = 0;
    ai.m_signalDamage.connect([&] { ++nAlarms; });
    // With a critical share of 0.5 the line lies at 200 of 400 points. 150 sounds the alarm, 100
    // stays silent because it has sounded already, 250 arms it again and 199 sounds it a second
    // time. With a share of 0 even a ship at 0 points gives no alarm.
    const struct {
        float fCritical, fHP;
        int nAlarms;
    } steps[] = {
        {0.0f, 0.0f, 0},   {0.0f, 400.0f, 0}, {0.5f, 300.0f, 0}, {0.5f, 150.0f, 1},
        {0.5f, 100.0f, 1}, {0.5f, 200.0f, 1}, {0.5f, 250.0f, 1}, {0.5f, 199.0f, 2},
    };
    for (const auto& s : steps) {
        ai.SetCriticalHP(s.fCritical);
        pShip->SetHP(s.fHP, 400.0f);
        Think(pShip);
        EXPECT_EQ(nAlarms, s.nAlarms) << "critical " << s.fCritical << ", hit points " << s.fHP;
    }
}

TEST_F(NavalAITest, TheRepairSharesFollowTheWorstDamageAndFireOrFloodingTakeAll)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    pShip->SetRepairPriority(0);
    // A copy, not a reference, because the frame that follows might change the settings it is
    // compared with.
    const NavalRepairSettings before = pShip->GetRepairSettings();
    Think(pShip);
    EXPECT_EQ(pShip->GetRepairSettings().m_fMashineRepairProc, before.m_fMashineRepairProc) << "nothing to mend";
    const auto machines = NavalKind::FromCode(NavalKind::kMachineSection);
    const float fMachineHP = pShip->GetComponentsAverageMaxHP(machines);
    ASSERT_GT(fMachineHP, 0.0f);
    // The shares go by the missing parts: hull 0.75 and machines 0.5 lack 0.25 and 0.5, together
    // 0.75, which gives a third and two thirds. In the last row the flooding hands the hull the
    // whole crew although the machines are the more damaged.
    const struct {
        float fHull, fMachine, fFlooding;
        float fHullShare, fFireShare, fMachineShare;
    } cases[] = {
        {0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f},
        {0.75f, 0.5f, 0.0f, 1.0f / 3.0f, 0.0f, 2.0f / 3.0f},
        {0.9f, 0.5f, 0.8f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        pShip->SetHP(400.0f * c.fHull, 400.0f);
        // Every section gets the same maximum, the average taken before any damage, so the average
        // state of the machines is exactly the fraction in the table.
        for (uint32_t i = 0; i < pShip->CountComponents(machines); ++i) {
            auto* pSection = static_cast<CAbstractInteractiveObject*>(pShip->GetComponent(machines, i));
            pSection->SetHP(fMachineHP * c.fMachine, fMachineHP);
        }
        // Flooding is set as added mass relative to the ship's initial mass: 0.8 means water of
        // four fifths of that mass.
        pShip->SetMassOffset(c.fFlooding * pShip->GetInitialMass());
        Think(pShip);
        const NavalRepairSettings& s = pShip->GetRepairSettings();
        EXPECT_NEAR(s.m_fHullRepairProc, c.fHullShare, 1e-5f) << c.fHull << "/" << c.fMachine << "/" << c.fFlooding;
        EXPECT_NEAR(s.m_fFireRepairProc, c.fFireShare, 1e-5f);
        EXPECT_NEAR(s.m_fMashineRepairProc, c.fMachineShare, 1e-5f);
    }
    // A player's ship keeps its crew's choice unless it asked the AI to share.
    pShip->SetPlayerControllable(true);
    // Priority 1 on a player's ship is the crew's own choice, so the 0.6 must stand although the
    // flooding of the last row is still there.
    pShip->SetRepairPriority(1);
    Think(pShip);
    EXPECT_FLOAT_EQ(pShip->GetRepairShare(1), 0.6f);
    // With priority 3 the AI shares out the repairs again, and the same flooding now moves
    // everything to the hull, share 0.
    pShip->SetRepairPriority(3);
    Think(pShip);
    EXPECT_FLOAT_EQ(pShip->GetRepairShare(0), 1.0f) << "the flooding claims the hull";
    (void)ai;
}

} // namespace
} // namespace aitest
