#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/lock.h"
#include "support/temp_dir.h"

namespace {

TEST(InstanceLock, ASecondLockOnTheSameFileFindsTheFirst) {
  TempDir dir;
  std::string path = dir / "game.lock";
  EXPECT_EQ(plat::AcquireLockFile(path), plat::LockResult::Acquired);
  // flock belongs to the open file: a second open, as by a second process, is refused.
  EXPECT_EQ(plat::AcquireLockFile(path), plat::LockResult::OtherInstance);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstanceLock, RefusesASymlinkAndReportsOpenFailures) {
  TempDir dir;
  std::string target = dir / "elsewhere";
  std::string link = dir / "game.lock";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(plat::AcquireLockFile(link), plat::LockResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(plat::AcquireLockFile(dir / "missing/dir/x.lock"), plat::LockResult::Failed);
  plat::fault::Arm("lock.open");
  EXPECT_EQ(plat::AcquireLockFile(dir / "ok.lock"), plat::LockResult::Failed);
}

TEST(InstanceLock, PathIsPerUserNeverTheSharedTmp) {
  TempDir dir;
  std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), dir / "g.lock");
  setenv("XDG_RUNTIME_DIR", "/tmp", 1);  // not ours: falls back to the cache folder
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), dir / ".cache/g.lock");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", "relative", 1);
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), "");
  if (oldRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
  else setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
}

TEST(InstanceLock, HeadlessRegistryWithAnInjectedOtherInstance) {
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::Acquired);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::OtherInstance);
  plat::headless::Reset();
  plat::headless::SetOtherInstanceRunning(true);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::OtherInstance);
  plat::headless::SetOtherInstanceRunning(false);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::Acquired);
}

}  // namespace
