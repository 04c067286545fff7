// Arbitrary text into the XML physics-model reader (huge sizes, bad numbers,
// kinds out of range): refused or read, never a crash; what is read saves.
#include "physics/PVQRecords.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PVQ::Container c;
    if (PVQ::FromXmlText(c, text.c_str())) {
        std::vector<uint8_t> binary = PVQ::ToBinary(c);
        PVQ::Container back;
        if (!PVQ::FromBinary(back, binary.data(), binary.size()))
            __builtin_trap();
        (void)PVQ::ToXmlText(back);
    }
    return 0;
}
