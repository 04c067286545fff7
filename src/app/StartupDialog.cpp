/*
 * Runs the launcher form that edits the start-up settings. The constructor lays out an empty form
 * and ties its callbacks; OnInitDialog fills the boxes from the display environment and the
 * settings, and OnOk writes the choices back and saves them. The renderer, resolution and
 * anti-aliasing lists run parallel to the rows of their boxes, so a selected row has meaning only
 * through its list. The anti-aliasing list depends on the selected renderer and is rebuilt when
 * that changes.
 */
#include "app/StartupDialog.h"

#include "config/StartupSettings.h"
#include "core/Logger.h"
#include "platform/dialogs/ModalDialog.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kStartupDialogLog = "GAMERELEASE\\StartupDialog";
constexpr int kAutoAnswerFrame = 2;

// The dialog's texts in the engine's 8-bit text (Russian interface).
constexpr const char* kCaption = "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8";
constexpr const char* kOk = "\xCE\xCA";
constexpr const char* kCancel = "\xCE\xF2\xEC\xE5\xED\xE0";
constexpr const char* kPerfHud = "\xC8\xF1\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xFC nvPerfHUD";
constexpr const char* kDxVersion = "\xC2\xE5\xF0\xF1\xE8\xFF DirectX";
constexpr const char* kDontShow = "\xC1\xEE\xEB\xFC\xF8\xE5 \xED\xE5 \xEF\xEE\xEA\xE0\xE7\xFB\xE2\xE0\xF2\xFC";
constexpr const char* kResolution = "\xD0\xE0\xE7\xF0\xE5\xF8\xE5\xED\xE8\xE5";
constexpr const char* kAntialiasing = "\xD1\xE3\xEB\xE0\xE6\xE8\xE2\xE0\xED\xE8\xE5";
constexpr const char* kQuality = "\xCA\xE0\xF7\xE5\xF1\xF2\xE2\xEE \xE3\xF0\xE0\xF4\xE8\xEA\xE8";
constexpr const char* kWindowed = "\xCE\xEA\xEE\xED\xED\xFB\xE9 \xF0\xE5\xE6\xE8\xEC";
constexpr const char* kShadows = "\xC4\xE8\xED\xE0\xEC\xE8\xF7\xE5\xF1\xEA\xE8\xE5 \xF2\xE5\xED\xE8";
// Low, medium, high, custom; shadows off, on.
constexpr const char* kQualityNames[] = {"\xCD\xE8\xE7\xEA\xEE\xE5", "\xD1\xF0\xE5\xE4\xED\xE5\xE5",
                                         "\xC2\xFB\xF1\xEE\xEA\xEE\xE5", "\xC2\xFB\xE1\xEE\xF0\xEE\xF7\xED\xEE\xE5..."};
constexpr const char* kShadowNames[] = {"\xCE\xF2\xEA\xEB\xFE\xF7\xE5\xED\xFB", "\xC2\xEA\xEB\xFE\xF7\xE5\xED\xFB"};
constexpr const char* kDx9Name = "DirectX 9.0c";
constexpr const char* kDx10Name = "DirectX 10.0";

void LogError(const std::string& text) {
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kStartupDialogLog, __LINE__, "%s", text.c_str());
}

} // namespace

// The boxes start empty with no row selected (-1), since their contents depend on the environment
// that OnInitDialog receives. The callbacks capture this, so a copied or moved dialog would still
// call into the original.
StartupDialog::StartupDialog(StartupSettings& settings) : m_settings(settings) {
    m_form.caption = kCaption;
    m_form.okText = kOk;
    m_form.cancelText = kCancel;
    m_form.combos = {{IDC_DXVERSION, kDxVersion, {}, -1}, {IDC_RESOLUTION, kResolution, {}, -1},
                     {IDC_QUALITY, kQuality, {}, -1},     {IDC_ANTIALIASING, kAntialiasing, {}, -1},
                     {IDC_SHADOWS, kShadows, {}, -1}};
    m_form.checks = {{IDC_DONTSHOW, kDontShow}, {IDC_PERFHUD, kPerfHud}, {IDC_WINDOWED, kWindowed}};
    m_form.onInit = [this](const dialogs::DialogEnvironment& env) { return OnInitDialog(env); };
    m_form.onSelectionChanged = [this](int id) { OnSelectionChanged(id); };
    m_form.onOk = [this] { OnOk(); };
}

bool StartupDialog::DoModal(const dialogs::DialogScript& script) {
    dialogs::ModalDialog dialog(m_form, script, LogError);
    return dialog.Run() == dialogs::DialogResult::Ok;
}

