// How a vessel's AI spreads its enemies over a group and decides on a
// torpedo, and where the attack manoeuvre steers by the ship's kind, its
// weapon and the firing pause, with vessels placed by hand.
#include "NavalAIFixture.h"

#include "ai/CNavalControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using aitest::kPi;
using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

// Places vessels by hand, gives them weapons and enemies, and checks which target the AI hands to
// the weapons, whether it orders a torpedo, and where its attack manoeuvre steers. The first two
// tests fill an enemy list, call AssignTargets and read the result from the attack control. The
// other two skip the list and call AttackManoeuvre with a chosen enemy and weapon, then read the
// move behaviour, and in one test the target position too. Weapons, tables, ranges and timers are
// set before the call under test, since each check reads what that call left behind.
class TargetChoiceTest : public NavalAIFixture {
protected:
    void List(RecordingAI& ai, CAbstractInteractiveObject* pEnemy, float fPriority, NAI::AttackType eType)
    {
        // The flag is set through back(), so this relies on ListEnemy having just put the enemy at
        // the end of the list.
        ai.ListEnemy(pEnemy, fPriority, eType);
        ai.GetEnemyList().back().bRecognized = true;
    }
    PlacedVessel* Enemy(const char* pszType, const float3& vAt, float fHeading = 0.0f)
    {
        PlacedVessel* pEnemy = Ship(pszType, vAt, fHeading);
        pEnemy->SetRelation(RELATION_ENEMY);
        return pEnemy;
    }
    // The first target the ship's weapons were handed.
    static const CAbstract3DObject* HandedTo(RecordingAI& ai)
    {
        const auto& targets = ai.GetAttackControl()->GetBattleParams().targets;
        // An empty list gives null, so a ship left without a target fails the comparison instead
        // of reading past the end.
        return targets.empty() ? nullptr : targets[0].pTarget.Get();
    }
};

TEST_F(TargetChoiceTest, AGroupSharesAnEnemyOnlyWhileItsLeadIsWorthTheThousandEachRepeatCosts)
{
    // Leader and wingman side by side, two enemies as far from each.
    struct Case {
        // How far the second enemy's priority lies below the first's 49000. Once the leader has
        // taken the first, it is worth 48000 to the wingman: a gap of 900 leaves the other at
        // 48100, which wins, while 1100 leaves it at 47900, which loses.
        float fGap;
        bool bWingmanTakesTheOther;
    } kCases[] = {{900.0f, true}, {1100.0f, false}};
    float x = 0.0f;
    for (const Case& c : kCases) {
        PlacedVessel* pLead = Ship("Destroyer", {x - 100.0f, 0.0f, 0.0f});
        PlacedVessel* pWing = Ship("Destroyer", {x + 100.0f, 0.0f, 0.0f});
        for (PlacedVessel* pShip : {pLead, pWing}) {
            Arm(pShip, NAI::AttackLightGun, 50);
            AIOf(pShip).SetBattleBehavior(NAI::BattleAttackEnemy);
        }
        RecordingAI& lead = AIOf(pLead);
        lead.BecomeLeader();
        lead.AddChild(&AIOf(pWing));
        ASSERT_EQ(AIOf(pWing).GetLeader(), &lead);
        // Both enemies lie about 1005 from either ship, so distance cannot tip the choice and only
        // the listed priorities and the repeat cost decide.
        PlacedVessel* pFirst = Enemy("Trawler", {x, 0.0f, 1000.0f});
        PlacedVessel* pOther = Enemy("Trawler", {x, 0.0f, -1000.0f});
        // Only the leader's list is filled; the wingman's target has to come out of the leader's
        // AssignTargets.
        List(lead, pFirst, 49000.0f, NAI::AttackLightGun);
        List(lead, pOther, 49000.0f - c.fGap, NAI::AttackLightGun);
        lead.AssignTargets();
        EXPECT_EQ(HandedTo(lead), pFirst) << c.fGap;
        EXPECT_EQ(HandedTo(AIOf(pWing)), c.bWingmanTakesTheOther ? pOther : pFirst) << c.fGap;
        // The vessels of earlier cases stay in the world, so each case is set up 10000 further
        // along x.
        x += 10000.0f;
    }
}

