#pragma once
// The process-wide table of level kinds: a name ("MAIN", "REFLECT") and the
// layer mask whose bits select levels of that kind.

#include "core/StringA.h"

#include <cstdint>

// A name already present (compared without case) is ignored.
void RegisterLevelKind(const char* pszName, uint32_t dwMask);
// The mask of a kind, or -1 (all bits) when the name is not registered.
uint32_t FindLevelKindMask(const StringA& sName);
void ClearLevelKinds();
