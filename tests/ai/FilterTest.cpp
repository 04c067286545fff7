// Target filters on stand-in objects: the four lists and their limits, the
// statuses a rebuild keeps, the timers, the detection table's settings, the
// notices to the owner, the torpedo notices, includes, queries and the
// saved state.
#include "FilterFixture.h"

#include "ai/CDetectionAlarm.h"

#include "core/State.h"
#include "physics/PhysicsAPI.h"

#include <algorithm>

namespace {

using NAI::CFilter;
using aitest::StandIn;

// Its helpers search a filter's records by object pointer through the public accessors and hold no
// state, so each test builds its own owner and filter on the fixture's scene.
class FilterTest : public aitest::FilterFixture {
protected:
    void TearDown() override
    {
        aitest::FilterFixture::TearDown();
        PhysicsAPI::DestroyInstance();
    }

    // Matches by address. A record whose object was released holds null, so asking for nullptr
    // would match such a record.
    static bool Lists(const CFilter& filter, CFilter::ListKind eKind, const CAbstractInteractiveObject* p)
    {
        for (uint32_t i = 0; i < filter.GetCount(eKind); ++i)
            if (filter.GetRecord(eKind, i).Get() == p)
                return true;
        return false;
    }
    // Unseen is the answer both for a listed object not yet detected and for one that is not
    // listed at all. Where the difference matters a test asks Lists as well.
    static NAI::VisibilityStatus StatusOf(const CFilter& filter, CFilter::ListKind eKind,
                                          const CAbstractInteractiveObject* p)
    {
        for (uint32_t i = 0; i < filter.GetCount(eKind); ++i)
            if (filter.GetRecord(eKind, i).Get() == p)
                return filter.GetRecord(eKind, i).Status();
        return NAI::Unseen;
    }
    // A row that detects everything nearer than fMin and nothing beyond it.
    static NAI::SDetectParams SureWithin(float fMin, float fMax)
    {
        NAI::SDetectParams row;
        row.m_fMinDetectDistance = fMin;
        row.m_fMaxDetectDistance = fMax;
        // Between fMin and fMax the detection is a matter of chance built from these four. With
        // all of them zero the roll fails at each distance in that band, which makes the outcome
        // independent of the random seed.
        row.m_fPDetectRminVmin = row.m_fPDetectRminVmax = row.m_fPDetectRmaxVmin = row.m_fPDetectRmaxVmax = 0.0f;
        return row;
    }
};

// Ship 51 stands at 510 and base 21 at 210, well inside the search boxes, so the limits of 50 and
// 20 are what keep them out. Each is both the last registered and the farthest of its kind, so the
// test does not tell which of the two decides who is left out.
TEST_F(FilterTest, TheFiftyFirstShipAndTheTwentyFirstBaseAreNotListed)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    std::vector<StandIn*> ships, bases;
    for (int i = 0; i < 51; ++i)
        ships.push_back(Ship(RELATION_ENEMY, {10.0f + 10.0f * i, 0.0f, 0.0f}));
    for (int i = 0; i < 21; ++i)
        bases.push_back(Place(WorldTypeIds::kBase, RELATION_ENEMY, {0.0f, 0.0f, 10.0f + 10.0f * i}));
    CFilter filter(pOwner);
    filter.Update(0.1f);
    EXPECT_EQ(filter.GetCount(CFilter::kNavals), 50u);
    EXPECT_EQ(filter.GetCount(CFilter::kBases), 20u);
    EXPECT_FALSE(Lists(filter, CFilter::kNavals, ships.back()));
    EXPECT_FALSE(Lists(filter, CFilter::kBases, bases.back()));
    EXPECT_FALSE(Lists(filter, CFilter::kNavals, pOwner)) << "the owner is never its own candidate";
    // The limit holds for direct adds as well as for the search: the call reports false instead of
    // growing the list or pushing another ship out.
    EXPECT_FALSE(filter.AddObject(ships.back(), NAI::Visible)) << "a full list takes nothing";
}

