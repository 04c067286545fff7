#pragma once
// Turns a fuzz input into the bytes to read: inputs whose first byte is odd
// are taken as they are; the others patch a valid seed made in code (an
// optional cut length, then pairs of a position and a byte), so the fuzzer
// starts deep inside a format without binary seeds in the tree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> PatchedFuzzInput(const uint8_t* data, size_t size, const std::vector<uint8_t>& seed)
{
    if (size > 0 && (data[0] & 1))
        return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> input = seed;
    size_t at = size > 0 ? 1 : 0;
    if (at + 2 <= size) {
        uint16_t cut;
        std::memcpy(&cut, data + at, 2);
        at += 2;
        if (cut < input.size() && (cut & 1))
            input.resize(cut);
    }
    for (; at + 3 <= size && !input.empty(); at += 3) {
        uint16_t pos;
        std::memcpy(&pos, data + at, 2);
        input[pos % input.size()] = data[at + 2];
    }
    return input;
}
