#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// The player's graphics choices that must be known before the device
// exists, kept in "startup_settings.xml" in the current profile's folder.
// Keys missing from the file read as 0, false or 0.0, not as the defaults.
class StartupSettings : public EdaxStruct {
public:
    enum Quality : uint32_t { QualityLow = 0, QualityMedium = 1, QualityHigh = 2 };
    static constexpr uint32_t kAntialiasingModes = 10;
    static constexpr const char* kFileName = "startup_settings.xml";

    // Sets the defaults and loads the profile folder's file when it exists.
    explicit StartupSettings(const StringA& sProfileFolder);

    // The defaults, then the default file when it exists.
    void Load();
    // The defaults without loading (the options menu's reset).
    void SetDefaults();
    // Reads the fields, then logs the choices.
    void LoadXml(XmlDocument& doc) override;
    // Writes the default file whole; false when it could not be written.
    bool Save();
    StringA GetDefaultFileName() const override;

    // The window flag is not a field: it comes from the start parameters.
    void Transfer(EdaxArchive& ar) override;

    // Samples and quality level of an anti-aliasing mode (0 to 9); any other
    // mode gives 0 samples and quality 0.
    static uint32_t GetMultisampleCount(uint32_t nMode) noexcept;
    static uint32_t GetMultisampleQuality(uint32_t nMode, bool bDx10) noexcept;
    // The mode's name in the launcher; empty for an unknown mode.
    static const char* GetAntialiasingName(uint32_t nMode) noexcept;

    bool use_dx10 = false;
    bool usePerfHUD = false;
    // Not saved: from the start parameters' window_state.
    bool m_bWindowed = false;
    uint32_t resolutionModeIndex = 0;
    uint32_t image_quality = QualityLow;
    uint32_t water_quality = QualityLow;
    uint32_t texture_detail = QualityLow;
    uint32_t texture_filtering = QualityLow;
    uint32_t antialiasing = 0;
    bool useDefaults = false;
    bool shadowsEnabled = true;
    bool vsyncEnabled = false;
    float gamma = 0.0f;

private:
    StringA m_sProfileFolder;
};
