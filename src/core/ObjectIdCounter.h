#pragma once
#include <atomic>
#include <cstdint>

// The engine-wide id counter. World objects and message channels draw from
// the same sequence, so no two of them share a number within a run.
class ObjectIdCounter {
public:
    static constexpr uint32_t kFirstId = 1000;
    // Set in the id of every world object.
    static constexpr uint32_t kObjectIdBit = 0x02000000;

    // Takes the current value and advances the counter by one.
    static uint32_t Next() noexcept;
    // The id of a new world object: the next value with the object bit set.
    static uint32_t NextObjectId() noexcept { return Next() | kObjectIdBit; }
    // The value the next call will take.
    static uint32_t Peek() noexcept;
    // For tests: start the sequence again at a given value.
    static void Restart(uint32_t dwValue = kFirstId) noexcept;
};
