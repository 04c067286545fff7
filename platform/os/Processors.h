#pragma once

namespace os {

// Processors the process may run on (its affinity mask); at least 1.
int AffinityProcessorCount();

// Widens the process's affinity mask to every online processor when it is
// narrower; returns false when the system refuses (a restricted cpuset).
bool WidenAffinity();

// True only for an Intel processor of family 15 (or a nonzero extended
// family) that reports the hyper-threading feature bit.
bool IsHyperThreadingCpu();

// The same test on given identification values, for processors we do not run on.
bool IsHyperThreadingCpu(const char vendor[12], unsigned featureEax, unsigned featureEdx);

} // namespace os
