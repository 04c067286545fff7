// Runs the launcher for real on the display given by DISPLAY (Xvfb in tests),
// answered by scripts and synthetic key events.
#include "app/StartupDialog.h"
#include "config/StartupSettings.h"
#include "platform/os/MessageBox.h"

#include "../config/StartupFixture.h"
#include "LogCapture.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>

namespace {

using dialogs::DialogAction;
using dialogs::DialogScript;
using Kind = dialogs::DialogAction::Kind;

// Runs the dialog against a profile folder inside the temporary directory. Whether
// startup_settings.xml exists there tells if anything was saved, so within one test the cases that
// must not save come before those that do.
class StartupDialogTest : public StartupFixture {
protected:
    void TearDown() override {
        // The message box handler is global, so one set by a test is removed here and cannot
        // answer for the next.
        os::SetMessageBoxHandler({});
        StartupFixture::TearDown();
    }
    StringA ProfileFolder() const { return StringA((m_dir.str() + "/profile/").c_str()); }
    bool SettingsSaved() const { return std::filesystem::exists(m_dir.path() / "profile" / "startup_settings.xml"); }

    // Queues a key press for the dialog to find when it starts.
    static void QueueKey(SDL_Keycode key) {
        // SDL's event queue exists only while the subsystem is up, so it is started before the
        // push. SDL counts starts, so holding this one keeps the queued key alive until the dialog
        // reads it; ReleaseVideo gives it back after the dialog has ended.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
    static void ReleaseVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};

TEST(StartupDialogLists, ResolutionsAreSortedWithOneEntryPerSize) {
    const std::vector<dialogs::DisplayMode> modes = {
        {1920, 1080, 60}, {1920, 1080, 50}, {1280, 1024, 60}, {1024, 768, 75},
        {1024, 768, 60},  {800, 600, 60},   {640, 480, 60},   {1024, 600, 60}, {1600, 500, 60},
    };
    // The result is ordered by width, then height, so 1024x600 comes before 1024x768. 640x480 is
    // dropped, and so is 1600x500, whose height alone is too small. modeIndex is the position in
    // the unsorted input: 1024x768 is listed at 3 and 4 and keeps 3.
    const auto list = StartupDialog::ListResolutions(modes);
    struct Expected {
        int width, height;
        uint32_t index;
    };
    // Small modes are left out; of equal sizes the first enumerated stays.
    const std::vector<Expected> expected = {
        {800, 600, 5}, {1024, 600, 7}, {1024, 768, 3}, {1280, 1024, 2}, {1920, 1080, 0}};
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].width, expected[i].width);
        EXPECT_EQ(list[i].height, expected[i].height);
        EXPECT_EQ(list[i].modeIndex, expected[i].index);
    }
    EXPECT_TRUE(StartupDialog::ListResolutions({}).empty());
}

