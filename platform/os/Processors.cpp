#include "platform/os/Processors.h"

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

bool WidenAffinity() {
    cpu_set_t current;
    CPU_ZERO(&current);
    if (::sched_getaffinity(0, sizeof(current), &current) != 0)
        return false;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long i = 0; i < online && i < CPU_SETSIZE; ++i)
        CPU_SET(int(i), &all);
    if (CPU_EQUAL(&current, &all))
        return true;
    return ::sched_setaffinity(0, sizeof(all), &all) == 0;
}

bool IsHyperThreadingCpu(const char vendor[12], unsigned featureEax, unsigned featureEdx) {
    if (std::memcmp(vendor, "GenuineIntel", 12) != 0)
        return false;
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