std::vector<StartupDialog::Resolution> StartupDialog::ListResolutions(const std::vector<dialogs::DisplayMode>& modes) {
    std::vector<ScreenMode> screenModes;
    screenModes.reserve(modes.size());
    for (const dialogs::DisplayMode& mode : modes)
        screenModes.push_back({mode.width, mode.height});
    return DisplayModeLists::ListVideoModes(screenModes);
}

std::vector<uint32_t> StartupDialog::OfferedAntialiasingModes(bool bDx10, uint32_t nVendorId,
                                                              const QualityLevelsFn& levels) {
    return DisplayModeLists::OfferedAntialiasingModes(bDx10, MultisampleCaps{nVendorId, levels});
}

// Order matters here: the renderer row, the vendor id and the quality-level function must be set
// before FillAntialiasing reads them. The settings are only read; OnOk is where they change.
bool StartupDialog::OnInitDialog(const dialogs::DialogEnvironment& environment) {
    // Both renderers draw through the same OpenGL 3.3 core device.
    m_rendererIsDx10.clear();
    if (environment.graphicsAvailable)
        m_rendererIsDx10 = {false, true};
    if (m_rendererIsDx10.empty()) {
        os::ShowMessageBox("Error", "OpenGL 3.3 isn't supported by current hardware! Please, make sure that the "
                                    "OpenGL graphics driver is installed!");
        return false;
    }
    dialogs::ComboBox& renderer = *m_form.Combo(IDC_DXVERSION);
    renderer.items.clear();
    for (const bool dx10 : m_rendererIsDx10)
        renderer.items.push_back(dx10 ? kDx10Name : kDx9Name);
    // Searches for the row instead of assuming it: with {false, true} a saved use_dx10 selects row
    // 1, otherwise row 0 is taken.
    const auto dx10At = std::find(m_rendererIsDx10.begin(), m_rendererIsDx10.end(), true);
    renderer.selected = m_settings.use_dx10 && dx10At != m_rendererIsDx10.end()
                            ? static_cast<int>(dx10At - m_rendererIsDx10.begin())
                            : 0;

    // Shown ticked from the record, but never offered.
    for (auto [id, checked] : {std::pair{IDC_PERFHUD, m_settings.usePerfHUD}, {IDC_WINDOWED, m_settings.m_bWindowed}}) {
        // OnOk reads the IDC_PERFHUD box back, so it has to carry the saved value even while
        // hidden.
        dialogs::CheckBox& check = *m_form.Check(id);
        check.checked = checked;
        check.enabled = check.visible = false;
    }
    m_form.Check(IDC_DONTSHOW)->checked = m_settings.useDefaults;

    m_resolutions = ListResolutions(environment.displayModes);
    dialogs::ComboBox& resolution = *m_form.Combo(IDC_RESOLUTION);
    resolution.items.clear();
    resolution.selected = -1;
    for (const Resolution& r : m_resolutions) {
        // The settings keep modeIndex, not the row, so the row is found by comparison. Without a
        // match the box opens with nothing selected.
        if (r.modeIndex == m_settings.resolutionModeIndex)
            resolution.selected = static_cast<int>(resolution.items.size());
        char text[32];
        // Two ints take at most 11 characters each, so with " x " and the terminator 26 of the 32
        // bytes are enough.
        std::snprintf(text, sizeof text, "%d x %d", r.width, r.height);
        resolution.items.push_back(text);
    }

    dialogs::ComboBox& quality = *m_form.Combo(IDC_QUALITY);
    quality.items.assign(std::begin(kQualityNames), std::end(kQualityNames));
    const StartupSettings& s = m_settings;
    // A preset is four equal values below 3, and the value is also the row: 1, 1, 1, 1 selects row
    // 1, while 1, 1, 2, 1 selects the custom row.
    const bool uniform = s.image_quality == s.water_quality && s.image_quality == s.texture_detail &&
                         s.image_quality == s.texture_filtering && s.image_quality < QualityCustom;
    quality.selected = uniform ? static_cast<int>(s.image_quality) : QualityCustom;

    m_nVendorId = environment.vendorId;
    // Copied out of the environment because the function below is kept and called again when the
    // renderer changes, after this call has returned. With a maximum of 4, counts 2 and 4 give 1
    // and count 8 gives 0.
    const int maxSamples = environment.maxSamples;
    // OpenGL has one quality level for every sample count it supports.
    m_qualityLevels = [maxSamples](uint32_t samples) { return samples <= uint32_t(maxSamples) ? 1u : 0u; };
    FillAntialiasing(m_settings.antialiasing);

    dialogs::ComboBox& shadows = *m_form.Combo(IDC_SHADOWS);
    shadows.items.assign(std::begin(kShadowNames), std::end(kShadowNames));
    shadows.selected = m_settings.shadowsEnabled ? 1 : 0;
    return true;
}