TEST_F(FilterTest, ARefoundShipKeepsItsStatusAndOneThatLeftStartsUnseen)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pSeen = Ship(RELATION_ENEMY, {500.0f, 0.0f, 0.0f});
    StandIn* pHidden = Ship(RELATION_ENEMY, {0.0f, 0.0f, 600.0f});
    CFilter filter(pOwner);
    // Sure within 1000, never rolled beyond: what lies farther keeps only
    // what the list remembered.
    filter.SetLookingParams(0, SureWithin(1000.0f, 5000.0f));
    filter.SetNonVisibleNaval(pHidden);
    filter.Update(0.1f);
    ASSERT_EQ(StatusOf(filter, CFilter::kNavals, pSeen), NAI::Visible);
    ASSERT_EQ(StatusOf(filter, CFilter::kNavals, pHidden), NAI::Detected) << "detected, but excluded from sight";

    // 3000 lies past the sure 1000 and short of the maximum 5000, where the zero chances cannot
    // detect anything anew. A status found after the rebuild must therefore have been carried over
    // from the old list.
    pSeen->SetPosition({3000.0f, 0.0f, 0.0f});
    pHidden->SetPosition({0.0f, 0.0f, 3000.0f});
    filter.RebuildList(CFilter::kNavals);
    EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pSeen), NAI::Visible);
    EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pHidden), NAI::Detected);

    // 30000 is outside the search box, so this rebuild drops the record, and its status goes with
    // it. Back at 3000 the ship is listed as a newcomer.
    pSeen->SetPosition({30000.0f, 0.0f, 0.0f});
    filter.RebuildList(CFilter::kNavals);
    EXPECT_FALSE(Lists(filter, CFilter::kNavals, pSeen));
    pSeen->SetPosition({3000.0f, 0.0f, 0.0f});
    filter.RebuildList(CFilter::kNavals);
    ASSERT_TRUE(Lists(filter, CFilter::kNavals, pSeen));
    EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pSeen), NAI::Unseen);
    // Twenty steps of 0.2 s make 4 s, enough for several visibility passes and a list rebuild,
    // each of which gets its try at the ship.
    for (int i = 0; i < 20; ++i)
        filter.Update(0.2f);
    EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pSeen), NAI::Unseen) << "a zero chance never rolls true";
}

// Both timers start out due, so the first step longer than zero fills the lists and then judges
// what is in them. Later steps add at most 0.2 s each, however long the frame was.
TEST_F(FilterTest, TheFirstStepDoesBothPassesAndALongStepCountsAsAFifth)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pEnemy = Ship(RELATION_ENEMY, {100.0f, 0.0f, 0.0f});
    CFilter filter(pOwner);
    filter.Update(0.0f);
    EXPECT_EQ(filter.GetCount(CFilter::kNavals), 0u) << "no step, no pass";
    filter.Update(0.01f);
    EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pEnemy), NAI::Visible);
    // A pass sets its timer to zero, so the 0.01 s that triggered it is not carried over.
    EXPECT_FLOAT_EQ(filter.GetFastTimer(), 0.0f);
    EXPECT_FLOAT_EQ(filter.GetSlowTimer(), 0.0f);
    filter.Update(1.0f);
    EXPECT_FLOAT_EQ(filter.GetFastTimer(), 0.2f);
    EXPECT_FLOAT_EQ(filter.GetSlowTimer(), 0.2f);
    // A negative step is taken as none: the timer stays at the 0.2 left by the step before.
    filter.Update(-5.0f);
    EXPECT_FLOAT_EQ(filter.GetFastTimer(), 0.2f) << "time never runs back";
}

