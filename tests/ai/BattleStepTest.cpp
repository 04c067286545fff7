// The battle step of a vessel's AI: how the enemies it lists are spread
// over the ship's weapons, and its attack tables from the weapons it has.
#include "NavalAIFixture.h"

#include "ai/CFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

// Checks how a vessel's AI rates the enemies around it and which of them it hands to its weapons.
// Some tests update the filter, rebuild the enemy list under a chosen battle behaviour and read
// the entries and their priorities. Others list enemies by hand or order one, run the assignment
// and read what the recording AI was handed, compared by pointer and order. The filter has to be
// updated before a rebuild, since the list depends on what it has seen and recognised.
class BattleStepTest : public NavalAIFixture {
protected:
    void List(RecordingAI& ai, CAbstractInteractiveObject* pEnemy, float fPriority, NAI::AttackType eType)
    {
        ai.ListEnemy(pEnemy, fPriority, eType);
        // ListEnemy is taken to append, so back() is the entry just made. It is marked recognised
        // by hand because the test that uses List runs no filter pass itself.
        ai.GetEnemyList().back().bRecognized = true;
    }
    static std::vector<const CAbstract3DObject*> Handed(const RecordingAI& ai)
    {
        std::vector<const CAbstract3DObject*> out;
        for (const NAI::STargetInfo& info : ai.GetHandedTargets())
            out.push_back(info.pTarget.Get());
        return out;
    }
};

TEST_F(BattleStepTest, ALoneShipTakesEachEnemyOnceAndNeverOneBeyondItsGuns)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    Arm(pShip, NAI::AttackLightGun, 50);
    Arm(pShip, NAI::AttackLightGun, 50);
    RecordingAI& ai = AIOf(pShip);
    ai.SetBattleBehavior(NAI::BattleAttackEnemy);
    PlacedVessel* pNear = Ship("Trawler", {0.0f, 0.0f, 1000.0f});
    PlacedVessel* pFar = Ship("Trawler", {1500.0f, 0.0f, 1500.0f});
    PlacedVessel* pBeyond = Ship("Cruiser", {-5000.0f, 0.0f, 0.0f});
    // Enemies: a friendly hull would stand in its own line of fire.
    for (PlacedVessel* pEnemy : {pNear, pFar, pBeyond})
        pEnemy->SetRelation(RELATION_ENEMY);
    // The ship out of reach has by far the highest priority and is listed first, yet it is not
    // handed over. The other two are listed in the reverse of their priorities, 48000 before
    // 49000, and come out with 49000 first.
    List(ai, pBeyond, 200000.0f, NAI::AttackLightGun);
    List(ai, pFar, 48000.0f, NAI::AttackLightGun);
    List(ai, pNear, 49000.0f, NAI::AttackLightGun);
    ai.AssignTargets();
    const std::vector<const CAbstract3DObject*> expected{pNear, pFar};
    EXPECT_EQ(Handed(ai), expected);
    // Modes: 1 in an AttackEnemy battle, 2 above 60000.
    for (const NAI::STargetInfo& info : ai.GetHandedTargets())
        EXPECT_EQ(info.m_eAttackPriority, 1);

    // The torpedo waits: three more seconds for every rebuild up to 80.
    ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime = 78.0f;
    // 78 is below 80, so this rebuild adds 3 and gives 81; the next finds 81 already past 80 and
    // adds nothing. The limit is tested before the addition, so the wait can end above 80.
    ai.AssignTargets();
    EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, 81.0f);
    ai.AssignTargets();
    EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, 81.0f);
}

TEST_F(BattleStepTest, TheAttackTablesComeFromTheWeaponsAndKeepWhatAScriptSet)
{
    PlacedVessel* pShip = Ship("TorpedoBoat", {0.0f, 0.0f, 0.0f});
    RecordingAI& ai = AIOf(pShip);
    // The script's value is set before the tables are filled, since the point is that the filling
    // spares it: 12 stays for the light guns while the flak entry of the same row reads 3.
    ai.SetAttackTypeValue(9, NAI::AttackLightGun, 12.0f);
    ai.InitAttackTables(0.3f);
    EXPECT_FALSE(ai.AreAttackTablesReady()) << "no weapon reaches past 300 yet";
    EXPECT_EQ(ai.GetAttackTypeValue(9, NAI::AttackLightGun), 12.0f) << "a script's value stays";
    EXPECT_EQ(ai.GetAttackTypeValue(9, NAI::AttackFlakGun), 3.0f);
    EXPECT_EQ(ai.GetAttackTypeValue(3, NAI::AttackTorpedo), 4.0f);
    EXPECT_EQ(ai.GetAttackTypeValue(11, NAI::AttackHeavyGun), 1.0f);
    EXPECT_EQ(ai.GetAttackTypeDistanceFactor(9, NAI::AttackLightGun), 0.7f);
    EXPECT_EQ(ai.GetAttackTypeDistanceFactor(3, NAI::AttackRocket), 1.5f);
    EXPECT_EQ(ai.GetOptimumAttackDistance(NAI::AttackBomb), 0.0f);
}

