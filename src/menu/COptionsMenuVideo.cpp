// The options screen's VIDEO/AUDIO page: the launcher's settings, which take
// effect at the next start, the brightness, applied at once, and the four
// volumes, heard at once.
#include "menu/COptionsMenu.h"

#include "config/DisplayModeLists.h"
#include "config/GameOptions.h"
#include "config/StartupSettings.h"
#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/Label.h"
#include "gui/SliderBar.h"
#include "gui/TabContainer.h"
#include "gui/ToggleButton.h"
#include "menu/ClientLink.h"
#include "menu/OptionsPageParts.h"
#include "menu/TitledFrame.h"
#include "render/CAPID3D.h"
#include "sound/SoundEngine.h"

#include <cstdio>

namespace Gui {

namespace {
namespace videopage {

using namespace OptionsPageParts;

// The brightness slider's look while it takes no input (windowed mode).
constexpr const char* kCoveredSliderFamily = "NewMenu.SliderBar2";
constexpr float kFrameWidth = 95.5f;
constexpr float2 kFrameHeader{16.0f, 2.1f};
constexpr float kLabelX = 3.5f;
constexpr float kBoxX = 28.0f;
// Distance between the two columns. It gives 3.5 + 48 = 51.5 for labels and 28 + 48 = 76 for
// boxes, the same x values written out for the brightness and vertical sync rows, which must
// follow if this changes.
constexpr float kColumnStep = 48.0f;
constexpr float kRowStep = 6.5f;
// Sliders take the size of a drop box so that both kinds line up in a column.
constexpr float2 kSliderSize{kBoxWidth, kBoxHeight};
constexpr float kListMargin = 0.2f;
constexpr float kWidgetDepth = 2.0f;
// Must stay above kWidgetDepth, or the cover would not lie in front of the brightness slider.
constexpr float kCoverDepth = 3.0f;
// Shared by the slider and its cover, which have to coincide.
constexpr float2 kBrightnessPoint{76.0f, 5.5f};

// The boxes' labels (dictionary keys; the renderer's is shown as it stands).
constexpr const char* kBoxLabels[COptionsMenu::kVideoBoxCount] = {
    "Renderer", "QUALITY", "SMOOTHING", "TEXTURES FILTERING", "DETAILED TEXTURES", "SHADOWS", "WATER QUALITY"};
// The order is that of the values in buildVideoAudioPage and of the fields in onVolumeChanged;
// "SOUND VOLUME" is the master volume.
constexpr const char* kVolumeLabels[COptionsMenu::kVolumeCount] = {"SOUND VOLUME", "EFFECTS VOLUME", "MUSIC VOLUME",
                                                                   "VOICE VOLUME"};

// A box's entries, the stored value being the entry's index.
std::vector<StringA> BoxEntries(uint32_t box)
{
    // Turns dictionary keys into shown texts. The renderer names and the filtering factors below
    // bypass it and read the same in each language.
    auto translated = [](std::initializer_list<const char*> keys) {
        std::vector<StringA> texts;
        for (const char* pszKey : keys)
            texts.push_back(Text(pszKey));
        return texts;
    };
    switch (box) {
    case COptionsMenu::kRendererBox:
        return {StringA("DirectX 9.0c"), StringA("DirectX 10.0")};
    case COptionsMenu::kQualityBox:
        return translated({"Low Quality", "Normal Quality", "High Quality"});
    // This list is not fixed: its entries are the modes in AntialiasingModeList, in that order, so
    // the modes have to be probed before the box is built.
    case COptionsMenu::kSmoothingBox: {
        std::vector<StringA> texts;
        for (const auto& [mode, label] : DisplayModeLists::AntialiasingModeList())
            texts.push_back(label);
        return texts;
    }
    case COptionsMenu::kFilteringBox:
        // The index is stored, not the factor: "16x" is kept as 2.
        return {StringA("0x"), StringA("8x"), StringA("16x")};
    case COptionsMenu::kTexturesBox:
        return translated({"Low Textures", "Normal Textures", "High Textures"});
    case COptionsMenu::kShadowsBox:
        return translated({"Disabled", "Enabled"});
    case COptionsMenu::kWaterBox:
        return translated({"Low Detail", "Normal Detail", "High Detail"});
    default:
        return {};
    }
}

// The entry a box shows for a stored value; -1 when none stands for it.
int32_t EntryOf(uint32_t box, const StartupSettings& settings)
{
    switch (box) {
    case COptionsMenu::kRendererBox:
        return settings.use_dx10 ? 1 : 0;
    case COptionsMenu::kQualityBox:
        return int32_t(settings.image_quality);
    case COptionsMenu::kFilteringBox:
        return int32_t(settings.texture_filtering);
    case COptionsMenu::kTexturesBox:
        return int32_t(settings.texture_detail);
    case COptionsMenu::kShadowsBox:
        return settings.shadowsEnabled ? 1 : 0;
    case COptionsMenu::kWaterBox:
        return int32_t(settings.water_quality);
    // Smoothing is stored as a mode, not as an index, so its place has to be searched for.
    // onVideoBoxChanged does the reverse.
    case COptionsMenu::kSmoothingBox: {
        const auto& modes = DisplayModeLists::AntialiasingModeList();
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i].first == settings.antialiasing)
                return int32_t(i);
        return -1;
    }
    default:
        return -1;
    }
}

// The resolution entry of a stored mode index; the first when none matches.
int32_t ResolutionEntryOf(uint32_t modeIndex)
{
    // A mode's modeIndex need not equal its place in the list. If the list held the indices 4, 9
    // and 12, a stored 9 would give entry 1, and a stored 7 would give entry 0.
    const std::vector<VideoMode>& modes = DisplayModeLists::VideoModeList();
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].modeIndex == modeIndex)
            return int32_t(i);
    return 0;
}

