/*
 * Drives chronometer and distance triggers by setting the process-wide game time and then updating
 * the TriggerList that owns them. Running a trigger computes its due time from the current game
 * time, so the clock must be set before run() as well as before the update. A chronometer fires
 * once and stops, while a distance trigger keeps testing its watched objects until it is
 * cancelled. Releasing a trigger or removing a watched object only marks it, and the actual
 * removal waits for a later point at which no handler can be using it.
 */
#include "config/ChronometerTrigger.h"
#include "config/DistanceTrigger.h"
#include "config/FrameValues.h"
#include "config/TriggerList.h"
#include "platform/os/Random.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A watched object as the object model has it: its destructor announces its end.
struct Ship : ITriggerTarget {
    explicit Ship(float3 v = {}) : vPosition(v) {}
    ~Ship() { signalRelease.emit(); }
    float3 GetPosition() const override { return vPosition; }
    float3 vPosition;
};

// Counts its own deletion, to see when the list deletes it.
struct CountedChronometer : ChronometerTrigger {
    CountedChronometer(std::vector<int>& log, int nId) : m_log(log), m_nId(nId) {}
    ~CountedChronometer() override { m_log.push_back(m_nId); }
    // Held by reference, so the triggers have to be deleted while the vector still exists. The
    // list outlives a test's local variables, so each test using this type empties it before
    // returning.
    std::vector<int>& m_log;
    int m_nId;
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().fGameTime = 0.0f;
        // The random generator is process-wide, so a fixed seed keeps the chance draws the same
        // whichever tests ran before.
        os::Random::Seed(1);
    }
    void TearDown() override { CurrentFrame().Unbind(); }

    // One frame: the clock moves on, then the root updates its triggers.
    void Frame(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_list.Update();
    }

    // Ships local to a test are destroyed before this list, so their release signal still reaches
    // living triggers.
    TriggerList m_list;
};

