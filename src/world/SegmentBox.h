#pragma once
#include "core/Vector.h"

namespace armeddetail {

// Where the segment a..b first enters the axis-aligned box; false when it misses it.
bool SegmentEntersBox(const float3& a, const float3& b, const float3& vcMin, const float3& vcMax, float3& vcEntry);

} // namespace armeddetail
