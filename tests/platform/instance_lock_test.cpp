// The single-instance lock: one holder at a time, across open files and processes.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace tessel::platform {
namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
  test::TempFolder temp;
  auto first = std::make_unique<InstanceLock>(temp.path() / "run" / "user", "tessel.lock");
  ASSERT_EQ(first->Acquire(), LockResult::kAcquired) << first->Error();
  EXPECT_EQ(first->Acquire(), LockResult::kAcquired);  // asking again keeps the lock
  // flock belongs to the open file description: a second one in this process is refused too.
  InstanceLock second(temp.path() / "run" / "user", "tessel.lock");
  EXPECT_EQ(second.Acquire(), LockResult::kAlreadyRunning);
  EXPECT_TRUE(second.Error().empty());
  first.reset();
  EXPECT_EQ(second.Acquire(), LockResult::kAcquired);
}

TEST(InstanceLock, AnotherProcessIsRefused) {
  test::TempFolder temp;
  InstanceLock lock(temp.path(), "tessel.lock");
  ASSERT_EQ(lock.Acquire(), LockResult::kAcquired);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child inherits no lock descriptor (it would be the same description anyway); it opens its own.
    InstanceLock other(temp.path(), "tessel.lock");
    ::_exit(other.Acquire() == LockResult::kAlreadyRunning ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstanceLock, FailsWithAReasonWhenTheFolderCannotBeMade) {
  test::TempFolder temp;
  temp.Write("file", "x");  // a file where a folder should be: fails even for root
  InstanceLock lock(temp.path() / "file" / "sub", "tessel.lock");
  EXPECT_EQ(lock.Acquire(), LockResult::kFailed);
  EXPECT_FALSE(lock.Error().empty());
  ::mkdir((temp.path() / "dir.lock").c_str(), 0700);  // the lock file's name taken by a folder
  InstanceLock on_folder(temp.path(), "dir.lock");
  EXPECT_EQ(on_folder.Acquire(), LockResult::kFailed);
  EXPECT_NE(on_folder.Error().find("dir.lock"), std::string::npos);
}

TEST(InstanceLock, DefaultFolderPrefersTheRuntimeFolder) {
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(InstanceLock::DefaultFolder(), std::filesystem::path("/run/user/1000"));
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(InstanceLock::DefaultFolder(), std::filesystem::path("/tmp/cfg"));
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tessel::platform