TEST_F(FilterTest, LookingParamsForAllKindsLeaveTheTorpedoRowAndSetTheLookDistance)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    CFilter filter(pOwner);
    // A new filter starts with 5000 although its aircraft row reaches 8000. The distance is taken
    // from the table when a row is set, not on construction.
    EXPECT_FLOAT_EQ(filter.GetMaxLookDistance(), 5000.0f) << "not yet taken from the aircraft row";
    EXPECT_FLOAT_EQ(filter.GetDetectParams(NAI::kKindAirPlane).m_fMaxDetectDistance, 8000.0f);
    const NAI::SDetectParams torpedo = filter.GetDetectParams(NAI::kKindTorpedo);
    EXPECT_FLOAT_EQ(torpedo.m_fMinDetectDistance, 400.0f);
    EXPECT_FLOAT_EQ(torpedo.m_fMaxDetectDistance, 450.0f);
    EXPECT_FLOAT_EQ(torpedo.m_fPDetectRminVmin, 0.1f);
    EXPECT_FLOAT_EQ(torpedo.m_fPDetectRmaxVmax, 0.01f);

    // Setting any known row takes the look distance anew, even this one. The result is the 8000
    // already in the table, not the 20000 just written.
    filter.SetLookingParams(NAI::kKindTorpedo, SureWithin(10.0f, 20000.0f));
    EXPECT_FLOAT_EQ(filter.GetMaxLookDistance(), 8000.0f) << "the torpedo row never counts";
    // Kind 0 stands for all kinds but the torpedo: the aircraft row falls from 8000 to 3000 while
    // the torpedo row keeps its 20000.
    filter.SetLookingParams(0, SureWithin(100.0f, 3000.0f));
    EXPECT_FLOAT_EQ(filter.GetDetectParams(NAI::kKindTorpedo).m_fMaxDetectDistance, 20000.0f);
    EXPECT_FLOAT_EQ(filter.GetDetectParams(NAI::kKindAirPlane).m_fMaxDetectDistance, 3000.0f);
    EXPECT_FLOAT_EQ(filter.GetMaxLookDistance(), 3000.0f);
    // Had the row been taken in, its 90000 would show up as the new look distance.
    filter.SetLookingParams(99, SureWithin(1.0f, 90000.0f));
    EXPECT_FLOAT_EQ(filter.GetMaxLookDistance(), 3000.0f) << "an unknown kind changes nothing";
    // The owner's radar is asked at the time of the call, so the distance drops from 3000 to 1200
    // with no update in between.
    pOwner->bRadar = false;
    EXPECT_FLOAT_EQ(filter.GetLookDistance(), 1200.0f);
}

TEST_F(FilterTest, AVesselsDetectionSettingsReachItsFilter)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pOther = Ship(RELATION_ENEMY, {100.0f, 0.0f, 0.0f});
    CFilter filter(pOwner);
    // Going through the interface uses its own forms of the setters, which take plain numbers and
    // object ids where the filter's take rows and pointers.
    INavalTargetFilter& settings = filter;
    // The eight values are positional: the second is the maximum distance, read back as row[1],
    // and the last is m_fPDetectRmaxVmax, here 0.2.
    settings.SetLookingParams(9, {10.0f, 9000.0f, 1.0f, 2.0f, 0.5f, 0.4f, 0.3f, 0.2f});
    const INavalTargetFilter::LookingParams row = settings.GetLookingParams(9);
    EXPECT_FLOAT_EQ(row[1], 9000.0f);
    EXPECT_FLOAT_EQ(filter.GetDetectParams(9).m_fPDetectRmaxVmax, 0.2f);
    EXPECT_FLOAT_EQ(settings.GetDetectionDistance(), 9000.0f);
    settings.SetNightLookDistance(9, 700.0f);
    EXPECT_FLOAT_EQ(filter.GetNightLookDistance(9), 700.0f);
    // Kind 8 was not touched and still has the 10000 it started with, so the night distance is
    // kept per kind.
    EXPECT_FLOAT_EQ(filter.GetNightLookDistance(8), 10000.0f);
    settings.SetRecognizingParams(9, 300.0f, 4.0f);
    EXPECT_FLOAT_EQ(filter.GetRecognizeParams(9).m_fRecognizingTime, 4.0f);
    settings.SetNonVisibleNaval(GetWorldObjectId(pOther));
    EXPECT_TRUE(filter.IsExcluded(pOther));
    settings.UnsetNonVisibleNaval(GetWorldObjectId(pOther));
    EXPECT_FALSE(filter.IsExcluded(pOther));
    // The id belongs to no object, so the lookup yields nothing to exclude. A null kept in the
    // table would make the question about nullptr come out true.
    settings.SetNonVisibleNaval(12345u);
    EXPECT_FALSE(filter.IsExcluded(nullptr)) << "an unknown id excludes nothing";
}