TEST_F(TargetChoiceTest, ATorpedoIsOrderedOnlyAbeamWithinTwiceItsRangeAfterTheWaitAndNeverByABoat)
{
    struct Case {
        const char* pszOwn;
        // With a range of 1000 the limit is 2000: {1800, -700} is about 1931 away and passes,
        // {1900, 700} about 2025 and fails. {700, 1500} is near enough at about 1655, but its z
        // part exceeds its x part.
        float3 vEnemy;  // from the ship, which heads along +z
        // 78 becomes 81 and launches, 76 becomes 79 and does not.
        float fWait;    // before the step adds its 3 s
        bool bLaunch;
    } kCases[] = {
        {"Destroyer", {1500.0f, 0.0f, 0.0f}, 78.0f, true},
        {"Destroyer", {1800.0f, 0.0f, -700.0f}, 78.0f, true},
        {"Destroyer", {1900.0f, 0.0f, 700.0f}, 78.0f, false},   // beyond 2000
        {"Destroyer", {700.0f, 0.0f, 1500.0f}, 78.0f, false},   // more ahead than abeam
        {"Destroyer", {-1500.0f, 0.0f, 0.0f}, 76.0f, false},    // still waiting: 79
        {"TorpedoBoat", {1500.0f, 0.0f, 0.0f}, 78.0f, false},
    };
    float x = 0.0f;
    for (const Case& c : kCases) {
        const std::string sCase = std::string(c.pszOwn) + " at " + std::to_string(c.vEnemy.x) + ", " +
                                  std::to_string(c.vEnemy.z) + " after " + std::to_string(c.fWait);
        PlacedVessel* pShip = Ship(c.pszOwn, {x, 0.0f, 0.0f});
        Arm(pShip, NAI::AttackTorpedo, 4);
        RecordingAI& ai = AIOf(pShip);
        ai.SetBattleBehavior(NAI::BattleAttackEnemy);
        ai.InitAttackTables(0.3f);
        ai.SetOptimumAttackDistance(NAI::AttackTorpedo, 1000.0f);
        PlacedVessel* pEnemy = Enemy("Transport", float3{x, 0.0f, 0.0f} + c.vEnemy);
        List(ai, pEnemy, 49000.0f, NAI::AttackTorpedo);
        // Starting from zero shots, any count above zero afterwards must come from this
        // AssignTargets call.
        ai.GetAttackControl()->SetTorpedoShots(0);
        ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime = c.fWait;
        ai.AssignTargets();
        // The enemy is handed over as a target even where no torpedo may go, so a refusal below is
        // about the launch and not about a missing target.
        ASSERT_EQ(HandedTo(ai), pEnemy) << sCase;
        if (c.bLaunch) {
            EXPECT_GT(ai.GetAttackControl()->GetTorpedoShots(), 0) << sCase;
            EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, 0.0f) << sCase;
        } else {
            EXPECT_EQ(ai.GetAttackControl()->GetTorpedoShots(), 0) << sCase;
            // A refused launch keeps the time waited, step included; only a launch sets it back to
            // zero.
            EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, c.fWait + 3.0f) << sCase;
        }
        x += 10000.0f;
    }
}

