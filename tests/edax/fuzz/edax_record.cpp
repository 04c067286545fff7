// Loads arbitrary XML text into a record with a field of every type.
#include "../EdaxTestRecords.h"

#include "core/Logger.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sText(reinterpret_cast<const char*>(data), size);
    edaxtest::AllFields record;
    record.LoadFromString(sText.c_str());
    (void)record.SaveToString(EDAX_MODE_INLINE, 0);
    return 0;
}
