// Formats arbitrary patterns: a refused one yields nothing, an accepted one
// holds the number's digits and never any other conversion.
#include "core/Logger.h"
#include "core/NumberPattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    if (size < 4)
        return 0;
    int n = 0;
    std::memcpy(&n, data, sizeof(n));
    const std::string sPattern(reinterpret_cast<const char*>(data + 4), size - 4);
    StringA sOut;
    const bool bChecked = CheckNumberPattern(sPattern.c_str(), "fuzz");
    const bool bFormatted = FormatNumberPattern(sPattern.c_str(), n, sOut, "fuzz");
    if (bChecked != bFormatted)
        std::abort();
    if (!bFormatted && sOut.GetLength() != 0)
        std::abort();
    // The number adds at most 32 places; the rest never grows.
    if (bFormatted && sOut.GetLength() > std::strlen(sPattern.c_str()) + 32)
        std::abort();
    return 0;
}
