// The look a vessel's AI takes at its surroundings: what the ships, islands
// and land on either beam weigh, the side it then prefers to turn to and how
// long a change of mind waits, the nearest-enemy records and the smoke and
// zigzag flags of a torpedo boat. Vessels placed by hand, stop distance 40
// (L = 80): ships count out to 160, double within 80.
#include "LandBlock.h"
#include "NavalAIFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

struct Other {
    const char* pszType;
    float x, z;
    int32_t nRelation;
};

class SurroundingsTest : public NavalAIFixture {
protected:
    // The own ship at the origin sailing +z (x > 0 is the positive side).
    RecordingAI& Own(const char* pszType, bool bArmed)
    {
        PlacedVessel* pShip = Ship(pszType);
        if (bArmed)
            Arm(pShip, NAI::AttackLightGun, 50);
        return AIOf(pShip);
    }
    PlacedVessel* Add(const Other& o)
    {
        PlacedVessel* p = Ship(o.pszType, {o.x, 0.0f, o.z});
        p->SetRelation(o.nRelation);
        return p;
    }
    static int32_t Side(RecordingAI& ai) { return ai.GetCommonControl()->GetForcedTurnSide(); }
};

TEST_F(SurroundingsTest, ShipsWeighOnTheirBeamByTypeDistanceSideAndTheOwnShipsWorth)
{
    constexpr int32_t F = RELATION_FRIEND, E = RELATION_ENEMY;
    const struct {
        const char* pszCase;
        const char* pszOwn;
        bool bArmed;
        std::vector<Other> others;
        float fPositive, fNegative;
    } cases[] = {
        {"another transport within 2L", "Transport", false, {{"Transport", 120.0f, 0.0f, F}}, 5.0f, 0.0f},
        {"doubled within L", "Transport", false, {{"Transport", 50.0f, 0.0f, F}}, 10.0f, 0.0f},
        {"beyond 2L", "Transport", false, {{"Transport", 170.0f, 0.0f, F}}, 0.0f, 0.0f},
        {"line ship and armed transport count nothing", "Transport", false,
         {{"LineShip", 50.0f, 0.0f, F}, {"ArmedTransport", -50.0f, 0.0f, F}}, 0.0f, 0.0f},
        {"kinds on the other beam", "Destroyer", false,
         {{"Destroyer", -50.0f, 20.0f, F}, {"Trawler", -120.0f, 0.0f, F}, {"TorpedoBoat", -50.0f, -30.0f, F}},
         0.0f, 6.0f + 2.0f + 2.0f},
        {"an unarmed ship ignores the other side", "Transport", false, {{"Cruiser", 50.0f, 0.0f, E}}, 0.0f, 0.0f},
        // An armed transport is worth 1: the first enemy boat pays it off.
        {"an own transport weighs 1", "Transport", true,
         {{"TorpedoBoat", 50.0f, 0.0f, E}, {"TorpedoBoat", 50.0f, 60.0f, E}}, 2.0f, 0.0f},
        // A cruiser is worth 5: both boats are paid off.
        {"an own cruiser weighs 5", "Cruiser", true,
         {{"TorpedoBoat", 50.0f, 0.0f, E}, {"TorpedoBoat", 50.0f, 60.0f, E}}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        m_vessels.clear();
        RecordingAI& ai = Own(c.pszOwn, c.bArmed);
        for (const Other& o : c.others)
            Add(o);
        const NAI::CNavalAI::SideWeights sums = ai.WeighSurroundings();
        EXPECT_EQ(sums.fPositive, c.fPositive) << c.pszCase;
        EXPECT_EQ(sums.fNegative, c.fNegative) << c.pszCase;
    }
}

TEST_F(SurroundingsTest, LandOnADiagonalAddsTenAndANearIslandFive)
{
    RecordingAI& ai = Own("Destroyer", false);
    // The ray ahead to the positive side strikes the block's corner at 139,
    // within 2L = 160; the island's edge lies at 180, beyond it.
    aitest::LandBlock land(*m_pRoot, {198.0f, 0.0f, 198.0f}, 100.0f);
    NAI::CNavalAI::SideWeights sums = ai.WeighSurroundings();
    EXPECT_EQ(sums.fPositive, 0.0f) << "ships and islands only";
    ai.AssessSurroundings(1.0f);
    EXPECT_EQ(ai.GetLastSideWeights().fPositive, 10.0f);
    EXPECT_EQ(ai.GetLastSideWeights().fNegative, 0.0f);
    EXPECT_EQ(Side(ai), NAI::CNavalBaseControl::kTurnSidePositive) << "a difference of 10 is past 5";

    // Abeam on the other side: both rays on that side strike, and the
    // island's edge is near.
    aitest::LandBlock abeam(*m_pRoot, {-150.0f, 0.0f, 0.0f}, 100.0f);
    sums = ai.WeighSurroundings();
    EXPECT_EQ(sums.fNegative, 5.0f);
    ai.AssessSurroundings(1.0f);
    EXPECT_EQ(ai.GetLastSideWeights().fNegative, 25.0f);
}

TEST_F(SurroundingsTest, TheSideChangesPastItsThresholdAndAChangeOfMindWaitsForTheHoldTimer)
{
    // Thresholds: 1.5 for a torpedo boat, 5 otherwise; D = negative - positive.
    const struct {
        const char* pszOwn;
        Other other;
        int32_t eSide;
    } thresholds[] = {
        {"TorpedoBoat", {"TorpedoBoat", -50.0f, 0.0f, RELATION_FRIEND}, NAI::CNavalBaseControl::kTurnSideNegative},
        {"Destroyer", {"TorpedoBoat", -50.0f, 0.0f, RELATION_FRIEND}, NAI::CNavalBaseControl::kTurnSideNone},
        {"Destroyer", {"Destroyer", -50.0f, 0.0f, RELATION_FRIEND}, NAI::CNavalBaseControl::kTurnSideNegative},
        {"Destroyer", {"Destroyer", 50.0f, 0.0f, RELATION_FRIEND}, NAI::CNavalBaseControl::kTurnSidePositive},
    };
    for (const auto& t : thresholds) {
        m_vessels.clear();
        RecordingAI& ai = Own(t.pszOwn, false);
        Add(t.other);
        ai.AssessSurroundings(1.0f);
        EXPECT_EQ(Side(ai), t.eSide) << t.pszOwn << " beside a " << t.other.pszType << " at " << t.other.x;
    }

    // A control without a side takes the first at once; the other side then
    // waits until the timer, grown by the step at each look, reaches 5.
    m_vessels.clear();
    RecordingAI& ai = Own("Destroyer", false);
    PlacedVessel* pOther = Add({"Transport", -50.0f, 0.0f, RELATION_FRIEND});
    ai.AssessSurroundings(1.0f);
    ASSERT_EQ(Side(ai), NAI::CNavalBaseControl::kTurnSideNegative);
    EXPECT_EQ(ai.GetAvoidSideHoldTimer(), 0.0f);
    pOther->Place({50.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        ai.AssessSurroundings(1.0f);
        EXPECT_EQ(Side(ai), NAI::CNavalBaseControl::kTurnSideNegative) << "look " << i;
    }
    ai.AssessSurroundings(1.0f);
    EXPECT_EQ(Side(ai), NAI::CNavalBaseControl::kTurnSidePositive);
    EXPECT_EQ(ai.GetAvoidSideHoldTimer(), 0.0f);
    // The same side again is taken without a wait.
    ai.AssessSurroundings(0.1f);
    EXPECT_EQ(ai.GetAvoidSideHoldTimer(), 0.0f);
}

TEST_F(SurroundingsTest, TheNearestEnemiesAreRecordedNearestFirstAndATorpedoBoatChoosesSmokeOrZigzag)
{
    RecordingAI& ai = Own("TorpedoBoat", true);
    for (const Other& o : std::vector<Other>{{"Cruiser", 0.0f, 900.0f, RELATION_ENEMY},
                                             {"Trawler", 300.0f, 0.0f, RELATION_ENEMY},
                                             {"Destroyer", 0.0f, -2500.0f, RELATION_ENEMY},
                                             {"Transport", -600.0f, 0.0f, RELATION_ENEMY},
                                             {"Transport", 0.0f, 200.0f, RELATION_FRIEND}})
        Add(o);
    ai.AssessSurroundings(1.0f);
    const auto& records = ai.GetNearestEnemies();
    const float expected[3][2] = {{300.0f, 0.0f}, {-600.0f, 0.0f}, {0.0f, 900.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(records[i].bValid) << i;
        EXPECT_EQ(records[i].vPosition.x, expected[i][0]) << i;
        EXPECT_EQ(records[i].vPosition.z, expected[i][1]) << i;
    }
    EXPECT_EQ(records[0].eObjectType, 8) << "the trawler";
    // Abeam within 1500: zigzag; the destroyer astern is beyond 1500.
    EXPECT_FALSE(ai.IsSmokeInAttack());
    EXPECT_TRUE(ai.IsZigZagInAttack());

    const struct {
        const char* pszCase;
        std::vector<Other> enemies;
        bool bSmoke, bZigZag;
    } flags[] = {
        {"a ship astern", {{"Destroyer", 0.0f, -1000.0f, RELATION_ENEMY}}, true, false},
        {"a ship abeam", {{"Destroyer", -1000.0f, 100.0f, RELATION_ENEMY}}, false, true},
        {"a boat abeam spoils the zigzag",
         {{"Destroyer", -1000.0f, 100.0f, RELATION_ENEMY}, {"TorpedoBoat", 900.0f, 0.0f, RELATION_ENEMY}}, false,
         false},
        {"a boat astern makes no smoke", {{"TorpedoBoat", 0.0f, -1000.0f, RELATION_ENEMY}}, false, false},
        {"ahead: neither", {{"Cruiser", 0.0f, 1000.0f, RELATION_ENEMY}}, false, false},
    };
    for (const auto& f : flags) {
        m_vessels.clear();
        RecordingAI& boat = Own("TorpedoBoat", true);
        for (const Other& o : f.enemies)
            Add(o);
        boat.AssessSurroundings(1.0f);
        EXPECT_EQ(boat.IsSmokeInAttack(), f.bSmoke) << f.pszCase;
        EXPECT_EQ(boat.IsZigZagInAttack(), f.bZigZag) << f.pszCase;
        // With one enemy only the first record is written.
        EXPECT_EQ(boat.GetNearestEnemies()[1].bValid, f.enemies.size() > 1) << f.pszCase;
    }
}

} // namespace
