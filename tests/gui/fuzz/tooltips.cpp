// Reads arbitrary bytes as the locale's tooltip file: records without ids,
// ids of any case or length and broken XML must leave the empty-name
// record as the answer for anything not found.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "gui/Skin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("gui_tooltips");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string path = (s_folder.Path() / "tooltips.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Gui::Skin skin;
    skin.loadTooltips(path.c_str());
    if (skin.getTooltip("no such tooltip id").maxWidth != 20 || !skin.getTooltip("").text.IsEmpty())
        std::abort();
    (void)skin.getTooltip("MIXED").text;
    (void)skin.getTooltip(std::string(300, 'x')).text;
    return 0;
}
