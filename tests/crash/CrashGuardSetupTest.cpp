#include "config/CrashGuardSetup.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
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

TEST_F(CrashGuardSetupTest, CrashReportReachesTheEngineLogAndUserFolder) {
    const int status = RunInChild([] {
        InstallCrashGuards();
        Logger::Instance().Log(Logger::Critical, "tests\\crash", __LINE__, "about to fault");
        raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string log = UserFile("Korvane.log");
    EXPECT_NE(log.find("about to fault"), std::string::npos) << log;
    EXPECT_NE(log.find("Korvane CRASHED (app size in mem = "), std::string::npos) << log;
    EXPECT_NE(log.find("GAMERELEASE\\CrashGuard"), std::string::npos) << log;
    EXPECT_EQ(CountDumps(), 1u);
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
