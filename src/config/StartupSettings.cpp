/*
 * Holds a profile's graphics settings and translates antialiasing modes into multisample values.
 * Construction sets the defaults first and then reads the profile's file over them, if there is
 * one. Loading and saving share the field list in Transfer, so a setting missing there is neither
 * read nor written.
 */
#include "config/StartupSettings.h"

#include "edax/RecordField.h"
#include "config/RecordFile.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "platform/os/PathResolver.h"

namespace {

constexpr const char* kStartupSettingsLog = "GAMERELEASE\\StartupSettings";

// One row per antialiasing mode, indexed by the stored mode number. Names repeat ("8x" is both
// mode 4 and mode 5), so a name alone does not identify a mode.
struct MultisampleMode {
    const char* pszName; // 8-bit engine text
    uint32_t nSamples;
    uint32_t nQualityDx10;
    uint32_t nQualityDx9;
};

// Names as the launcher shows them; mode 0 reads "Off" in Russian.
constexpr MultisampleMode kModes[StartupSettings::kAntialiasingModes] = {
    {"\xCE\xF2\xEA\xEB\xFE\xF7\xE5\xED\xEE", 0, 0, 0},
    {"2x", 2, 0, 0},
    {"4x", 4, 0, 0},
    {"6x", 6, 0, 0},
    {"8x", 8, 0, 0},
    {"8x", 4, 8, 2},
    {"8xQ", 8, 8, 0},
    {"16x", 16, 0, 0},
    {"16x", 4, 16, 4},
    {"16xQ", 8, 16, 2},
};

} // namespace

StartupSettings::StartupSettings(const StringA& sProfileFolder) : m_sProfileFolder(sProfileFolder) {
    Load();
}

void StartupSettings::SetDefaults() {
    // Null until the start parameters have been read; the window flag is then false.
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    use_dx10 = false;
    // Comes from the start parameters alone: Transfer leaves it out, so the profile's file cannot
    // change it.
    m_bWindowed = pParams && pParams->window_state;
    resolutionModeIndex = 0;
    image_quality = water_quality = texture_detail = texture_filtering = QualityLow;
    antialiasing = 0;
    shadowsEnabled = true;
    vsyncEnabled = false;
    gamma = 0.0f;
}

void StartupSettings::Load() {
    SetDefaults();
    const StringA sPath = GetDefaultFileName();
    // A new profile has no file yet, which is no error: the defaults stand and nothing is logged
    // here.
    if (!os::PathExists(sPath.View()))
        return;
    XmlDocument doc(sPath, false);
    if (doc.IsOpen())
        LoadXml(doc);
}

void StartupSettings::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    // The strings are the names the fields go by in the file; renaming one would cut it off from
    // settings already saved.
    RecordField(ar, use_dx10, "use_dx10");
    RecordField(ar, usePerfHUD, "usePerfHUD");
    RecordField(ar, resolutionModeIndex, "resolutionModeIndex");
    RecordField(ar, image_quality, "image_quality");
    RecordField(ar, antialiasing, "antialiasing");
    RecordField(ar, water_quality, "water_quality");
    RecordField(ar, texture_detail, "texture_detail");
    RecordField(ar, texture_filtering, "texture_filtering");
    RecordField(ar, shadowsEnabled, "shadowsEnabled");
    RecordField(ar, vsyncEnabled, "vsyncEnabled");
    RecordField(ar, gamma, "gamma");
    RecordField(ar, useDefaults, "useDefaults");
}

void StartupSettings::LoadXml(XmlDocument& doc) {
    EdaxStruct::LoadXml(doc);
    // Logged after the fields are read, so the line shows the values in effect. The casts match
    // the arguments to the format's %d and %.2f.
    Logger::Instance().Log(Logger::Notice, kStartupSettingsLog, __LINE__,
                           "System settings: dx10 : %d; window : %d; imageQuality: %d; antialiasing: %d, waterQuality :%d; "
                           "textureDetail: %d; textureFiltering : %d; shadowsEnabled : %d; vsyncEnabled : %d; gamma : %.2f",
                           int(use_dx10), int(m_bWindowed), int(image_quality), int(antialiasing), int(water_quality),
                           int(texture_detail), int(texture_filtering), int(shadowsEnabled), int(vsyncEnabled),
                           double(gamma));
}

bool StartupSettings::Save() {
    return SaveRecordFile(*this, m_sProfileFolder, kFileName);
}

StringA StartupSettings::GetDefaultFileName() const {
    return m_sProfileFolder + kFileName;
}

uint32_t StartupSettings::GetMultisampleCount(uint32_t nMode) noexcept {
    // The mode can come straight from the settings file, so one past the table counts as no
    // multisampling.
    return nMode < kAntialiasingModes ? kModes[nMode].nSamples : 0;
}

uint32_t StartupSettings::GetMultisampleQuality(uint32_t nMode, bool bDx10) noexcept {
    if (nMode >= kAntialiasingModes)
        return 0;
    // The same mode needs a different quality level for each renderer: mode 5 takes 4 samples with
    // quality 8 under DX10, but quality 2 under DX9.
    return bDx10 ? kModes[nMode].nQualityDx10 : kModes[nMode].nQualityDx9;
}

const char* StartupSettings::GetAntialiasingName(uint32_t nMode) noexcept {
    return nMode < kAntialiasingModes ? kModes[nMode].pszName : "";
}
