/*
 * Checks that a recursive spin lock counts nested holds, names its owner, shuts out other threads
 * and lets a waiter sleep. The tests compare a snapshot of the lock's flag, depth and owner at
 * chosen steps. The contended tests share a fixture whose worker thread takes the lock and keeps
 * it until a flag tells it to stop, so a test body starts with the lock already held elsewhere.
 * The last test has two threads increment a plain counter under the lock.
 */
#include "core/RecursiveSpinLock.h"
#include "core/SpinLockGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <time.h>

namespace {

struct LockFields {
    bool bLocked;
    int32_t nDepth;
    uint32_t dwOwner;
    bool operator==(const LockFields&) const = default;
};

// The three getters are separate calls, so the snapshot is consistent only while no other thread
// takes or releases the lock.
LockFields Fields(const RecursiveSpinLock& lock)
{
    return {lock.IsLocked(), lock.GetDepth(), lock.GetOwner()};
}

TEST(SpinLockTest, NestedGuardsCountTheDepth)
{
    RecursiveSpinLock lock;
    const uint32_t dwSelf = RecursiveSpinLock::CurrentThreadId();
    EXPECT_NE(dwSelf, 0u);
    EXPECT_EQ(Fields(lock), (LockFields{false, 0, 0}));
    {
        // The optional lets reset() destroy this guard before its scope ends, so the third release
        // can be checked in place.
        std::optional<SpinLockGuard> outer(std::in_place, lock);
        {
            SpinLockGuard middle(lock);
            {
                SpinLockGuard inner(lock, true);
                EXPECT_EQ(Fields(lock), (LockFields{true, 3, dwSelf}));
            }
            EXPECT_EQ(Fields(lock), (LockFields{true, 2, dwSelf}));
        }
        EXPECT_EQ(Fields(lock), (LockFields{true, 1, dwSelf})) << "still held after the second release";
        outer.reset();
        EXPECT_EQ(Fields(lock), (LockFields{false, 0, 0}));
    }
    // Direct use, as the device does around a frame.
    lock.Lock();
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.Unlock()) << "a free lock has nothing to give up";
    EXPECT_EQ(Fields(lock), (LockFields{false, 0, 0}));
}

// Runs a worker that holds the lock until told to let go.
class HeldByWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_worker = std::thread([this] {
            SpinLockGuard guard(m_lock);
            // The id is stored before m_bHeld is set, so whoever sees the flag also sees the right
            // owner id.
            m_dwWorker = RecursiveSpinLock::CurrentThreadId();
            m_bHeld = true;
            while (!m_bLetGo)
                std::this_thread::yield();
        });
        // Without this wait a test could begin before the worker has the lock and see depth 0.
        while (!m_bHeld)
            std::this_thread::yield();
    }
    void TearDown() override
    {
        // The flag comes before the join: the worker loops until it is set, so joining first would
        // hang.
        m_bLetGo = true;
        m_worker.join();
    }

    RecursiveSpinLock m_lock;
    std::thread m_worker;
    std::atomic<uint32_t> m_dwWorker{0};
    std::atomic<bool> m_bHeld{false};
    std::atomic<bool> m_bLetGo{false};
};

TEST_F(HeldByWorker, InactiveGuardAndForeignUnlockTouchNothing)
{
    EXPECT_EQ(Fields(m_lock), (LockFields{true, 1, m_dwWorker.load()}));
    {
        SpinLockGuard inactive(m_lock, false);
        EXPECT_EQ(Fields(m_lock), (LockFields{true, 1, m_dwWorker.load()}));
    }
    EXPECT_FALSE(m_lock.Unlock()) << "only the holder can release";
    EXPECT_EQ(Fields(m_lock), (LockFields{true, 1, m_dwWorker.load()}));
}

TEST_F(HeldByWorker, ThreadWaitsUntilTheHolderLetsGo)
{
    std::atomic<bool> bAcquired{false};
    std::thread waiter([&] {
        SpinLockGuard guard(m_lock);
        bAcquired = true;
    });
    // Give the waiter many passes of its loop: it must still be waiting.
    for (int i = 0; i < 2000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(bAcquired.load());
    m_bLetGo = true;
    waiter.join();
    EXPECT_TRUE(bAcquired.load());
}

// Through a long hold (the loading screen's pass, a texture's load) the
// waiter sleeps: it leaves the processor to the holder.
TEST_F(HeldByWorker, AWaiterThroughALongHoldSpendsLittleProcessorTime)
{
    std::atomic<bool> bAcquired{false};
    std::atomic<int64_t> nWaitCpuNs{0};
    std::thread waiter([&] {
        timespec start{}, end{};
        // This clock counts the calling thread only, so both readings are taken inside the waiter,
        // around the guard's constructor.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        SpinLockGuard guard(m_lock);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        // The nanosecond difference may be negative and the sum still holds: from 1.9 s to 2.1 s
        // it is 1000000000 - 800000000 = 200000000.
        nWaitCpuNs = (int64_t(end.tv_sec) - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec);
        bAcquired = true;
    });
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_bLetGo = true;
    waiter.join();
    const auto waitedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(bAcquired.load());
    // A waiter that kept yielding would spend most of the hold on a core.
    EXPECT_LT(nWaitCpuNs.load(), waitedNs / 4) << "of " << waitedNs << " ns waited";
}

// Guarded increments from two threads, each nesting the guard once, add up
// exactly.
TEST(SpinLockThreadTest, GuardedIncrementsAreExact)
{
    constexpr int kIncrements = 1000000;
    RecursiveSpinLock lock;
    long long nCounter = 0;
    auto work = [&] {
        for (int i = 0; i < kIncrements; ++i) {
            SpinLockGuard guard(lock);
            // One pass in 64, 15625 per thread, increments at depth 2; the inner release must
            // leave the lock held.
            if (i % 64 == 0) {
                SpinLockGuard again(lock);
                ++nCounter;
            } else {
                ++nCounter;
            }
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(nCounter, 2LL * kIncrements);
    EXPECT_FALSE(lock.IsLocked());
}

} // namespace