TEST_F(BattleStepTest, ATorpedoBoatsOrderedTargetReachesItsWeaponsOnceItsFilterRecognisedIt)
{
    PlacedVessel* pBoat = Ship("TorpedoBoat", {0.0f, 0.0f, 0.0f});
    Arm(pBoat, NAI::AttackTorpedo, 4);
    RecordingAI& ai = AIOf(pBoat);
    PlacedVessel* pTransport = Ship("Transport", {0.0f, 0.0f, 400.0f});
    pTransport->SetRelation(RELATION_ENEMY);
    int nSignals = 0;
    ai.m_signalObjectRecognize.connect([&] { ++nSignals; });
    ASSERT_TRUE(ai.AddAttackedEnemy(ai.GetBehaviorParams(), pTransport, NAI::AttackTorpedo, true));
    NAI::CFilter& filter = *ai.GetTargetFilter();
    // The first pass sees the transport, which the boat's side now knows,
    // but a torpedo boat fires at nothing it has not recognised.
    filter.Update(0.2f);
    // Sight is asserted first, so that the empty handover below cannot be put down to the boat not
    // seeing the transport.
    ASSERT_TRUE(filter.IsVisible(pTransport));
    ai.AssignOrderedTargets(0.3f);
    EXPECT_TRUE(Handed(ai).empty()) << "seen, not yet recognised";
    EXPECT_EQ(ai.GetLastRecognizedObject(), nullptr);
    // Stepping goes on until the fast timer reads exactly zero, so the filter has to reset it to
    // 0.0f at the end of a pass; a carried-over remainder would keep the loop running. The do form
    // steps at least once even if the timer already stands at zero.
    do
        filter.Update(0.2f);
    while (filter.GetFastTimer() != 0.0f);
    ASSERT_TRUE(filter.IsRecognizedObject(pTransport)) << "two seconds in sight within 500";
    EXPECT_EQ(ai.GetLastRecognizedObject(), pTransport);
    EXPECT_EQ(nSignals, 1);
    // The same call that handed over nothing before now passes the transport on, without the order
    // being given again.
    ai.AssignOrderedTargets(0.3f);
    const std::vector<const CAbstract3DObject*> expected{pTransport};
    EXPECT_EQ(Handed(ai), expected);
}

