#pragma once
#include "core/Vector.h"

#include <cstdint>

// Numbers read back from a saved game: one that is no number, or lies
// outside what its field can mean, is refused with a log line naming the
// key, and the object keeps a sane value in its place.
namespace loadedvalues {

// Not finite: becomes fFallback. False when it was refused.
bool Finite(float& f, float fFallback, const char* pszSource, const char* pszKey);
bool Finite(float3& v, const float3& vFallback, const char* pszSource, const char* pszKey);
// Not finite: fFallback; below fLow: fLow.
bool AtLeast(float& f, float fLow, float fFallback, const char* pszSource, const char* pszKey);
// Outside [nLow, nHigh]: nFallback.
bool InRange(int32_t& n, int32_t nLow, int32_t nHigh, int32_t nFallback, const char* pszSource, const char* pszKey);

} // namespace loadedvalues
