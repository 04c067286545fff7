#pragma once
// The built program run as a player would start it, on a program folder of
// its own: shared by the tests that run the real program.
#include "platform/window/BmpFile.h"

#include "PrivateDisplay.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <source_location>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace programtest {

namespace fs = std::filesystem;

inline const char* const kStartedBanner = "Korvane final (build 17345) started at ";
inline const char* const kDestroyedBanner = "Korvane final (build 17345) destroyed at ";

inline std::string BuiltFolder() {
    const char* bin = std::getenv("KORVANE_BIN");
    return bin ? bin : ".";
}

// The time a test has for its waits, counted from its start: a little less
// than the runner gives a test before ending it, so that a wait that does
// not end says what it waited for before the runner cuts the test short.
inline constexpr std::chrono::seconds kTestBudget{270};

// When the running test's budget ends. Each test counts from the first time
// it asks (a player is made at its start).
inline std::chrono::steady_clock::time_point TestBudgetEnd() {
    static const ::testing::TestInfo* s_pTest = nullptr;
    static std::chrono::steady_clock::time_point s_start;
    const ::testing::TestInfo* pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    if (pTest != s_pTest || s_pTest == nullptr) {
        s_pTest = pTest;
        s_start = std::chrono::steady_clock::now();
    }
    return s_start + kTestBudget;
}

// A player's user folder of its own (so that copies run by other tests are
// not taken for a running game) and the way the program is started.
class Player {
public:
    Player() : m_program(BuiltFolder() + "/korvane") { TestBudgetEnd(); }
    // A failed case shows what the program logged.
    ~Player() {
        if (!::testing::Test::HasFailure())
            return;
        std::cout << "--- " << LogPath().string() << ":\n" << Log() << "---\n";
        const std::string errors = ErrorsTail();
        if (!errors.empty())
            std::cout << "--- the program's standard error, last lines:\n" << errors << "---\n";
    }

    // The launcher is not shown: its settings say to use them as they are.
    void UseDefaults(const std::string& otherSettings = "") {
        m_home.write("Korvane/PROFILE_DEFAULT/startup_settings.xml",
                     "<?xml version=\"1.0\"?>\n<root>\n\t<useDefaults val=\"1\" />\n" + otherSettings + "</root>\n");
    }
    void SetProgram(const std::string& path) { m_program = path; }
    void AddEnv(const std::string& assignment) { m_env += assignment + " "; }
    // Runs the program on an X server of its own: a window another test
    // opens on the shared display would take the focus, and the game goes
    // silent in the background. Without a server of its own it stays on the
    // shared display.
    void UseOwnDisplay() {
        m_display = std::make_unique<testsupport::PrivateDisplay>();
        if (m_display->name().empty())
            std::cout << "No X server of its own could be started; the program shares the display\n";
        else
            AddEnv("DISPLAY=" + m_display->name());
    }

    // The X server the program draws on: its own, or empty for the shared one.
    std::string DisplayName() const { return m_display ? m_display->name() : std::string(); }
    // A file of the player's user folder written before the program starts
    // ("PROFILE_DEFAULT/userinfo.xml").
    void WriteUserFile(const std::string& relative, const std::string& text) { m_home.write("Korvane/" + relative, text); }

    int Run(const std::string& arguments, const std::string& screenshot = "") const {
        // The error stream is kept beside the user folder: a sanitizer's
        // report of a copy that died is shown when the case fails.
        return RunCommand(arguments, screenshot,
                          std::getenv("KORVANE_TEST_VERBOSE") ? "" : " >/dev/null 2>>'" + ErrorsPath().string() + "'");
    }
    // Runs and collects what the program says on its standard error stream.
    int RunForErrors(const std::string& arguments, std::string& errors) const {
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "stderr.txt";
        const int code = RunCommand(arguments, "", " >/dev/null 2>'" + file.string() + "'");
        errors = fs::exists(file) ? testsupport::readFile(file) : std::string();
        return code;
    }
    // The user folder's parent (XDG_DATA_HOME).
    fs::path Home() const { return m_home.path(); }

    fs::path UserFolder() const { return m_home.path() / "Korvane"; }
    fs::path LogPath() const { return UserFolder() / "Korvane.log"; }
    std::string Log() const { return fs::exists(LogPath()) ? testsupport::readFile(LogPath()) : std::string(); }

private:
    fs::path ErrorsPath() const { return m_home.path() / "stderr.txt"; }
    // The last lines the program wrote on its error stream.
    std::string ErrorsTail() const {
        if (!fs::exists(ErrorsPath()))
            return {};
        const std::string text = testsupport::readFile(ErrorsPath());
        size_t from = text.size();
        for (int lines = 0; from > 0 && from != std::string::npos && lines < 80; ++lines)
            from = text.rfind('\n', from - 1);
        return text.substr(from == std::string::npos ? 0 : from);
    }

