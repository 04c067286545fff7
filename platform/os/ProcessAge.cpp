/*
 * Gets the age by subtracting the process's start time in /proc/self/stat from the uptime in
 * /proc/uptime; both count from boot.
 */
#include "platform/os/ProcessAge.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace os {

double ProcessAgeSeconds()
{
    double fUptime = 0.0;
    FILE* pUptime = std::fopen("/proc/uptime", "r");
    const bool bUptime = pUptime && std::fscanf(pUptime, "%lf", &fUptime) == 1;
    if (pUptime)
        std::fclose(pUptime);
    char text[1024] = {};
    FILE* pStat = std::fopen("/proc/self/stat", "r");
    const size_t nRead = pStat ? std::fread(text, 1, sizeof(text) - 1, pStat) : 0;
    if (pStat)
        std::fclose(pStat);
    // The command name may hold spaces: fields are counted after its ')'.
    const char* pFields = nRead ? std::strrchr(text, ')') : nullptr;
    // The 19 skipped fields run from the state, field 3, to field 21, so the number read is field
    // 22, the start time in ticks since boot.
    unsigned long long nStartTicks = 0;
    if (!bUptime || !pFields ||
        std::sscanf(pFields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &nStartTicks) != 1)
        return -1.0;
    return fUptime - double(nStartTicks) / double(sysconf(_SC_CLK_TCK));
}

} // namespace os
