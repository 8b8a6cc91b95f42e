// The single-instance lock: held from the start until the process ends (the kernel releases it
// on any exit). Real host: flock on a per-user lock file; headless: an in-process registry whose
// "another instance runs" a test can set.
#pragma once

#include <string>

namespace plat {

enum class LockResult { Acquired, OtherInstance, Failed };

// name: a file name such as "ostrelle.lock", placed in $XDG_RUNTIME_DIR, else in
// $HOME/.cache (made when missing). Failed: the lock file cannot be made (the caller runs on).
LockResult AcquireInstanceLock(const char* name);
// The real host's lock behind AcquireInstanceLock: flock on that file.
LockResult AcquireInstanceLockFile(const char* name);

// The lock on an explicit host path (O_CLOEXEC | O_NOFOLLOW, mode 0600); the descriptor stays
// open for the life of the process. Used by AcquireInstanceLockFile.
LockResult AcquireLockFile(const std::string& hostPath);

// Where AcquireInstanceLock puts the file for name ("" when there is no place for it).
std::string InstanceLockPath(const char* name);

}  // namespace plat
