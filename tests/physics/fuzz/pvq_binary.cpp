// Arbitrary bytes into the binary physics-model reader, raw and laid over a
// valid file made in code (so the mutations reach deep records): refused or
// read, never a read outside the input.
#include "../PvqTestData.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_valid = [] {
        physicstest::PvqFactory factory(7);
        PVQ::Container c = factory.MakeContainer();
        return PVQ::ToBinary(c);
    }();
    PVQ::Container raw;
    PVQ::FromBinary(raw, data, size);
    // The input as edits on the valid file: pairs of (offset, value).
    std::vector<uint8_t> laid(s_valid);
    for (size_t i = 0; i + 1 < size; i += 2)
        laid[data[i] * 7u % laid.size()] = data[i + 1];
    if (size % 3 == 1)
        laid.resize(laid.size() - size % laid.size() / 2);
    PVQ::Container over;
    if (PVQ::FromBinary(over, laid.data(), laid.size())) {
        // What was read writes and reads back the same.
        const std::vector<uint8_t> again = PVQ::ToBinary(over);
        PVQ::Container back;
        if (!PVQ::FromBinary(back, again.data(), again.size()) || PVQ::ToBinary(back) != again)
            __builtin_trap();
    }
    return 0;
}
