// The handlers in which a ship fights for or beside another: when an
// ordered attack is given up, the protection run's choice of threat and its
// shadowing, the circling of a defended ship, and a player's ship under the
// AI's hand. Vessels placed by hand, the handlers called as the update does.
#include "NavalAIFixture.h"

#include "ai/CNavalControl.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using aitest::kPi;
using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

class EscortHandlersTest : public NavalAIFixture {
protected:
    static constexpr float kStep = 0.3f;

    PlacedVessel* At(const char* pszType, float x, float z, int32_t nRelation, float fStop = 40.0f)
    {
        aitest::VesselSpec spec;
        spec.pszType = pszType;
        spec.fStopDistance = fStop;
        PlacedVessel* p = AddShip(spec, {x, 0.0f, z}, 0.0f, 0.0f);
        p->SetRelation(nRelation);
        return p;
    }
};

TEST_F(EscortHandlersTest, AnAttackIsGivenUpOutOfSightOrWithoutAmmunitionAndOnlyThenEnds)
{
    enum Arms { kUnarmed, kEmptyGun, kLoadedBombs, kLoadedGun };
    const struct {
        const char* pszCase;
        Arms eArms;
        int32_t eType;
        bool bSeen;
        bool bBase;
        bool bPlayer;
        bool bGivesUp;
    } cases[] = {
        {"out of sight", kLoadedGun, NAI::AttackLightGun, false, false, false, true},
        {"in sight", kLoadedGun, NAI::AttackLightGun, true, false, false, false},
        {"an unarmed ship rams on", kUnarmed, NAI::AttackLightGun, true, false, false, false},
        {"no ammunition of the type", kEmptyGun, NAI::AttackLightGun, true, false, false, true},
        {"type All never runs out", kEmptyGun, NAI::AttackAll, true, false, false, false},
        {"depth charges at a shore base", kLoadedBombs, NAI::AttackBomb, true, true, false, true},
        {"guns at an unseen shore base", kLoadedGun, NAI::AttackLightGun, false, true, false, false},
        {"a player's ship retreats", kLoadedGun, NAI::AttackLightGun, false, false, true, true},
    };
    for (const auto& c : cases) {
        m_vessels.clear();
        PlacedVessel* pShip = At("Destroyer", 0.0f, 0.0f, RELATION_FRIEND);
        pShip->SetPlayerControllable(c.bPlayer);
        if (c.eArms == kEmptyGun || c.eArms == kLoadedGun)
            Arm(pShip, NAI::AttackLightGun, c.eArms == kLoadedGun ? 50 : 0);
        if (c.eArms == kLoadedBombs)
            Arm(pShip, NAI::AttackBomb, 5);
        CAbstractInteractiveObject* pTarget = nullptr;
        if (c.bBase) {
            pTarget = AddListed(WorldObjectRegistry::kBases, WorldTypeIds::kBase, {0.0f, 0.0f, 1000.0f}, 50.0f);
            pTarget->SetRelation(RELATION_ENEMY);
        } else {
            // Out of sight: a ship of no side is never among the enemies seen.
            pTarget = At("Cruiser", 0.0f, 1000.0f, c.bSeen ? RELATION_ENEMY : RELATION_NEUTRAL);
        }
        RecordingAI& ai = AIOf(pShip);
        int nEnded = 0;
        ai.m_signalEndAttack.connect([&] { ++nEnded; });
        ai.Attack(pTarget, c.eType);
        ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorGroupAttack) << c.pszCase;
        ai.UpdateAttack(kStep);
        EXPECT_EQ(nEnded, c.bGivesUp ? 1 : 0) << c.pszCase;
        EXPECT_EQ(ai.CountAliveObjects(), c.bGivesUp ? 0u : 1u) << c.pszCase;
        const int32_t eAfter =
            !c.bGivesUp ? NAI::BehaviorGroupAttack : c.bPlayer ? NAI::BehaviorRetreat : NAI::BehaviorStay;
        EXPECT_EQ(ai.GetBehaviour(), eAfter) << c.pszCase;
        if (c.bPlayer)
            EXPECT_EQ(ai.GetBehaviorParams().m_fMinDistance, 1500.0f) << c.pszCase;
        if (c.eArms == kUnarmed)
            EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, 1000.0f)) << "straight at the target";
    }
}

