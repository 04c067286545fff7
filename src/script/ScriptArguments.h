#pragma once
#include "core/Vector.h"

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

// The current scene root for a module function that acts on it; null, with
// a logged error naming the function, when none is bound (menu scripts).
CRootObject* CurrentRootFor(const char* pszFunction);
