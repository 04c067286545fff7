// Reads arbitrary bytes as the locale's credits page and opens the credits
// with it: pages without markup, broken or deeply nested ones, huge or
// empty texts must leave the list with at most one entry, a finite scroll
// range from its top, and never a fault.
#include "FuzzUserFolder.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "menu/CAboutMenu.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("menu_credits_page");
    static const std::filesystem::path s_page = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        ProgramFolder = ((s_folder.Path() / "prog").string() + "/").c_str();
        CFileSystem::DestroyInstance();
        const std::filesystem::path folder = s_folder.Path() / "prog" / "gamedata" / "locale" / "en" / "html";
        std::filesystem::create_directories(folder);
        return folder / "About.html";
    }();
    static RefPtr<Gui::CAboutMenu> s_about = Gui::CAboutMenu::create();
    {
        std::ofstream out(s_page, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    s_about->prepare();
    const Gui::ListContainer& list = *s_about->creditsList();
    const Gui::ScrollBar& bar = *list.getVScrollBar();
    if (list.getEntriesCount() > 1 || !std::isfinite(bar.getRangeMax()) || !std::isfinite(list.getAllEntriesHeight()) ||
        bar.getRangeMin() > bar.getRangeMax() || bar.getValue() != bar.getRangeMin())
        std::abort();
    return 0;
}
