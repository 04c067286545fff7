/*
 * Reads and widens the set of processors the caller may run on, and tests CPUID values for
 * hyper-threading. WidenAffinity takes its target from OnlineProcessors, which passes the kernel's
 * list through ParseCpuList and falls back to a plain count when that fails. The hyper-threading
 * test is split: one overload gathers the values from the processor, the other decides on them
 * alone.
 */
#include "platform/os/Processors.h"

#include <cstdio>
#include <cstring>
#include <sched.h>
#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace os {

int AffinityProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

bool ParseCpuList(std::string_view text, std::vector<int>& cpus) {
    cpus.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    size_t i = 0;
    // Reads digits at i and stops once the value reaches CPU_SETSIZE, so a long run of digits
    // cannot overflow and an accepted number is a valid index for CPU_SET.
    const auto number = [&](int& value) {
        const size_t start = i;
        value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < CPU_SETSIZE)
            value = value * 10 + (text[i++] - '0');
        return i > start && value < CPU_SETSIZE;
    };
    // The bound includes i == size so that a trailing comma, as in "0-3,", goes round once more,
    // finds no digit and is refused.
    while (i <= text.size()) {
        int first = 0, last = 0;
        if (!number(first))
            break;
        last = first;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(last) || last < first)
                break;
        }
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
        if (i == text.size())
            return true;
        if (text[i++] != ',')
            break;
    }
    cpus.clear();
    return false;
}

namespace {

// The online processors from the kernel's list; 0..n-1 by count when the
// list cannot be read.
std::vector<int> OnlineProcessors() {
    std::vector<int> cpus;
    if (FILE* f = std::fopen("/sys/devices/system/cpu/online", "r")) {
        char text[4096] = {};
        const size_t n = std::fread(text, 1, sizeof(text) - 1, f);
        std::fclose(f);
        if (ParseCpuList(std::string_view(text, n), cpus))
            return cpus;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < online && i < CPU_SETSIZE; ++i)
        cpus.push_back(int(i));
    return cpus;
}

} // namespace

bool WidenAffinity() {
    cpu_set_t current;
    CPU_ZERO(&current);
    if (::sched_getaffinity(0, sizeof(current), &current) != 0)
        return false;
    cpu_set_t all;
    CPU_ZERO(&all);
    for (const int cpu : OnlineProcessors())
        CPU_SET(cpu, &all);
    if (CPU_EQUAL(&current, &all))
        return true;
    return ::sched_setaffinity(0, sizeof(all), &all) == 0;
}

bool IsHyperThreadingCpu(const char vendor[12], unsigned featureEax, unsigned featureEdx) {
    if (std::memcmp(vendor, "GenuineIntel", 12) != 0)
        return false;
    // Bits 8-11 hold the family and bits 20-27 the extended family: 0xF29 gives family 15 and
    // passes, 0x6E8 gives 6 with extended family 0 and is refused.
    const unsigned family = (featureEax >> 8) & 0xF;
    const unsigned extendedFamily = (featureEax >> 20) & 0xFF;
    if (family != 15 && extendedFamily == 0)
        return false;
    return (featureEdx & (1u << 28)) != 0;
}

bool IsHyperThreadingCpu() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return false;
    // CPUID leaf 0 returns the vendor text in the order EBX, EDX, ECX.
    char vendor[12];
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return IsHyperThreadingCpu(vendor, eax, edx);
#else
    return false;
#endif
}

} // namespace os
