#include "platform/qt/InstanceLock.h"

#include "platform/PlatformRoot.h"
#include "platform/qt/WindowRegistry.h"
#include "tests/support/TempPlatformRoot.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::platform {
namespace {

using Outcome = InstanceLock::Outcome;
using InstanceLockTest = test::TempPlatformRoot;

// What another copy of the program gets when it tries the lock; with
// `crash`, that copy then ends without releasing what it got.
Outcome OutcomeInAnotherProcess(bool crash = false)
{
    const pid_t child = fork();
    if (child == 0) {
        InstanceLock lock;
        const Outcome outcome = lock.TryAcquire();
        if (!crash)
            lock.Release();
        _exit(static_cast<int>(outcome));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : Outcome::Unavailable;
}

TEST_F(InstanceLockTest, OneCopyHoldsItUntilItReleases)
{
    InstanceLock lock;
    ASSERT_EQ(lock.TryAcquire(), Outcome::Acquired);
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(lock.TryAcquire(), Outcome::Acquired);
    EXPECT_EQ(OutcomeInAnotherProcess(), Outcome::HeldByAnotherCopy);
    EXPECT_EQ(InstanceLock().TryAcquire(), Outcome::HeldByAnotherCopy);

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(OutcomeInAnotherProcess(), Outcome::Acquired);
}

TEST_F(InstanceLockTest, ACrashedCopysLockIsTakenOver)
{
    ASSERT_EQ(OutcomeInAnotherProcess(/*crash=*/true), Outcome::Acquired);
    ASSERT_TRUE(QFile::exists(InstanceLock::MainProgramLockPath()));

    InstanceLock lock;
    EXPECT_EQ(lock.TryAcquire(), Outcome::Acquired);
}

TEST_F(InstanceLockTest, ALongRunningCopyKeepsItsLock)
{
    // The other copy holds the lock until told to end.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    if (child == 0) {
        InstanceLock lock;
        const char outcome = static_cast<char>(lock.TryAcquire());
        [[maybe_unused]] ssize_t io = write(ready[1], &outcome, 1);
        char done = 0;
        io = read(finish[0], &done, 1);
        _exit(0);
    }
    char outcome = -1;
    ASSERT_EQ(read(ready[0], &outcome, 1), 1);
    ASSERT_EQ(static_cast<Outcome>(outcome), Outcome::Acquired);

    // A writer's session runs for hours: the lock file's age means nothing.
    const QByteArray path = QFile::encodeName(InstanceLock::MainProgramLockPath());
    const timeval dayAgo[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
    ASSERT_EQ(utimes(path.constData(), dayAgo), 0);
    EXPECT_EQ(InstanceLock().TryAcquire(), Outcome::HeldByAnotherCopy);

    [[maybe_unused]] const ssize_t io = write(finish[1], "x", 1);
    waitpid(child, nullptr, 0);
    for (const int end : {ready[0], ready[1], finish[0], finish[1]})
        close(end);
}

// A runtime folder another user holds (an administrator's program once made
// the user's own one, as root) does not leave the program without its lock:
// the stand-in place is taken, and every copy takes the same.
TEST_F(InstanceLockTest, ARuntimeFolderOfAnotherUsersIsPassedOverForTheStandIn)
{
    const std::filesystem::path held = Root() / "run" / "plotvane";
    std::filesystem::create_directories(held / "windows");
    ASSERT_EQ(::chown(held.c_str(), 65534, 65534), 0);

    InstanceLock lock;
    ASSERT_EQ(lock.TryAcquire(), Outcome::Acquired);
    EXPECT_TRUE(InstanceLock::MainProgramLockPath().startsWith(
        QString::fromStdString((Root() / "tmp" / ("plotvane-" + std::to_string(::geteuid()))).string())))
        << InstanceLock::MainProgramLockPath().toStdString();
    EXPECT_EQ(OutcomeInAnotherProcess(), Outcome::HeldByAnotherCopy);
    EXPECT_EQ(ExistingWindowRegistryFolder(), WindowRegistryFolder());
}

TEST_F(InstanceLockTest, WithoutAUsableFolderNoLockIsClaimed)
{
    const std::filesystem::path planted = Root() / "planted";
    std::filesystem::create_directories(planted);
    for (const std::filesystem::path &runtime : RuntimeFolderCandidates()) {
        std::filesystem::create_directories(runtime);
        std::filesystem::create_directory_symlink(planted, runtime / "windows");
    }

    InstanceLock lock;
    EXPECT_EQ(lock.TryAcquire(), Outcome::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(std::filesystem::is_empty(planted));
}

} // namespace
} // namespace pv::platform