TEST(StartupDialogLists, AntialiasingModesByRendererAndVendor) {
    const uint32_t nvidia = 0x10DE, other = 0x1002;
    // Stands for a driver with one quality level for each sample count up to max. max is captured
    // by value because the returned function outlives this call.
    auto upTo = [](uint32_t max) { return [max](uint32_t s) { return s <= max ? 1u : 0u; }; };
    // Quality levels by sample count, as a driver with coverage modes reports them.
    auto coverage = [](uint32_t levels4, uint32_t levels8) {
        // Counts of 4 and 8 samples get their own number of levels, others up to 16 get one, and
        // anything above gets none.
        return [=](uint32_t s) { return s == 4 ? levels4 : s == 8 ? levels8 : s <= 16 ? 1u : 0u; };
    };
    struct Case {
        const char* name;
        bool dx10;
        uint32_t vendor;
        StartupDialog::QualityLevelsFn levels;
        std::vector<uint32_t> modes;
    };
    // In these cases modes 4 and 7 appear only for the other vendor, and 5, 6, 8 and 9 only for
    // nvidia. The same levels can give different lists per renderer: 5 and 3 levels are enough for
    // all four nvidia modes under dx9, but for none of them under dx10, where 17 and 17 are.
    const std::vector<Case> cases = {
        {"other vendor, 16 samples", false, other, upTo(16), {0, 1, 2, 3, 4, 7}},
        {"other vendor, 8 samples", true, other, upTo(8), {0, 1, 2, 3, 4}},
        {"other vendor, 4 samples", false, other, upTo(4), {0, 1, 2}},
        {"no multisampling", false, other, upTo(0), {0}},
        // Mode 7 never on this vendor; its modes need quality levels.
        {"nvidia, one level each", false, nvidia, upTo(16), {0, 1, 2, 3, 6}},
        {"nvidia dx9, coverage", false, nvidia, coverage(5, 3), {0, 1, 2, 3, 5, 6, 8, 9}},
        {"nvidia dx9, few levels", false, nvidia, coverage(3, 1), {0, 1, 2, 3, 5, 6}},
        {"nvidia dx10, coverage", true, nvidia, coverage(17, 17), {0, 1, 2, 3, 5, 6, 8, 9}},
        {"nvidia dx10, dx9 levels", true, nvidia, coverage(5, 3), {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartupDialog::OfferedAntialiasingModes(c.dx10, c.vendor, c.levels), c.modes);
    }
}

TEST_F(StartupDialogTest, OkSavesTheChoices) {
    StartupSettings settings(ProfileFolder());
    // Set explicitly so that the saved value checked below does not depend on what new settings
    // start with.
    settings.antialiasing = 0;
    StartupDialog dialog(settings);
    const DialogScript script{{
        {1, Kind::Select, StartupDialog::IDC_DXVERSION, 1},
        {2, Kind::Select, StartupDialog::IDC_QUALITY, 2},
        {3, Kind::Select, StartupDialog::IDC_SHADOWS, 0},
        {4, Kind::SetCheck, StartupDialog::IDC_DONTSHOW, 1},
        // Hidden and disabled: not the user's to change.
        {4, Kind::SetCheck, StartupDialog::IDC_PERFHUD, 1},
        {6, Kind::PressOk},
    }};
    // OK writes the choices into the caller's settings as well as to the file, so both are
    // checked.
    ASSERT_TRUE(dialog.DoModal(script));
    EXPECT_TRUE(settings.use_dx10);
    ASSERT_TRUE(SettingsSaved());

    // A second object loads from the same folder, so the values below come from the file and not
    // from memory.
    const StartupSettings saved(ProfileFolder());
    EXPECT_TRUE(saved.use_dx10);
    // The single quality choice sets all four detail values.
    EXPECT_EQ(saved.image_quality, 2u);
    EXPECT_EQ(saved.water_quality, 2u);
    EXPECT_EQ(saved.texture_detail, 2u);
    EXPECT_EQ(saved.texture_filtering, 2u);
    EXPECT_FALSE(saved.shadowsEnabled);
    // Ticking "don't show" is stored as useDefaults, which makes ConfirmStartupSettings skip the
    // launcher.
    EXPECT_TRUE(saved.useDefaults);
    EXPECT_FALSE(saved.usePerfHUD);
    EXPECT_EQ(saved.antialiasing, 0u);
    // Xvfb's screen is the display's first (and only large enough) mode.
    EXPECT_EQ(saved.resolutionModeIndex, 0u);
}

TEST_F(StartupDialogTest, CustomQualityKeepsFourDifferentValues) {
    StartupSettings settings(ProfileFolder());
    // The values differ, so no single quality level describes them. The script presses OK without
    // choosing a level, and the dialog must not level them out.
    settings.image_quality = 0;
    settings.water_quality = 2;
    settings.texture_detail = 1;
    settings.texture_filtering = 2;
    settings.resolutionModeIndex = 99; // no such mode: kept as it is
    StartupDialog dialog(settings);
    ASSERT_TRUE(dialog.DoModal({{{2, Kind::PressOk}}}));
    const StartupSettings saved(ProfileFolder());
    EXPECT_EQ(saved.image_quality, 0u);
    EXPECT_EQ(saved.water_quality, 2u);
    EXPECT_EQ(saved.texture_detail, 1u);
    EXPECT_EQ(saved.texture_filtering, 2u);
    EXPECT_EQ(saved.resolutionModeIndex, 99u);
    EXPECT_TRUE(saved.shadowsEnabled);
}

TEST_F(StartupDialogTest, UnwritableFileIsLoggedAndOkStands) {
    // A file where the profile's folder should be.
    Write("blocked", "not a folder");
    // The path runs through a regular file, so neither the folder nor the settings file can be
    // created there.
    StartupSettings settings(StringA((m_dir.str() + "/blocked/").c_str()));
    testsupport::LogCapture log;
    StartupDialog dialog(settings);
    // A failed save goes to the log only: the dialog still counts as confirmed, and the choice
    // stays in memory for this run.
    EXPECT_TRUE(dialog.DoModal({{{1, Kind::Select, StartupDialog::IDC_QUALITY, 1}, {2, Kind::PressOk}}}));
    EXPECT_EQ(settings.image_quality, 1u);
    EXPECT_TRUE(log.Contains("Could not save"));
}

TEST_F(StartupDialogTest, CancelAndEscapeSaveNothing) {
    {
        StartupSettings settings(ProfileFolder());
        StartupDialog dialog(settings);
        EXPECT_FALSE(dialog.DoModal({{{1, Kind::Select, StartupDialog::IDC_QUALITY, 2}, {3, Kind::PressCancel}}}));
        // The quality was selected before the cancel, yet the settings keep their old value:
        // choices are taken over on OK alone.
        EXPECT_EQ(settings.image_quality, 0u);
    }
    {
        // The key is queued before the dialog runs. DoModal gets no script here, so the key has to
        // come through the real event loop.
        QueueKey(SDLK_ESCAPE);
        StartupSettings settings(ProfileFolder());
        EXPECT_FALSE(StartupDialog(settings).DoModal());
        ReleaseVideo();
    }
    // Checked before the Return case, which does write the file.
    EXPECT_FALSE(SettingsSaved());
    {
        QueueKey(SDLK_RETURN);
        StartupSettings settings(ProfileFolder());
        EXPECT_TRUE(StartupDialog(settings).DoModal());
        ReleaseVideo();
    }
    EXPECT_TRUE(SettingsSaved());
}

TEST_F(StartupDialogTest, UnattendedAnswerAndUseDefaults) {
    {
        // The environment variable answers the launcher, so it ends without a script or a key.
        testsupport::ScopedEnv answer("KORVANE_LAUNCHER_ANSWER", "cancel");
        StartupSettings settings(ProfileFolder());
        EXPECT_FALSE(ConfirmStartupSettings(settings));
        EXPECT_FALSE(SettingsSaved());
    }
    {
        // With useDefaults the launcher is not shown: the answer would be cancel.
        testsupport::ScopedEnv answer("KORVANE_LAUNCHER_ANSWER", "cancel");
        StartupSettings settings(ProfileFolder());
        settings.useDefaults = true;
        int boxes = 0;
        os::SetMessageBoxHandler([&](const std::string&, const std::string&, os::MessageBoxButtons) {
            ++boxes;
            return os::MessageBoxAnswer::Ok;
        });
        // A true result although the answer says cancel proves that the launcher was skipped.
        // Nothing is saved and no box appears on this path.
        EXPECT_TRUE(ConfirmStartupSettings(settings));
        EXPECT_FALSE(SettingsSaved());
        EXPECT_EQ(boxes, 0);
    }
    {
        testsupport::ScopedEnv answer("KORVANE_LAUNCHER_ANSWER", "ok");
        StartupSettings settings(ProfileFolder());
        // Calls the launcher directly, and an "ok" from the environment saves just as a pressed OK
        // button would.
        EXPECT_TRUE(ShowLauncherDialog(settings));
        EXPECT_TRUE(SettingsSaved());
    }
}

} // namespace