TEST_F(BattleStepTest, TheEnemyListRatesEachEnemyByTheBattleBehaviourAndWhatTheEnemyDid)
{
    enum Role { kNoRole, kPrior, kOwnAttacker, kDefendedAttacker };
    using NAI::BattleAttackEnemy, NAI::BattleAttackTarget, NAI::BattleDefendNaval, NAI::BattleReturnAttack;
    // Priority -1: the enemy is left out of the list.
    const struct {
        const char* pszCase;
        const char* pszOwn;
        const char* pszEnemy;
        // 900 and 1000 bracket the cruiser's bonus against a destroyer: 50000 - 900 + 1000 = 50100
        // inside the limit, but plain 50000 - 1000 = 49000 at exactly 1000, so the limit itself is
        // outside.
        float fDistance;
        NAI::AIBattleBehavior eBattle;
        // In a free battle the order lifts the defended ship's attacker from 53000 to 90000. In a
        // defence it keeps other enemies in the list at 0, where without it they are left out.
        bool bDefendOrder;
        Role eRole;
        // A free attack starts from 50000 less the distance, 49000 at 1000, and adds to it: 10000
        // for the prior target, 4000 for the defended ship's attacker, 3000 for the own attacker,
        // 1000 for a cruiser facing a cruiser. A torpedo boat facing a bigger ship loses 800. The
        // 150000, 90000 and 80000 of the focused cases lie well above these sums.
        float fPriority;
    } cases[] = {
        {"free: 50000 less the distance", "Destroyer", "Destroyer", 1000.0f, BattleAttackEnemy, false, kNoRole, 49000.0f},
        {"a torpedo boat against a bigger ship", "TorpedoBoat", "Destroyer", 1000.0f, BattleAttackEnemy, false, kNoRole,
         48200.0f},
        {"a torpedo boat against a torpedo boat", "TorpedoBoat", "TorpedoBoat", 1000.0f, BattleAttackEnemy, false, kNoRole,
         49000.0f},
        {"a cruiser against a cruiser", "Cruiser", "Cruiser", 1000.0f, BattleAttackEnemy, false, kNoRole, 50000.0f},
        {"a cruiser against a destroyer within 1000", "Cruiser", "Destroyer", 900.0f, BattleAttackEnemy, false, kNoRole,
         50100.0f},
        {"a cruiser against a destroyer at 1000", "Cruiser", "Destroyer", 1000.0f, BattleAttackEnemy, false, kNoRole,
         49000.0f},
        {"free: the prior target", "Destroyer", "Destroyer", 1000.0f, BattleAttackEnemy, false, kPrior, 59000.0f},
        {"free: the defended ship's attacker", "Destroyer", "Destroyer", 1000.0f, BattleAttackEnemy, false,
         kDefendedAttacker, 53000.0f},
        {"free under a defend order: the defended ship's attacker", "Destroyer", "Destroyer", 1000.0f,
         BattleAttackEnemy, true, kDefendedAttacker, 90000.0f},
        {"free: the own attacker", "Destroyer", "Destroyer", 1000.0f, BattleAttackEnemy, false, kOwnAttacker, 52000.0f},
        {"attack target: the target", "Destroyer", "Destroyer", 1000.0f, BattleAttackTarget, false, kPrior, 150000.0f},
        {"attack target: any other", "Destroyer", "Destroyer", 1000.0f, BattleAttackTarget, false, kNoRole, -1.0f},
        {"defence: the defended ship's attacker", "Destroyer", "Destroyer", 1000.0f, BattleDefendNaval, false,
         kDefendedAttacker, 90000.0f},
        {"defence: any other", "Destroyer", "Destroyer", 1000.0f, BattleDefendNaval, false, kNoRole, -1.0f},
        {"defence under a defend order: any other at 0", "Destroyer", "Destroyer", 1000.0f, BattleDefendNaval, true,
         kNoRole, 0.0f},
        {"return fire: the own attacker", "Destroyer", "Destroyer", 1000.0f, BattleReturnAttack, false, kOwnAttacker,
         80000.0f},
        {"return fire: any other", "Destroyer", "Destroyer", 1000.0f, BattleReturnAttack, false, kNoRole, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The last case's ships go first, so that its enemy cannot turn up in this case's list and
        // upset the count of one.
        m_vessels.clear();
        PlacedVessel* pShip = Ship(c.pszOwn, {0.0f, 0.0f, 0.0f});
        PlacedVessel* pFriend = Ship("Transport", {0.0f, 0.0f, -500.0f});
        PlacedVessel* pEnemy = Ship(c.pszEnemy, {0.0f, 0.0f, c.fDistance});
        pEnemy->SetRelation(RELATION_ENEMY);
        RecordingAI& ai = AIOf(pShip);
        ai.SetBattleBehavior(c.eBattle);
        if (c.bDefendOrder)
            ai.SetBehaviorNumber(NAI::BehaviorDefend);
        ai.SetDefendedTarget(pFriend);
        if (c.eRole == kPrior)
            ai.GetBattleParams().m_pPriorTarget.Reset(pEnemy);
        else if (c.eBattle == BattleAttackTarget)
            ai.GetBattleParams().m_pPriorTarget.Reset(pFriend); // the target is another ship
        if (c.eRole == kOwnAttacker)
            pShip->SetLastAttacker(pEnemy);
        if (c.eRole == kDefendedAttacker)
            pFriend->SetLastAttacker(pEnemy);
        ai.GetTargetFilter()->Update(0.2f);
        ai.BuildEnemyList();
        const auto& list = ai.GetEnemyList();
        // Zero is a real priority and such an enemy is listed, so only a negative value stands for
        // an empty list.
        if (c.fPriority < 0.0f) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Get(), pEnemy);
        EXPECT_FLOAT_EQ(list[0].m_fPrioritet, c.fPriority);
        EXPECT_EQ(ai.GetBattleBehavior(), c.eBattle);
    }
}

