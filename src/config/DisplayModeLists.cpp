/*
 * Keeps the registered sources and the lists made from them in one process-wide state. A source
 * has to be registered before the matching fill call, EnumerateVideoModes or
 * ProbeMultisampleModes; the list getters return references to the state and fill nothing
 * themselves. A list that holds entries is not rebuilt until Reset, so a source registered later
 * has no effect on it.
 */
#include "config/DisplayModeLists.h"

#include "config/StartupSettings.h"

#include <algorithm>
#include <string_view>

namespace DisplayModeLists {

namespace {

struct Lists {
    ModeSource modeSource;
    MultisampleProbe probe;
    std::vector<VideoMode> videoModes;
    std::vector<std::pair<uint32_t, StringA>> antialiasingModes;
    bool bDx10Available = false;
};

Lists& State()
{
    static Lists lists;
    return lists;
}

} // namespace

std::vector<VideoMode> ListVideoModes(const std::vector<ScreenMode>& modes)
{
    std::vector<VideoMode> list;
    list.reserve(50);
    // The index is taken before filtering and sorting: from 640x480, 1024x768, 800x600 come
    // 800x600 with index 2, then 1024x768 with index 1.
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].width >= kMinWidth && modes[i].height >= kMinHeight)
            list.push_back({modes[i].width, modes[i].height, static_cast<uint32_t>(i)});
    // Stable: of equal sizes the first in enumeration order stays.
    std::stable_sort(list.begin(), list.end(), [](const VideoMode& a, const VideoMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // std::unique drops only neighbouring duplicates, so it relies on the sort above.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const VideoMode& a, const VideoMode& b) {
                               return a.width == b.width && a.height == b.height;
                           }),
               list.end());
    return list;
}

std::vector<uint32_t> OfferedAntialiasingModes(bool bDx10, const MultisampleCaps& caps)
{
    std::vector<uint32_t> modes{0};
    auto offer = [&](uint32_t mode) {
        // A mode needs its sample count with more quality levels than the
        // quality it uses.
        const uint32_t samples = StartupSettings::GetMultisampleCount(mode);
        // A mode of quality 2 needs at least 3 levels; a sample count with 0 levels is not
        // offered. Without the callback only mode 0 remains.
        if (caps.qualityLevels &&
            caps.qualityLevels(samples) > StartupSettings::GetMultisampleQuality(mode, bDx10))
            modes.push_back(mode);
    };
    for (const uint32_t mode : {1u, 2u, 3u})
        offer(mode);
    if (caps.vendorId == kNvidiaVendorId) {
        for (const uint32_t mode : {5u, 6u, 8u, 9u})
            offer(mode);
    } else {
        // An unknown vendor (id 0) takes this branch too.
        offer(4);
        offer(7);
    }
    return modes;
}

uint32_t VendorIdOf(const char* pszVendor) noexcept
{
    const std::string_view text = pszVendor ? pszVendor : "";
    // NVIDIA has to be tested first, because "NVIDIA CORPORATION" also contains "ATI". The
    // searches are case-sensitive.
    if (text.find("NVIDIA") != std::string_view::npos)
        return kNvidiaVendorId;
    if (text.find("ATI") != std::string_view::npos || text.find("AMD") != std::string_view::npos)
        return 0x1002;
    if (text.find("Intel") != std::string_view::npos)
        return 0x8086;
    return 0;
}

void SetModeSource(ModeSource source)
{
    State().modeSource = std::move(source);
}

void SetMultisampleProbe(MultisampleProbe probe)
{
    State().probe = std::move(probe);
}

void EnumerateVideoModes()
{
    Lists& lists = State();
    // An empty result does not count as filled, so the next call asks the source again.
    if (!lists.videoModes.empty() || !lists.modeSource)
        return;
    lists.videoModes = ListVideoModes(lists.modeSource());
}

const std::vector<VideoMode>& VideoModeList()
{
    return State().videoModes;
}

void ProbeMultisampleModes(bool bDx10)
{
    Lists& lists = State();
    // Mode 0 is in every filled list, so the first call's renderer decides the content until
    // Reset.
    if (!lists.antialiasingModes.empty())
        return;
    const MultisampleCaps caps = lists.probe ? lists.probe(bDx10) : MultisampleCaps{};
    // The launcher names "off" in words; the menu shows it as a count.
    for (const uint32_t mode : OfferedAntialiasingModes(bDx10, caps))
        lists.antialiasingModes.emplace_back(mode, mode == 0 ? StringA("0x")
                                                             : StringA(StartupSettings::GetAntialiasingName(mode)));
}

const std::vector<std::pair<uint32_t, StringA>>& AntialiasingModeList()
{
    return State().antialiasingModes;
}

void SetDirect3D10Available(bool bAvailable)
{
    State().bDx10Available = bAvailable;
}

bool IsDirect3D10Available()
{
    return State().bDx10Available;
}

void Reset()
{
    Lists& lists = State();
    lists.bDx10Available = false;
    lists.modeSource = nullptr;
    lists.probe = nullptr;
    lists.videoModes = {};
    lists.antialiasingModes = {};
}

} // namespace DisplayModeLists
