// One running copy per user folder: the lock, the request to come forward and
// the release when the first copy ends.
#include "platform/os/SingleInstance.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Both copies live in one process, so the lock has to hold between two objects as well; a classic
// fcntl lock, owned by the process, would let the second one in.
TEST(SingleInstance, SecondCopyIsRefusedAndAsksTheFirstToComeForward) {
    testsupport::TempDir dir;
    os::SingleInstance first(dir.str());
    ASSERT_TRUE(first.Acquire()) << first.LastError();
    EXPECT_TRUE(first.IsFirst());
    EXPECT_FALSE(first.TakeRaiseRequest()) << "nobody asked yet";
    // The second round shows that the end of a refused copy does not free the first copy's lock,
    // and that a taken request leaves room for a new one.
    for (int i = 0; i < 2; ++i) {
        os::SingleInstance second(dir.str());
        EXPECT_FALSE(second.Acquire());
        EXPECT_FALSE(second.IsFirst());
        EXPECT_EQ(second.RunningPid(), ::getpid()) << "the refused copy can name the running one";
        EXPECT_TRUE(first.TakeRaiseRequest()) << "request " << i;
        EXPECT_FALSE(first.TakeRaiseRequest()) << "each request is taken once";
    }
}

TEST(SingleInstance, LockIsFreedWhenTheFirstCopyEnds) {
    testsupport::TempDir dir;
    {
        // The inner scope ends this copy: its destructor alone has to free the lock.
        os::SingleInstance first(dir.str());
        ASSERT_TRUE(first.Acquire());
    }
    os::SingleInstance next(dir.str());
    EXPECT_TRUE(next.Acquire());
    EXPECT_TRUE(next.LastError().empty()) << next.LastError();
}

TEST(SingleInstance, CopiesWithOtherUserFoldersDoNotMeet) {
    testsupport::TempDir one, two;
    os::SingleInstance first(one.str());
    // The folder is accepted with or without a closing slash.
    os::SingleInstance other(two.str() + "/");
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(other.Acquire());
    EXPECT_FALSE(first.TakeRaiseRequest());
}

// Acquire returns true when the lock cannot be set up, so only LastError tells this case from a
// lock really held.
TEST(SingleInstance, FolderWithoutRoomForTheLockDoesNotStopTheProgram) {
    testsupport::TempDir dir;
    os::SingleInstance guard(dir.str() + "/missing/folder");
    EXPECT_TRUE(guard.Acquire());
    EXPECT_FALSE(guard.LastError().empty());
    EXPECT_FALSE(guard.TakeRaiseRequest());
}

} // namespace