TEST_F(BattleStepTest, AnAttackOnATargetFallsBackToAFreeAttackAtTheRebuildAfterTheTargetDies)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    PlacedVessel* pTarget = Ship("Destroyer", {0.0f, 0.0f, 1000.0f});
    PlacedVessel* pOther = Ship("Trawler", {2000.0f, 0.0f, 0.0f});
    for (PlacedVessel* p : {pTarget, pOther})
        p->SetRelation(RELATION_ENEMY);
    RecordingAI& ai = AIOf(pShip);
    ai.SetBattleBehavior(NAI::BattleAttackTarget);
    ai.GetBattleParams().m_pPriorTarget.Reset(pTarget);
    NAI::CFilter& filter = *ai.GetTargetFilter();
    filter.Update(0.2f);
    ai.BuildEnemyList();
    // The other enemy is in place too, so a list of one shows that it is left out while the target
    // lives.
    ASSERT_EQ(ai.GetEnemyList().size(), 1u);
    ASSERT_EQ(ai.GetEnemyList()[0].Get(), pTarget);

    pTarget->SetDead(true);
    do
        filter.Update(0.2f);
    while (filter.GetFastTimer() != 0.0f);
    // One rebuild does the whole fallback: it clears the prior target, switches to a free attack
    // and already lists the other ship, at 50000 - 2000 = 48000.
    ai.BuildEnemyList();
    EXPECT_EQ(ai.GetBattleBehavior(), NAI::BattleAttackEnemy);
    EXPECT_EQ(ai.GetBattleParams().m_pPriorTarget.Get(), nullptr);
    ASSERT_EQ(ai.GetEnemyList().size(), 1u);
    EXPECT_EQ(ai.GetEnemyList()[0].Get(), pOther);
    EXPECT_FLOAT_EQ(ai.GetEnemyList()[0].m_fPrioritet, 48000.0f);
}

TEST_F(BattleStepTest, AnUnrecognisedEnemyIsListedForTheHeavyGunsAndOnlyWhileTheRadioWorks)
{
    const struct {
        const char* pszCase;
        bool bRecognised;
        bool bRadio;
        bool bListed;
        NAI::AttackType eType;
    } cases[] = {
        {"recognised: the light guns it was chosen for", true, true, true, NAI::AttackLightGun},
        {"unrecognised: the heavy guns instead", false, true, true, NAI::AttackHeavyGun},
        {"recognised, without a radio", true, false, true, NAI::AttackLightGun},
        {"unrecognised, without a radio: left out", false, false, false, NAI::AttackNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        m_vessels.clear();
        PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
        PlacedVessel* pEnemy = Ship("TorpedoBoat", {0.0f, 0.0f, 1000.0f});
        pEnemy->SetRelation(RELATION_ENEMY);
        pShip->EnableRadio(c.bRadio);
        RecordingAI& ai = AIOf(pShip);
        ai.SetBattleBehavior(NAI::BattleAttackEnemy);
        // The light guns are entered for this enemy's type under both values of the flag, so they
        // are the choice whichever entry is looked up, and the heavy guns in the second case come
        // from the missing recognition.
        for (bool bFar : {false, true})
            ASSERT_TRUE(ai.SetPriorityTableEntry(uint32_t(pEnemy->GetNavalType()), NAI::AttackLightGun, bFar));
        NAI::CFilter& filter = *ai.GetTargetFilter();
        // Recognised at first sight, or never.
        filter.SetRecognizeParams({c.bRecognised ? 2000.0f : 0.0f, 0.0f});
        filter.Update(0.2f);
        ASSERT_EQ(filter.IsRecognizedObject(pEnemy), c.bRecognised);
        ai.BuildEnemyList();
        const auto& list = ai.GetEnemyList();
        ASSERT_EQ(list.size(), c.bListed ? 1u : 0u);
        if (!c.bListed)
            continue;
        EXPECT_EQ(list[0].m_ePriorWeaponToAttack, c.eType);
        EXPECT_EQ(list[0].bRecognized, c.bRecognised);
    }
}

} // namespace
