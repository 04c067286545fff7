/*
 * Checks a random generator with a single state for all callers. Seed sets the state and each Next
 * moves it on, so a value depends on how many draws came before it, and the tests seed again
 * before they compare.
 */
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

// Reference values of the classic run-time generator.
TEST(RandomTest, SeededSequencesMatchTheClassicGenerator)
{
    struct Case {
        uint32_t seed;
        std::vector<int> expected;
    };
    // The values follow state = state * 214013 + 2531011, with bits 16 to 30 as the result. Seed 1
    // gives 2745024, and 2745024 >> 16 = 41; seed 0 gives 2531011 >> 16 = 38.
    const std::vector<Case> cases = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {12345, {7584, 19164, 25795, 22125, 5828}},
    };
    for (const Case& c : cases) {
        os::Random::Seed(c.seed);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(os::Random::Next(), c.expected[i]) << "seed " << c.seed << " draw " << i;
    }
}

TEST(RandomTest, ReseedingRestartsTheSequenceAndStaysInRange)
{
    os::Random::Seed(0xDEADBEEF);
    std::vector<int> first;
    for (int i = 0; i < 10000; ++i)
        first.push_back(os::Random::Next());
    os::Random::Seed(0xDEADBEEF);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(os::Random::Next(), first[i]) << "draw " << i;
    EXPECT_GE(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_LE(*std::max_element(first.begin(), first.end()), os::Random::kMax);
    // The whole range is reached, both ends.
    EXPECT_LT(*std::min_element(first.begin(), first.end()), 100);
    // With 15-bit results, 10000 draws put about 30 values in a band of 100 at either end.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), os::Random::kMax - 100);
}

// Threads share one sequence: together they draw exactly the values a single
// thread would have drawn, none twice and none lost.
TEST(RandomTest, ThreadsShareOneSequence)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    const uint32_t seed = 777;

    // A multiset, because 80000 draws from 15-bit values must repeat, and a plain set would hide
    // lost or doubled draws. It also ignores order, which the threads leave open.
    std::multiset<int> expected;
    os::Random::Seed(seed);
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.insert(os::Random::Next());

    os::Random::Seed(seed);
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread fills its own vector in an outer vector sized beforehand, so Next is the
        // only thing they share.
        threads.emplace_back([&drawn, t] {
            drawn[t].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i)
                drawn[t].push_back(os::Random::Next());
        });
    }
    for (std::thread& th : threads)
        th.join();

    std::multiset<int> actual;
    for (const std::vector<int>& d : drawn)
        actual.insert(d.begin(), d.end());
    EXPECT_EQ(actual, expected);
}

} // namespace
