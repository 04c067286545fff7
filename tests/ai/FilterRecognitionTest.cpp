// Recognition by a target filter on stand-in objects: how long and how near
// a ship must stay in sight before its owner knows what it is, what makes it
// start again, what the owner hears, and what the saved state keeps.
#include "FilterFixture.h"

#include "ai/CDetectionAlarm.h"

#include "core/State.h"

#include <string>

namespace {

using NAI::CFilter;
using aitest::StandIn;

class FilterRecognitionTest : public aitest::FilterFixture {
protected:
    // Steps of 0.2 s up to and with the next visibility pass; a new filter
    // runs one on its first step.
    static void Pass(CFilter& filter)
    {
        do
            filter.Update(0.2f);
        while (filter.GetFastTimer() != 0.0f);
    }
    static const NAI::SFilterObject* RecordOf(const CFilter& filter, const CAbstractInteractiveObject* p)
    {
        for (uint32_t i = 0; i < filter.GetCount(CFilter::kNavals); ++i)
            if (filter.GetRecord(CFilter::kNavals, i).Get() == p)
                return &filter.GetRecord(CFilter::kNavals, i);
        return nullptr;
    }
};

// The passes a ship takes to be recognised, by where it lies and what the
// recognition table says; 0 means never within the passes run.
TEST_F(FilterRecognitionTest, AShipInSightWithinTheRecognisingDistanceIsRecognisedAfterTheRecognisingTime)
{
    const struct {
        const char* pszCase;
        int32_t nRelation;
        float fDistance;
        float fOwnerRadius;
        float fReach;
        float fTime;
        bool bHidden;
        int nPasses;
    } cases[] = {
        {"the default reach and time: two passes", RELATION_ENEMY, 400.0f, 0.0f, 500.0f, 2.0f, false, 2},
        {"just inside the reach", RELATION_ENEMY, 499.0f, 0.0f, 500.0f, 2.0f, false, 2},
        {"beyond the reach: never", RELATION_ENEMY, 600.0f, 0.0f, 500.0f, 2.0f, false, 0},
        {"the owner's base radius widens the reach", RELATION_ENEMY, 600.0f, 150.0f, 500.0f, 2.0f, false, 2},
        {"a longer time takes more passes", RELATION_ENEMY, 100.0f, 0.0f, 500.0f, 4.5f, false, 5},
        {"no time: at first sight", RELATION_ENEMY, 100.0f, 0.0f, 500.0f, 0.0f, false, 1},
        {"a neutral is recognised as well", RELATION_NEUTRAL, 100.0f, 0.0f, 500.0f, 2.0f, false, 2},
        {"the own side is known already", RELATION_FRIEND, 100.0f, 0.0f, 500.0f, 2.0f, false, 0},
        {"detected but never seen: never", RELATION_ENEMY, 100.0f, 0.0f, 500.0f, 2.0f, true, 0},
        {"no reach: never", RELATION_ENEMY, 0.0f, 0.0f, 0.0f, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
        pOwner->fBaseRadius = c.fOwnerRadius;
        StandIn* pShip = Ship(c.nRelation, {c.fDistance, 0.0f, 1.0f});
        NAI::CDetectionAlarm alarm;
        std::vector<CAbstractInteractiveObject*> recognised;
        alarm.signalRecognized.connect([&](CAbstractInteractiveObject* p) { recognised.push_back(p); });
        CFilter filter(pOwner);
        filter.SetNotices(&alarm);
        filter.SetRecognizeParams({c.fReach, c.fTime});
        if (c.bHidden)
            filter.SetNonVisibleNaval(pShip);
        int nPasses = 0;
        for (int n = 1; n <= 8 && nPasses == 0; ++n) {
            Pass(filter);
            if (filter.IsRecognizedObject(pShip))
                nPasses = n;
            else if (c.nPasses == 0 || n < c.nPasses)
                EXPECT_LT(filter.GetRecognizeProc(), 1.0f) << "pass " << n;
        }
        EXPECT_EQ(nPasses, c.nPasses);
        const NAI::SFilterObject* pRecord = RecordOf(filter, pShip);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_bRecognized, c.nPasses > 0);
        EXPECT_EQ(recognised.size(), c.nPasses > 0 ? 1u : 0u) << "the owner hears of it once";
        if (c.nPasses > 0) {
            EXPECT_EQ(recognised.front(), pShip);
            // Recognised for good: it may sail off and come back.
            pShip->SetPosition({20000.0f, 0.0f, 0.0f});
            Pass(filter);
            Pass(filter);
            EXPECT_EQ(RecordOf(filter, pShip), nullptr);
            pShip->SetPosition({c.fDistance, 0.0f, 1.0f});
            Pass(filter);
            Pass(filter);
            ASSERT_NE(RecordOf(filter, pShip), nullptr);
            EXPECT_TRUE(RecordOf(filter, pShip)->m_bRecognized) << "a listed ship comes back recognised";
            EXPECT_EQ(recognised.size(), 1u);
        }
        pShip->Release();
        pOwner->Release();
    }
}

TEST_F(FilterRecognitionTest, TheProgressShowsHowFarTheNearestToRecognitionHasComeAndRestartsOutOfReach)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pNear = Ship(RELATION_ENEMY, {200.0f, 0.0f, 0.0f});
    StandIn* pFar = Ship(RELATION_ENEMY, {0.0f, 0.0f, 450.0f});
    CFilter filter(pOwner);
    filter.SetRecognizeParams({500.0f, 4.0f});
    Pass(filter);
    EXPECT_FLOAT_EQ(filter.GetRecognizeProc(), 0.25f);
    EXPECT_FLOAT_EQ(RecordOf(filter, pNear)->m_fRecognizeProc, 1.0f);
    Pass(filter);
    EXPECT_FLOAT_EQ(filter.GetRecognizeProc(), 0.5f);
    // The nearer one leaves the reach: its way starts again; the other's
    // goes on, across the lists' rebuild every two seconds.
    pNear->SetPosition({800.0f, 0.0f, 0.0f});
    Pass(filter);
    EXPECT_FLOAT_EQ(RecordOf(filter, pNear)->m_fRecognizeProc, 0.0f);
    EXPECT_FLOAT_EQ(filter.GetRecognizeProc(), 0.75f);
    pNear->SetPosition({200.0f, 0.0f, 0.0f});
    Pass(filter);
    EXPECT_TRUE(filter.IsRecognizedObject(pFar));
    EXPECT_FALSE(filter.IsRecognizedObject(pNear));
    EXPECT_FLOAT_EQ(filter.GetRecognizeProc(), 1.0f) << "a ship was recognised in this pass";
    Pass(filter);
    EXPECT_FLOAT_EQ(filter.GetRecognizeProc(), 0.5f) << "only the nearer one is still on its way";
    // A ship lost from sight starts again too.
    filter.SetNonVisibleNaval(pNear);
    Pass(filter);
    EXPECT_EQ(RecordOf(filter, pNear)->Status(), NAI::Detected);
    filter.UnsetNonVisibleNaval(pNear);
    Pass(filter);
    EXPECT_FLOAT_EQ(RecordOf(filter, pNear)->m_fRecognizeProc, 1.0f);
}