// Adds a label and its box and returns the box unconnected, so the caller can select the stored
// entry before attaching a handler.
RefPtr<DropBox> AddBox(GenericContainer& page, const StringA& sLabel, float2 labelPoint, float2 boxPoint,
                       const std::vector<StringA>& entries)
{
    page.addChild(RowLabel(sLabel).Get(), labelPoint, kWidgetDepth, false);
    RefPtr<DropBox> box = ChoiceBox(entries, kListMargin);
    page.addChild(box.Get(), boxPoint, kWidgetDepth, false);
    return box;
}

RefPtr<SliderBar> AddSlider(GenericContainer& page, float2 point, const char* pszFamily)
{
    RefPtr<HSliderBar> slider = Slider(pszFamily);
    slider->setSizeRequest(kSliderSize.x, kSliderSize.y);
    page.addChild(slider.Get(), point, kWidgetDepth, false);
    return slider;
}

} // namespace videopage
} // namespace

// The settings record in force, owned elsewhere, or null without a client link. Callers test the
// result. The page's changes go to the copy in m_startup, not here, so they can still be dropped.
StartupSettings* COptionsMenu::liveStartupSettings()
{
    ClientLink* pLink = Framework::clientLink();
    return pLink ? pLink->startupSettings() : nullptr;
}

