#pragma once
#include "core/Matrix.h"

// General 4x4 inverse by cofactors: the adjugate times SafeReciprocal of the
// determinant, so a singular matrix gives the zero matrix.
float4x4 InverseCofactor(const float4x4& a);
