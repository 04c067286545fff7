#pragma once
// Device-side conversions of the Direct3D 10 back end: multisample types and
// sample counts, primitive topologies and the element counts of a draw.

#include <cstdint>

namespace dx10 {

// Type 0 is one sample, the non-maskable type 1 has none (0), 2..16 are
// themselves and anything above 16 gives 0.
uint32_t SampleCountOfMultisampleType(uint32_t type);
// One sample is type 0, 2..16 are themselves; others give 0.
uint32_t MultisampleTypeOfSampleCount(uint32_t count);

// Point, line and triangle lists and strips keep their numbers; a fan and
// anything else are undefined (0) and draw nothing.
uint32_t TopologyOfPrimitiveType(uint32_t type);
// Vertices or indices of `primitives` primitives of a type; 0 for a fan.
uint32_t ElementCount(uint32_t type, uint32_t primitives);

} // namespace dx10
