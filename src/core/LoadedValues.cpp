/*
 * Checks loaded numbers in place: a good one is left alone, a bad one is logged through Refuse and
 * overwritten, and the result tells the caller which it was.
 */
#include "core/LoadedValues.h"

#include "core/Logger.h"

#include <cmath>

namespace loadedvalues {

namespace {

void Refuse(const char* pszSource, const char* pszKey, const char* pszWhy)
{
    Logger::Instance().Log(Logger::Error, pszSource, __LINE__, "Saved '%s' refused (%s); a default is used", pszKey,
                           pszWhy);
}

} // namespace

bool Finite(float& f, float fFallback, const char* pszSource, const char* pszKey)
{
    // Infinities are refused as well as NaN.
    if (std::isfinite(f))
        return true;
    Refuse(pszSource, pszKey, "not a number");
    f = fFallback;
    return false;
}

bool Finite(float3& v, const float3& vFallback, const char* pszSource, const char* pszKey)
{
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
        return true;
    Refuse(pszSource, pszKey, "not a number");
    // One bad component replaces the whole vector, so good and fallback parts never mix.
    v = vFallback;
    return false;
}

bool AtLeast(float& f, float fLow, float fFallback, const char* pszSource, const char* pszKey)
{
    // Has to come first, as NaN fails every comparison. With fLow 1 and fFallback 5, NaN becomes 5
    // but 0.5 becomes 1.
    if (!Finite(f, fFallback, pszSource, pszKey))
        return false;
    if (f >= fLow)
        return true;
    Refuse(pszSource, pszKey, "below its least value");
    f = fLow;
    return false;
}

bool InRange(int32_t& n, int32_t nLow, int32_t nHigh, int32_t nFallback, const char* pszSource, const char* pszKey)
{
    if (n >= nLow && n <= nHigh)
        return true;
    Refuse(pszSource, pszKey, "out of range");
    n = nFallback;
    return false;
}

} // namespace loadedvalues