    int RunCommand(const std::string& arguments, const std::string& screenshot, const std::string& redirect) const {
        // A GL call made with no context current (the context is handed
        // between threads while a mission loads) aborts the program instead
        // of quietly doing nothing.
        std::string command = "__GLVND_APP_ERROR_CHECKING=1 XDG_DATA_HOME='" + m_home.str() + "' " + m_env;
        if (!screenshot.empty())
            command += "KORVANE_SCREENSHOT='" + screenshot + "' ";
        command += "'" + m_program + "' " + arguments + redirect;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir m_home;
    std::string m_program;
    std::string m_env;
    std::unique_ptr<testsupport::PrivateDisplay> m_display;
};

// A program folder of its own: the built program linked in, its own
// start.ini, and a game-data folder of links to the built one's entries, less
// those left out, with extra mission files and other extra game-data files
// (paths below the game-data folder). An extra file may replace a shipped
// one ("training/torpedo_run.py"): the folders on its way become folders of
// links, so the built game data is never written.
class ProgramCopy {
public:
    ProgramCopy(const std::string& startIni, const std::set<std::string>& leftOut,
                const std::vector<std::pair<std::string, std::string>>& missions = {},
                const std::vector<std::pair<std::string, std::string>>& extras = {}) {
        const fs::path built(BuiltFolder());
        std::error_code error;
        fs::create_hard_link(built / "korvane", Program(), error);
        if (error)
            fs::copy_file(built / "korvane", Program());
        m_dir.write("start.ini", startIni);
        const fs::path gamedata = m_dir.path() / "gamedata";
        fs::create_directories(gamedata);
        for (const auto& entry : fs::directory_iterator(built / "gamedata")) {
            const std::string name = entry.path().filename().string();
            if (leftOut.count(name))
                continue;
            if (name == "MISSIONS")
                LinkEntries(entry.path(), gamedata / name);
            else
                fs::create_symlink(entry.path(), gamedata / name);
        }
        for (const auto& [file, text] : missions)
            Place("MISSIONS/" + file, text);
        for (const auto& [file, text] : extras)
            Place(file, text);
    }

    fs::path Program() const { return m_dir.path() / "korvane"; }

private:
    // Writes a file below the game-data folder in place of a link.
    void Place(const std::string& file, const std::string& text) {
        const fs::path gamedata = m_dir.path() / "gamedata";
        const fs::path relative(file);
        fs::path folder = gamedata;
        for (const fs::path& part : relative.parent_path()) {
            folder /= part;
            if (fs::is_symlink(folder)) {
                const fs::path target = fs::read_symlink(folder);
                fs::remove(folder);
                LinkEntries(target, folder);
            }
        }
        fs::remove(gamedata / relative);
        m_dir.write("gamedata/" + file, text);
    }
    static void LinkEntries(const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from))
            fs::create_symlink(entry.path(), to / entry.path().filename());
    }

    testsupport::TempDir m_dir;
};

// The script watchdog's limits, made generous where the keys do not set
// their own: a busy machine holds a healthy script up (a mission's load
// builds its sea and vessels) for longer than a player's limits allow.
inline std::string PatientScriptLimits(const std::string& keys) {
    std::string limits;
    for (const char* key : {"script_load_timeout", "script_call_timeout"})
        if (keys.find(std::string("<") + key) == std::string::npos)
            limits += std::string("\t<") + key + " val=\"600\"/>\n";
    return limits;
}

// A copy of the program that runs until it is ended as a player closing its
// window ends it, so that what a case waits for happens however slowly the
// copy runs.
class RunningCopy {
public:
    RunningCopy(const Player& player, const std::string& arguments)
        : m_player(player), m_earlierLog(LogStamp(player)),
          m_run(std::async(std::launch::async, [&player, arguments] { return player.Run(arguments); })) {}
    ~RunningCopy() {
        if (m_run.valid())
            End();
    }