TEST_F(TargetChoiceTest, TheApproachTakesTheSideAngleOfTheShipsKindAndWeapon)
{
    // The enemy 3000 ahead steams along +x: a side angle leads to its bow.
    struct Case {
        const char* pszOwn;
        NAI::AttackType eType;
        float fSide;
    } kCases[] = {
        {"Cruiser", NAI::AttackHeavyGun, kPi / 3.0f},   {"Destroyer", NAI::AttackLightGun, kPi / 3.0f},
        {"Transport", NAI::AttackHeavyGun, kPi / 4.0f}, {"Cruiser", NAI::AttackTorpedo, kPi / 3.0f},
        {"Destroyer", NAI::AttackTorpedo, kPi / 6.0f},  {"Trawler", NAI::AttackHeavyGun, 0.0f},
        {"Transport", NAI::AttackTorpedo, 0.0f},
    };
    float x = 0.0f;
    for (const Case& c : kCases) {
        const std::string sCase = std::string(c.pszOwn) + " with " + std::to_string(c.eType);
        PlacedVessel* pShip = Ship(c.pszOwn, {x, 0.0f, 0.0f});
        Arm(pShip, c.eType, 20);
        RecordingAI& ai = AIOf(pShip);
        ai.InitAttackTables(0.3f);
        ai.SetOptimumAttackDistance(c.eType, 1000.0f);
        PlacedVessel* pEnemy = Enemy("Trawler", {x, 0.0f, 3000.0f}, kPi / 2.0f);
        // Makes sure the enemy is still more than 1.2 engagement ranges off, so that the approach
        // is what gets tested and not a closer phase.
        ASSERT_LT(1.2f * ai.GetEngagementRange(c.eType, pEnemy->GetObjectType()), 3000.0f) << sCase;
        ai.AttackManoeuvre(pEnemy, c.eType);
        const float2 S = ai.GetTargetPos();
        // The point lies as far off as the enemy, 3000, but turned from its bearing by the side
        // angle towards +x. For kPi / 3 that is about 2598 across and 1500 ahead; for 0 it is the
        // enemy's own position. The y of the float2 holds the world z.
        EXPECT_NEAR(S.x - x, 3000.0f * std::sin(c.fSide), 1.0f) << sCase;
        EXPECT_NEAR(S.y, 3000.0f * std::cos(c.fSide), 1.0f) << sCase;
        EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), NAI::CNavalControl::kRoute) << sCase;
        x += 10000.0f;
    }
}

TEST_F(TargetChoiceTest, WhileTheGunsAimTheShipHoldsItsCourseInEveryPhase)
{
    // Far, at range, and close (a smaller ship closes in on a larger one).
    aitest::VesselSpec small;
    small.fBoundingRadius = 20.0f;
    PlacedVessel* pShip = AddShip(small, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    Arm(pShip, NAI::AttackHeavyGun, 20);
    RecordingAI& ai = AIOf(pShip);
    ai.InitAttackTables(0.3f);
    ai.SetOptimumAttackDistance(NAI::AttackHeavyGun, 1000.0f);
    PlacedVessel* pEnemy = Enemy("Destroyer", {0.0f, 0.0f, 3000.0f}, kPi / 2.0f);
    // Read after the optimum distance is set, so the two nearer cases scale with the range the AI
    // really uses.
    const float R = ai.GetEngagementRange(NAI::AttackHeavyGun, pEnemy->GetObjectType());
    struct Case {
        float fDistance;
        int32_t nMoving;
    } kCases[] = {{3000.0f, NAI::CNavalControl::kRoute},
                  {0.9f * R, NAI::CNavalControl::kRoute},
                  {0.3f * R, NAI::CNavalControl::kFollow}};
    for (const Case& c : kCases) {
        pEnemy->Place({0.0f, 0.0f, c.fDistance}, kPi / 2.0f, 0.0f);
        // A delay above zero stands for guns still aiming. Holding is checked first in each phase,
        // so the check after it also shows that the ship leaves the hold again.
        ai.GetAttackControl()->SetAimingDelay(0.5f);
        ai.AttackManoeuvre(pEnemy, NAI::AttackHeavyGun);
        EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), NAI::CNavalControl::kHold) << c.fDistance;
        // The pause over, the phase steers again.
        ai.GetAttackControl()->SetAimingDelay(0.0f);
        ai.AttackManoeuvre(pEnemy, NAI::AttackHeavyGun);
        EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), c.nMoving) << c.fDistance;
    }
}

} // namespace