TEST_F(FilterTest, ANewFilterSearchesBoxesOfItsLookDistance)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    pOwner->fBaseRadius = 100.0f;
    // The two ships bracket the edge of the box for vessels: twice the look distance of 5000 plus
    // the owner's base radius of 100 gives 10100, with 10090 inside and 10110 outside.
    StandIn* pFarShip = Ship(RELATION_ENEMY, {10090.0f, 0.0f, 0.0f});
    StandIn* pTooFarShip = Ship(RELATION_ENEMY, {10110.0f, 0.0f, 0.0f});
    // For aircraft the edge lies between 4990 and 5010, at the plain look distance: neither
    // doubled nor widened by the base radius of 100.
    StandIn* pNearPlane = Place(WorldTypeIds::kAirPlane, RELATION_ENEMY, {4990.0f, 300.0f, 0.0f});
    StandIn* pFarPlane = Place(WorldTypeIds::kAirPlane, RELATION_ENEMY, {5010.0f, 300.0f, 0.0f});
    CFilter filter(pOwner);
    filter.Update(0.1f);
    EXPECT_TRUE(Lists(filter, CFilter::kNavals, pFarShip));
    EXPECT_FALSE(Lists(filter, CFilter::kNavals, pTooFarShip));
    EXPECT_TRUE(Lists(filter, CFilter::kAirPlanes, pNearPlane));
    EXPECT_FALSE(Lists(filter, CFilter::kAirPlanes, pFarPlane)) << "the aircraft row's 8000 does not widen the box";
}

TEST_F(FilterTest, TheAllClearReachesAVesselOnceWhenTheLastEnemyLeaves)
{
    for (const char* pOwnerType : {WorldTypeIds::kNaval, WorldTypeIds::kSubmarine}) {
        SCOPED_TRACE(pOwnerType);
        StandIn* pOwner = Place(pOwnerType, RELATION_FRIEND, {0.0f, 0.0f, 0.0f}, 4);
        StandIn* pFirst = Ship(RELATION_ENEMY, {300.0f, 0.0f, 0.0f});
        StandIn* pSecond = Ship(RELATION_ENEMY, {0.0f, 0.0f, 400.0f});
        StandIn* pNeutral = Ship(RELATION_NEUTRAL, {0.0f, 0.0f, -400.0f});
        // Declared before the filter, which is given its address. Locals are destroyed in reverse
        // order, so the log outlives the filter that reports to it.
        aitest::NoticeLog log;
        CFilter filter(pOwner);
        filter.SetNotices(&log);
        filter.Update(0.1f);
        EXPECT_EQ(log.Count("alarm"), 2);
        EXPECT_TRUE(filter.IsEnemyInSight());
        // 9000 is beyond the look distance of 5000 but inside the vessels' box of 10000. The ship
        // stays listed and is lost by a visibility pass, not by falling off the list.
        pFirst->SetPosition({9000.0f, 0.0f, 0.0f});
        // With the loop below this makes six steps, 1.2 s, enough to reach the next visibility
        // pass.
        filter.Update(0.2f);
        for (int i = 0; i < 5; ++i)
            filter.Update(0.2f);
        EXPECT_EQ(log.Count("all clear"), 0) << "one enemy is still in sight";
        pSecond->SetPosition({0.0f, 0.0f, 9000.0f});
        // Six seconds hold several passes without an enemy, so a notice repeated on each of them
        // would be counted more than once.
        for (int i = 0; i < 30; ++i)
            filter.Update(0.2f);
        const bool bVessel = pOwnerType == WorldTypeIds::kNaval;
        EXPECT_EQ(log.Count("all clear"), bVessel ? 1 : 0) << "a neutral in sight is no enemy";
        // The flag is lowered together with the all clear, so for the submarine, which gets none,
        // it stays up.
        EXPECT_EQ(filter.IsEnemyInSight(), !bVessel);
        EXPECT_EQ(StatusOf(filter, CFilter::kNavals, pNeutral), NAI::Visible);
        // Released by hand because the root would otherwise keep them until TearDown, and the
        // second round's filter would find the first round's ships.
        for (StandIn* p : {pOwner, pFirst, pSecond, pNeutral})
            p->Release();
    }
}

