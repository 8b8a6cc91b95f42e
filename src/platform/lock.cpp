#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/fault.h"
#include "platform/file.h"
#include "platform/host/host_api.h"

namespace plat {
namespace {

bool IsPrivateDir(const std::string& dir) {
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 022) == 0;  // ours and writable by us alone
}

}  // namespace

std::string InstanceLockPath(const char* name) {
  // Never a fixed name in the shared /tmp: others could pre-create it or plant a symlink.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateDir(runtime)) return std::string(runtime) + "/" + name;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  std::string cache = std::string(home) + "/.cache";
  mkdir(cache.c_str(), 0700);
  if (!IsPrivateDir(cache)) return "";
  return cache + "/" + name;
}

LockResult AcquireLockFile(const std::string& hostPath, int* error) {
  int err = 0;
  LockResult result = LockResult::Failed;
  int fd = -1;
  if (fault::Hit("lock.open")) err = EIO;
  else if ((fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) < 0) err = errno;
  if (fd >= 0) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      err = errno;
      close(fd);
      if (err == EWOULDBLOCK) result = LockResult::OtherInstance;
    } else {
      result = LockResult::Acquired;  // fd kept open on purpose: the lock lives until exit
    }
  }
  if (error) *error = err;
  return result;
}

LockResult LockGameDirectory(const std::string& gameDir, const char* fallbackName, std::string* failure) {
  // The lock used to live in the runtime folder alone: copies with different environments (or
  // none with a usable folder) ran side by side in one game directory.
  const std::string folder = (gameDir.empty() ? std::string(".") : gameDir) + "/user_data";
  int err = 0;
  std::int64_t injected = 0;
  if (fault::Value("lock.game_dir", &injected)) {
    err = static_cast<int>(injected);
  } else if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    err = errno;
  } else {
    LockResult result = AcquireLockFile(folder + "/.lock", &err);
    if (result != LockResult::Failed) return result;
  }
  std::string where = "user_data/.lock";
  if (err == EROFS || err == EACCES || err == EPERM) {
    // A game directory we may not write: the per-user lock stands in.
    where = InstanceLockPath(fallbackName);
    if (where.empty()) {
      where = fallbackName;
      err = ENOENT;
    } else {
      LockResult result = AcquireLockFile(where, &err);
      if (result != LockResult::Failed) return result;
    }
  }
  if (failure) *failure = where + ": " + std::strerror(err);
  return LockResult::Failed;
}

LockResult AcquireInstanceLock(const char* name, std::string* failure) {
  std::string why;
  LockResult result = host::Current().system.instanceLock(name, &why);
  if (failure) *failure = why;
  return result;
}

LockResult AcquireInstanceLockFile(const char* name, std::string* failure) {
  return LockGameDirectory(BaseDir(), name, failure);
}

}  // namespace plat
