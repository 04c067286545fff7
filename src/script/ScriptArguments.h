#pragma once
#include "core/Vector.h"

class CRootObject;

// A number a script hands to the engine to store must be finite: NaN or an
// infinity would spread through the physics and the clock for good. These
// raise ValueError naming the argument (the binding turns it into the
// script's exception), so the call changes nothing.
void RequireFiniteArgument(float fValue, const char* pszName);
void RequireFiniteArgument(const float3& vcValue, const char* pszName);

// The current scene root for a module function that acts on it; null, with
// a logged error naming the function, when none is bound (menu scripts).
CRootObject* CurrentRootFor(const char* pszFunction);
