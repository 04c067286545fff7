// Hostile bytes through every conversion: nothing may crash, and engine
// text must survive the way through each Unicode form and back.
#include "platform/os/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (os::TextEncoding e : {os::TextEncoding::Utf8, os::TextEncoding::Utf16Le, os::TextEncoding::Utf16Be}) {
        const std::string text = os::TextCodec::ToCp1251(bytes, e);
        const std::string back = os::TextCodec::ToCp1251(os::TextCodec::FromCp1251(text, e), e);
        // Only the code page's one unassigned byte may change (into '?').
        if (back.size() != text.size())
            std::abort();
        for (size_t i = 0; i < text.size(); ++i)
            if (back[i] != text[i] && !(text[i] == '\x98' && back[i] == '?'))
                std::abort();
    }
    return 0;
}