void COptionsMenu::buildVideoAudioPage()
{
    using namespace videopage;
    GenericContainer* pPage = m_tabs->getTabBody(kVideoAudioTab);
    if (!pPage)
        return;
    GenericContainer& page = *pPage;
    // The widgets are first filled from the live record; loadVideoAudio makes the working copy
    // later. Without a record the page is still built, with default positions.
    const StartupSettings* pLive = liveStartupSettings();
    const bool bWindowed = pLive && pLive->m_bWindowed;

    CreateTitledFrame(page, {1.0f, 2.0f}, {kFrameWidth, 11.0f}, kFrameHeader, Text("COMMON"));
    CreateTitledFrame(page, {1.0f, 15.0f}, {kFrameWidth, 34.0f}, kFrameHeader, Text("VIDEO"));
    CreateTitledFrame(page, {1.0f, 51.0f}, {kFrameWidth, 22.0f}, kFrameHeader, Text("AUDIO"));

    // COMMON: the resolution and the brightness.
    DisplayModeLists::EnumerateVideoModes();
    std::vector<StringA> sizes;
    // One entry per mode in list order, which lets onResolutionChanged use the entry as an index
    // into the same list. The 32 characters are enough: two ints take at most 11 each, and with "
    // x " and the terminator that makes 26.
    for (const VideoMode& mode : DisplayModeLists::VideoModeList()) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", mode.width, mode.height);
        sizes.emplace_back(text);
    }
    m_resolution = AddBox(page, Text("RESOLUTION"), {kLabelX, 7.0f}, {kBoxX, 6.9f}, sizes);
    // Selected before the handler is connected, so showing the stored resolution does not count as
    // a choice by the player. The boxes and sliders below follow the same order.
    SelectEntry(m_resolution.Get(), ResolutionEntryOf(pLive ? pLive->resolutionModeIndex : 0));
    m_resolution->signalSelectEntry.connect(sigc::mem_fun(*this, &COptionsMenu::onResolutionChanged));

    page.addChild(RowLabel(Text("BRIGHTNESS")).Get(), {51.5f, 7.0f}, kWidgetDepth, false);
    m_brightness = AddSlider(page, kBrightnessPoint, bWindowed ? kCoveredSliderFamily : kSliderFamily);
    // Gamma 0 is the middle of the slider at 0.5, which is also where it stands without a record.
    m_brightness->setValue((pLive ? pLive->gamma : 0.0f) + 0.5f);
    m_brightness->signalValueChange.connect(sigc::mem_fun(*this, &COptionsMenu::onBrightnessChanged));
    if (bWindowed) {
        // The gamma ramp is a full-screen feature: a transparent cover takes
        // the slider's input.
        RefPtr<GenericContainer> cover = GenericContainer::create();
        cover->setSizeRequest(kSliderSize.x, kSliderSize.y);
        page.addChild(cover.Get(), kBrightnessPoint, kCoverDepth, false);
        m_brightnessCover = cover;
    }

    // VIDEO: the grid of boxes, the Renderer row only where Direct3D 10 is
    // offered, and the vertical sync after the last box.
    DisplayModeLists::ProbeMultisampleModes(pLive && pLive->use_dx10);
    const bool bDx10 = DisplayModeLists::IsDirect3D10Available();
    // Counts the places used, not the boxes, so that leaving out the Renderer leaves no gap in the
    // grid.
    uint32_t place = 0;
    for (uint32_t box = 0; box < kVideoBoxCount; ++box) {
        if (box == kRendererBox && !bDx10)
            continue;
        // Four places to a column: place 5 is column 1, row 1, which puts its label at (51.5,
        // 27.5).
        const float column = float(place / 4), row = float(place % 4);
        const StringA sLabel = box == kRendererBox ? StringA(kBoxLabels[box]) : Text(kBoxLabels[box]);
        m_videoBoxes[box] = AddBox(page, sLabel, {kLabelX + kColumnStep * column, 21.0f + kRowStep * row},
                                   {kBoxX + kColumnStep * column, 20.9f + kRowStep * row}, BoxEntries(box));
        if (pLive)
            SelectEntry(m_videoBoxes[box].Get(), EntryOf(box, *pLive));
        m_videoBoxes[box]->signalSelectEntry.connect(
            sigc::bind(sigc::mem_fun(*this, &COptionsMenu::onVideoBoxChanged), box));
        ++place;
    }
    // With the Renderer the seven boxes end at place 6 and the vertical sync takes row 3, at 34 +
    // 6.5 = 40.5. Without it six boxes end at place 5 and row 2, at 34, is the next free one.
    const float vsyncRow = bDx10 ? 1.0f : 0.0f;
    page.addChild(RowLabel(Text("VERTICAL SYNC")).Get(), {51.5f, 34.0f + kRowStep * vsyncRow}, kWidgetDepth, false);
    m_vsync = CheckBox();
    page.addChild(m_vsync.Get(), {76.0f, 34.4f + kRowStep * vsyncRow}, kWidgetDepth, false);
    m_vsync->getToggleButton()->setDown(pLive && pLive->vsyncEnabled);
    m_vsync->getToggleButton()->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onVSyncToggled));

    // AUDIO: two columns of two volumes, from the profile.
    const CGameOptions& options = workingOptions();
    const float values[kVolumeCount] = {options.fMasterVolume, options.fEffectsVolume, options.fMusicVolume,
                                        options.fVoiceVolume};
    // Filled column by column: the effects volume (1) goes below the master volume, and the music
    // volume (2) starts the second column.
    for (uint32_t i = 0; i < kVolumeCount; ++i) {
        const float column = float(i / 2), row = float(i % 2);
        page.addChild(RowLabel(Text(kVolumeLabels[i])).Get(),
                      {kLabelX + kColumnStep * column, 57.5f + kRowStep * row}, kWidgetDepth, false);
        m_volumes[i] = AddSlider(page, {kBoxX + kColumnStep * column, 56.0f + kRowStep * row}, kSliderFamily);
        // Volumes go into the slider unshifted, unlike the gamma.
        m_volumes[i]->setValue(values[i]);
        m_volumes[i]->signalValueChange.connect(sigc::bind(sigc::mem_fun(*this, &COptionsMenu::onVolumeChanged), i));
    }
}

