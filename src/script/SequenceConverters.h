#pragma once

// ARRAY<T>, LIST<T> and std::vector<T> cross as lists for six element types:
// int, uint32_t (the engine's unsigned long), StringA, float2, float3 and
// script objects. A list, tuple, range or sized iterator converts back when
// every element converts; str, dict, set and generators never do.
void RegisterSequenceConverters();
