/*
 * Checks that a second copy of the game is told from the first by lock files, on real files in
 * temporary folders and through the headless host's registry. A lock stays held after the call
 * that took it returns, so a repeated call in the same process plays the part of a second copy.
 * The game directory's own lock decides first, and a per-user folder serves when that directory
 * cannot be written. That folder is found from XDG_RUNTIME_DIR and HOME, so tests that change
 * these put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
  // The link's target does not exist, so a call that followed the link while creating the lock
  // would leave a file there.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(plat::AcquireLockFile(dir / "missing/dir/x.lock"), plat::LockResult::Failed);
  plat::fault::Arm("lock.open");
  EXPECT_EQ(plat::AcquireLockFile(dir / "ok.lock"), plat::LockResult::Failed);
}

TEST(InstanceLock, PathIsPerUserNeverTheSharedTmp) {
  TempDir dir;
  // The values are copied into strings because setenv may invalidate what getenv returned.
  std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), dir / "g.lock");
  setenv("XDG_RUNTIME_DIR", "/tmp", 1);  // not ours: falls back to the cache folder
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), dir / ".cache/g.lock");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", "relative", 1);
  // No runtime folder and a HOME that is not absolute leave nowhere to put the lock, which gives
  // an empty path.
  EXPECT_EQ(plat::InstanceLockPath("g.lock"), "");
  if (oldRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
  else setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
}

TEST(InstanceLock, HeadlessRegistryWithAnInjectedOtherInstance) {
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::Acquired);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::OtherInstance);
  // Reset drops the lock taken above, so the next refusal can come from the injected instance
  // alone.
  plat::headless::Reset();
  plat::headless::SetOtherInstanceRunning(true);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::OtherInstance);
  plat::headless::SetOtherInstanceRunning(false);
  EXPECT_EQ(plat::AcquireInstanceLock("ostrelle.lock"), plat::LockResult::Acquired);
}

// The environment of a test: XDG_RUNTIME_DIR and HOME as given, put back afterwards.
class Environment {
 public:
  Environment(const char* runtime, const char* home) {
    for (const char* name : {"XDG_RUNTIME_DIR", "HOME"}) {
      const char* v = std::getenv(name);
      // The flag keeps an unset variable apart from one set to an empty string, so the destructor
      // can unset it again. The value is copied before Set changes it.
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    Set("XDG_RUNTIME_DIR", runtime);
    Set("HOME", home);
  }
  ~Environment() {
    for (const auto& s : saved_) Set(s.name, s.had ? s.value.c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST(InstanceLock, OneCopyPerGameDirectoryWhateverTheEnvironment) {
  TempDir dir;
  const std::string game = dir / "game", run1 = dir / "run1", run2 = dir / "run2";
  std::filesystem::create_directories(game);
  mkdir(run1.c_str(), 0700);
  mkdir(run2.c_str(), 0700);
  std::string why;
  {
    Environment env(run1.c_str(), "relative");
    // Leaving the block restores the variables but does not release this lock; the refusals below
    // depend on that.
    ASSERT_EQ(plat::LockGameDirectory(game, "o.lock", &why), plat::LockResult::Acquired) << why;
  }
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link here would fail the S_ISREG check.
  ASSERT_EQ(lstat((game + "/user_data/.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    Environment env(run2.c_str(), "relative");  // another runtime folder
    EXPECT_EQ(plat::LockGameDirectory(game, "o.lock", &why), plat::LockResult::OtherInstance);
  }
  {
    Environment env(nullptr, "relative");  // no usable folder for a per-user lock at all
    EXPECT_EQ(plat::LockGameDirectory(game, "o.lock", &why), plat::LockResult::OtherInstance);
    std::filesystem::create_directories(dir / "second");
    // The lock name is the same but the game directory is another, so this one is free, even
    // without a per-user folder.
    EXPECT_EQ(plat::LockGameDirectory(dir / "second", "o.lock", &why), plat::LockResult::Acquired);
  }
}

// A game directory we may not write falls back to the runtime folder's lock; any other failure
// is a failure with its reason (the program runs on and says so).
TEST(InstanceLock, ReadOnlyGameDirectoryFallsBackOtherFailuresSayWhy) {
  TempDir dir;
  const std::string run = dir / "run";
  mkdir(run.c_str(), 0700);
  struct Case {
    const char* name;
    int injected;  // error of the game directory's lock file (0: none)
    bool runtimeFolder;
    const char* plant;  // what stands at user_data/.lock or user_data ("link", "file")
    // Results of two calls in a row: Acquired then OtherInstance shows that the fallback lock is
    // really held.
    plat::LockResult first, second;
    const char* why;  // head of the reason of a failure
  };
  const Case cases[] = {
      {"read-only game directory", EROFS, true, nullptr, plat::LockResult::Acquired,
       plat::LockResult::OtherInstance, nullptr},
      {"not ours", EACCES, true, nullptr, plat::LockResult::Acquired, plat::LockResult::OtherInstance, nullptr},
      {"read-only, no runtime folder", EROFS, false, nullptr, plat::LockResult::Failed, plat::LockResult::Failed,
       "c2.lock: "},
      {"a planted link", 0, true, "link", plat::LockResult::Failed, plat::LockResult::Failed, "user_data/.lock: "},
      {"user_data is a file", 0, true, "file", plat::LockResult::Failed, plat::LockResult::Failed,
       "user_data/.lock: "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = dir / ("game" + std::to_string(n));
    // Fallback locks of earlier cases stay held in the shared run folder, so each case gets its
    // own name. The third case has n = 2, hence the c2.lock in its expected reason; a case put in
    // before it shifts that number.
    const std::string lockName = "c" + std::to_string(n++) + ".lock";
    std::filesystem::create_directories(game);
    if (c.plant && std::string(c.plant) == "link") {
      std::filesystem::create_directories(game + "/user_data");
      ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (game + "/user_data/.lock").c_str()), 0);
    } else if (c.plant) {
      std::ofstream(game + "/user_data") << "x";
    }
    plat::fault::Reset();
    if (c.injected) plat::fault::ArmValue("lock.game_dir", c.injected);
    Environment env(c.runtimeFolder ? run.c_str() : nullptr, "relative");
    std::string why;
    EXPECT_EQ(plat::LockGameDirectory(game, lockName.c_str(), &why), c.first);
    EXPECT_EQ(plat::LockGameDirectory(game, lockName.c_str(), &why), c.second);
    if (c.why) {
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
    // The run folder gets a lock file when the fallback was taken: an injected error and a runtime
    // folder. The planted link and the user_data file inject nothing and must fail without falling
    // back.
    EXPECT_EQ(std::filesystem::exists(run + "/" + lockName), c.runtimeFolder && c.injected != 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  }
}

}  // namespace
