// Reads arbitrary bytes as the locale's ship descriptions: every record's id
// is held in lower case, and looking up any id, in any case, finds the first
// record holding it; nothing faults.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "menu/NavalsDataBase.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("menu_navals_description");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const auto path = s_folder.Path() / Gui::NavalsDataBase::kFileName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Gui::NavalsDataBase navals;
    navals.loadFromFile(path.string().c_str());
    for (uint32_t i = 0; i < navals.size(); ++i) {
        const StringA& sId = navals[i].id;
        for (uint32_t c = 0; c < sId.GetLength(); ++c)
            Check(!(sId[c] >= 'A' && sId[c] <= 'Z'));
        StringA sUpper = sId;
        sUpper.MakeUpper();
        const Gui::NavalRecord* pFound = navals.findById(sUpper);
        Check(pFound && pFound <= &navals[i] && pFound->id.CompareNoCase(sId.c_str()) == 0);
    }
    return 0;
}
