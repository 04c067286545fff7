// Reads arbitrary bytes as a page for an HTML panel: texts without a page,
// bad marked-point indexes, colours of any form, very long texts, deep
// nesting and unreadable file paths must leave a panel of finite size with
// at most the bounded number of marked points, and never crash.
#include "FuzzUserFolder.h"

#include "core/Logger.h"
#include "gui/HtmlPanel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("gui_html_panel");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    if (size == 0)
        return 0;
    // The first byte chooses the flag, the panel's size and whether the page
    // gets its opening tags for free.
    const uint8_t options = data[0];
    std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    // Paths stay inside the fuzz folder: no device or endless file is read.
    if (!page.empty() && (page[0] == '/' || page[0] == '\\'))
        page = (s_folder.Path() / page.substr(1)).string();
    if (options & 4)
        page = "<html><body>" + page;
    static const float2 kSizes[] = {{100.0f, 10.0f}, {0.0f, 10.0f}, {5000.0f, 5000.0f}, {-20.0f, -1.0f}};
    float2 panelSize = kSizes[(options >> 3) & 3];
    RefPtr<Gui::HtmlPanel> panel = Gui::HtmlPanel::create();
    panel->loadHtml(panelSize, (options & 1) != 0, page.c_str());
    if (!std::isfinite(panelSize.x) || !std::isfinite(panelSize.y) ||
        panel->getMarkedPoints().GetSize() > Gui::HtmlPanel::kMaxMarkedPoints)
        std::abort();
    return 0;
}
