// The naval AI's rules between two ships and for its weapons, and its
// equipment steps: docking, right of way, salvo sizes, the choice of attack
// type and range, detections, and the smoke screen.
#include "NavalAIFixture.h"

#include "naval/CNavalComponent.h"
#include "naval/NavalKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace aitest {
namespace {

using NAI::AttackType;

// An object of a kind with a displacement of the test's choosing.
class Target : public CAbstractInteractiveObject {
public:
    // Writes the kind straight into m_objectType, so one class can pose as whatever kind a case
    // needs without loading a vessel.
    Target(int32_t nKind, float fDisplacement = 3000.0f) : m_fDisplacement(fDisplacement) { m_objectType = nKind; }
    float GetWaterDisplacement() const override { return m_fDisplacement; }

private:
    float m_fDisplacement;
};

// Places ships by hand and puts single questions to their AIs. Frames are run with Think just in
// the alarm and smoke tests, whose results depend on the time passed.
class NavalAIRulesTest : public NavalAIFixture {
protected:
    // Sets a ship's course to a point (its single control's way node).
    static void CourseTo(CNavalObject* pShip, const float3& vPoint)
    {
        // Adds to the nodes already there, so a test that changes a ship's course clears the old
        // nodes first.
        AIOf(pShip).GetCommonControl()->AddWayNode(vPoint, float3(0.0f, 0.0f, 1.0f), 20.0f, 0.0f);
    }
    // Answers for pShip alone. The other ship's AI decides for itself, so a test of who gives way
    // has to ask both.
    bool Keeps(CNavalObject* pShip, CNavalObject* pOther) { return AIOf(pShip).KeepsRightOfWay(pOther); }
};

TEST_F(NavalAIRulesTest, ALyingAlongsideShipDocksOnlyStrictlyWithinTheOthersHull)
{
    // The pier lies at the origin with heading 0, so a case's x and z are directly the boat's
    // offsets across and along the pier's hull.
    PlacedVessel* pPier = Ship("Transport");
    pPier->SetHull(10.0f, 50.0f);
    PlacedVessel* pBoat = Ship("TorpedoBoat");
    pBoat->SetHull(3.0f, 12.0f);
    // Within x: 1.1 * 3 + 1.5 * 10 = 18.3 (+ tolerance); within z: 50.
    const struct {
        float x, z, fTolerance;
        bool bDocked;
    } cases[] = {
        {18.0f, 0.0f, 0.0f, true},   {-18.0f, 49.0f, 0.0f, true}, {18.4f, 0.0f, 0.0f, false},
        {19.0f, 0.0f, 1.0f, true},   {10.0f, 50.0f, 0.0f, false}, {10.0f, -50.0f, 0.0f, false},
        {10.0f, 49.9f, 0.0f, true},  {30.0f, 0.0f, 0.0f, false},
    };
    // Across the hull, 18.0 is inside 18.3 and 18.4 is outside, while a tolerance of 1 moves the
    // limit to 19.3 and lets 19.0 in. Along it, 49.9 docks and 50 does not, since the limit itself
    // is outside.
    for (const auto& c : cases) {
        pBoat->Place({c.x, 0.0f, c.z}, 0.0f, 0.0f);
        EXPECT_EQ(AIOf(pBoat).IsDockingTo(pPier, c.fTolerance), c.bDocked) << c.x << ", " << c.z;
    }
    // The frame is the other ship's: turned a quarter, its length lies along x.
    pPier->Place({0.0f, 0.0f, 0.0f}, kPi / 2.0f, 0.0f);
    // In the pier's turned frame the boat is 40 along (under 50) and 15 across (under 18.3).
    // Measured along the world axes, the 40 would be across the hull and far outside.
    pBoat->Place({40.0f, 0.0f, 15.0f}, 0.0f, 0.0f);
    EXPECT_TRUE(AIOf(pBoat).IsDockingTo(pPier, 0.0f));
    EXPECT_FALSE(AIOf(pBoat).IsDockingTo(nullptr, 0.0f));
}

// Both ships have the same distance, speed and angle to the crossing, so arrival times cannot
// decide and the rule needs another way to break the tie. EXPECT_NE fails if both keep their
// course, which would make them collide, and also if both give way.
TEST_F(NavalAIRulesTest, OfTwoMirroredShipsMeetingAtACrossingExactlyOneKeepsItsCourse)
{
    // The fixed seed repeats the same draws in each run, so a failing case can be found again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(0.25f * kPi, 0.45f * kPi), distance(60.0f, 300.0f),
        speed(2.0f, 12.0f);
    for (int i = 0; i < 40; ++i) {
        // For d = 300 the speed is at least 10, which puts the crossing 30 s away at most, below
        // the 40 s beyond which a ship never keeps its course.
        const float a = angle(random), d = distance(random);
        // No ship reaches the crossing later than the rule looks ahead.
        const float v = std::max(speed(random), d / 30.0f);
        const float3 left{-d * std::sin(a), 0.0f, -d * std::cos(a)};
        const float3 right{d * std::sin(a), 0.0f, -d * std::cos(a)};
        PlacedVessel* pLeft = Ship("Destroyer", left, a, v);
        PlacedVessel* pRight = Ship("Destroyer", right, -a, v);
        // Twice the distance on the far side of the origin, so the crossing lies on the course and
        // not at its end.
        CourseTo(pLeft, -2.0f * left);
        CourseTo(pRight, -2.0f * right);
        EXPECT_NE(Keeps(pLeft, pRight), Keeps(pRight, pLeft)) << "angle " << a << ", distance " << d << ", speed " << v;
        // The pair is released so that the next round's ships meet with no others about.
        m_vessels.clear();
    }
}

TEST_F(NavalAIRulesTest, RightOfWayIsNotKeptWithoutACourseByTheDefendedOrByShipsPassingApart)
{
    PlacedVessel* pShip = Ship("Destroyer", {-100.0f, 0.0f, -100.0f}, kPi / 4.0f, 8.0f);
    PlacedVessel* pOther = Ship("Destroyer", {100.0f, 0.0f, -100.0f}, -kPi / 4.0f, 8.0f);
    // Asked before the first CourseTo: the ship is under way at speed 8, but has no way node yet.
    EXPECT_FALSE(Keeps(pShip, pOther)) << "no course to keep";
    CourseTo(pShip, {200.0f, 0.0f, 200.0f});
    CourseTo(pOther, {-200.0f, 0.0f, 200.0f});
    // Kept as a reference and not expected to have a certain value, because the two ships are
    // mirrored and the tie may go to either.
    const bool bKeeps = Keeps(pShip, pOther);
    // The other defends this ship: this ship gives way to its escort.
    AIOf(pOther).SetBehaviorNumber(NAI::BehaviorDefend);
    AIOf(pOther).SetDefendedTarget(pShip);
    EXPECT_FALSE(Keeps(pShip, pOther));
    // Changing the behaviour is enough to end the escort's privilege: the defended target is not
    // cleared here, and the answer must still return to what it was.
    AIOf(pOther).SetBehaviorNumber(NAI::BehaviorStay);
    EXPECT_EQ(Keeps(pShip, pOther), bKeeps);
    // Parallel courses far apart: both give way.
    pShip->Place({-300.0f, 0.0f, 0.0f}, 0.0f, 8.0f);
    pOther->Place({300.0f, 0.0f, 0.0f}, 0.0f, 8.0f);
    // The old nodes lead through the crossing; left in place, they would come before the parallel
    // courses.
    AIOf(pShip).GetCommonControl()->ClearWayNodes();
    AIOf(pOther).GetCommonControl()->ClearWayNodes();
    CourseTo(pShip, {-300.0f, 0.0f, 1000.0f});
    CourseTo(pOther, {300.0f, 0.0f, 1000.0f});
    EXPECT_FALSE(Keeps(pShip, pOther));
    EXPECT_FALSE(Keeps(pOther, pShip));
    EXPECT_FALSE(Keeps(pShip, nullptr));
}

TEST_F(NavalAIRulesTest, AStoppedShipNeverKeepsItsCourseAndTheOneUnderWayDoes)
{
    // The stopped ship lies on the crossing itself: its distance term is 0.
    PlacedVessel* pStopped = Ship("Destroyer", {0.0f, 0.0f, 0.0f}, kPi / 2.0f, 0.0f);
    PlacedVessel* pMoving = Ship("Destroyer", {0.0f, 0.0f, -150.0f}, 0.0f, 6.0f);
    // The stopped ship gets a course too, so its answer comes from lying still and not from the
    // rule about ships without a course. The moving one is 150 / 6 = 25 s from the crossing,
    // inside the 40 s.
    CourseTo(pStopped, {500.0f, 0.0f, 0.0f});
    CourseTo(pMoving, {0.0f, 0.0f, 500.0f});
    EXPECT_FALSE(Keeps(pStopped, pMoving));
    EXPECT_TRUE(Keeps(pMoving, pStopped));
    // Far from the crossing at a crawl: more than 40 s away never keeps.
    pMoving->Place({0.0f, 0.0f, -400.0f}, 0.0f, 1.0f);
    // The courses set above still lead through the origin. The first ship now needs 400 / 1 = 400
    // s to get there, the other 400 / 30, about 13 s.
    pStopped->Place({-400.0f, 0.0f, 0.0f}, kPi / 2.0f, 30.0f);
    EXPECT_FALSE(Keeps(pMoving, pStopped));
}

TEST_F(NavalAIRulesTest, AGroupMemberKeepsItsCourseAgainstALoneShipButNotAlwaysAgainstATorpedoBoat)
{
    PlacedVessel* pMember = Ship("Destroyer", {-100.0f, 0.0f, -100.0f}, kPi / 4.0f, 8.0f);
    PlacedVessel* pLone = Ship("Cruiser", {100.0f, 0.0f, -100.0f}, -kPi / 4.0f, 8.0f);
    // A new child is led by its leader: the course comes after.
    AIOf(pMember).SetStatus(NAI::StatusChild);
    CourseTo(pMember, {200.0f, 0.0f, 200.0f});
    CourseTo(pLone, {-200.0f, 0.0f, 200.0f});
    // The two ships mirror each other in distance and speed, so it is the member's status that
    // settles this in its favour.
    EXPECT_TRUE(Keeps(pMember, pLone));
    // A torpedo boat nearer the crossing than half our distance: the later
    // rules decide, and the torpedo boat, sooner there, keeps its course.
    PlacedVessel* pBoat = Ship("TorpedoBoat", {20.0f, 0.0f, -20.0f}, -kPi / 4.0f, 8.0f);
    // The boat is about 28 from the crossing and the member about 141, half of which is 71, so the
    // group rule does not apply. At equal speed the boat is there in 3.5 s, the member in 17.7 s.
    CourseTo(pBoat, {-200.0f, 0.0f, 200.0f});
    EXPECT_FALSE(Keeps(pMember, pBoat));
}

TEST_F(NavalAIRulesTest, TheTorpedoSalvoSuitsTheTargetAndTheTubesLeft)
{
    PlacedVessel* pShip = Ship("Cruiser");
    PlacedVessel* pBoat = Ship("TorpedoBoat", {0.0f, 0.0f, 300.0f});
    // Both vessels carry the same 4 rounds, so the two columns differ because of the launching
    // ship: the torpedo boat's salvo is the cruiser's limited to 2. A kind 5 target gets 3 from
    // the cruiser and 2 from the boat.
    Arm(pShip, NAI::AttackTorpedo, 4);
    Arm(pBoat, NAI::AttackTorpedo, 4);
    const struct {
        int32_t nKind;
        float fDisplacement;
        int32_t nFromShip, nFromBoat;
    } cases[] = {
        {1, 30000.0f, 4, 2}, {3, 8000.0f, 4, 2}, {4, 1500.0f, 2, 2}, {4, 1499.0f, 1, 1},
        {5, 9000.0f, 3, 2},  {9, 100.0f, 0, 0},  {7, 5000.0f, 1, 1}, {11, 5.0f, 1, 1},
    };
    // For kind 4 the displacement decides, with 1500 included in the larger salvo: 1500 gets 2 and
    // 1499 gets 1. Kind 9 gets none at all.
    for (const auto& c : cases) {
        Target target(c.nKind, c.fDisplacement);
        EXPECT_EQ(AIOf(pShip).GetTorpedoSalvoSize(&target), c.nFromShip) << "kind " << c.nKind;
        EXPECT_EQ(AIOf(pBoat).GetTorpedoSalvoSize(&target), c.nFromBoat) << "kind " << c.nKind;
    }
    EXPECT_EQ(AIOf(pShip).GetTorpedoSalvoSize(nullptr), 0);
}

TEST_F(NavalAIRulesTest, TorpedoesNeedADraughtOf1Point9ForTheChoiceAndMoreForTheBestType)
{
    PlacedVessel* pShip = Ship("Cruiser");
    // Two torpedo weapons against one light gun: the fuller row wins as long as the draught allows
    // torpedoes, and the light gun is what remains when it does not.
    Arm(pShip, NAI::AttackTorpedo, 4);
    Arm(pShip, NAI::AttackLightGun, 10);
    Arm(pShip, NAI::AttackTorpedo, 4);
    PlacedVessel* pTarget = Ship("Transport", {0.0f, 0.0f, 500.0f});
    const struct {
        float fDraught;
        AttackType eChosen, eBest;
    } cases[] = {
        {1.89f, NAI::AttackLightGun, NAI::AttackLightGun},
        {1.9f, NAI::AttackTorpedo, NAI::AttackLightGun},
        {1.91f, NAI::AttackTorpedo, NAI::AttackTorpedo},
    };
    for (const auto& c : cases) {
        pTarget->water_draft = c.fDraught;
        // The two choices treat the limit differently. ChooseAttackType accepts a draught of
        // exactly 1.9, ChooseBestAttackType needs more than that, so at 1.9 they disagree.
        EXPECT_EQ(AIOf(pShip).ChooseAttackType(pTarget), c.eChosen) << c.fDraught;
        EXPECT_EQ(AIOf(pShip).ChooseBestAttackType(pTarget), c.eBest) << c.fDraught;
    }
    // Without a target the two differ as well: the best type falls back to torpedoes, the choice
    // to AttackNone. A caller cannot test both results in the same way.
    EXPECT_EQ(AIOf(pShip).ChooseBestAttackType(nullptr), NAI::AttackTorpedo);
    EXPECT_EQ(AIOf(pShip).ChooseAttackType(nullptr), NAI::AttackNone);
    // A script's choice outweighs the count of weapons.
    pTarget->water_draft = 1.0f;
    // The shallow draught rules torpedoes out and the two gun rows hold one weapon each, so the
    // value of 10 is what lifts the heavy gun above the light one.
    Arm(pShip, NAI::AttackHeavyGun, 10);
    AIOf(pShip).SetAttackTypeValue(7, NAI::AttackHeavyGun, 10.0f);
    EXPECT_EQ(AIOf(pShip).ChooseAttackType(pTarget), NAI::AttackHeavyGun);
    // A row without ammunition is never chosen.
    Arm(pShip, NAI::AttackRocket, 0);
    // Its value of 20 is above the heavy gun's 10, so the missing ammunition is the one thing that
    // keeps the rocket row out.
    AIOf(pShip).SetAttackTypeValue(7, NAI::AttackRocket, 20.0f);
    EXPECT_EQ(AIOf(pShip).ChooseAttackType(pTarget), NAI::AttackHeavyGun);
}

TEST_F(NavalAIRulesTest, TheEnemyAttackTypeFollowsThePriorityTablesByDistance)
{
    PlacedVessel* pShip = Ship("Cruiser");
    RecordingAI& ai = AIOf(pShip);
    PlacedVessel* pNear = Ship("Destroyer", {0.0f, 0.0f, 300.0f});
    PlacedVessel* pFar = Ship("Destroyer", {0.0f, 0.0f, 3000.0f});
    // Both targets are destroyers and share one table row, which leaves the distance as the
    // difference between them. The ship is never armed: the tables answer without looking at its
    // weapons.
    const NavalType eType = pNear->GetNavalType();
    ASSERT_TRUE(ai.SetPriorityTableEntry(eType, NAI::AttackLightGun, false));
    ASSERT_TRUE(ai.SetPriorityTableEntry(eType, NAI::AttackRocket, true));
    EXPECT_EQ(ai.ChooseEnemyAttackType(pNear, true), NAI::AttackLightGun);
    EXPECT_EQ(ai.ChooseEnemyAttackType(pFar, true), NAI::AttackRocket);
    // With the flag false, the near entry is used even at 3000.
    EXPECT_EQ(ai.ChooseEnemyAttackType(pFar, false), NAI::AttackLightGun);
    auto* pPlane = new StandIn(WorldTypeIds::kAirPlane, WorldObjectRegistry::kAir, RELATION_ENEMY, 11);
    m_pRoot->AttachChild(pPlane);
    pPlane->SetPosition({0.0f, 500.0f, 9000.0f});
    // No table entry was set for the plane or the base: the plane gets the flak gun even at 9000,
    // and the base gets no type.
    EXPECT_EQ(ai.ChooseEnemyAttackType(pPlane, true), NAI::AttackFlakGun);
    auto* pBase = new StandIn(WorldTypeIds::kBase, WorldObjectRegistry::kBases, RELATION_ENEMY, 25);
    m_pRoot->AttachChild(pBase);
    EXPECT_EQ(ai.ChooseEnemyAttackType(pBase, true), NAI::AttackNone);
}

TEST_F(NavalAIRulesTest, TheEngagementRangeIsCutByTheLookDistanceButNotForTorpedoes)
{
    PlacedVessel* pShip = Ship("Cruiser");
    RecordingAI& ai = AIOf(pShip);
    EXPECT_EQ(ai.GetEngagementRange(NAI::AttackHeavyGun, 4), 0.0f) << "unarmed";
    Arm(pShip, NAI::AttackHeavyGun, 10);
    ai.SetOptimumAttackDistance(NAI::AttackHeavyGun, 5000.0f);
    ai.SetOptimumAttackDistance(NAI::AttackTorpedo, 5000.0f);
    // Fixes the look distance at 1200. The range is the smaller of the optimum distance and 0.7 of
    // the look distance: 5000 is cut to 840, and 500 further down stays as it is.
    pShip->EnableRadar(false);
    EXPECT_NEAR(ai.GetEngagementRange(NAI::AttackHeavyGun, 4), 840.0f, 0.01f) << "0.7 of the radarless 1200";
    EXPECT_EQ(ai.GetEngagementRange(NAI::AttackTorpedo, 4), 5000.0f);
    ai.SetOptimumAttackDistance(NAI::AttackHeavyGun, 500.0f);
    EXPECT_EQ(ai.GetEngagementRange(NAI::AttackHeavyGun, 4), 500.0f);
}

TEST_F(NavalAIRulesTest, ACutterHandlesTwoTargetsOnlyWhileAttackingALargerOne)
{
    PlacedVessel* pCutter = Ship("TorpedoBoat");
    // The type name in the description and the naval type are separate things, and the rule under
    // test goes by the naval type.
    ASSERT_EQ(pCutter->GetNavalType(), NAVAL_TYPE_CUTTER);
    RecordingAI& ai = AIOf(pCutter);
    EXPECT_EQ(ai.GetTargetCapacity(0), 1);
    PlacedVessel* pBig = Ship("Cruiser", {0.0f, 0.0f, 800.0f});
    // Slot 3 is filled and the ones before it are not, so the top object has to be found by
    // priority and not taken from the first slot.
    ai.GetBehaviorParams().m_dAttackedEnemyes[3].pObject.Reset(pBig);
    ai.GetBehaviorParams().m_dAttackedEnemyes[3].m_fPrioritet = 1.0f;
    EXPECT_EQ(ai.GetTargetCapacity(0), 1) << "not attacking";
    ai.SetBehaviorNumber(NAI::BehaviorGroupAttack);
    // Both conditions hold now: an attacking behaviour and a larger ship as the top target. The
    // cruiser's capacity of 5 needs neither.
    EXPECT_EQ(ai.GetTargetCapacity(0), 2);
    EXPECT_EQ(ai.GetTopAttackedObject(), pBig);
    EXPECT_EQ(AIOf(pBig).GetTargetCapacity(0), 5);
}

TEST_F(NavalAIRulesTest, TheFirstDetectionSoundsBothAlarmsOnceAndTheDelayedAlarmFollows)
{
    PlacedVessel* pShip = Ship();
    RecordingAI& ai = AIOf(pShip);
    ai.SetAlarmMessageTime(1.0f);
    int nDetect = 0, nCount = 0, nTimed = 0, nTyped = 0;
    ai.m_signalEnemyDetect.connect([&] { ++nDetect; });
    ai.m_signalEnemyCountAlarmMessage.connect([&] { ++nCount; });
    ai.m_signalEnemyTimeAlarmMessage.connect([&] { ++nTimed; });
    ai.m_signalTypedEnemyDetect.connect([&] { ++nTyped; });
    ai.SetDetectionObjectType(4);
    PlacedVessel* pEnemy = Ship("Destroyer", {0.0f, 0.0f, 900.0f});
    PlacedVessel* pOther = Ship("Transport", {0.0f, 0.0f, 1200.0f});
    // This must not use up the alarms that sound once: the raised detection that follows still has
    // to count as the first.
    ai.OnObjectDetected(pOther, false);
    EXPECT_EQ(nDetect + nCount, 0) << "a detection without raising only counts";
    ai.OnObjectDetected(pEnemy, true);
    EXPECT_EQ(nDetect, 1);
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(nTyped, 1);
    EXPECT_EQ(ai.GetLastDetectedObject(), pEnemy);
    ai.OnObjectDetected(pOther, true);
    EXPECT_EQ(nDetect, 1);
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(nTyped, 1) << "not the awaited kind";
    // The delay is 1.0 s: 0.6 is too early, 1.2 sounds the alarm, and a third frame must not sound
    // it again.
    Think(pShip, 0.6f);
    EXPECT_EQ(nTimed, 0);
    Think(pShip, 0.6f);
    EXPECT_EQ(nTimed, 1);
    Think(pShip, 0.6f);
    EXPECT_EQ(nTimed, 1);
    ai.OnObjectRecognized(pEnemy);
    EXPECT_EQ(ai.GetLastRecognizedObject(), pEnemy);
    // The forwarded signals wait for the vessel's main-thread delivery.
    EXPECT_GE(pShip->GetWaitingStepEvents(), 5u);
    // Both detected ships go, so the remembered one is released whichever of them it was. The
    // observing ship was added first and stays.
    m_vessels.pop_back();
    m_vessels.pop_back();
    EXPECT_EQ(ai.GetLastDetectedObject(), nullptr);
}

// A smoke tender that counts its switches.
class CountingTender : public CNavalComponent, public INavalSmokeTender {
public:
    explicit CountingTender(CNavalObject* pOwner) : CNavalComponent(pOwner) {}
    bool IsFormal() const override { return false; }
    // A full tank, so the time asked for and not the fuel decides when the screen ends.
    float GetFuelLevel() const override { return 100.0f; }
    float GetCapacity() const override { return 100.0f; }
    bool IsSmoking() const override { return bOn; }
    void SetSmoking(bool b) override
    {
        bOn = b;
        // Counts calls and not changes, so a repeated order to a tender that is already on would
        // show as well.
        ++nSwitches;
    }
    bool bOn = false;
    int nSwitches = 0;
};

EdaxStruct* MakeCountingTender(CNavalObject& owner)
{
    return new CountingTender(&owner);
}

TEST_F(NavalAIRulesTest, ASmokeScreenGoesOnIsLengthenedAndEndsOnce)
{
    // The class has to be registered before the description is loaded, because loading creates the
    // component by its name. Registering nullptr afterwards keeps this tender out of later tests.
    CNavalObject::RegisterItem("smoke_tender", &MakeCountingTender);
    auto* pShip = new PlacedVessel();
    std::string s = DescribeVessel({});
    // The component goes in ahead of the last 7 characters of the description, so this number
    // depends on how DescribeVessel ends its text.
    s.insert(s.size() - 7, "<component><clsid>smoke_tender</clsid><name>smoke</name></component>");
    pShip->LoadFromString(s.c_str(), EDAX_MODE_INLINE);
    pShip->AttachComponents();
    CNavalObject::RegisterItem("smoke_tender", nullptr);
    m_pRoot->AttachChild(pShip);
    m_vessels.emplace_back(pShip);
    CountingTender* pTender = nullptr;
    for (CNavalComponent* p : pShip->GetComponentList())
        if (auto* pCounting = dynamic_cast<CountingTender*>(p))
            pTender = pCounting;
    ASSERT_NE(pTender, nullptr);
    RecordingAI& ai = AIOf(pShip);
    // The request alone makes IsSmoking true. The tender is switched in the next Think, which also
    // clears the pending start.
    ai.Smoke(2.0f);
    EXPECT_TRUE(ai.IsSmoking());
    Think(pShip, 0.5f);
    EXPECT_TRUE(pTender->bOn);
    EXPECT_FALSE(ai.IsStartSmoking());
    // Sets the time left to 3 s and does not add to the 1.5 s remaining: after five frames 0.5 s
    // is left.
    ai.Smoke(3.0f);
    EXPECT_FALSE(ai.IsStartSmoking()) << "a running screen is only lengthened";
    for (int i = 0; i < 5; ++i)
        Think(pShip, 0.5f);
    EXPECT_TRUE(pTender->bOn) << "3 s from the lengthening";
    // A screen left with a sliver of time ends.
    Think(pShip, 0.4995f);
    EXPECT_FALSE(pTender->bOn);
    EXPECT_EQ(pTender->nSwitches, 2);
    EXPECT_FALSE(ai.IsSmoking());
    // Further frames without a screen must not send the off order again: the count stays at one
    // switch on and one off.
    for (int i = 0; i < 4; ++i)
        Think(pShip, 0.5f);
    EXPECT_EQ(pTender->nSwitches, 2);
}

} // namespace
} // namespace aitest
