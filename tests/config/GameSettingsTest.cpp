/*
 * Feeds XML to GameSettings and checks the typed fields that come out, from text parsed in memory
 * as well as from gamedata/settings.xml on disk. In the table test each body passes through
 * LoadText, and the returned record goes to that case's lambda. The two file tests put the file in
 * place, or leave it out, with the fixture's Write and then call Load, so writing has to come
 * first. Together they pin down what a missing value gives, which depends on whether its enclosing
 * element is present.
 */
#include "config/GameSettings.h"
#include "core/XmlDocument.h"

#include "StartupFixture.h"

#include <functional>

namespace {

using GameSettingsTest = StartupFixture;

// Builds a one-off record from the sections in body. The parse check uses EXPECT because gtest's
// fatal ASSERT macros need a function returning void; after a failed parse the code still goes on
// to LoadXml.
GameSettings LoadText(const std::string& body) {
    XmlDocument doc;
    const std::string text = "<root>" + body + "</root>";
    EXPECT_TRUE(doc.ParseText(text.c_str()));
    GameSettings settings;
    settings.LoadXml(doc);
    return settings;
}

TEST_F(GameSettingsTest, SectionsFieldsAndMissingValues) {
    // The body holds only what stands inside the root element, since LoadText adds the root
    // itself.
    struct Case {
        const char* name;
        std::string body;
        std::function<void(const GameSettings&)> check;
    };
    const std::vector<Case> cases = {
        {"every section",
         "<graphic_setting><Particles_DistortionMaxDistance val=\"300\"/></graphic_setting>"
         "<sound_setting><EnvSea2AirChangeSpeed val=\"2\"/><EnvAir2SeaChangeSpeed val=\"4\"/>"
         "<AlarmSound>alarm</AlarmSound></sound_setting>"
         "<game_setting><RagdollOnExplosionMaxUp val=\"8\"/><RagdollOnExplosionMul val=\"0.5\"/>"
         "<ExplosionOnNaval_MassMul val=\"0.25\"/><ExplosionOnNaval_MinEffect val=\"0.05\"/>"
         "<camera_shake><freq_min val=\"8\"/><max_dist val=\"600\"/><min_energy_forshake val=\"0.5\"/></camera_shake>"
         "<num_phys_steps val=\"3\"/><phys_step val=\"0.01\"/></game_setting>",
         [](const GameSettings& s) {
             EXPECT_EQ(s.graphic_setting.Particles_DistortionMaxDistance, 300.0f);
             EXPECT_EQ(s.sound_setting.EnvSea2AirChangeSpeed, 2.0f);
             EXPECT_EQ(s.sound_setting.EnvAir2SeaChangeSpeed, 4.0f);
             EXPECT_STREQ(s.sound_setting.AlarmSound.c_str(), "alarm");
             EXPECT_EQ(s.game_setting.RagdollOnExplosionMaxUp, 8.0f);
             EXPECT_EQ(s.game_setting.RagdollOnExplosionMul, 0.5f);
             EXPECT_EQ(s.game_setting.ExplosionOnNaval_MassMul, 0.25f);
             // The comparison is exact. 0.5 and 0.25 have exact binary forms but 0.05 has not, so
             // the parsed text must round to the same float as the literal.
             EXPECT_EQ(s.game_setting.ExplosionOnNaval_MinEffect, 0.05f);
             EXPECT_EQ(s.game_setting.camera_shake.freq_min, 8.0f);
             EXPECT_EQ(s.game_setting.camera_shake.max_dist, 600.0f);
             EXPECT_EQ(s.game_setting.camera_shake.min_energy_forshake, 0.5f);
             EXPECT_EQ(s.game_setting.num_phys_steps, 3u);
             EXPECT_EQ(s.game_setting.GetPhysStep(), 0.01f);
         }},
        {"no phys_step", "<game_setting><num_phys_steps val=\"2\"/></game_setting>",
         [](const GameSettings& s) {
             // The field keeps the raw zero while GetPhysStep replaces it with 1/60. The next case
             // shows the same replacement for -0.5, so callers get a positive step from either
             // input.
             EXPECT_EQ(s.game_setting.phys_step, 0.0f);
             EXPECT_EQ(s.game_setting.GetPhysStep(), 1.0f / 60.0f);
         }},
        {"negative phys_step", "<game_setting><phys_step val=\"-0.5\"/></game_setting>",
         [](const GameSettings& s) { EXPECT_EQ(s.game_setting.GetPhysStep(), 1.0f / 60.0f); }},
        {"shake with duration only",
         "<game_setting><camera_shake><duration val=\"1.5\"/></camera_shake></game_setting>",
         [](const GameSettings& s) {
             // Once the camera_shake element exists, a missing min_energy_forshake reads as 0, not
             // as the constructed 0.01.
             EXPECT_EQ(s.game_setting.camera_shake.duration, 1.5f);
             EXPECT_EQ(s.game_setting.camera_shake.min_energy_forshake, 0.0f);
         }},
        {"no shake", "<game_setting><RagdollOnExplosionMul val=\"1\"/></game_setting>",
         [](const GameSettings& s) {
             // Here the camera_shake element itself is missing, so the constructed 0.01 survives
             // although game_setting was read.
             EXPECT_EQ(s.game_setting.camera_shake.min_energy_forshake, 0.01f);
             EXPECT_EQ(s.game_setting.camera_shake.duration, 0.0f);
         }},
        {"empty alarm", "<sound_setting><AlarmSound></AlarmSound></sound_setting>",
         [](const GameSettings& s) { EXPECT_STREQ(s.sound_setting.AlarmSound.c_str(), ""); }},
        {"no alarm", "<sound_setting><EnvSea2AirChangeSpeed val=\"1\"/></sound_setting>",
         [](const GameSettings& s) { EXPECT_STREQ(s.sound_setting.AlarmSound.c_str(), ""); }},
        {"no sections", "",
         [](const GameSettings& s) {
             EXPECT_EQ(s.graphic_setting.Particles_DistortionMaxDistance, 0.0f);
             EXPECT_EQ(s.game_setting.num_phys_steps, 0u);
             EXPECT_EQ(s.game_setting.camera_shake.min_energy_forshake, 0.01f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(LoadText(c.body));
    }
}

TEST_F(GameSettingsTest, LoadFindsTheFileInTheGameData) {
    Write("gamedata/settings.xml",
          "<root><game_setting><phys_step val=\"0.02\"/></game_setting></root>");
    GameSettings settings;
    settings.Load();
    EXPECT_EQ(settings.game_setting.GetPhysStep(), 0.02f);
}

TEST_F(GameSettingsTest, MissingOrBrokenFileLeavesTheRecordAsConstructed) {
    // The missing file has to be tried first, because the text written in the second pass stays on
    // disk. The cast gives both list elements the type const char*, without which the loop's list
    // type could not be deduced.
    for (const char* text : {static_cast<const char*>(nullptr), "<root><game_setting><phys_step val=\"0.02\"/>"}) {
        if (text)
            Write("gamedata/settings.xml", text);
        GameSettings settings;
        settings.Load();
        // In the cut-off text the phys_step element is complete, yet its 0.02 must not reach the
        // record: a failed parse applies nothing.
        EXPECT_EQ(settings.game_setting.phys_step, 0.0f);
        EXPECT_EQ(settings.game_setting.camera_shake.min_energy_forshake, 0.01f);
    }
}

} // namespace
