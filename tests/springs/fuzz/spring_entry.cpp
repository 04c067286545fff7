// Reads arbitrary text as the description of an antenna, a wire and a flag
// (segment counts, lengths, sizes and quanta of any value), then runs each
// for a few frames and writes it back; ASan and UBSan catch what goes wrong.
#include "SpringFuzzFrames.h"

#include "springs/SpringFactory.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const float fStep = size ? float(data[size - 1]) / 256.0f : 0.02f;
    for (const char* pszKind : {"antenna", "wire", "flag"}) {
        std::unique_ptr<CSpringObject> pSpring(CreateSpringObject(pszKind));
        XmlDocument doc;
        doc.ParseText(text.c_str());
        pSpring->LoadXml(doc);
        pSpring->LoadXml(doc);
        RunSpringFrames(*pSpring, fStep);
        (void)pSpring->SaveToString(EDAX_MODE_INLINE);
    }
    return 0;
}