// Replaces the working copy with a fresh one of the live record, which drops choices not yet taken
// over, and shows it. Without a live record the widgets and any earlier copy stay as they are.
void COptionsMenu::loadVideoAudio()
{
    using namespace videopage;
    const StartupSettings* pLive = liveStartupSettings();
    if (!pLive)
        return;
    // Made before the widgets are set, because the handlers that setting them may run write into
    // m_startup.
    m_startup = std::make_unique<StartupSettings>(*pLive);
    const StartupSettings& work = *m_startup;
    if (m_vsync)
        m_vsync->getToggleButton()->setDown(work.vsyncEnabled);
    for (uint32_t box = 0; box < kVideoBoxCount; ++box)
        SelectEntry(m_videoBoxes[box].Get(), EntryOf(box, work));
    SelectEntry(m_resolution.Get(), ResolutionEntryOf(work.resolutionModeIndex));
    if (m_brightness)
        m_brightness->setValue(work.gamma + 0.5f);
}

void COptionsMenu::onResolutionChanged()
{
    // The list is brought up to date before the entry is used as an index into it, and the bounds
    // are checked in case it is shorter than the box.
    DisplayModeLists::EnumerateVideoModes();
    const std::vector<VideoMode>& modes = DisplayModeLists::VideoModeList();
    const int32_t entry = m_resolution ? m_resolution->getCurentEntryIdx() : -1;
    if (m_startup && entry >= 0 && size_t(entry) < modes.size())
        m_startup->resolutionModeIndex = modes[size_t(entry)].modeIndex;
}

// The reverse of EntryOf: turns the chosen entry into the stored value, in the working copy alone.
// Until loadVideoAudio has made that copy, or for a box that was not built, it does nothing.
void COptionsMenu::onVideoBoxChanged(uint32_t box)
{
    if (!m_startup || box >= kVideoBoxCount || !m_videoBoxes[box])
        return;
    const int32_t entry = m_videoBoxes[box]->getCurentEntryIdx();
    if (entry < 0)
        return;
    StartupSettings& work = *m_startup;
    // Converted after the test for a negative entry, so no selection cannot turn into a huge
    // index.
    const auto value = uint32_t(entry);
    switch (box) {
    case kRendererBox:
        work.use_dx10 = value != 0;
        break;
    case kQualityBox:
        work.image_quality = value;
        break;
    case kSmoothingBox: {
        const auto& modes = DisplayModeLists::AntialiasingModeList();
        // The entry is a place in the mode list, so it is checked against the list's size and the
        // mode itself is stored.
        if (value < modes.size())
            work.antialiasing = modes[value].first;
        break;
    }
    case kFilteringBox:
        work.texture_filtering = value;
        break;
    case kTexturesBox:
        work.texture_detail = value;
        break;
    case kShadowsBox:
        work.shadowsEnabled = value != 0;
        break;
    case kWaterBox:
        work.water_quality = value;
        break;
    default:
        break;
    }
}

void COptionsMenu::onBrightnessChanged()
{
    // A slider at 0.8 means gamma 0.3. The device shows it at once, while the working copy just
    // remembers it; either may be missing without stopping the other.
    const float gamma = m_brightness->getValue() - 0.5f;
    if (g_pAPI3D)
        g_pAPI3D->SetGamma(gamma);
    if (m_startup)
        m_startup->gamma = gamma;
}

void COptionsMenu::onVSyncToggled()
{
    if (m_startup && m_vsync)
        m_startup->vsyncEnabled = m_vsync->isDown();
}

void COptionsMenu::onVolumeChanged(uint32_t slider)
{
    if (slider >= kVolumeCount || !m_volumes[slider])
        return;
    const float v = m_volumes[slider]->getValue();
    // The engine takes whole percent, cut off and not rounded: 0.759 becomes 75. The profile below
    // keeps the exact slider value.
    const int n = int(v * 100.0f);
    // Without an engine, or for a negative value, nothing is heard but the options are still
    // updated.
    if (SoundEngine* pSound = SoundEngine::Instance(); pSound && n >= 0) {
        switch (slider) {
        case kMasterVolume:
            pSound->SetMasterVolume(n);
            break;
        case kEffectsVolume:
            pSound->SetEffectsVolume(n);
            break;
        case kMusicVolume:
            pSound->SetMusicVolumeLevel(n);
            break;
        case kVoiceVolume:
            pSound->SetVoiceVolume(n);
            break;
        default:
            break;
        }
    }
    CGameOptions& work = workingOptions();
    // Indexed by the slider number, which was checked on entry, so the order here must match
    // kVolumeLabels and the volume constants in the switch.
    float* fields[kVolumeCount] = {&work.fMasterVolume, &work.fEffectsVolume, &work.fMusicVolume, &work.fVoiceVolume};
    *fields[slider] = v;
}

} // namespace Gui
