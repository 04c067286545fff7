#pragma once
// The value of a three-component key curve at a time.
#include "core/Vector.h"

struct modifier3;

// Each component as its scalar curve gives it: 0 without keys, the single
// value with one key, straight lines between keys, the end values outside.
float3 EvaluateModifier3(const modifier3& curve, float fTime);
