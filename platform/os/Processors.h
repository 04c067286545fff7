#pragma once
#include <sched.h>
#include <string_view>
#include <vector>

namespace os {

// Processors the process may run on (its affinity mask); at least 1.
int AffinityProcessorCount();

// Widens the process's affinity mask to every online processor when it is
// narrower; returns false when the system refuses (a restricted cpuset).
// Online processors need not be numbered 0..n-1: the kernel's list is read.
bool WidenAffinity();

// The processors of a kernel CPU list ("0-3,6,8-9"); false (and nothing)
// for a malformed or empty list.
bool ParseCpuList(std::string_view text, std::vector<int>& cpus);

// True only for an Intel processor of family 15 (or a nonzero extended
// family) that reports the hyper-threading feature bit.
bool IsHyperThreadingCpu();

// The same test on given identification values, for processors we do not run on.
bool IsHyperThreadingCpu(const char vendor[12], unsigned featureEax, unsigned featureEdx);

} // namespace os
