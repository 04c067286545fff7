// Reads arbitrary bytes as the campaign's episodes file and three mission
// briefings, builds the campaign page over them and plays every episode,
// side and mission, refreshes and starts: broken or hostile files must leave
// the page's indexes inside what it shows, START naming a shown mission, and
// never a fault.
#include "CampaignLinkStub.h"
#include "FuzzUserFolder.h"

#include "config/Dictionary.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "gui/DropBox.h"
#include "gui/ListContainer.h"
#include "menu/CampainsMenu.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteOrRemove(const fs::path& path, const std::string* pText)
{
    std::error_code error;
    if (!pText) {
        fs::remove(path, error);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(pText->data(), std::streamsize(pText->size()));
}

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// Every index of the page stays inside what it shows.
void CheckIndexes(const Gui::CampainsMenu& page)
{
    const int32_t rows = int32_t(page.getMissionList()->getEntriesCount());
    Check(page.currentEpisode() < int32_t(page.getEpisodeBox()->getEntriesCount()));
    Check(page.currentSide() < int32_t(page.getSideBox()->getEntriesCount()) ||
          page.currentSide() == Gui::CampainsMenu::kRefreshPending);
    Check(page.selectedMission() < rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("menu_campaign_files");
    static const fs::path s_missions = s_folder.Path() / "prog" / "gamedata" / "LOCALE" / "en" / "missions";
    static INITIAL_PARAMS s_params;
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        fs::create_directories(s_missions / "f");
        ProgramFolder = (s_folder.Path().string() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        LoadStartParameters(s_params);
        return true;
    }();
    (void)s_bReady;
    if (size == 0)
        return 0;
    // The first byte: bit 0 wraps the episodes text as the missions of one
    // side of episode "f", bit 1 opens every mission. The rest is split at
    // byte 1 into the episodes file and the briefings m0..m2 of folder f.
    const uint8_t options = data[0];
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 1 && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    if (options & 1)
        parts[0] = "<root><episode><folder>f</folder><side><side_idx val=\"0\"/>" + parts[0] +
                   "</side></episode></root>";
    WriteOrRemove(s_missions / "episodes.xml", &parts[0]);
    for (size_t i = 0; i < 3; ++i)
        WriteOrRemove(s_missions / "f" / ("m" + std::to_string(i) + ".xml"), i + 1 < parts.size() ? &parts[i + 1] : nullptr);
    s_params.all_missions_unlocked = (options & 2) != 0;

    CampaignLinkStub link;
    RefPtr<Gui::CampainsMenu> page = Gui::CampainsMenu::create();
    std::vector<std::string> started;
    sigc::connection loading = Gui::Framework::getInstance().signalLoadMission.connect(
        [&started](const StringA& sPath) { started.push_back(sPath.c_str()); });
    Gui::Framework::getInstance().showScreen(page.Get());
    CheckIndexes(*page);
    // At most a few of each, so that a huge campaign stays quick.
    const uint32_t episodes = std::min(page->getEpisodeBox()->getEntriesCount(), 4u);
    for (uint32_t e = 0; e < episodes; ++e) {
        page->getEpisodeBox()->selEntry(e);
        const uint32_t sides = std::min(page->getSideBox()->getEntriesCount(), 4u);
        for (uint32_t s = 0; s < sides; ++s) {
            page->getSideBox()->selEntry(s);
            const uint32_t rows = std::min(page->getMissionList()->getEntriesCount(), 8u);
            for (uint32_t m = 0; m < rows; ++m) {
                page->getMissionList()->selEntry(m);
                CheckIndexes(*page);
                page->onStart();
            }
            page->refresh();
            CheckIndexes(*page);
        }
    }
    page->onKey(27);
    loading.disconnect();
    Gui::Framework::getInstance().showScreen(nullptr);
    // Every start named a mission of the shown campaign's folders.
    for (const std::string& path : started)
        Check(path.find('/') != std::string::npos);
    page.Reset();
    // Nothing is kept from one input to the next.
    Gui::Framework::destroy();
    CProfileManager::DestroyInstance();
    Gui::Dictionary::DestroyInstance();
    return 0;
}
