#pragma once
#include "core/Vector.h"

#include <cstdint>

class CRootObject;

// A number a script hands to the engine must mean something in the world:
// NaN or an infinity would spread through the physics and the clock for
// good, and a finite number far beyond any the game uses (a vessel placed
// 1e38 m away, a speed of -1e30) breaks it just as well. A refused argument
// is logged, naming the call, the argument, its value and the script's file
// and line, and raised as ValueError in the script (the binding turns it
// into the script's exception), so the call changes nothing.
void RequireFiniteArgument(float fValue, const char* pszName);
void RequireFiniteArgument(const float3& vcValue, const char* pszName);
// fMin <= fValue <= fMax (so never NaN).
void RequireArgumentInRange(float fValue, float fMin, float fMax, const char* pszCall, const char* pszName);

// How far from the origin a place in the world may lie, on each axis: the
// physics' empty bounds, beyond the tactical map's edge.
constexpr float kWorldLimit = 20000.0f;
// A point of the world: finite and within kWorldLimit on each axis.
void RequireWorldPoint(const float3& vcValue, const char* pszCall, const char* pszName);

// An index into a widget's children, entries, rows, columns or tabs: one at
// or past the count is refused as IndexError (logged as above).
void RequireIndexBelow(uint32_t index, uint32_t count, const char* pszCall, const char* pszWhat);
// Adding count items to the present ones must stay within the limit (each
// item is widgets of its own): refused as ValueError otherwise.
void RequireCountWithin(uint32_t count, uint32_t present, uint32_t limit, const char* pszCall, const char* pszWhat);

// The current scene root for a module function that acts on it; null, with
// a logged error naming the function, when none is bound (menu scripts).
CRootObject* CurrentRootFor(const char* pszFunction);