TEST_F(FilterTest, AVesselsAlarmSoundsOnceItsCountReachesTheThreshold)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    std::vector<StandIn*> enemies;
    for (int i = 0; i < 3; ++i)
        enemies.push_back(Ship(RELATION_ENEMY, {200.0f + 100.0f * i, 0.0f, 0.0f}));
    StandIn* pPlane = Place(WorldTypeIds::kAirPlane, RELATION_ENEMY, {0.0f, 500.0f, 300.0f}, NAI::kKindAirPlane);
    NAI::CDetectionAlarm alarm;
    alarm.SetAlarmThreshold(2);
    // Ship gives each vessel kind 4, so all three enemies are of the awaited kind and the aircraft
    // is not.
    alarm.SetAwaitedKind(4);
    int nFirst = 0, nAlarm = 0, nAwaited = 0;
    alarm.signalFirstSighting.connect([&] { ++nFirst; });
    alarm.signalAlarm.connect([&] { ++nAlarm; });
    alarm.signalAwaitedKind.connect([&] { ++nAwaited; });
    CFilter filter(pOwner);
    filter.SetNotices(&alarm);
    // One step brings all three ships in turn: the first gives the first sighting, the second
    // meets the threshold of 2 and raises the alarm, and the third adds one more without sounding
    // it again.
    filter.Update(0.1f);
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nAlarm, 1);
    EXPECT_EQ(nAwaited, 3);
    EXPECT_EQ(alarm.GetDetectionCount(), NAI::CDetectionAlarm::kAlarmRaised + 1)
        << "parked at the alarm by the second, the third detection still counts";
    EXPECT_EQ(alarm.GetLastDetected(), enemies.back());
    EXPECT_TRUE(filter.IsVisible(pPlane)) << "aircraft are seen without raising a vessel's alarm";
    enemies.back()->Release();
    EXPECT_EQ(alarm.GetLastDetected(), nullptr) << "a released object is forgotten";
}

TEST_F(FilterTest, TorpedoNoticesForgetReleasedTorpedoes)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pTorpedo = Place(WorldTypeIds::kTorpedo, RELATION_ENEMY, {100.0f, 0.0f, 0.0f});
    StandIn* pOther = Place(WorldTypeIds::kTorpedo, RELATION_ENEMY, {-100.0f, 0.0f, 0.0f});
    CFilter filter(pOwner);
    filter.Update(0.1f);
    ASSERT_EQ(filter.TorpedoNotices().size(), 2u);
    // Marks the second notice so that the rebuild can be seen to reset the word while keeping the
    // entry.
    filter.TorpedoNotices()[1].dwWord = 5;
    filter.RebuildList(CFilter::kTorpedoes);
    ASSERT_EQ(filter.TorpedoNotices().size(), 2u) << "a torpedo is noted once";
    EXPECT_EQ(filter.TorpedoNotices()[1].dwWord, 0u) << "listed again, its word starts over";

    pTorpedo->Release();
    // Until the next rebuild the entry stays in place with a null pointer, so whoever walks the
    // notices has to check for it.
    EXPECT_EQ(filter.TorpedoNotices()[0].pTorpedo.Get(), nullptr) << "no pointer outlives its torpedo";
    EXPECT_EQ(filter.GetRecord(CFilter::kTorpedoes, 0).Get(), nullptr);
    // 2.4 s in all, past the two seconds between list rebuilds.
    for (int i = 0; i < 12; ++i)
        filter.Update(0.2f);
    ASSERT_EQ(filter.TorpedoNotices().size(), 1u) << "a rebuild purges the dead";
    // The survivor has moved from index 1 to 0, so an index into the notices does not hold across
    // a rebuild.
    EXPECT_EQ(filter.TorpedoNotices()[0].pTorpedo.Get(), pOther);
}

