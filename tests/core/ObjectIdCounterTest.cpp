/*
 * Checks that one process-wide counter hands out consecutive values from 1000 after a restart,
 * both for plain draws and for object ids. One test follows the sequence step by step; the other
 * draws from several threads at once and looks for repeats or gaps.
 */
#include "core/ObjectIdCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(ObjectIdCounterTest, ObjectsAndChannelsShareOneSequence)
{
    ObjectIdCounter::Restart();
    EXPECT_EQ(ObjectIdCounter::Peek(), 1000u);
    EXPECT_EQ(ObjectIdCounter::Next(), 1000u);
    // Uses up 1001 and sets a high bit in the returned id only; the next plain draw is 1002.
    EXPECT_EQ(ObjectIdCounter::NextObjectId(), 1001u | 0x02000000u);
    EXPECT_EQ(ObjectIdCounter::Next(), 1002u);
    EXPECT_EQ(ObjectIdCounter::Peek(), 1003u);
}

TEST(ObjectIdCounterThreadTest, ConcurrentDrawsNeverRepeat)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 10000;
    ObjectIdCounter::Restart();
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            // Each thread appends to its own inner vector, so the counter is the only thing they
            // contend for.
            for (int i = 0; i < kDraws; ++i)
                drawn[t].push_back(ObjectIdCounter::Next());
        });
    for (std::thread& th : threads)
        th.join();
    std::vector<uint32_t> all;
    for (const auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    // Thread order is arbitrary, but sorted draws must run from 1000 to 40999; a repeat or a gap
    // breaks the match at its index.
    std::sort(all.begin(), all.end());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], 1000u + i);
}

} // namespace