    // Waits until the copy holds the user folder: its log is begun only then,
    // and its lock file names it. A player's second copy finds the first
    // one's log in place: only a log begun afresh counts. False when the
    // copy ended before.
    bool WaitUntilRunning() {
        if (!WaitFor([this] { return LogStamp(m_player) != m_earlierLog && LogStamp(m_player) != LogState(); }))
            return false;
        m_pid = std::atoi(testsupport::readFile(m_player.UserFolder() / "korvane.lock").c_str());
        return m_pid > 0;
    }
    // Waits until the condition holds, the copy has ended or the patience
    // ran out; says whether it holds. A wait that ends without it says what
    // it waited for (the text, or the place of the call) and for how long.
    template <typename Condition>
    bool WaitFor(Condition condition, std::string_view what = {},
                 std::source_location where = std::source_location::current()) {
        return WaitWithin(kPatience, condition, what, where);
    }
    template <typename Condition>
    bool WaitWithin(std::chrono::seconds patience, Condition condition, std::string_view what = {},
                    std::source_location where = std::source_location::current()) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = std::min(start + patience, TestBudgetEnd());
        bool bEnded = false;
        while (!condition()) {
            bEnded = m_run.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
            if (bEnded || std::chrono::steady_clock::now() > deadline) {
                if (condition())
                    return true;
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::cout << (bEnded ? "The program ended while the test waited " : "The test waited ")
                          << static_cast<int>(seconds) << " s for "
                          << (what.empty() ? std::string("the condition") : std::string(what)) << " ("
                          << fs::path(where.file_name()).filename().string() << ":" << where.line()
                          << "), which did not come" << std::endl;
                return false;
            }
        }
        return true;
    }
    // Waits as long as the patience allows, saying nothing when the
    // condition does not come: for waits a caller repeats.
    template <typename Condition> bool Poll(std::chrono::seconds patience, Condition condition) {
        const auto deadline = std::min(std::chrono::steady_clock::now() + patience, TestBudgetEnd());
        while (!condition() && m_run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
               std::chrono::steady_clock::now() <= deadline) {
        }
        return condition();
    }
    // The copy's process, once WaitUntilRunning found it.
    pid_t Pid() const { return m_pid; }
    // Ends the copy if it still runs; its exit code. A copy that has not
    // ended a while after it was told to is killed, and says so.
    int End() {
        if (m_pid > 0 && m_run.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ::kill(m_pid, SIGTERM);
            if (m_run.wait_for(kEndPatience) != std::future_status::ready) {
                ADD_FAILURE() << "the program did not end within " << kEndPatience.count()
                              << " s of being told to: killed";
                ::kill(m_pid, SIGKILL);
            }
        }
        return m_run.get();
    }

    // How long one wait lasts at most: a sanitized program drawing on the
    // software renderer of a busy machine is slow, but not this slow.
    static constexpr std::chrono::seconds kPatience{150};
    static constexpr std::chrono::seconds kEndPatience{60};

private:
    // When and how long the player's log was last written; empty when there
    // is none.
    using LogState = std::pair<fs::file_time_type, uintmax_t>;
    static LogState LogStamp(const Player& player) {
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(player.LogPath(), error);
        if (error)
            return LogState();
        const uintmax_t size = fs::file_size(player.LogPath(), error);
        return error ? LogState() : LogState(written, size);
    }

    const Player& m_player;
    const LogState m_earlierLog;
    std::future<int> m_run;
    pid_t m_pid = 0;
};

// The shipped start.ini plays the torpedo run; cases about the menu mission
// holder's empty scene and about the program itself start it through a
// start.ini without an automatic mission: StartIni(""). It draws the sea the
// shipped start.ini draws unless the keys choose another.
inline std::string StartIni(const std::string& autoMission, const std::string& otherKeys = "") {
    const std::string water =
        otherKeys.find("force_water_mode") == std::string::npos ? "\t<force_water_mode val=\"1\"/>\n" : "";
    return "<?xml version=\"1.0\"?>\n<root>\n\t<locale>en</locale>\n\t<auto_mission>" + autoMission +
           "</auto_mission>\n\t<menu_mission_holder>menu</menu_mission_holder>\n"
           "\t<empty_mission_holder>empty</empty_mission_holder>\n\t<log_level val=\"2\"/>\n" + water +
           otherKeys + PatientScriptLimits(otherKeys) + "</root>\n";
}

// Where text occurs in the log, in order; npos for a missing one.
// The first occurrence of from in text replaced by to (a shipped file
// changed for one test); a failure when it is absent.
// How many times the text stands in the log.
inline size_t CountInLog(const std::string& log, const std::string& text) {
    size_t nCount = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++nCount;
    return nCount;
}

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

