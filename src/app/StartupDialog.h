#pragma once
#include "config/DisplayModeLists.h"
#include "platform/dialogs/DialogForm.h"
#include "platform/dialogs/DialogScript.h"

#include <cstdint>
#include <functional>
#include <vector>

class StartupSettings;

// The launcher: the player confirms or changes the graphics choices that must
// be known before the device exists. OK saves them to the profile's
// startup_settings.xml.
class StartupDialog {
public:
    enum ControlId {
        IDC_PERFHUD = 1010,
        IDC_DXVERSION = 1011,
        IDC_DONTSHOW = 1012,
        IDC_RESOLUTION = 1013,
        IDC_ANTIALIASING = 1014,
        IDC_QUALITY = 1015,
        IDC_WINDOWED = 1018,
        IDC_SHADOWS = 1020,
    };
    enum QualityEntry { QualityCustom = 3 };
    static constexpr int kMinWidth = DisplayModeLists::kMinWidth;
    static constexpr int kMinHeight = DisplayModeLists::kMinHeight;

    using Resolution = VideoMode;
    // Quality levels a sample count offers (0: not supported).
    using QualityLevelsFn = std::function<uint32_t(uint32_t samples)>;

    explicit StartupDialog(StartupSettings& settings);

    // Runs the dialog modally; true only for OK.
    bool DoModal(const dialogs::DialogScript& script = {});

    // Modes of at least 800 x 600, sorted by width and height, one per size.
    static std::vector<Resolution> ListResolutions(const std::vector<dialogs::DisplayMode>& modes);
    // Anti-aliasing modes the renderer offers on an adapter, in list order.
    static std::vector<uint32_t> OfferedAntialiasingModes(bool bDx10, uint32_t nVendorId, const QualityLevelsFn& levels);

private:
    bool OnInitDialog(const dialogs::DialogEnvironment& environment);
    void OnSelectionChanged(int id);
    void OnOk();
    void FillAntialiasing(uint32_t nWanted);
    bool Dx10Selected() const;
    int Selected(int id) const;

    StartupSettings& m_settings;
    dialogs::DialogForm m_form;
    std::vector<bool> m_rendererIsDx10;
    std::vector<Resolution> m_resolutions;
    std::vector<uint32_t> m_antialiasingModes;
    uint32_t m_nVendorId = 0;
    QualityLevelsFn m_qualityLevels;
};

// Shows the launcher for the record; true only for OK. The environment
// variable KORVANE_LAUNCHER_ANSWER ("ok" or "cancel") answers it by itself
// after a few frames, for unattended runs; with "ok", KORVANE_LAUNCHER_QUALITY
// (0 to 2) picks the graphics quality first.
bool ShowLauncherDialog(StartupSettings& settings);
// The start-up's launcher step: skipped (true) when useDefaults is set.
bool ConfirmStartupSettings(StartupSettings& settings);
