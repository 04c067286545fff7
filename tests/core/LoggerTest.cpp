/*
 * Checks the logger through the file it writes in a temporary user folder. The fixture rebuilds
 * the single logger for each test and replaces both the game clock and the real clock, so the time
 * between flushes is set by hand. Lines pass from Log or Write into a buffer and reach the disk on
 * a flush, on a timer, when the buffer is full or when the logger is destroyed. A test therefore
 * has to force one of these before it reads the file, or rely on none having happened.
 */
#include "core/FileOutputLogListener.h"
#include "core/FileSystem.h"
#include "core/LogRealClock.h"
#include "core/Logger.h"
#include "platform/os/MessageBox.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The clocks are handed over as plain functions, which cannot carry state, so the current time
// lives in these variables and a test moves it by adding to them.
double s_fNow = 0.0;
double TestClock() { return s_fNow; }
double s_fRealNow = 0.0;
double TestRealClock() { return s_fRealNow; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end of the text adds no empty last entry, so the size is the number of
    // written lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets its own user folder, a controlled clock and a fresh logger.
class LoggerTest : public ::testing::Test {
protected:
    // The old logger goes first, then the folders and clocks are set, because the next Instance()
    // call opens its file and writes its banner at once. The test body makes that call, after all
    // of this is in place.
    void SetUp() override {
        Logger::DestroyInstance();
        ResetFixedFolders();
        s_fNow = 1000.0;
        s_fRealNow = 50.0;
        Logger::SetClock(TestClock);
        LogRealClock::Set(TestRealClock);
    }
    void TearDown() override {
        // The logger is destroyed while XDG_DATA_HOME still points to the temporary folder, since
        // the fixture's members outlive TearDown; its closing banner lands there.
        Logger::DestroyInstance();
        Logger::SetClock(nullptr);
        LogRealClock::Set(nullptr);
        ResetFixedFolders();
    }
    // Reads the file on disk, so lines still in the buffer are not in the result. Many tests below
    // depend on this difference.
    std::string LogText() const { return testsupport::readFile(LogPath()); }
    fs::path LogPath() const { return m_dir.path() / "Korvane" / "Korvane.log"; }

    // The order matters: m_env is built from the path of m_dir, and as the later member it is
    // destroyed first, so the variable is restored before the folder goes.
    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_env{"XDG_DATA_HOME", m_dir.str()};
};

TEST_F(LoggerTest, BannersOpenAndCloseTheLogInTheUserFolder) {
    Logger::Instance();
    ASSERT_TRUE(fs::exists(LogPath()));
    const std::regex started(R"(Critical : \d\d:\d\d:\d\d - "Korvane final \(build 17345\) started at )"
                             R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d \d{4}" \("":0\))");
    std::vector<std::string> lines = Lines(LogText());
    // No flush was asked for, so the opening banner must reach the disk by itself.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], started)) << lines[0];

    // The quotes inside the text are written as they are, without escapes. This line is still
    // buffered; destroying the logger writes it, followed by the closing banner.
    Logger::Instance().Write(Logger::Warning, "GAMERELEASE\\Mission", 42, StringA("mission \"a\" loaded"));
    Logger::DestroyInstance();
    lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Warning  : \d\d:\d\d:\d\d - "mission "a" loaded" \(GAMERELEASE\\Mission:42\))")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Critical : .* - "Korvane final \(build 17345\) destroyed at .*" \("":0\))")))
        << lines[2];
}

TEST_F(LoggerTest, EachRunStartsAFreshFile) {
    Logger::Instance().Write(Logger::Error, "f", 1, StringA("first run"));
    Logger::DestroyInstance();
    // Proves that the line was on disk, so that its absence after the next start means the file
    // was emptied.
    ASSERT_NE(LogText().find("first run"), std::string::npos);
    Logger::Instance();
    const std::string text = LogText();
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_EQ(Lines(text).size(), 1u);
}

TEST_F(LoggerTest, ThresholdIsClampedAndOnlyGatesLoggingSites) {
    Logger& log = Logger::Instance();
    EXPECT_EQ(log.GetThreshold(), 2);
    struct Case {
        int value;
        int expected;
    };
    // Values above 5 come down to 5, and negative ones also become 5, not 0.
    for (const Case& c : std::vector<Case>{{9, 5}, {6, 5}, {5, 5}, {3, 3}, {0, 0}, {-1, 5}, {-100, 5}}) {
        log.SetThreshold(c.value);
        EXPECT_EQ(log.GetThreshold(), c.expected) << c.value;
    }
    log.SetThreshold(2);
    EXPECT_FALSE(log.IsEnabled(1));
    EXPECT_TRUE(log.IsEnabled(2));
    // Log compares the level with the threshold and drops level 1, while Write further down stores
    // its level 1 text regardless. With the banner that makes three lines.
    log.Log(1, "site", 1, "formatted %d", 1);
    log.Log(2, "site", 2, "formatted %d", 2);
    log.Write(1, "direct", 3, StringA("written anyway"));
    log.Write(4, "direct", 4, StringA()); // empty texts are ignored
    log.Flush();
    const std::string text = LogText();
    EXPECT_EQ(text.find("formatted 1"), std::string::npos);
    EXPECT_NE(text.find("Notice   : "), std::string::npos);
    EXPECT_NE(text.find("\"formatted 2\" (site:2)"), std::string::npos);
    EXPECT_NE(text.find("Info     : "), std::string::npos);
    EXPECT_NE(text.find("\"written anyway\" (direct:3)"), std::string::npos);
    EXPECT_EQ(Lines(text).size(), 3u);
}

