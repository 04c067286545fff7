/*
 * Checks the processor count taken from the affinity mask, the widening of that mask, the parser
 * for the kernel's CPU lists and the Hyper-Threading decision from CPUID values. Two tests change
 * the real affinity of the calling thread, so they keep the old mask in order to put it back at
 * the end.
 */
#include "platform/os/Processors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <sched.h>
#include <unistd.h>

namespace {

TEST(ProcessorsTest, CountFollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(os::AffinityProcessorCount(), CPU_COUNT(&saved));

    // Takes the lowest processor already allowed instead of assuming processor 0, which the system
    // may have withheld from this process.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &saved)) {
            CPU_SET(i, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(os::AffinityProcessorCount(), 1);
    // The system may refuse a wider mask, so a false result is accepted here.
    if (os::WidenAffinity()) {
        EXPECT_GE(os::AffinityProcessorCount(), 1);
    }
    ::sched_setaffinity(0, sizeof(saved), &saved);
}

TEST(ProcessorsTest, CpuListsNameEveryProcessorTheyCover) {
    // The range 0-99999999 is well formed and refused for its size alone.
    const struct {
        const char* text;
        bool ok;
        std::vector<int> cpus;
    } cases[] = {
        {"0-3\n", true, {0, 1, 2, 3}},
        {"0,2-3,8-9\n", true, {0, 2, 3, 8, 9}}, // gaps: processors taken offline
        {"5", true, {5}},
        {"", false, {}},
        {"3-1", false, {}},
        {"0-", false, {}},
        {"1,,2", false, {}},
        {"a-b", false, {}},
        {"0-99999999", false, {}},
    };
    for (const auto& c : cases) {
        // The 42 shows what happens to old content: success must replace it, and failure must
        // leave the list empty.
        std::vector<int> cpus{42};
        EXPECT_EQ(os::ParseCpuList(c.text, cpus), c.ok) << c.text;
        EXPECT_EQ(cpus, c.cpus) << c.text;
    }
}

TEST(ProcessorsTest, WideningCoversTheKernelsOnlineList) {
    std::ifstream file("/sys/devices/system/cpu/online");
    std::string text;
    std::getline(file, text);
    std::vector<int> online;
    if (!os::ParseCpuList(text, online))
        GTEST_SKIP() << "no online list here";
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(saved), &saved), 0);
    if (!os::WidenAffinity())
        GTEST_SKIP() << "the system keeps the affinity narrow";
    cpu_set_t now;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(now), &now), 0);
    // Equal counts, together with each listed processor being set, mean that the mask is exactly
    // the online list.
    EXPECT_EQ(CPU_COUNT(&now), int(online.size()));
    for (const int cpu : online)
        EXPECT_TRUE(CPU_ISSET(cpu, &now)) << cpu;
    ::sched_setaffinity(0, sizeof(saved), &saved);
}

TEST(ProcessorsTest, HyperThreadingOnlyForIntelFamily15OrExtended) {
    struct Case {
        const char* vendor;
        unsigned eax;
        unsigned edx;
        bool expected;
    };
    // In CPUID leaf 1, bit 28 of EDX is the Hyper-Threading flag; EAX holds the family in bits 8
    // to 11 and the extended family from bit 20. So (6 << 8) | (1 << 20) = 0x100600 is family 6
    // with extended family 1, which is accepted where plain family 6 is not.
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
