// Reads arbitrary bytes as a profile's key bindings and builds the help
// window's command table from them: broken XML, unknown and malformed key
// names, empty blocks and blocks of any size must give a table of exactly
// three header rows a block plus one row a command, whose keys cells say what
// the bindings say, and never a fault.
#include "FuzzUserFolder.h"

#include "config/InputSettings.h"
#include "core/Logger.h"
#include "gui/TableBox.h"
#include "screens/HelpDlg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("help_bindings");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string folder = s_folder.Path().string() + "/";
    {
        std::ofstream out(folder + InputSettings::kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const InputSettings settings(folder.c_str());
    RefPtr<Gui::HelpDlg> help = Gui::HelpDlg::create(&settings);
    const ARRAY<InputCommandGroup>& groups = help->commandGroups();
    if (help->getCommandTable()->getRowCount() != Gui::HelpDlg::rowCount(groups))
        std::abort();
    uint32_t row = 0;
    for (const InputCommandGroup& group : groups) {
        if (group.m_sBlockName == InputSettings::kSystemBlockName)
            std::abort();
        row += Gui::HelpDlg::kHeaderRows;
        for (const InputCommandRow& command : group.m_aRows)
            if (help->cellText(row++, 1) != Gui::HelpDlg::keyText(command.m_sKey1, command.m_sKey2, command.m_sShortcut))
                std::abort();
    }
    help->fillCommandTable();
    help->onKeyRelease(Gui::HelpDlg::kKeyPageDown);
    help->onKeyRelease(Gui::HelpDlg::kKeyPageUp);
    return 0;
}
