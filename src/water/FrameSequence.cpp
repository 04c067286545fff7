#include "water/FrameSequence.h"

#include <cmath>

uint32_t SequenceFrameIndex(uint32_t dwCount, float fPeriod, double t, bool bNext) noexcept
{
    if (dwCount == 0)
        return 0;
    const long double period = fPeriod;
    const long double time = t;
    // A zero or broken period would give an infinite or NaN phase, and its
    // integer part an undefined frame index.
    if (period == 0.0L || !std::isfinite(period) || !std::isfinite(time))
        return 0;
    const long double phase = std::fmod(std::fabs(time / period), 1.0L);
    long double position = phase * static_cast<long double>(dwCount);
    if (bNext)
        position += 1.0L;
    // phase < 1 keeps position below count + 1, so the cast is safe.
    return static_cast<uint32_t>(static_cast<uint64_t>(position) % dwCount);
}