TEST_F(FilterRecognitionTest, OnlyAVesselRecognisesAndTheMemoryKeepsOnlyLiveShips)
{
    // An aircraft's filter sees ships but never recognises them.
    StandIn* pPlane = Place(WorldTypeIds::kAirPlane, RELATION_FRIEND, {0.0f, 300.0f, 0.0f}, NAI::kKindAirPlane);
    StandIn* pShip = Ship(RELATION_ENEMY, {100.0f, 0.0f, 0.0f});
    CFilter fromAbove(pPlane);
    fromAbove.SetRecognizeParams({1000.0f, 1.0f});
    for (int i = 0; i < 4; ++i)
        Pass(fromAbove);
    ASSERT_EQ(RecordOf(fromAbove, pShip)->Status(), NAI::Visible);
    EXPECT_FALSE(fromAbove.IsRecognizedObject(pShip));

    // A vessel recognises two ships; one is released and its place in the
    // memory is taken by the next one recognised.
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pSecond = Ship(RELATION_ENEMY, {0.0f, 0.0f, 100.0f});
    CFilter filter(pOwner);
    filter.SetRecognizeParams({1000.0f, 0.0f});
    Pass(filter);
    ASSERT_TRUE(filter.IsRecognizedObject(pShip));
    ASSERT_TRUE(filter.IsRecognizedObject(pSecond));
    pShip->Release();
    StandIn* pThird = Ship(RELATION_ENEMY, {-100.0f, 0.0f, 0.0f});
    Pass(filter);
    Pass(filter);
    ASSERT_TRUE(filter.IsRecognizedObject(pThird));
    EXPECT_FALSE(filter.IsRecognizedObject(nullptr)) << "a released ship leaves no empty entry behind";

    // The saved state brings the recognised ships back.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(filter.PrepareSave());
    ASSERT_TRUE(filter.TransferState(&state));
    state.SetDirection(SaveLoadSystem::State::Load);
    CFilter restored(pOwner);
    ASSERT_TRUE(restored.TransferState(&state));
    ASSERT_TRUE(restored.ResolveAfterLoad());
    EXPECT_TRUE(restored.IsRecognizedObject(pSecond));
    EXPECT_TRUE(restored.IsRecognizedObject(pThird));
}

} // namespace