TEST_F(EscortHandlersTest, TheThreatNearestTheProtectedShipWinsUnlessFriendsAreNearerToIt)
{
    // The protected ship is of no side, so it is no friend that counts.
    PlacedVessel* pProtected = At("Transport", 0.0f, 0.0f, RELATION_NEUTRAL);
    PlacedVessel* pShip = At("Destroyer", 1500.0f, 0.0f, RELATION_FRIEND);
    PlacedVessel* pNear = At("Destroyer", 0.0f, 1000.0f, RELATION_ENEMY);  // 1000 from it, 1803 from us
    PlacedVessel* pFar = At("Destroyer", 2000.0f, 0.0f, RELATION_ENEMY);   // 2000 from it, 500 from us
    RecordingAI& ai = AIOf(pShip);
    ai.Cover(pProtected);
    const auto threat = [&] { return ai.GetBehaviorParams().m_pSecondaryTarget.Get(); };
    ai.ProtectFrom(pProtected);
    EXPECT_EQ(threat(), pNear) << "score 90 against 80";

    // A friend nearer to that threat than we are costs it 100 points, but
    // the choice stands until the think timer reaches 3 s.
    At("Destroyer", 0.0f, 1100.0f, RELATION_FRIEND);
    ai.SetBehaviorThinkTimer(2.9f);
    ai.ProtectFrom(pProtected);
    EXPECT_EQ(threat(), pNear);
    ai.SetBehaviorThinkTimer(3.0f);
    ai.ProtectFrom(pProtected);
    EXPECT_EQ(threat(), pFar);
    EXPECT_EQ(ai.GetBehaviorThinkTimer(), 0.0f);
    // While the behaviour flag holds, the threat is kept.
    At("Destroyer", 2000.0f, 300.0f, RELATION_FRIEND);
    ai.GetBehaviorParams().m_bBehaviorFlag = true;
    ai.SetBehaviorThinkTimer(3.0f);
    ai.ProtectFrom(pProtected);
    EXPECT_EQ(threat(), pFar);
    ai.GetBehaviorParams().m_bBehaviorFlag = false;
    ai.ProtectFrom(pProtected);
    EXPECT_EQ(threat(), pNear) << "both now cost 100: the nearer to the protected ship wins again";
}

TEST_F(EscortHandlersTest, ShadowingSwitchesOnWithinOneAndAHalfAndOffBeyondThreeStopDistances)
{
    // Unarmed, the ship steers for the midpoint of threat and protected ship
    // (0, 1000), and 2 radii (60) past it until it shadows. Stop distance 100.
    PlacedVessel* pProtected = At("Transport", 0.0f, 0.0f, RELATION_NEUTRAL);
    PlacedVessel* pThreat = At("Destroyer", 0.0f, 2000.0f, RELATION_ENEMY);
    pThreat->Place({0.0f, 0.0f, 2000.0f}, kPi / 2.0f, 12.0f);
    PlacedVessel* pShip = At("Destroyer", 0.0f, 0.0f, RELATION_FRIEND, 100.0f);
    RecordingAI& ai = AIOf(pShip);
    ai.Cover(pProtected);
    const struct {
        float z;     // the ship's place on the line
        bool bOn;    // the flag after the step
    } steps[] = {
        {800.0f, false},  // 200 + 60 from the point: between, stays off
        {950.0f, true},   // 50 + 60 = 110 < 150
        {800.0f, true},   // shadowing aims at the midpoint itself: 200, between
        {650.0f, false},  // 350 > 300
    };
    for (const auto& s : steps) {
        pShip->Place({0.0f, 0.0f, s.z}, 0.0f, 0.0f);
        ai.ProtectFrom(pProtected);
        EXPECT_EQ(ai.GetBehaviorParams().m_bOperationFlag, s.bOn) << s.z;
        if (s.bOn) {
            // Parallel to the threat, 50 ahead, at its speed.
            EXPECT_EQ(ai.GetTargetPos(), float2(50.0f, s.z)) << s.z;
            EXPECT_FLOAT_EQ(ai.GetCommonControl()->GetMaximumSpeed(), 12.0f) << s.z;
        }
    }
}

