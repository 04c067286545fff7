/*
 * Starts a helper program that crashes in a chosen way and judges the crash handlers from outside,
 * by the child's wait status, its log and the dump files it leaves. The crash has to happen in
 * another process because it ends the one it happens in. A fresh temporary folder per case keeps
 * the files of one run from being counted in the next. The remaining tests call the date,
 * formatting and memory helpers directly in the test process, with no crash involved.
 */
#include "platform/os/CrashGuard.h"
#include "platform/os/SafeFormat.h"

#include "TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program; through it the child inherits the
// test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The status means something only when finished is true; a failed spawn and a failed wait both
// leave finished false.
struct ChildResult {
    pid_t pid = -1;
    int status = 0;
    bool finished = false;
};

// Runs the crash child and waits for it to end (a hung child is left to the
// test runner's timeout).
ChildResult RunCrashChild(const std::string& mode, const std::string& folder) {
    ChildResult result;
    // The variable names the folder that holds the helper program; when it is unset the current
    // folder is used.
    const char* pszBin = std::getenv("KORVANE_BIN");
    const std::string program = std::string(pszBin ? pszBin : ".") + "/korvane_crash_child";
    // The casts only satisfy the signature of posix_spawn, which takes non-const pointers. The
    // strings outlive the call, and the closing null marks the end of the arguments.
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                            const_cast<char*>(folder.c_str()), nullptr};
    // posix_spawn returns its error number instead of setting errno, so anything but zero is a
    // failure.
    if (posix_spawn(&result.pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return result;
    pid_t done = -1;
    // A signal may interrupt the wait, which is then repeated; any other error leaves done at -1,
    // and the result counts as not finished.
    do
        done = waitpid(result.pid, &result.status, 0);
    while (done < 0 && errno == EINTR);
    result.finished = done == result.pid;
    return result;
}

std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    // Subfolders are not searched, and the extension is compared with its dot, as in ".dmp".
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    return found;
}

std::string ReadLog(const fs::path& folder) {
    // A missing log reads as empty, so the checks fail with their own messages instead of an
    // exception from the read.
    return fs::exists(folder / "Korvane.log") ? testsupport::readFile(folder / "Korvane.log") : std::string();
}

TEST(CrashChildTest, FatalSignalsReportAndOverflowOnlyFlushes) {
    struct Case {
        const char* mode;
        int signal;           // expected terminating signal, 0 for an exit
        int exitCode;         // expected exit code when signal is 0
        bool dump;            // a dump file is left
        bool trace;           // the report with frames is in the log
        const char* frameRe;  // a frame the trace must show, or null
        std::vector<const char*> texts;
    };
    // Stack overflow is the one signal case with neither dump nor trace, yet "child ready" must
    // still reach the file: the child only buffers that line, so finding it proves that the
    // handler flushed.
    const std::vector<Case> cases = {
        {"segv", SIGSEGV, 0, true, true, "korvane_crash_child\\(_ZN10crashchild8FaultNowEPVi\\+0x[0-9a-f]+\\)",
         {"child ready"}},
        {"abort", SIGABRT, 0, true, true, nullptr, {"child ready"}},
        // A trace far longer than a log entry may be still reports every line.
        {"deep", SIGSEGV, 0, true, true, "DescendThroughFramesWithLongNames", {"child ready"}},
        {"recurse", SIGSEGV, 0, false, false, nullptr, {"child ready"}},
        {"oom", 0, 3, false, false, nullptr,
         {"OUT OF MEMORY! (app size in mem == ", " bytes; app size in page file = ", "allocation failed cleanly"}},
        // The log's lock held by another thread, the heap's by the faulting
        // one: the report needs neither, so it is written and the fault, not
        // the handler's watchdog, ends the process.
        {"locked", SIGSEGV, 0, true, true, "crashchild8FaultNow", {"child ready"}},
        {"heap", SIGSEGV, 0, true, true, "\\(malloc\\+0x[0-9a-f]+\\)", {"child ready"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        testsupport::TempDir dir;
        const ChildResult result = RunCrashChild(c.mode, dir.str());
        ASSERT_TRUE(result.finished) << "the child hung";
        // The status macros for signal and exit code are valid only for the matching kind of
        // ending, so the kind is asserted before the value is read.
        if (c.signal) {
            ASSERT_TRUE(WIFSIGNALED(result.status));
            EXPECT_EQ(WTERMSIG(result.status), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(result.status));
            EXPECT_EQ(WEXITSTATUS(result.status), c.exitCode);
        }
        const std::string log = ReadLog(dir.path());
        for (const char* text : c.texts)
            EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;

        // One entry of the log: the lines it held before the fault, then the
        // heading, a frame per line as the C library writes them, and the
        // entry's end.
        static const std::regex heading("Critical : \\d\\d:\\d\\d:\\d\\d - \"Korvane CRASHED "
                                        "\\(app size in mem = \\d+ bytes; app size in page file = \\d+ bytes\\)! "
                                        "Stack trace:\n\n");
        // When "child ready" is missing the search starts at the end of the log, so at and end
        // both become npos.
        const size_t ready = log.find("child ready\n");
        const size_t at = log.find("Critical : ", ready == std::string::npos ? log.size() : ready);
        const size_t end = log.find("\n\n", at);
        // The test on end comes first because substr would throw on a start of npos. The two extra
        // characters take in the blank line that closes the heading: with at 12 and end 100, 90
        // characters are matched. Comparing with c.trace also fails a case that reports when it
        // should not.
        EXPECT_EQ(end != std::string::npos && std::regex_match(log.substr(at, end + 2 - at), heading), c.trace)
            << log;
        if (c.trace) {
            // The text between the parentheses may be empty, so frames without a symbol name count
            // too.
            static const std::regex frame("[^\n(]*\\([^\n)]*\\) ?\\[0x[0-9a-f]+\\]\n");
            EXPECT_GE(std::distance(std::sregex_iterator(log.begin(), log.end(), frame), std::sregex_iterator()), 3)
                << log;
            // Reaching main shows that the trace was not cut short, which matters most for "deep"
            // with its 200 nested calls.
            EXPECT_NE(log.find("(main+0x"), std::string::npos) << log;
            EXPECT_TRUE(std::regex_search(log, std::regex("\\]\n\" \\(crash child:\\d+\\)\n$"))) << log;
        }
        // The pattern holds the symbol as the trace prints it, which for C++ functions is the
        // mangled name.
        if (c.frameRe) {
            EXPECT_TRUE(std::regex_search(log, std::regex(c.frameRe))) << log;
        }

        const auto dumps = FilesWithExtension(dir.path(), ".dmp");
        // No file with the extension .part may be left behind, whether or not a dump was due.
        EXPECT_EQ(FilesWithExtension(dir.path(), ".part").size(), 0u);
        ASSERT_EQ(dumps.size(), c.dump ? 1u : 0u);
        if (c.dump) {
            // The child's process id is part of the name, which ties the dump to this very run.
            const std::regex name("final17345-\\d{8}-\\d{6}-" + std::to_string(result.pid) + "-\\d+\\.dmp");
            EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), name)) << dumps[0];
            // rfind with position 0 can match only at the start, so this checks the dump's first
            // line.
            EXPECT_EQ(testsupport::readFile(dumps[0]).rfind("KORVANE DUMP 1\n", 0), 0u);
        }
    }
}