TEST_F(LoggerTest, LevelsOutsideTheTableTakeTheNearestName) {
    // Level 9 is written under the highest name and -3 under the lowest, so no level can index
    // past the names.
    Logger::Instance().Write(9, "f", 1, StringA("high"));
    Logger::Instance().Write(-3, "f", 2, StringA("low"));
    Logger::Instance().Flush();
    const std::string text = LogText();
    EXPECT_NE(text.find("Critical : "), std::string::npos);
    EXPECT_NE(text.find("Debug    : "), std::string::npos);
    EXPECT_NE(text.find("\"low\""), std::string::npos);
}

TEST_F(LoggerTest, LinesWaitUntilThirtySecondsOrAFullBuffer) {
    Logger& log = Logger::Instance();
    const size_t bannerOnly = LogText().size();
    log.Write(3, "f", 1, StringA("held"));
    s_fNow += 30.0;
    // Exactly 30 seconds after the start is not enough for a write to flush; it takes more than
    // 30. The real clock stands still here and plays no part.
    log.Write(3, "f", 2, StringA("still held"));
    EXPECT_EQ(LogText().size(), bannerOnly);
    s_fNow += 0.5; // more than 30 s since the last flush
    log.Write(3, "f", 3, StringA("third"));
    EXPECT_NE(LogText().find("third"), std::string::npos);

    // The frame's timed flush: due at 30 s, and only once per interval.
    log.Write(3, "f", 4, StringA("timed"));
    log.FlushIfDue(); // the first call is always due
    EXPECT_NE(LogText().find("timed"), std::string::npos);
    log.Write(3, "f", 5, StringA("later"));
    // The timed flush ran just before, so 29 seconds are too few, and one more reaches 30. Unlike
    // the check in Write, this one accepts exactly 30.
    s_fNow += 29.0;
    log.FlushIfDue();
    EXPECT_EQ(LogText().find("later"), std::string::npos);
    s_fNow += 1.0;
    log.FlushIfDue();
    EXPECT_NE(LogText().find("later"), std::string::npos);
}

TEST_F(LoggerTest, LinesReachTheFileWithinSecondsOfRealTimeWhateverTheGameClockDoes) {
    // The game clock stands (a paused or held-up game); real time runs on.
    Logger& log = Logger::Instance();
    // Uses up the first call, which is always due, so that the next ones depend on the interval.
    log.FlushIfDue();
    const size_t bannerOnly = LogText().size();
    log.Write(3, "f", 1, StringA("written"));
    // Two halves of the interval: the first must not flush, the second completes the interval and
    // must, though the game clock has not moved.
    s_fRealNow += LogRealClock::kFlushInterval * 0.5;
    log.FlushIfDue();
    EXPECT_EQ(LogText().size(), bannerOnly) << "not yet due";
    s_fRealNow += LogRealClock::kFlushInterval * 0.5;
    log.FlushIfDue();
    EXPECT_NE(LogText().find("written"), std::string::npos) << "due by real time alone";
    // A line written once real time has run on is flushed with itself,
    // without waiting for the frame's flush.
    log.Write(3, "f", 2, StringA("second"));
    EXPECT_EQ(LogText().find("second"), std::string::npos);
    s_fRealNow += LogRealClock::kFlushInterval;
    log.Write(3, "f", 3, StringA("third"));
    EXPECT_NE(LogText().find("third"), std::string::npos);
    EXPECT_GT(LogText().find("third"), LogText().find("second"));
}

TEST_F(LoggerTest, FullBufferIsWrittenBeforeTheLineThatDoesNotFit) {
    Logger& log = Logger::Instance();
    const std::string chunk(1000, 'a');
    // The 31 lines take a little over 1000 bytes each and still fit, so the size read next is that
    // of the banner alone. The following line of 2048 characters does not fit and pushes them out.
    for (int i = 0; i < 31; ++i)
        log.Write(3, "f", i, StringA(chunk.c_str()));
    const size_t before = LogText().size();
    const std::string big(2048, 'b');
    log.Write(3, "f", 99, StringA(big.c_str()));
    const std::string text = LogText();
    EXPECT_EQ(Lines(text).size(), 32u); // banner + 31 lines, none partial
    EXPECT_GT(text.size(), before + 31000);
    EXPECT_EQ(text.find(big), std::string::npos);
    log.Flush();
    EXPECT_NE(LogText().find(big), std::string::npos);
}

