#include "config/CrashGuardSetup.h"

#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The engine's logger and user folder, moved into a temporary home.
class CrashGuardSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::DestroyInstance();
        ResetFixedFolders();
    }
    void TearDown() override {
        Logger::DestroyInstance();
        ResetFixedFolders();
    }

    // Runs body in a forked child and returns its wait status.
    template <typename Body>
    int RunInChild(Body body) {
        const pid_t pid = fork();
        if (pid == 0) {
            body();
            _exit(7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    std::string UserFile(const std::string& name) const {
        for (const auto& entry : fs::recursive_directory_iterator(m_home.path()))
            if (entry.path().filename() == name)
                return testsupport::readFile(entry.path());
        return {};
    }

    size_t CountDumps() const {
        size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(m_home.path()))
            n += entry.path().extension() == ".dmp" ? 1 : 0;
        return n;
    }

    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_env{"XDG_DATA_HOME", m_home.str()};
};

// A listener that, given the word, keeps the logger's lock until the
// process ends.
class HoldingListener : public ILogListener {
public:
    void Write(int, const char*, const char*, int, const StringA& sText, int) override {
        if (sText != "hold the log")
            return;
        s_bHolding = true;
        for (;;)
            pause();
    }
    static inline std::atomic<bool> s_bHolding{false};
};

TEST_F(CrashGuardSetupTest, CrashReportReachesTheEngineLogAndUserFolder) {
    // Once as it is, once while another thread holds the logger's lock: the
    // report goes past the logger, so the fault ends the process with its
    // stack in the log, not the handler's watchdog.
    for (const bool bLogLocked : {false, true}) {
        SCOPED_TRACE(bLogLocked ? "log locked" : "log free");
        const int status = RunInChild([bLogLocked] {
            InstallCrashGuards();
            Logger::Instance().Log(Logger::Critical, "tests\\crash", __LINE__, "about to fault");
            if (bLogLocked) {
                Logger::Instance().AddListener(std::make_unique<HoldingListener>());
                std::thread([] { Logger::Instance().Write(Logger::Critical, "tests", 0, StringA("hold the log")); })
                    .detach();
                while (!HoldingListener::s_bHolding)
                    std::this_thread::yield();
            }
            raise(SIGSEGV);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        const std::string log = UserFile("Korvane.log");
        const size_t at = log.find("about to fault");
        EXPECT_NE(at, std::string::npos) << log;
        // The report is an entry of its own at the highest level: its
        // heading, its frames and its end.
        const size_t crashed = log.find(" - \"Korvane CRASHED (app size in mem = ", at);
        ASSERT_NE(crashed, std::string::npos) << log;
        const size_t report = log.rfind('\n', crashed) + 1;
        EXPECT_EQ(log.compare(report, 11, "Critical : "), 0) << log;
        EXPECT_EQ(crashed - report, 19u) << "the time of day" << log;
        EXPECT_NE(log.find("[0x", crashed), std::string::npos) << "a frame\n" << log;
        EXPECT_NE(log.find("\" (GAMERELEASE\\CrashGuard:", crashed), std::string::npos) << log;
        EXPECT_EQ(CountDumps(), 1u);
        // The next run starts a log of its own, but not a folder of its own.
        std::vector<fs::path> dumps;
        for (const auto& entry : fs::recursive_directory_iterator(m_home.path()))
            if (entry.path().extension() == ".dmp")
                dumps.push_back(entry.path());
        for (const fs::path& dump : dumps)
            fs::remove(dump);
    }
}

TEST_F(CrashGuardSetupTest, OutOfMemoryIsLoggedAndFailsTheAllocation) {
    const int status = RunInChild([] {
        InstallCrashGuards();
        try {
            std::get_new_handler()();
        } catch (const std::bad_alloc&) {
            _exit(3);
        }
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string log = UserFile("Korvane.log");
    EXPECT_NE(log.find("OUT OF MEMORY! (app size in mem == "), std::string::npos) << log;
    EXPECT_EQ(CountDumps(), 0u);
}

} // namespace