TEST(CrashGuardTest, DumpFileNameAndLocalTime) {
    // 2006-12-31 23:59:59 UTC, then the same moment two hours east.
    const os::CivilTime utc = os::CivilFromUnix(1167609599, 0);
    char name[512];
    os::FormatDumpFileName(name, sizeof(name), "/home/u/.local/share/Korvane/", utc, 1234, 5678);
    EXPECT_STREQ(name, "/home/u/.local/share/Korvane/final17345-20061231-235959-1234-5678.dmp");

    struct Case {
        int64_t unixSeconds;
        long offset;
        os::CivilTime expected;
    };
    // The third case is midnight UTC at the start of 2007, moved back an hour to 23:00 in the old
    // year. The fourth falls on the leap day of 2000. The last lies a second before the epoch,
    // where division rounding toward zero would give a wrong day.
    const std::vector<Case> cases = {
        {0, 0, {1970, 1, 1, 0, 0, 0}},
        {1167609599, 7200, {2007, 1, 1, 1, 59, 59}},
        {1167609599 + 1, -3600, {2006, 12, 31, 23, 0, 0}},
        {951782400, 0, {2000, 2, 29, 0, 0, 0}},
        {-1, 0, {1969, 12, 31, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        const os::CivilTime t = os::CivilFromUnix(c.unixSeconds, c.offset);
        // Comparing the fields as one vector prints all six when any of them differs.
        EXPECT_EQ(std::vector<int>({t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond}),
                  std::vector<int>({c.expected.nYear, c.expected.nMonth, c.expected.nDay, c.expected.nHour,
                                    c.expected.nMinute, c.expected.nSecond}))
            << c.unixSeconds << " " << c.offset;
    }
}

TEST(CrashGuardTest, SafeFormatConversions) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    char buf[128];
    // The calls share one buffer, so each result is copied into a string before the next call
    // overwrites it.
    auto f = [&](auto... args) {
        os::SafeFormat(buf, sizeof(buf), args...);
        return std::string(buf);
    };
    // The last two cases fix what happens to odd formats: an unknown conversion and a lone percent
    // sign at the end are written out as they stand. A null string prints as "(null)".
    const std::vector<Case> cases = {
        {"0x7f00dead\tlib\tsym", f("0x%lx\t%s\t%s", 0x7f00deadul, "lib", "sym")},
        {"2006-07-05 -12 4294967295", f("%04d-%02d-%02d %d %u", 2006, 7, 5, -12, 4294967295u)},
        {"-1234-5678 100%", f("%ld-%ld %d%%", -1234l, 5678l, 100)},
        {"(null) %q", f("%s %q", static_cast<const char*>(nullptr))},
        {"ab%", f("ab%")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // Truncation keeps the terminator inside the buffer.
    char small[6];
    // The return value is the number of characters stored, 5 here, not the 11 that snprintf would
    // report for the whole text.
    EXPECT_EQ(os::SafeFormat(small, sizeof(small), "%s", "overflowing"), 5u);
    EXPECT_STREQ(small, "overf");
}

TEST(CrashGuardTest, MemoryFiguresAreRead) {
    // The figures depend on the machine and the moment, so only their being above zero can be
    // checked.
    const os::MemoryFigures figures = os::ReadMemoryFigures();
    EXPECT_GT(figures.nWorkingSet, 0u);
    EXPECT_GT(figures.nPageFileUsage, 0u);
}

} // namespace