TEST_F(EscortHandlersTest, ALoneDefenderStepsATenthOfTheCircleOnlyOnceAtRestAndLongEnough)
{
    const struct {
        const char* pszType;
        float fRadius;
    } radii[] = {{"Cruiser", 1030.0f}, {"AuxiliaryCruiser", 1030.0f}, {"Transport", 830.0f},
                 {"TorpedoBoat", 430.0f}, {"Destroyer", 530.0f}};
    for (const auto& r : radii) {
        m_vessels.clear();
        PlacedVessel* pDefended = At(r.pszType, 0.0f, 0.0f, RELATION_FRIEND);
        RecordingAI& ai = AIOf(At("Destroyer", 0.0f, -300.0f, RELATION_FRIEND));
        ai.Defend(pDefended);
        ai.UpdateDefend(kStep);
        EXPECT_FLOAT_EQ(ai.GetBehaviorParams().m_vPosition.y, r.fRadius) << r.pszType << ": first station ahead";
        EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, r.fRadius)) << r.pszType;
    }
    // Around a destroyer (radius 530) a tenth of the circle takes the time
    // to sail it at full speed.
    m_vessels.clear();
    PlacedVessel* pDefended = At("Destroyer", 0.0f, 0.0f, RELATION_FRIEND);
    PlacedVessel* pShip = At("Destroyer", 0.0f, 530.0f, RELATION_FRIEND);
    RecordingAI& ai = AIOf(pShip);
    ai.Defend(pDefended);
    ai.UpdateDefend(kStep);
    const float fTenth = 0.1f * 2.0f * kPi * 530.0f / (pShip->GetMaxPhysicalSpeed() + 0.1f);
    const struct {
        float fSpeed, fTimer;
        bool bSteps;
    } plans[] = {{0.0f, fTenth - 0.5f, false}, {5.0f, fTenth + 0.5f, false}, {1.0f, fTenth + 0.5f, true}};
    for (const auto& plan : plans) {
        const float fPhase = ai.GetBehaviorParams().m_fPhase;
        pShip->Place({0.0f, 0.0f, 530.0f}, 0.0f, plan.fSpeed);
        ai.GetBehaviorParams().m_fTimer = plan.fTimer;
        ai.SetBehaviorThinkTimer(3.0f);
        ai.CircleTarget();
        EXPECT_FLOAT_EQ(ai.GetBehaviorParams().m_fPhase - fPhase, plan.bSteps ? 2.0f * kPi / 10.0f : 0.0f)
            << plan.fSpeed << " " << plan.fTimer;
    }
    // Past a full turn the phase wraps.
    ai.GetBehaviorParams().m_fPhase = 2.0f * kPi - 0.1f;
    ai.GetBehaviorParams().m_fTimer = fTenth + 0.5f;
    ai.SetBehaviorThinkTimer(3.0f);
    ai.CircleTarget();
    EXPECT_NEAR(ai.GetBehaviorParams().m_fPhase, 2.0f * kPi / 10.0f - 0.1f, 1e-4f);
    // At the station beside a ship under way, it keeps pace a stop distance ahead.
    ai.GetBehaviorParams().m_fPhase = 0.0f;
    ai.GetBehaviorParams().m_fTimer = 0.0f;
    ai.SetBehaviorThinkTimer(3.0f);
    pDefended->Place({0.0f, 0.0f, 0.0f}, 0.0f, 8.0f);
    pShip->Place({0.0f, 0.0f, 530.0f}, 0.0f, 8.0f);
    ai.CircleTarget();
    EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, 570.0f));
    EXPECT_FLOAT_EQ(ai.GetCommonControl()->GetMaximumSpeed(), 8.0f);
}

TEST_F(EscortHandlersTest, APlayersShipUnderAIFightsFreelyWithEnemiesAndLooksRoundEveryThreeSecondsWithout)
{
    PlacedVessel* pShip = At("Destroyer", 0.0f, 0.0f, RELATION_FRIEND);
    pShip->SetPlayerControllable(true);
    RecordingAI& ai = AIOf(pShip);
    // Without enemies or a transport: after 3 s it heads for the friend it
    // values most, a ship the player steers before a nearer one.
    At("Destroyer", 0.0f, -600.0f, RELATION_FRIEND);
    PlacedVessel* pSteered = At("Destroyer", 0.0f, 2000.0f, RELATION_FRIEND);
    pSteered->SetPlayerControllable(true);
    ai.SetAIControlMode(true);
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorPlayerAI);
    for (int i = 0; i < 9; ++i)
        ai.UpdateAIControl(kStep);
    EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, 0.0f)) << "no look before 3 s";
    ai.UpdateAIControl(kStep + 0.01f);
    // 3 x (30 + 30) = 180; it stops 0.75 of that short of the friend.
    EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, 2000.0f - 135.0f));
    EXPECT_EQ(ai.CountAliveObjects(), 0u);

    // An enemy in sight: the free attack takes it (unarmed, it rams).
    PlacedVessel* pEnemy = At("Trawler", 500.0f, 500.0f, RELATION_ENEMY);
    ai.UpdateAIControl(kStep);
    EXPECT_EQ(ai.GetTopAttackedObject(), pEnemy);
    EXPECT_EQ(ai.GetTargetPos(), float2(500.0f, 500.0f));
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorPlayerAI) << "the behaviour never ends by itself";
}

TEST_F(EscortHandlersTest, WithoutATrailASearchHeadsForARandomPointWithinTenRadiiEitherWay)
{
    PlacedVessel* pShip = At("Destroyer", 300.0f, -200.0f, RELATION_FRIEND);
    RecordingAI& ai = AIOf(pShip);
    const float fReach = 10.0f * pShip->GetBoundingRadius();
    ASSERT_GT(fReach, 0.0f);
    os::Random::Seed(5);
    // The corners the points fell in: a draw on the wrong scale piles them
    // all far out in one corner.
    bool bCorner[2][2] = {};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(ai.SearchMovement());
        const float2 t = ai.GetTargetPos();
        const float dx = t.x - 300.0f, dz = t.y + 200.0f;
        ASSERT_LE(std::fabs(dx), fReach) << "draw " << i;
        ASSERT_LE(std::fabs(dz), fReach) << "draw " << i;
        bCorner[dx > 0.0f][dz > 0.0f] = true;
    }
    EXPECT_TRUE(bCorner[0][0] && bCorner[0][1] && bCorner[1][0] && bCorner[1][1]) << "the points spread all round";
}

} // namespace
