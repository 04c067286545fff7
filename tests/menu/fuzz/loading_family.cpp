// Reads arbitrary bytes as the skin file's list of families and takes the
// loading screen's look from it: missing or doubled "Loading" entries, odd
// vectors, numbers out of range or not numbers at all, broken and deeply
// nested records must give the entry or the defaults, every number finite,
// and never a fault.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "menu/LoadingScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("menu_loading_family");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    if (size == 0)
        return 0;
    // The first byte's low bit wraps the rest as a family list, so that
    // mutations of the fields themselves are reached often.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        text = "<root><family><name>Loading</name>" + text + "</family></root>";
    const std::string path = (s_folder.Path() / "skin.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    const Gui::FamilyAtom look = Gui::LoadingScreen::readDescription(path.c_str());
    if (!look.isFinite())
        std::abort();
    if (look.name != "Loading" && look.name.GetLength() != 0)
        std::abort();
    return 0;
}
