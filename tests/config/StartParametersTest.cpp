/*
 * Writes small start.ini files into a temporary program folder, loads them into a fresh
 * INITIAL_PARAMS and compares the resulting fields. The cases go from no file at all, through
 * values that are accepted, corrected or refused, to a file cut off in the middle. Loading has
 * effects beyond the object passed in: it registers that object as the loaded parameters and sets
 * the threshold of the process-wide logger. The tables therefore call Reset() at the end of each
 * case, so that the next one starts from fresh process-wide objects.
 */
#include "StartupFixture.h"

#include <functional>

namespace {

using StartParametersTest = StartupFixture;

TEST_F(StartParametersTest, NoFileGivesEveryDefault) {
    INITIAL_PARAMS params;
    // These two fields get values that differ from the defaults first, so the checks below prove
    // that loading writes the defaults itself and does not just leave what the caller had.
    params.creation_width = 1;
    params.locale = "xx";
    LoadStartParameters(params);

    // The loader hands back the address of the caller's own object, not of a copy, so that object
    // has to stay alive for as long as anything reads the loaded parameters through it.
    EXPECT_EQ(GetLoadedStartParameters(), &params);
    EXPECT_EQ(params.creation_width, 1024u);
    EXPECT_EQ(params.creation_height, 768u);
    EXPECT_STREQ(params.locale.c_str(), "en");
    EXPECT_STREQ(params.auto_mission.c_str(), "");
    EXPECT_STREQ(params.menu_mission_holder.c_str(), "menu");
    EXPECT_STREQ(params.empty_mission_holder.c_str(), "empty");
    EXPECT_EQ(params.log_level, 2u);
    // The level is not only stored: loading passes it on to the logger, so the two must agree even
    // when no file sets it.
    EXPECT_EQ(Logger::Instance().GetThreshold(), 2);
    EXPECT_TRUE(params.single_thread);
    EXPECT_EQ(params.force_water_mode, -1);
    EXPECT_EQ(params.dump_type, 0u);
    EXPECT_EQ(params.heap_check_interval, 0.0f);
    for (const bool flag : {params.play_intro, params.debug_weapon, params.short_asserts, params.physx_use_hw,
                            params.ignore_asserts, params.disable_sound, params.no_exception_error_box,
                            params.fixed_time_mode, params.disable_effects_preload, params.disable_pvq_rewrite,
                            params.missionstats_debug, params.enable_stdcon, params.show_fps, params.window_state,
                            params.all_missions_unlocked, params.debug_input, params.god_mode,
                            params.show_script_errors})
        EXPECT_FALSE(flag);
}

TEST_F(StartParametersTest, KeysAreReadAndCorrected) {
    struct Case {
        const char* body;
        std::function<void(const INITIAL_PARAMS&)> check;
    };
    // Two kinds of correction are mixed here. log_level is cut to its highest value, while
    // force_water_mode accepts 1, 3 and 4 and turns 0 and 2 into -1, its default. The last case
    // uses the largest 32-bit unsigned number, which would come back damaged if the reader went
    // through a signed 32-bit value that stops at 2147483647.
    const std::vector<Case> cases = {
        {"<log_level val=\"9\"/>",
         [](const INITIAL_PARAMS& p) {
             // 9 lies above the highest level and is cut to 5. It does not fall back to the
             // default of 2, and the logger gets the corrected value, not the one in the file.
             EXPECT_EQ(p.log_level, 5u);
             EXPECT_EQ(Logger::Instance().GetThreshold(), 5);
         }},
        {"<log_level val=\"0\"/>",
         [](const INITIAL_PARAMS& p) {
             // 0 is a level of its own and must not be mistaken for a missing key, which would
             // give 2.
             EXPECT_EQ(p.log_level, 0u);
             EXPECT_EQ(Logger::Instance().GetThreshold(), 0);
         }},
        {"<force_water_mode val=\"2\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, -1); }},
        {"<force_water_mode val=\"3\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, 3); }},
        {"<force_water_mode val=\"1\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, 1); }},
        {"<force_water_mode val=\"4\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, 4); }},
        {"<force_water_mode val=\"0\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, -1); }},
        {"<locale></locale><menu_mission_holder/><empty_mission_holder></empty_mission_holder>",
         [](const INITIAL_PARAMS& p) {
             // An element with no text counts as no value, whether written as a pair of tags or as
             // a single closed tag, so these names can't be emptied from the file.
             EXPECT_STREQ(p.locale.c_str(), "en");
             EXPECT_STREQ(p.menu_mission_holder.c_str(), "menu");
             EXPECT_STREQ(p.empty_mission_holder.c_str(), "empty");
         }},
        {"<locale>ru</locale><auto_mission>training01</auto_mission><menu_mission_holder>menu2</menu_mission_holder>",
         [](const INITIAL_PARAMS& p) {
             EXPECT_STREQ(p.locale.c_str(), "ru");
             EXPECT_STREQ(p.auto_mission.c_str(), "training01");
             EXPECT_STREQ(p.menu_mission_holder.c_str(), "menu2");
         }},
        // Only the keys present change; the others keep their defaults.
        {"<creation_width val=\"800\"/><single_thread val=\"0\"/><god_mode val=\"1\"/>"
         "<heap_check_interval val=\"1.5\"/><dump_type val=\"2\"/>",
         [](const INITIAL_PARAMS& p) {
             EXPECT_EQ(p.creation_width, 800u);
             EXPECT_EQ(p.creation_height, 768u);
             EXPECT_FALSE(p.single_thread);
             EXPECT_TRUE(p.god_mode);
             EXPECT_FALSE(p.show_fps);
             EXPECT_EQ(p.heap_check_interval, 1.5f);
             EXPECT_EQ(p.dump_type, 2u);
         }},
        // The network port: a port is taken, no port or none that fits 16
        // bits keeps the game's own.
        {"<net_port val=\"40000\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.net_port, 40000u); }},
        {"<net_port val=\"0\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.net_port, 32123u); }},
        {"<net_port val=\"65536\"/>", [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.net_port, 32123u); }},
        // A value of 2^32-1 comes back with all its bits.
        {"<creation_height val=\"4294967295\"/>",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.creation_height, 4294967295u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        WriteStartIni(c.body);
        INITIAL_PARAMS params;
        LoadStartParameters(params);
        c.check(params);
        // This runs while params is still in scope, so the loaded parameters are reset before the
        // object they refer to is destroyed.
        Reset();
    }
}

// Each number is outside what its field can hold. 4294967299 is 2^32 + 3: cut to 32 bits it would
// become 3, a valid water mode, so the range has to be checked before narrowing.
// 99999999999999999999 does not even fit 64 bits, and 1e39 is above the largest float, about
// 3.4e38. Text that parses as a float but is not finite is refused as well.
TEST_F(StartParametersTest, NumbersThatDoNotFitTheirFieldKeepTheDefaultAndAreLogged) {
    const struct {
        const char* body;
        const char* key;
        std::function<void(const INITIAL_PARAMS&)> check;
    } cases[] = {
        {"<creation_width val=\"99999999999\"/>", "creation_width",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.creation_width, 1024u); }},
        {"<creation_height val=\"-2147483649\"/>", "creation_height",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.creation_height, 768u); }},
        {"<force_water_mode val=\"4294967299\"/>", "force_water_mode",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.force_water_mode, -1); }},
        {"<single_thread val=\"99999999999999999999\"/>", "single_thread",
         [](const INITIAL_PARAMS& p) { EXPECT_TRUE(p.single_thread); }},
        {"<heap_check_interval val=\"nan\"/>", "heap_check_interval",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.heap_check_interval, 0.0f); }},
        {"<heap_check_interval val=\"-inf\"/>", "heap_check_interval",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.heap_check_interval, 0.0f); }},
        {"<heap_check_interval val=\"1e39\"/>", "heap_check_interval",
         [](const INITIAL_PARAMS& p) { EXPECT_EQ(p.heap_check_interval, 0.0f); }},
        // A bad key spoils only itself.
        {"<log_level val=\"99999999999\"/><creation_width val=\"640\"/>", "log_level",
         [](const INITIAL_PARAMS& p) {
             // A level that can't be held at all gives the default 2, unlike 9 in the test above,
             // which fits the field and is cut to 5.
             EXPECT_EQ(p.log_level, 2u);
             EXPECT_EQ(p.creation_width, 640u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        WriteStartIni(c.body);
        INITIAL_PARAMS params;
        LoadStartParameters(params);
        c.check(params);
        Logger::Instance().SetThreshold(0);
        // The messages are read back from the file on disk, so they have to be flushed first. The
        // log lies below the temporary home set by the fixture.
        Logger::Instance().Flush();
        const std::string log = testsupport::readFile(m_dir.path() / "home/Korvane/Korvane.log");
        EXPECT_NE(log.find("for '" + std::string(c.key) + "' in '"), std::string::npos) << log;
        EXPECT_NE(log.find("; the field keeps"), std::string::npos) << log;
        Reset();
    }
}

TEST_F(StartParametersTest, BrokenFileLeavesEveryDefault) {
    // Write() is used directly because WriteStartIni() would close the root element.
    // creation_width is complete before the break, yet its 640 must not be taken: a file that
    // fails to parse changes no field, so a half-applied configuration can't arise.
    Write("start.ini", "<root><creation_width val=\"640\"/><locale>ru</loc");
    INITIAL_PARAMS params;
    LoadStartParameters(params);
    EXPECT_EQ(params.creation_width, 1024u);
    EXPECT_STREQ(params.locale.c_str(), "en");
    EXPECT_TRUE(params.single_thread);
    Logger::Instance().Flush();
    EXPECT_NE(testsupport::readFile(m_dir.path() / "home/Korvane/Korvane.log").find("start.ini"), std::string::npos);
}

TEST_F(StartParametersTest, CopyKeepsEveryField) {
    WriteStartIni("<locale>ru</locale><creation_width val=\"1280\"/><show_fps val=\"1\"/>");
    INITIAL_PARAMS params;
    LoadStartParameters(params);
    const INITIAL_PARAMS copy = params;
    EXPECT_STREQ(copy.locale.c_str(), "ru");
    EXPECT_EQ(copy.creation_width, 1280u);
    EXPECT_TRUE(copy.show_fps);
    // This name was not in the file, so the copy is checked for a default string as well as for a
    // loaded one.
    EXPECT_STREQ(copy.menu_mission_holder.c_str(), "menu");
}

} // namespace
