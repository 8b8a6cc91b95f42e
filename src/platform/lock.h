// The single-instance lock: held from the start until the process ends (the kernel releases it
// on any exit). Real host: flock on a lock file in the game directory; headless: an in-process registry whose
// "another instance runs" a test can set.
#pragma once

#include <string>

namespace plat {

enum class LockResult { Acquired, OtherInstance, Failed };

// The single-instance lock of the game directory (the base directory), so that one game
// directory runs one copy whatever the environment. name: the fallback lock file (see
// LockGameDirectory). Failed: the lock could not be taken; *failure says why (the caller runs on
// and notes it).
LockResult AcquireInstanceLock(const char* name, std::string* failure = nullptr);
// The real host's lock behind AcquireInstanceLock: LockGameDirectory on the base directory.
LockResult AcquireInstanceLockFile(const char* name, std::string* failure);

// The lock of the game directory gameDir (host path): "user_data/.lock" in it (the folder made
// when missing). When the game directory cannot be written (read-only, or not ours), the lock
// file fallbackName in the user's runtime folder stands in. Fault value "lock.game_dir": the
// error the game directory's lock file gets.
LockResult LockGameDirectory(const std::string& gameDir, const char* fallbackName, std::string* failure);

// The lock on an explicit host path (O_CLOEXEC | O_NOFOLLOW, mode 0600); the descriptor stays
// open for the life of the process. *error: errno of a failure (fault "lock.open": EIO).
LockResult AcquireLockFile(const std::string& hostPath, int* error = nullptr);

// Where the fallback lock file name goes: $XDG_RUNTIME_DIR, else $HOME/.cache (made when
// missing); "" when there is no place for it.
std::string InstanceLockPath(const char* name);

}  // namespace plat
