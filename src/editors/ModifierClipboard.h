#pragma once
// A key curve on the clipboard under "CF_MODIFIER": a 16-byte header (0,
// 0.0, 1.0, the key count n), then n keys of 24 bytes (time, value and the
// four floats of segment data), little-endian. Reading refuses a block whose
// size disagrees with its count, that holds more than 64 keys or a key
// whose time or value is not a finite number; the segment data is never
// trusted: the curve is prepared again.
#include "core/TypedModifier.h"

#include <cstddef>
#include <cstdint>
#include <vector>

unsigned ModifierClipboardFormat();
std::vector<uint8_t> WriteModifierBlock(const typedModifier<float>& curve);
// False, leaving the curve alone, for a refused block (logged).
bool ReadModifierBlock(const uint8_t* pData, size_t nSize, typedModifier<float>& curve);