// Lists the modes of the selected renderer and selects the wanted one, or the
// first ("off") when that is not offered.
void StartupDialog::FillAntialiasing(uint32_t nWanted) {
    m_antialiasingModes = OfferedAntialiasingModes(Dx10Selected(), m_nVendorId, m_qualityLevels);
    dialogs::ComboBox& box = *m_form.Combo(IDC_ANTIALIASING);
    box.items.clear();
    box.selected = 0;
    for (const uint32_t mode : m_antialiasingModes) {
        if (mode == nWanted)
            box.selected = static_cast<int>(box.items.size());
        box.items.push_back(StartupSettings::GetAntialiasingName(mode));
    }
}

void StartupDialog::OnSelectionChanged(int id) {
    if (id != IDC_DXVERSION)
        return;
    // Carries the mode over, not the row, because the new list may place it elsewhere: a mode that
    // moves from row 2 to row 1 stays selected. It is read before FillAntialiasing replaces the
    // list; with no valid row the saved setting is used.
    const int current = Selected(IDC_ANTIALIASING);
    FillAntialiasing(current >= 0 && current < static_cast<int>(m_antialiasingModes.size())
                         ? m_antialiasingModes[current]
                         : m_settings.antialiasing);
}

bool StartupDialog::Dx10Selected() const {
    const int index = Selected(IDC_DXVERSION);
    return index >= 0 && index < static_cast<int>(m_rendererIsDx10.size()) && m_rendererIsDx10[index];
}

// Gives -1 both for a box with no selection and for an id the form lacks, so callers check the
// range before indexing.
int StartupDialog::Selected(int id) const {
    for (const dialogs::ComboBox& combo : m_form.combos)
        if (combo.id == id)
            return combo.selected;
    return -1;
}

// A row outside its list leaves its setting unchanged, except for the renderer and the shadows,
// where no valid row means false.
void StartupDialog::OnOk() {
    StartupSettings& s = m_settings;
    s.use_dx10 = Dx10Selected();
    s.usePerfHUD = m_form.Check(IDC_PERFHUD)->checked;
    s.useDefaults = m_form.Check(IDC_DONTSHOW)->checked;
    // With no size selected the stored index stays as it was.
    const int resolution = Selected(IDC_RESOLUTION);
    if (resolution >= 0 && resolution < static_cast<int>(m_resolutions.size()))
        s.resolutionModeIndex = m_resolutions[resolution].modeIndex;
    // The custom row (3) is shut out here, so the four saved values survive; row 2 sets all four
    // to 2.
    const int quality = Selected(IDC_QUALITY);
    if (quality >= 0 && quality < QualityCustom)
        s.image_quality = s.water_quality = s.texture_detail = s.texture_filtering = static_cast<uint32_t>(quality);
    const int antialiasing = Selected(IDC_ANTIALIASING);
    if (antialiasing >= 0 && antialiasing < static_cast<int>(m_antialiasingModes.size()))
        s.antialiasing = m_antialiasingModes[antialiasing];
    s.shadowsEnabled = Selected(IDC_SHADOWS) > 0;
    if (!s.Save())
        LogError("Could not save '" + std::string(s.GetDefaultFileName().c_str()) + "'");
}

bool ShowLauncherDialog(StartupSettings& settings) {
    dialogs::DialogScript script;
    if (const char* answer = std::getenv("KORVANE_LAUNCHER_ANSWER")) {
        using Kind = dialogs::DialogAction::Kind;
        // An unattended OK may pick the quality box's entry first, as a
        // player would (KORVANE_LAUNCHER_QUALITY: 0 low, 1 medium, 2 high).
        const char* quality = std::getenv("KORVANE_LAUNCHER_QUALITY");
        // atoi gives 0 for text that is not a number, so such a value picks row 0, low.
        if (std::strcmp(answer, "ok") == 0 && quality && *quality)
            script.actions.push_back({kAutoAnswerFrame, Kind::Select, StartupDialog::IDC_QUALITY, std::atoi(quality)});
        if (std::strcmp(answer, "ok") == 0)
            script.actions.push_back({kAutoAnswerFrame, Kind::PressOk});
        else if (std::strcmp(answer, "cancel") == 0)
            script.actions.push_back({kAutoAnswerFrame, Kind::PressCancel});
    }
    StartupDialog dialog(settings);
    return dialog.DoModal(script);
}

// useDefaults is what the IDC_DONTSHOW box saved, so a ticked box skips the launcher on later
// starts, and with it the graphics check in OnInitDialog. False means the dialog ended in
// something other than OK.
bool ConfirmStartupSettings(StartupSettings& settings) {
    return settings.useDefaults || ShowLauncherDialog(settings);
}