TEST_F(TriggerTest, ChronometerFiresOncePerRun)
{
    struct Case {
        const char* pszName;
        std::vector<float> aDelays;   // run calls, all at time 1
        float fFirstCheck;            // frame before the fire time
        float fFireFrame;             // frame at which it fires
    };
    // The fire time is the time of run() plus the delay, and reaching it is enough: 1 + 5 = 6
    // fires at 6.0 but not at 5.9. In the last case the second run replaces 1 + 2 = 3 with 1 + 7 =
    // 8, so the frame at 7.5 must stay silent although 3 has long passed.
    const Case cases[] = {
        {"run(0) fires at the next update", {0.0f}, 0.5f, 1.0f},
        {"a delay fires when it has passed", {5.0f}, 5.9f, 6.0f},
        {"a second run moves the fire time", {2.0f, 7.0f}, 7.5f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TriggerList list;
        CurrentFrame().fGameTime = 1.0f;
        ChronometerTrigger* pTrigger = ChronometerTrigger::Create(&list);
        ASSERT_NE(pTrigger, nullptr);
        int nFired = 0;
        pTrigger->signalCutoff.connect([&] { ++nFired; });
        for (float fDelay : c.aDelays)
            pTrigger->run(fDelay);
        EXPECT_TRUE(pTrigger->isRunned());

        // Skipped for the zero delay, whose check time of 0.5 would lie before the start at time
        // 1.
        if (c.fFirstCheck > 1.0f) {
            CurrentFrame().fGameTime = c.fFirstCheck;
            list.Update();
            EXPECT_EQ(nFired, 0);
            EXPECT_TRUE(pTrigger->isRunned());
        }
        CurrentFrame().fGameTime = c.fFireFrame;
        list.Update();
        EXPECT_EQ(nFired, 1);
        EXPECT_FALSE(pTrigger->isRunned());
        // Far beyond the fire time, to show that the trigger has stopped and does not fire again
        // by itself.
        CurrentFrame().fGameTime = c.fFireFrame + 100.0f;
        list.Update();
        EXPECT_EQ(nFired, 1);
    }
}

TEST_F(TriggerTest, CancelledChronometerNeverFires)
{
    ChronometerTrigger* pTrigger = ChronometerTrigger::Create(&m_list);
    int nFired = 0;
    pTrigger->signalCutoff.connect([&] { ++nFired; });
    pTrigger->run(1.0f);
    pTrigger->cancel();
    EXPECT_FALSE(pTrigger->isRunned());
    Frame(5.0f);
    EXPECT_EQ(nFired, 0);
}

TEST_F(TriggerTest, ReleasedTriggerIsDeletedUnfiredBeforeOthersUpdate)
{
    std::vector<int> deleted;
    auto* pFirst = new CountedChronometer(deleted, 1);
    auto* pSecond = new CountedChronometer(deleted, 2);
    auto* pThird = new CountedChronometer(deleted, 3);
    for (ITrigger* p : {static_cast<ITrigger*>(pFirst), static_cast<ITrigger*>(pSecond),
                        static_cast<ITrigger*>(pThird)})
        ASSERT_TRUE(m_list.AddTrigger(p));
    // Null is refused with false, whereas a trigger already in the list gives true and leaves the
    // count at 3. True therefore means that the list holds the trigger, not that it was just
    // added.
    EXPECT_FALSE(m_list.AddTrigger(nullptr));
    EXPECT_TRUE(m_list.AddTrigger(pSecond));   // already there: not added twice
    EXPECT_EQ(m_list.GetCount(), 3u);

    int nFired = 0;
    pSecond->signalCutoff.connect([&] { ++nFired; });
    // A zero delay makes the trigger due at the very next update, so the missing call below proves
    // that release wins over being due.
    pSecond->run(0.0f);
    pSecond->release();
    // Calls still work on a released trigger until the next update.
    pSecond->run(0.0f);
    EXPECT_TRUE(pSecond->isRunned());

    Frame(1.0f);
    EXPECT_EQ(nFired, 0);
    EXPECT_EQ(deleted, std::vector<int>{2});
    ASSERT_EQ(m_list.GetCount(), 2u);
    // The remaining triggers keep their order when one is taken out from between them.
    EXPECT_EQ(m_list.GetAt(0), pFirst);
    EXPECT_EQ(m_list.GetAt(1), pThird);

    m_list.Release();
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(m_list.GetCount(), 0u);
}

TEST_F(TriggerTest, TriggerReleasedDuringUpdateGoesNextFrame)
{
    std::vector<int> deleted;
    auto* pTrigger = new CountedChronometer(deleted, 7);
    m_list.AddTrigger(pTrigger);
    int nFired = 0;
    pTrigger->signalCutoff.connect([&] {
        ++nFired;
        // The release comes from inside the trigger's own signal. Deleting it at once would
        // destroy the signal and this handler while they are still running, so the deletion has to
        // wait for the next update.
        pTrigger->release();
    });
    pTrigger->run(0.0f);
    Frame(0.0f);
    EXPECT_EQ(nFired, 1);
    EXPECT_TRUE(deleted.empty());
    Frame(1.0f);
    EXPECT_EQ(deleted, std::vector<int>{7});
}

TEST_F(TriggerTest, CreationWithoutOwnerLogsAndGivesNull)
{
    testsupport::LogCapture log;
    EXPECT_EQ(ChronometerTrigger::Create(nullptr), nullptr);
    EXPECT_EQ(DistanceTrigger::Create(nullptr, {1, 2, 3}), nullptr);
    // Two failed creations give exactly two lines, one per call.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("no scene to own it"));
}

TEST_F(TriggerTest, NewDistanceTriggerDefaults)
{
    DistanceTrigger* pTrigger = DistanceTrigger::Create(&m_list, {1, 2, 3});
    ASSERT_NE(pTrigger, nullptr);
    EXPECT_EQ(m_list.GetAt(0), pTrigger);
    EXPECT_EQ(pTrigger->getPoint(), float3(1, 2, 3));
    // A new trigger can't fire before setDistance() is called, because a distance not above zero
    // never matches.
    EXPECT_EQ(pTrigger->getDistance(), -1.0f);
    EXPECT_EQ(pTrigger->getChance(), 1.0f);
    EXPECT_FALSE(pTrigger->isRunned());
    EXPECT_EQ(pTrigger->GetWatchedCount(), 0u);
}

class DistanceTriggerTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        m_pTrigger = DistanceTrigger::Create(&m_list, {10, 0, 20});
        m_pTrigger->setDistance(100.0f);
        m_pTrigger->signal.connect([this](ITriggerTarget* p) { m_fired.push_back(p); });
    }

    // Owned by m_list, so the tests must not delete it.
    DistanceTrigger* m_pTrigger = nullptr;
    std::vector<ITriggerTarget*> m_fired;
};

