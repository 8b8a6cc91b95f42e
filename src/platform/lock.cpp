#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fault.h"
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

LockResult AcquireLockFile(const std::string& hostPath) {
  if (fault::Hit("lock.open")) return LockResult::Failed;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? LockResult::OtherInstance : LockResult::Failed;
  }
  return LockResult::Acquired;  // fd kept open on purpose: the lock lives until exit
}

LockResult AcquireInstanceLock(const char* name) { return host::Current().system.instanceLock(name); }

LockResult AcquireInstanceLockFile(const char* name) {
  std::string path = InstanceLockPath(name);
  if (path.empty()) return LockResult::Failed;
  return AcquireLockFile(path);
}

}  // namespace plat