inline std::vector<size_t> Positions(const std::string& log, const std::vector<std::string>& texts) {
    std::vector<size_t> positions;
    for (const std::string& text : texts)
        positions.push_back(log.find(text));
    return positions;
}

// The log's lines of one level ("Warning ", "Error   ").
inline std::vector<std::string> LinesOfLevel(const std::string& log, const std::string& level) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
        const size_t end = std::min(log.find('\n', at), log.size());
        if (log.compare(at, level.size(), level) == 0)
            lines.push_back(log.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A shipped mission's script, by its path below the game data's missions
// folder ("training/patrol.py").
inline std::string ShippedMissionScript(const std::string& relative) {
    return testsupport::readFile(std::filesystem::path(BuiltFolder()) / "gamedata/MISSIONS" / relative);
}

// A mission's log with no failing script, no error and no file the mission
// asks for missing.
inline void ExpectACleanMissionLog(const std::string& log) {
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_EQ(LinesOfLevel(log, "Error "), std::vector<std::string>());
    for (const std::string& line : LinesOfLevel(log, "Warning "))
        for (const char* missing : {"not found", "Can't open", "Cannot open", "is missing", "no mesh"})
            EXPECT_EQ(line.find(missing), std::string::npos) << line;
}

inline void ExpectInOrder(const std::string& log, const std::vector<std::string>& texts) {
    const std::vector<size_t> positions = Positions(log, texts);
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(positions[i], std::string::npos) << "missing \"" << texts[i] << "\" in\n" << log;
        if (i > 0) {
            EXPECT_LT(positions[i - 1], positions[i]) << texts[i - 1] << " / " << texts[i];
        }
    }
}

// The screenshot of the road's last frame: the sea covers the lower half
// (neither the back buffer's clear colour nor the camera's black shows
// there), the blue day sky fills the top rows, and the grey hull the lock-on
// keeps in the middle stands out from the bluish sea beside it.
inline void ExpectTheRoadsPicture(const std::string& shot) {
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    // The third-person HUD's bar takes the bottom fifth.
    constexpr int kBarTop = 185;
    int nUncovered = 0;
    for (int y = 120; y < kBarTop; ++y)
        for (int x = 0; x < 320; ++x)
            nUncovered += image.PixelRgb(x, y) == 0x1E508Cu || image.PixelRgb(x, y) == 0x000000u;
    EXPECT_EQ(nUncovered, 0) << "the sea covers the lower half";
    // Above the horizon the day sky, not the camera's black clear.
    int nBlack = 0, nSky = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, b = int(c) & 0xFF;
            nBlack += c == 0x000000u;
            nSky += b > r + 20 && b > 0x60;
        }
    EXPECT_EQ(nBlack, 0) << "the sky covers the top rows";
    EXPECT_GT(nSky, 320 * 10 * 9 / 10) << "and it is blue";
    const auto hullPixels = [&image](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = x0; x < x0 + 80; ++x) {
                const uint32_t c = image.PixelRgb(x, y);
                const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
                n += std::abs(r - g) <= 2 && std::abs(g - b) <= 2 && g > 0x10 && g < 0x80;
            }
        return n;
    };
    EXPECT_GT(hullPixels(120, 105), 100) << "the boat in the middle";
    EXPECT_LT(hullPixels(0, 140), 10) << "the sea beside it";
    // The bar: the minimap's frame ("Hud3.map_border_01") with the map in
    // its map form inside ("MAP.Back"), and the weapon cells of the selected
    // boat ("Hud3.StaticPanel.weapon0", every weapon, "...weapon4", her
    // torpedoes, and "...weapon3", her machine guns).
    const auto pixelsOf = [&image](uint32_t rgb, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += image.PixelRgb(x, y) == rgb;
        return n;
    };
    EXPECT_GT(pixelsOf(0xB09040u, 0, kBarTop, 80, 240), 300) << "the minimap's frame";
    // The boat's detection area is drawn over part of the map's face.
    EXPECT_GT(pixelsOf(0x183860u, 0, kBarTop, 80, 240), 500) << "the map in its map form in the frame";
    for (const uint32_t cell : {0xE04040u, 0x40E0E0u, 0x40E040u})
        EXPECT_GT(pixelsOf(cell, 100, 215, 230, 240), 30) << "a weapon cell of colour " << std::hex << cell;
    // The boat, the player's one unit and selected: its button right of the
    // minimap's top stands pressed ("Hud3.GroupsPanel.UnitButton.Down", light
    // blue) round its green picture.
    int nPressed = 0;
    for (int y = kBarTop; y < 215; ++y)
        for (int x = 60; x < 90; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            nPressed += b > 200 && g > 150 && g < 200 && r < 100;
        }
    EXPECT_GT(nPressed, 60) << "the boat's unit button pressed";
    EXPECT_GT(pixelsOf(0x00FF00u, 60, kBarTop, 90, 215), 10) << "the boat's picture on its button";
}

