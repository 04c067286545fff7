/*
 * Checks how the graphics settings are looked up, loaded, saved and turned into text. Constructing
 * a StartupSettings with a folder reads the settings file there if one exists and otherwise leaves
 * the defaults. Once a file or text is read, a missing key means zero or false, not the default,
 * and saving relies on this by leaving out false values. The window flag takes another path: it
 * comes from the loaded start parameters, so those must be loaded before the settings are
 * constructed.
 */
#include "config/StartupSettings.h"

#include "StartupFixture.h"

namespace {

class StartupSettingsTest : public StartupFixture {
protected:
    // The trailing slash belongs to the folder name passed to the constructor. WriteSettings()
    // puts its file in the same folder, so the two must be changed together.
    std::string ProfileFolder() const { return m_dir.str() + "/profile/"; }
    void WriteSettings(const std::string& body) const {
        Write("profile/startup_settings.xml", "<?xml version=\"1.0\"?>\n<root>" + body + "</root>\n");
    }
};

TEST_F(StartupSettingsTest, MultisampleTables) {
    struct Case {
        uint32_t mode;
        uint32_t samples;
        uint32_t qualityDx10;
        uint32_t qualityDx9;
        const char* name;
    };
    // Modes 0 to 9 are known; 10 and above give zeros and an empty name, so a damaged setting
    // can't index past a table. The same mode can need a different quality per API: mode 5 uses 4
    // samples with quality 8 when the flag is true and 2 when it is false.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, "\xCE\xF2\xEA\xEB\xFE\xF7\xE5\xED\xEE"},
        {1, 2, 0, 0, "2x"}, {2, 4, 0, 0, "4x"}, {3, 6, 0, 0, "6x"}, {4, 8, 0, 0, "8x"},
        {5, 4, 8, 2, "8x"}, {6, 8, 8, 0, "8xQ"}, {7, 16, 0, 0, "16x"}, {8, 4, 16, 4, "16x"},
        {9, 8, 16, 2, "16xQ"}, {10, 0, 0, 0, ""}, {0xFFFFFFFF, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(StartupSettings::GetMultisampleCount(c.mode), c.samples);
        EXPECT_EQ(StartupSettings::GetMultisampleQuality(c.mode, true), c.qualityDx10);
        EXPECT_EQ(StartupSettings::GetMultisampleQuality(c.mode, false), c.qualityDx9);
        EXPECT_STREQ(StartupSettings::GetAntialiasingName(c.mode), c.name);
    }
}

TEST_F(StartupSettingsTest, DefaultsWithoutFileAndZerosForMissingKeys) {
    const StartupSettings defaults(StringA(ProfileFolder().c_str()));
    EXPECT_TRUE(defaults.shadowsEnabled);
    EXPECT_FALSE(defaults.use_dx10);
    EXPECT_EQ(defaults.antialiasing, 0u);

    // An older file without shadowsEnabled loads with shadows off.
    WriteSettings("<use_dx10 val=\"1\"/><antialiasing val=\"6\"/><gamma val=\"1.25\"/><image_quality val=\"2\"/>");
    const StartupSettings loaded(StringA(ProfileFolder().c_str()));
    EXPECT_TRUE(loaded.use_dx10);
    EXPECT_EQ(loaded.antialiasing, 6u);
    EXPECT_EQ(loaded.gamma, 1.25f);
    EXPECT_EQ(loaded.image_quality, 2u);
    // The default is true, as checked above, so false here shows that reading a file overwrites
    // fields whose keys are absent.
    EXPECT_FALSE(loaded.shadowsEnabled);
}

TEST_F(StartupSettingsTest, SavedFileLoadsBackAndWindowFlagFollowsStartParameters) {
    WriteStartIni("<window_state val=\"1\"/>");
    // This object stays in scope for the whole test because both settings objects below take their
    // window flag from the loaded parameters.
    INITIAL_PARAMS params;
    LoadStartParameters(params);

    StartupSettings settings(StringA(ProfileFolder().c_str()));
    EXPECT_TRUE(settings.m_bWindowed);
    settings.use_dx10 = true;
    settings.usePerfHUD = true;
    settings.resolutionModeIndex = 7;
    settings.image_quality = 1;
    settings.water_quality = 2;
    settings.texture_detail = 0;
    settings.texture_filtering = 2;
    settings.antialiasing = 9;
    settings.shadowsEnabled = false;
    settings.vsyncEnabled = true;
    settings.gamma = 0.75f;
    settings.useDefaults = true;
    // The test does not create the profile folder, so getting it made is left to the settings
    // object. If saving fails, the checks below would only compare defaults, hence the assertion
    // that stops here.
    ASSERT_TRUE(settings.Save());

    const StartupSettings loaded(StringA(ProfileFolder().c_str()));
    EXPECT_TRUE(loaded.use_dx10);
    EXPECT_TRUE(loaded.usePerfHUD);
    EXPECT_EQ(loaded.resolutionModeIndex, 7u);
    EXPECT_EQ(loaded.image_quality, 1u);
    EXPECT_EQ(loaded.water_quality, 2u);
    EXPECT_EQ(loaded.texture_detail, 0u);
    EXPECT_EQ(loaded.texture_filtering, 2u);
    EXPECT_EQ(loaded.antialiasing, 9u);
    EXPECT_FALSE(loaded.shadowsEnabled);
    EXPECT_TRUE(loaded.vsyncEnabled);
    EXPECT_EQ(loaded.gamma, 0.75f);
    EXPECT_TRUE(loaded.useDefaults);
    // True because the start parameters are still loaded, not because the flag was saved; the next
    // test shows that it is not part of the text.
    EXPECT_TRUE(loaded.m_bWindowed);

    // The options menu's reset: defaults, no file read.
    StartupSettings reset = loaded;
    reset.SetDefaults();
    EXPECT_TRUE(reset.shadowsEnabled);
    EXPECT_EQ(reset.antialiasing, 0u);
}

TEST_F(StartupSettingsTest, EveryFieldSurvivesARoundTripThroughEdaxText) {
    StartupSettings settings(StringA(ProfileFolder().c_str()));
    settings.use_dx10 = true;
    settings.usePerfHUD = true;
    // All 32 bits are set, so a detour through a signed or narrower number would show up after
    // loading.
    settings.resolutionModeIndex = 0xFFFFFFFFu;
    settings.image_quality = 2;
    settings.water_quality = 1;
    settings.texture_detail = 2;
    settings.texture_filtering = 1;
    settings.antialiasing = 8;
    settings.shadowsEnabled = false;
    settings.vsyncEnabled = true;
    settings.gamma = -0.5f;
    settings.useDefaults = true;
    settings.m_bWindowed = true;
    const StringA text = settings.SaveToString();
    // Leaving out false is only correct because the reader turns a missing key into false. If the
    // reader kept defaults instead, shadows switched off would come back on.
    EXPECT_EQ(std::string(text.c_str()).find("shadowsEnabled"), std::string::npos) << "false is not written";

    StartupSettings back(StringA(ProfileFolder().c_str()));
    back.LoadFromString(text.c_str());
    EXPECT_TRUE(back.use_dx10);
    EXPECT_TRUE(back.usePerfHUD);
    EXPECT_EQ(back.resolutionModeIndex, 0xFFFFFFFFu);
    EXPECT_EQ(back.image_quality, 2u);
    EXPECT_EQ(back.water_quality, 1u);
    EXPECT_EQ(back.texture_detail, 2u);
    EXPECT_EQ(back.texture_filtering, 1u);
    EXPECT_EQ(back.antialiasing, 8u);
    EXPECT_FALSE(back.shadowsEnabled) << "its default was true: the missing key reads as false";
    EXPECT_TRUE(back.vsyncEnabled);
    EXPECT_EQ(back.gamma, -0.5f);
    EXPECT_TRUE(back.useDefaults);
    EXPECT_FALSE(back.m_bWindowed) << "the window flag is not a field";
    // The two objects differ in the window flag at this point, so equal text also proves that the
    // flag has no influence on what is saved.
    EXPECT_EQ(back.SaveToString(), text);
}

TEST_F(StartupSettingsTest, SaveIntoAnUnwritableFolderFails) {
    // A plain file takes the name the folder needs, so nothing can be created below it. This fails
    // whatever rights the user has, which a read-only folder would not guarantee.
    Write("profile", "not a folder");
    StartupSettings settings(StringA(ProfileFolder().c_str()));
    settings.use_dx10 = true;
    EXPECT_FALSE(settings.Save());
}

} // namespace
