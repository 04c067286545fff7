#include "platform/os/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

namespace {

TEST(ProcessorsTest, CountFollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(os::AffinityProcessorCount(), CPU_COUNT(&saved));

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &saved)) {
            CPU_SET(i, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(os::AffinityProcessorCount(), 1);
    if (os::WidenAffinity()) {
        EXPECT_GE(os::AffinityProcessorCount(), 1);
    }
    ::sched_setaffinity(0, sizeof(saved), &saved);
}

TEST(ProcessorsTest, HyperThreadingOnlyForIntelFamily15OrExtended) {
    struct Case {
        const char* vendor;
        unsigned eax;
        unsigned edx;
        bool expected;
    };
    constexpr unsigned kHt = 1u << 28;
    const std::vector<Case> cases = {
        {"GenuineIntel", 0xF << 8, kHt, true},
        {"GenuineIntel", 0xF << 8, 0, false},
        {"GenuineIntel", 6 << 8, kHt, false},
        {"GenuineIntel", (6 << 8) | (1 << 20), kHt, true},
        {"AuthenticAMD", 0xF << 8, kHt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::IsHyperThreadingCpu(c.vendor, c.eax, c.edx), c.expected) << c.vendor << " " << c.eax;
}

} // namespace