TEST_F(LoggerTest, OverlongTextsAreCutWithAMarkNeverDropped) {
    Logger& log = Logger::Instance();
    const struct {
        size_t nLength;
        char ch;
    } cases[] = {
        {FileOutputLogListener::kBufferSize - 10, 'y'}, // too long only once framed
        {FileOutputLogListener::kBufferSize, 'x'},
        {5 * FileOutputLogListener::kBufferSize, 'z'},
    };
    // HEAD adds four characters, which is why the cut mark reports nLength + 4. The first text
    // alone is shorter than the buffer and goes over it only with level, time and site around it.
    for (const auto& c : cases)
        log.Write(4, "f", 1, StringA(("HEAD" + std::string(c.nLength, c.ch)).c_str()));
    log.Write(3, "f", 3, StringA("after"));
    log.Flush();
    const std::vector<std::string> lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 5u); // banner, three cut lines, "after"
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string& line = lines[i + 1];
        EXPECT_LT(line.size(), FileOutputLogListener::kBufferSize);
        // The cut has to use nearly the whole buffer, so a version that threw away most of the
        // text would fail here.
        EXPECT_GT(line.size(), FileOutputLogListener::kBufferSize - 200);
        EXPECT_NE(line.find("\"HEAD" + std::string(100, cases[i].ch)), std::string::npos);
        EXPECT_NE(line.find("[... line cut, " + std::to_string(cases[i].nLength + 4) + " bytes in all]\" (f:1)"),
                  std::string::npos);
    }
    EXPECT_NE(lines[4].find("\"after\""), std::string::npos);
}

TEST_F(LoggerTest, UnwritableLogGoesToTheErrorStreamAndTheProgramGoesOn) {
    Logger& log = Logger::Instance();
    // The new file at the end can only appear if the logger opens its path again; a handle kept
    // from the start would go on writing to the removed file.
    fs::remove(LogPath());
    fs::create_directory(LogPath()); // nothing can be appended to a folder
    testing::internal::CaptureStderr();
    log.Write(4, "f", 1, StringA("lost"));
    log.Flush();
    log.Write(4, "f", 1, StringA("lost again"));
    log.Flush();
    log.FlushIfDue();
    const std::string sErrors = testing::internal::GetCapturedStderr();
    fs::remove(LogPath());
    log.Write(4, "f", 2, StringA("kept"));
    log.Flush();
    const std::string text = LogText();
    // Lines that could not be written are not tried again later: they went to the error stream and
    // never come into the file.
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("\"kept\""), std::string::npos);
    // Said once, then every line that could not be written.
    EXPECT_NE(sErrors.find("Korvane.log' cannot be written"), std::string::npos) << sErrors;
    // The first and the last match are the same place, so the complaint appears once for two
    // failed flushes.
    EXPECT_EQ(sErrors.find("cannot be written"), sErrors.rfind("cannot be written")) << sErrors;
    EXPECT_NE(sErrors.find("\"lost\" (f:1)"), std::string::npos) << sErrors;
    EXPECT_NE(sErrors.find("\"lost again\" (f:1)"), std::string::npos) << sErrors;
}

TEST_F(LoggerTest, MessageBoxesWithoutDisplayBecomeLogLines) {
    Logger::Instance();
    // Title and text must both be found in the log, at the error level.
    os::ShowMessageBox("Initialization error", "Can't create Direct3D device");
    Logger::Instance().Flush();
    const std::string text = LogText();
    EXPECT_NE(text.find("Error    : "), std::string::npos);
    EXPECT_NE(text.find("Initialization error"), std::string::npos);
    EXPECT_NE(text.find("Can't create Direct3D device"), std::string::npos);
}

} // namespace

namespace {

TEST_F(LoggerTest, ThreadsWriteWholeLines) {
    Logger& log = Logger::Instance();
    std::vector<std::thread> threads;
    // Each thread takes t by value, since the loop goes on changing it while the thread runs. The
    // 2000 lines come to about 120 KB, so the buffer fills and is written several times while the
    // threads still compete.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.Write(3, "thread", t, StringA("line from a worker thread"));
        });
    for (auto& th : threads)
        th.join();
    log.Flush();
    const std::vector<std::string> lines = Lines(LogText());
    // 4 * 500 lines and the banner. A lost line changes the count, and two mixed lines would break
    // the text checked below.
    ASSERT_EQ(lines.size(), 2001u);
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_NE(lines[i].find("\"line from a worker thread\" (thread:"), std::string::npos) << lines[i];
}

} // namespace