TEST_F(FilterTest, IncludesMakeObjectsVisibleUntilTheTableIsFull)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    aitest::NoticeLog log;
    CFilter filter(pOwner);
    filter.SetNotices(&log);
    std::vector<StandIn*> far;
    // From 50000 outwards the ships are far outside the search boxes, so being included is the one
    // way they can become visible.
    for (int i = 0; i < 21; ++i)
        far.push_back(Ship(RELATION_ENEMY, {50000.0f + 10.0f * i, 0.0f, 0.0f}));
    for (int i = 0; i < 20; ++i)
        filter.IncludeVisibility(far[i]);
    filter.IncludeVisibility(far[0]);
    EXPECT_EQ(log.Count("included"), 20) << "an included object is not counted twice";
    EXPECT_TRUE(filter.IsVisible(far[19]));
    EXPECT_EQ(far[19]->GetLookerCount(), 1u) << "the owner reports what it was shown";
    filter.IncludeVisibility(far[20]);
    EXPECT_FALSE(filter.IsVisible(far[20])) << "a full table ignores a new include";
    EXPECT_TRUE(filter.IsTypeEnemyObjectVisible(4));
    // 2.4 s covers a list rebuild and at least one visibility pass, either of which would have
    // lost a ship at this distance.
    for (int i = 0; i < 12; ++i)
        filter.Update(0.2f);
    EXPECT_TRUE(filter.IsVisible(far[3])) << "the passes leave included objects alone";
}

TEST_F(FilterTest, QueriesFilterByRelation)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pFriend = Ship(RELATION_FRIEND, {100.0f, 0.0f, 0.0f});
    StandIn* pEnemy = Ship(RELATION_ENEMY, {200.0f, 0.0f, 0.0f});
    StandIn* pNearEnemy = Ship(RELATION_ENEMY, {150.0f, 0.0f, 0.0f});
    StandIn* pNeutral = Ship(RELATION_NEUTRAL, {300.0f, 0.0f, 0.0f});
    CFilter filter(pOwner);
    struct Case {
        int32_t nRelation;
        std::vector<const CAbstractInteractiveObject*> expected;
    };
    // The codes are 0 for friends, 1 for enemies, 2 for neutrals and 3 for all three. Another
    // number, such as 7, matches nothing.
    const Case cases[] = {
        {0, {pFriend}}, {1, {pEnemy, pNearEnemy}}, {2, {pNeutral}}, {3, {pFriend, pEnemy, pNearEnemy, pNeutral}}, {7, {}}};
    for (const Case& c : cases)
        for (const auto* p : {pFriend, pEnemy, pNearEnemy, pNeutral})
            EXPECT_EQ(filter.MatchesRelation(p, c.nRelation),
                      std::find(c.expected.begin(), c.expected.end(), p) != c.expected.end())
                << "relation " << c.nRelation;
    EXPECT_FALSE(filter.MatchesRelation(nullptr, 3));

    // Without a radio the owner knows only what its own lists see.
    pOwner->bCommunicates = false;
    // The radio has to be off before this step, since the pass would otherwise report the ships to
    // the side and the check for zero knowledge below would fail.
    filter.Update(0.1f);
    CAbstractInteractiveObject* found[8] = {};
    EXPECT_EQ(filter.GetVisibleObjects(WorldTypeIds::kNaval, 1, found, 8), 2u);
    // A null type id asks for no particular type. The limit is the number passed, 3, not the 8
    // places the array has.
    EXPECT_EQ(filter.GetVisibleObjects(nullptr, 3, found, 3), 3u) << "the capacity is kept";
    EXPECT_TRUE(filter.IsAnyNavalVisibleOfSide(RELATION_NEUTRAL));
    EXPECT_TRUE(filter.IsObjectVisible(pEnemy, true));

    // With one, the side's common knowledge answers.
    pOwner->bCommunicates = true;
    EXPECT_EQ(pEnemy->GetSideVisibility(RELATION_FRIEND), 0) << "nothing was reported while silent";
    // Reports what the filter already sees to the owner's side, without a new pass: the enemy's
    // side visibility goes from 0 to 2.
    filter.RestoreAggressors();
    EXPECT_EQ(pEnemy->GetSideVisibility(RELATION_FRIEND), 2);
    // The enemy at 150 was placed after the one at 200, so it is distance and not order of
    // registration that decides.
    EXPECT_EQ(filter.GetNearestObject(1, 0), pNearEnemy);
    EXPECT_EQ(filter.GetAIObjectCount(1), 2u);
    EXPECT_EQ(filter.GetVisibleObjects(WorldTypeIds::kNaval, 1, found, 8), 2u);
    // Takes the owner's reports back. As it was the one to report them, the side knows of no enemy
    // any more, and the query that relies on the side finds none.
    filter.RemoveOwnerFromAggressors();
    EXPECT_EQ(pEnemy->GetSideVisibility(RELATION_FRIEND), 0);
    EXPECT_EQ(filter.GetNearestObject(1, 0), nullptr);
}

