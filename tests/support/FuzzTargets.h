#pragma once
// The fuzz targets of one tests folder, linked into one program when libFuzzer
// is not used: the driver picks one by name.
#include <cstddef>
#include <cstdint>

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// The target named so, or null. Generated per program.
FuzzEntry FindFuzzTarget(const char* name);