TEST_F(DistanceTriggerTest, FiresStrictlyInsideOncePerPeriod)
{
    struct Case {
        const char* pszName;
        float3 vOffset;
        int nPerPeriod;
    };
    // The comparison is strict, so 100 is not inside 100. The last offset is purely vertical and
    // still counts as outside, so height is part of the distance.
    const Case cases[] = {
        {"exactly at the distance", {100, 0, 0}, 0},
        {"just inside", {0, 0, 99.9f}, 1},
        {"outside", {0, 150, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_fired.clear();
        Ship ship(float3(10, 0, 20) + c.vOffset);
        // The ship of the previous round is already destroyed but may have left an entry behind,
        // so the list is emptied before the new one is added.
        m_pTrigger->removeAllInteractiveObjects();
        m_pTrigger->addInteractiveObject(&ship);
        CurrentFrame().fGameTime = 0.0f;
        m_pTrigger->run(2.0f);

        Frame(1.0f);
        Frame(2.0f);   // not strictly past the due time yet
        EXPECT_EQ(m_fired.size(), 0u);
        // The due time is 0 + 2 = 2 and must be strictly passed, so 2.5 is the first frame that
        // tests. The next due time counts from that frame, 2.5 + 2 = 4.5, not from the old due
        // time, which would give 4 and already fire at 4.4.
        Frame(2.5f);
        EXPECT_EQ(m_fired.size(), size_t(c.nPerPeriod));
        Frame(3.0f);
        Frame(4.4f);
        EXPECT_EQ(m_fired.size(), size_t(c.nPerPeriod));
        Frame(4.6f);
        EXPECT_EQ(m_fired.size(), size_t(2 * c.nPerPeriod));
        EXPECT_TRUE(m_pTrigger->isRunned());
    }
}

TEST_F(DistanceTriggerTest, DistanceNotAboveZeroNeverFires)
{
    Ship ship({10, 0, 20});
    m_pTrigger->addInteractiveObject(&ship);
    // The ship stands exactly on the point, the closest it can be. The negative value guards
    // against comparing squares alone: 0 is less than 25, so -5 would match without a check of its
    // sign.
    for (float fDistance : {0.0f, -5.0f}) {
        m_pTrigger->setDistance(fDistance);
        EXPECT_EQ(m_pTrigger->getDistance(), fDistance);
        m_pTrigger->run(1.0f);
        // The end is computed once up front because Frame() moves the game time; a limit read from
        // the clock on each pass would keep moving away.
        for (float t = CurrentFrame().fGameTime + 0.5f, tEnd = CurrentFrame().fGameTime + 5.0f; t < tEnd; t += 0.5f)
            Frame(t);
        EXPECT_TRUE(m_fired.empty());
        EXPECT_FALSE(m_pTrigger->Test(&ship));
    }
}

TEST_F(DistanceTriggerTest, ObjectsFireInTheOrderAdded)
{
    Ship first({10, 0, 21}), second({11, 0, 20}), far({500, 0, 0});
    m_pTrigger->addInteractiveObject(&first);
    m_pTrigger->addInteractiveObject(&far);
    m_pTrigger->addInteractiveObject(&second);
    // Removed and added back before the test: watched at its old place.
    m_pTrigger->removeInteractiveObject(&first);
    m_pTrigger->addInteractiveObject(&first);
    m_pTrigger->removeInteractiveObject(&far);
    m_pTrigger->run(1.0f);
    Frame(1.5f);
    EXPECT_EQ(m_fired, (std::vector<ITriggerTarget*>{&first, &second}));
    // The removed entry is gone after the round, which leaves the two that fired.
    EXPECT_EQ(m_pTrigger->GetWatchedCount(), 2u);
}

TEST_F(DistanceTriggerTest, ReleasedObjectIsSkipped)
{
    Ship survivor({10, 0, 20});
    auto pLost = std::make_unique<Ship>(float3(10, 0, 20));
    m_pTrigger->addInteractiveObject(pLost.get());
    m_pTrigger->addInteractiveObject(&survivor);
    m_pTrigger->run(1.0f);
    pLost.reset();
    Frame(1.5f);
    EXPECT_EQ(m_fired, std::vector<ITriggerTarget*>{&survivor});
    // A new object at the dead one's address is not taken for it.
    auto pNew = std::make_unique<Ship>(float3(10, 0, 20));
    m_pTrigger->addInteractiveObject(pNew.get());
    // The three are the dead ship's entry, the survivor and the new ship. A destroyed object is
    // skipped but its entry remains, so this count is not the number of living objects.
    EXPECT_EQ(m_pTrigger->GetWatchedCount(), 3u);
}

TEST_F(DistanceTriggerTest, HandlersMayChangeTheWatchedObjects)
{
    std::vector<std::unique_ptr<Ship>> extra;
    Ship first({10, 0, 20}), second({10, 0, 20});
    m_pTrigger->addInteractiveObject(&first);
    m_pTrigger->addInteractiveObject(&second);
    m_pTrigger->signal.connect([&](ITriggerTarget* p) {
        if (p != &first)
            return;
        // Growing the list moves its storage in the middle of the test.
        for (int i = 0; i < 16; ++i) {
            extra.push_back(std::make_unique<Ship>(float3(1000, 0, 0)));
            m_pTrigger->addInteractiveObject(extra.back().get());
        }
        m_pTrigger->removeInteractiveObject(&second);
    });
    m_pTrigger->run(1.0f);
    Frame(1.5f);
    // The marked entry is still tested in this round, then dropped.
    EXPECT_EQ(m_fired, (std::vector<ITriggerTarget*>{&first, &second}));
    m_fired.clear();
    extra.clear();
    m_pTrigger->signal.connect([&](ITriggerTarget*) { m_pTrigger->removeAllInteractiveObjects(); });
    // The next due time is 1.5 + 1 = 2.5. The first handler adds 16 more ships in this round and
    // the new one then removes them all, so the count of 0 covers entries added during the same
    // test.
    Frame(2.6f);
    EXPECT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_pTrigger->GetWatchedCount(), 0u);
}

TEST_F(DistanceTriggerTest, WithoutPeriodItTestsEveryFrame)
{
    Ship ship({10, 0, 20});
    m_pTrigger->addInteractiveObject(&ship);
    // A period of zero is stored as -1, which stands for no waiting time, so each of the three
    // frames below tests once.
    m_pTrigger->run(0.0f);
    Frame(0.1f);
    Frame(0.2f);
    Frame(0.3f);
    EXPECT_EQ(m_fired.size(), 3u);
    EXPECT_EQ(m_pTrigger->GetPeriod(), -1.0f);

    // An empty list drops the period too, so the trigger stays due.
    m_pTrigger->removeAllInteractiveObjects();
    // Run at 0.3, this is due at 5.3. The frame at 5.5 finds nothing to watch and sets the period
    // back to -1, which is why both 5.6 and 5.7 fire later instead of waiting five seconds.
    m_pTrigger->run(5.0f);
    Frame(5.5f);
    EXPECT_EQ(m_pTrigger->GetPeriod(), -1.0f);
    m_pTrigger->addInteractiveObject(&ship);
    m_fired.clear();
    Frame(5.6f);
    Frame(5.7f);
    EXPECT_EQ(m_fired.size(), 2u);
}

TEST_F(DistanceTriggerTest, HandlerThatCancelsStopsTheTrigger)
{
    Ship ship({10, 0, 20});
    m_pTrigger->addInteractiveObject(&ship);
    m_pTrigger->signal.connect([&](ITriggerTarget*) { m_pTrigger->cancel(); });
    m_pTrigger->run(1.0f);
    Frame(1.5f);
    EXPECT_FALSE(m_pTrigger->isRunned());
    // Cancelling clears only the running state; the period given to run() is kept.
    EXPECT_EQ(m_pTrigger->GetPeriod(), 1.0f);
    Frame(5.0f);
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(DistanceTriggerTest, ChanceIsClampedAndZeroNeverRuns)
{
    // Values above 1 and below 0 are moved to the nearest end of the range, and those within it
    // are left as they are.
    const std::pair<float, float> clamps[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    for (auto [fIn, fOut] : clamps) {
        m_pTrigger->setChance(fIn);
        EXPECT_EQ(m_pTrigger->getChance(), fOut) << fIn;
    }
    Ship ship({10, 0, 20});
    m_pTrigger->addInteractiveObject(&ship);
    m_pTrigger->setChance(0.0f);
    m_pTrigger->run(1.0f);
    // A seed whose next draw is exactly 0: even that draw does not run it.
    os::Random::Seed(2708534849u);
    Frame(2.0f);
    // A failed draw does not move the due time on, so each of these frames is another attempt and
    // the trigger goes on running throughout.
    for (int i = 1; i < 1000; ++i)
        Frame(2.0f + i * 0.01f);
    EXPECT_TRUE(m_fired.empty());
    EXPECT_TRUE(m_pTrigger->isRunned());

    // Once the chance allows it, the test that stayed due runs.
    m_pTrigger->setChance(1.0f);
    // Nearly 500 periods have passed since the trigger became due, yet it fires only once: missed
    // periods are not made up for.
    Frame(500.0f);
    EXPECT_EQ(m_fired.size(), 1u);
}

} // namespace
