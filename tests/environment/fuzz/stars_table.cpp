// Reads arbitrary bytes as the sky's star catalogue: whatever they hold,
// every star kept is a unit direction at least a little above the horizon
// with a brightness in [0.2, 1] and a phase in [0, 1].
#include "core/Logger.h"
#include "environment/StarsTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    std::vector<StarVertex> starList;
    stars::ReadTable(data, size, 1.0f, starList);
    if (size >= 4 && starList.size() > (size - 4) / stars::kRecordSize)
        std::abort();
    for (const StarVertex& star : starList) {
        const float fLength = Length(star.vcDirection);
        if (!(std::fabs(fLength - 1.0f) < 1e-3f) || !(star.vcDirection.y >= 0.0999f) ||
            !(star.fBrightness >= 0.2f && star.fBrightness <= 1.0f) || !(star.fPhase >= 0.0f && star.fPhase <= 1.0f))
            std::abort();
    }
    return 0;
}