// The shipped road whose player, shown the won mission's debriefing, goes
// on playing as its Continue does: the text of its mission script.
inline std::string RoadPlayedOnFromTheDebriefing() {
    std::string script =
        testsupport::readFile(fs::path(BuiltFolder()) / "gamedata" / "MISSIONS" / "training" / "torpedo_run.py");
    ReplaceOnce(script, "import _map\n", "import _map\nimport _hud\n");
    ReplaceOnce(script, "        _map.endMission(True)\n",
                "        _map.endMission(True)\n        _hud.getHud().hideStat2()\n");
    return script;
}

// The stars the debriefing's report gave, from the log's line; -1 without one.
inline int StarsOfTheReport(const std::string& log) {
    const std::string mark = "Debriefing shows the report of \"";
    const size_t at = log.find(mark);
    if (at == std::string::npos)
        return -1;
    const size_t stars = log.find("\": ", at + mark.size());
    return stars == std::string::npos ? -1 : std::atoi(log.c_str() + stars + 3);
}

// A 320 x 240 screenshot of the debriefing's report: the full and empty
// stars of the rating ("Menu.ClientWindow.yellowStar" and "grayStar") in
// the window, and its three buttons ("NewMenu.BigButton") side by side in
// the bottom row: Replay, Close, Continue.
inline void ExpectTheDebriefingsPicture(const std::string& shot, int nStars) {
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    const auto pixelsOf = [&image](std::initializer_list<uint32_t> colours, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (const uint32_t rgb : colours)
                    n += image.PixelRgb(x, y) == rgb;
        return n;
    };
    const int nFull = pixelsOf({0xFFD800u}, 0, 0, 320, 240);
    const int nEmpty = pixelsOf({0x808080u}, 0, 0, 320, 240);
    EXPECT_GE(nStars, 0) << "the log names the report's stars";
    if (nStars > 0) {
        EXPECT_GT(nFull, 20 * nStars) << "full stars";
    } else {
        EXPECT_EQ(nFull, 0) << "no full star";
    }
    if (nStars < 5) {
        EXPECT_GT(nEmpty, 20 * (5 - nStars)) << "empty stars";
    }
    // The window spans 38 to 282 across; its buttons stand in thirds of it.
    for (const auto& [x0, x1] : {std::pair{40, 120}, std::pair{120, 200}, std::pair{200, 280}})
        EXPECT_GT(pixelsOf({0x204070u}, x0, 160, x1, 215), 200)
            << "a button between " << x0 << " and " << x1;
    if (const char* pszKeep = std::getenv("KORVANE_KEEP_DEBRIEFING_SHOT"))
        std::filesystem::copy_file(shot, pszKeep, std::filesystem::copy_options::overwrite_existing);
}

// The player's saved profile that holds the text, or "" when none does.
inline std::string SavedProfileHolding(const Player& player, const std::string& text) {
    if (!fs::exists(player.UserFolder()))
        return "";
    for (const auto& entry : fs::recursive_directory_iterator(player.UserFolder())) {
        if (entry.path().filename() != "userinfo.xml")
            continue;
        std::string saved = testsupport::readFile(entry.path());
        if (saved.find(text) != std::string::npos)
            return saved;
    }
    return "";
}

// The switch that plays the torpedo run by itself, as ./run does: the
// shipped start.ini opens the game on its main menu.
inline const char* const kPlayTheRoad = " -automission:training/torpedo_run";

// The shipped start.ini, with one key's value changed when a key is given,
// and the watchdog's limits made generous.
inline std::string ShippedStartIni(const std::string& key = "", const std::string& value = "") {
    std::string text = testsupport::readFile(fs::path(BuiltFolder()) / "start.ini");
    if (!key.empty()) {
        const std::string element = "<" + key + " val=\"";
        const size_t at = text.find(element);
        EXPECT_NE(at, std::string::npos) << key;
        if (at != std::string::npos)
            text.replace(at + element.size(), text.find('"', at + element.size()) - at - element.size(), value);
    }
    const size_t end = text.rfind("</root>");
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos)
        text.insert(end, PatientScriptLimits(text));
    return text;
}

} // namespace programtest
