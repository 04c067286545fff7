// Reads arbitrary bytes as the locale's map legend: broken XML, rows without
// fields, icon names of any length and widget records of the container's own
// fields must give a panel that is either empty or holds two widgets a row,
// and never a fault.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "gui/Window.h"
#include "screens/LegendPanel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("map_legend");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string path = (s_folder.Path() / "MapLegend.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    RefPtr<Gui::LegendPanel> panel = Gui::LegendPanel::create(path.c_str());
    if (!panel->pendingIcons().IsEmpty())
        std::abort();
    if (Gui::GenericContainer* pContent = panel->content()) {
        if (pContent->getNumChilds() % 2 != 0 || panel->window()->getScrolledChild() != pContent)
            std::abort();
    }
    panel->setSize(30.0f, 100.0f);
    panel->sendMouseMove(10.0f, 10.0f);
    return 0;
}