TEST_F(FilterTest, ASavedFilterComesBackWithItsShipsTablesAndExcludes)
{
    StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    StandIn* pSeen = Ship(RELATION_ENEMY, {500.0f, 0.0f, 0.0f});
    StandIn* pHidden = Ship(RELATION_ENEMY, {0.0f, 0.0f, 600.0f});
    StandIn* pShown = Ship(RELATION_ENEMY, {0.0f, 0.0f, 40000.0f});
    CFilter filter(pOwner);
    filter.SetLookingParams(7, SureWithin(123.0f, 4567.0f));
    filter.SetNightLookDistance(2500.0f);
    filter.SetNonVisibleNaval(pHidden);
    filter.IncludeVisibility(pShown);
    filter.Update(0.1f);
    // Saving is PrepareSave and then TransferState. Loading is TransferState and then
    // ResolveAfterLoad, which finds the live objects again.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(filter.PrepareSave());
    ASSERT_TRUE(filter.TransferState(&state));

    state.SetDirection(SaveLoadSystem::State::Load);
    CFilter restored(pOwner);
    ASSERT_TRUE(restored.TransferState(&state));
    ASSERT_TRUE(restored.ResolveAfterLoad());
    // The restored filter has not been updated, so these statuses come from the saved state and
    // not from a fresh look.
    EXPECT_EQ(StatusOf(restored, CFilter::kNavals, pSeen), NAI::Visible);
    EXPECT_EQ(StatusOf(restored, CFilter::kNavals, pHidden), NAI::Detected);
    EXPECT_TRUE(restored.IsExcluded(pHidden));
    EXPECT_TRUE(restored.IsInVisibilityIncludes(pShown));
    EXPECT_FLOAT_EQ(restored.GetDetectParams(7).m_fMaxDetectDistance, 4567.0f);
    // The night distance was set without a kind, so it has to come back for an arbitrary one such
    // as 3.
    EXPECT_FLOAT_EQ(restored.GetNightLookDistance(3), 2500.0f);
    EXPECT_FLOAT_EQ(restored.GetMaxLookDistance(), filter.GetMaxLookDistance());

    // An object gone since the save leaves a free record.
    SaveLoadSystem::State again(SaveLoadSystem::State::Save);
    filter.PrepareSave();
    filter.TransferState(&again);
    // Released between saving and loading, so the saved state names a ship that can no longer be
    // found.
    pSeen->Release();
    again.SetDirection(SaveLoadSystem::State::Load);
    CFilter later(pOwner);
    later.TransferState(&again);
    later.ResolveAfterLoad();
    for (uint32_t i = 0; i < later.GetCount(CFilter::kNavals); ++i) {
        if (!later.GetRecord(CFilter::kNavals, i).Get()) {
            // An empty record must not keep the Visible it was saved with, or a ship that is gone
            // would still count as in sight.
            EXPECT_EQ(later.GetRecord(CFilter::kNavals, i).Status(), NAI::Unseen);
        }
    }
    EXPECT_EQ(StatusOf(later, CFilter::kNavals, pHidden), NAI::Detected);
}

} // namespace
