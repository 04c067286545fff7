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

class BattleStepTest : public NavalAIFixture {
protected:
    void List(RecordingAI& ai, CAbstractInteractiveObject* pEnemy, float fPriority, NAI::AttackType eType)
    {
        ai.ListEnemy(pEnemy, fPriority, eType);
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
    ai.AssignTargets();
    EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, 81.0f);
    ai.AssignTargets();
    EXPECT_EQ(ai.GetBehaviorParams().m_fTorpedoLaunchWaitingTime, 81.0f);
}

TEST_F(BattleStepTest, TheAttackTablesComeFromTheWeaponsAndKeepWhatAScriptSet)
{
    PlacedVessel* pShip = Ship("TorpedoBoat", {0.0f, 0.0f, 0.0f});
    RecordingAI& ai = AIOf(pShip);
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
    ASSERT_TRUE(filter.IsVisible(pTransport));
    ai.AssignOrderedTargets(0.3f);
    EXPECT_TRUE(Handed(ai).empty()) << "seen, not yet recognised";
    EXPECT_EQ(ai.GetLastRecognizedObject(), nullptr);
    do
        filter.Update(0.2f);
    while (filter.GetFastTimer() != 0.0f);
    ASSERT_TRUE(filter.IsRecognizedObject(pTransport)) << "two seconds in sight within 500";
    EXPECT_EQ(ai.GetLastRecognizedObject(), pTransport);
    EXPECT_EQ(nSignals, 1);
    ai.AssignOrderedTargets(0.3f);
    const std::vector<const CAbstract3DObject*> expected{pTransport};
    EXPECT_EQ(Handed(ai), expected);
}

} // namespace
