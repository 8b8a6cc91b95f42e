#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/fault.h"
#include "platform/text.h"

namespace plat {
namespace {

std::mutex s_baseMutex;
std::string& Base() {
  static std::string base;
  return base;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// The entry of dir whose name matches name ignoring ASCII case (the smallest, when several do).
bool FindNoCase(const std::string& dir, const std::string& name, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (EqualsNoCase(n, name) && (!any || n < *found)) {
      *found = n;
      any = true;
    }
  }
  closedir(d);
  return any;
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The writer's temporary files are the target's name followed by this (mkostemp fills the X's).
constexpr const char kTempSuffix[] = ".tmp-XXXXXX";
constexpr size_t kTempRandom = 6;
constexpr time_t kStaleTempSeconds = 60;

// A target the user may not write (no write permission, or no write bit at all: read-only even
// for a user whom the system lets write anything) is not replaced.
bool MayReplace(const std::string& target, const struct stat& st) {
  return access(target.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

bool IsTempRandom(const std::string& s) {
  if (s.size() != kTempRandom) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes this writer's own temporary files of target that a killed write left behind: named as
// it names them, regular files of ours, older than a minute (a younger one may be another write's).
void RemoveStaleTemporaries(const std::string& target) {
  const std::string dir = DirName(target);
  const std::string prefix = target.substr(target.rfind('/') + 1) + ".tmp-";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || !IsTempRandom(name.substr(prefix.size()))) continue;
    std::string path = Join(dir, name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (now - st.st_mtime > kStaleTempSeconds) unlink(path.c_str());
  }
  closedir(d);
}

}  // namespace

void SetBaseDir(const std::string& hostDir) {
  std::lock_guard lock(s_baseMutex);
  Base() = hostDir;
}

const std::string& BaseDir() {
  std::lock_guard lock(s_baseMutex);
  return Base();
}

std::string HostPath(const char* programPath) {
  // Decode first: 0x5C is also the trail byte of ソ, 表, 能 ...
  std::string utf8 = Cp932ToUtf8(programPath ? programPath : "");
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  std::string cur;
  size_t pos = 0;
  if (!utf8.empty() && utf8[0] == '/') {
    cur.push_back('/');
    pos = 1;
  } else {
    cur = BaseDir();
  }
  bool lookup = true;  // off once a component is missing: the rest is kept as written
  while (pos <= utf8.size()) {
    size_t end = utf8.find('/', pos);
    if (end == std::string::npos) end = utf8.size();
    std::string comp = utf8.substr(pos, end - pos);
    pos = end + 1;
    if (comp.empty()) continue;
    std::string exact = Join(cur, comp);
    if (!lookup || comp == "." || comp == ".." || Exists(exact)) {
      cur = exact;
      continue;
    }
    std::string match;
    if (FindNoCase(cur, comp, &match)) {
      cur = Join(cur, match);
    } else {
      lookup = false;
      cur = exact;
    }
  }
  if (!utf8.empty() && utf8.back() == '/' && !cur.empty() && cur.back() != '/') cur += '/';
  return cur;
}

std::FILE* OpenFile(const char* programPath, const char* mode) {
  if (fault::Hit("file.open")) {
    errno = EIO;
    return nullptr;
  }
  std::string m;
  for (const char* p = mode; *p; ++p)
    if (*p != 't') m += *p;  // text mode is the only mode here
  const bool plus = m.find('+') != std::string::npos;
  int flags = plus ? O_RDWR : O_WRONLY;
  if (m[0] == 'r') flags = plus ? O_RDWR : O_RDONLY;
  else if (m[0] == 'w') flags |= O_CREAT | O_TRUNC;
  else if (m[0] == 'a') flags |= O_CREAT | O_APPEND;
  else {
    errno = EINVAL;
    return nullptr;
  }
  // Regular files only, opened without waiting: a FIFO used to block the reader until a writer
  // came (the loader gave up after 10 s and closed the program), and a device was read as data.
  int fd = open(HostPath(programPath).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, m.c_str());
  if (!f) close(fd);
  return f;
}

bool FileExists(const char* programPath) {
  struct stat st;
  return stat(HostPath(programPath).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const char* programPath) { return IsDir(HostPath(programPath)); }

bool MakeDirectory(const char* programPath) {
  std::string path = HostPath(programPath);
  if (fault::Hit("file.mkdir")) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (!IsDir(part) && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return IsDir(path);
}

bool RemoveFile(const char* programPath) { return unlink(HostPath(programPath).c_str()) == 0; }

bool ReadFile(const char* programPath, std::vector<uint8_t>* out, size_t maxBytes) {
  std::FILE* f = OpenFile(programPath, "rb");
  if (!f) return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <= maxBytes;
  std::vector<uint8_t> data;
  if (ok) {
    data.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(data.data(), 1, data.size(), f) == data.size() && !fault::Hit("file.read");
  }
  std::fclose(f);
  if (ok) *out = std::move(data);
  return ok;
}

bool WriteFileAtomic(const char* programPath, const void* data, size_t size) {
  std::string target = HostPath(programPath);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  // The rename used to replace a file the user had made read-only.
  if (exists && !MayReplace(target, st)) {
    errno = EACCES;
    return false;
  }
  RemoveStaleTemporaries(target);
  std::string tmp = target + kTempSuffix;
  if (fault::Hit("file.open")) return false;
  // The rename needs only the folder's write right: a target the user may not write is refused here.
  if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return false;
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  fchmod(fd, exists ? (st.st_mode & 0777) : 0644);
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = fault::Hit("file.write") ? -1 : write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else {
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (ok && (fault::Hit("file.sync") || fsync(fd) != 0)) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && (fault::Hit("file.rename") || rename(tmp.c_str(), target.c_str()) != 0)) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  int dfd = open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool ListDirectory(const char* programPath, std::vector<DirEntry>* out) {
  std::string dir = HostPath(programPath);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  std::vector<DirEntry> entries;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    DirEntry entry;
    if (!Utf8ToCp932Exact(e->d_name, &entry.nameCp932)) continue;
    entry.isDirectory = IsDir(Join(dir.empty() ? "." : dir, e->d_name));
    entries.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.nameCp932 < b.nameCp932; });
  *out = std::move(entries);
  return true;
}

std::vector<std::string> SplitProgramPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsCp932Lead(c) && i + 1 < path.size()) {
      cur.append(path, i, 2);
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') flush();
    else cur += path[i];
    ++i;
  }
  flush();
  return parts;
}

namespace {
// The components of an absolute host path, "." and ".." applied.
std::vector<std::string> HostComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string comp = path.substr(pos, end - pos);
    pos = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(comp);
    }
  }
  return parts;
}

// The path of the host components below the game directory's, relative to it, in CP932.
bool RelativeForm(const std::vector<std::string>& target, std::string* out) {
  const std::vector<std::string> base = HostComponents(AbsoluteHostPath(""));
  size_t common = 0;
  while (common < base.size() && common < target.size() && base[common] == target[common]) ++common;
  std::string rel;
  if (common == base.size()) {
    rel.push_back('.');
  } else {
    for (size_t i = common; i < base.size(); ++i) rel += i == common ? ".." : "\\..";
  }
  for (size_t i = common; i < target.size(); ++i) {
    std::string cp932;
    if (!Utf8ToCp932Exact(target[i], &cp932)) return false;
    rel += "\\" + cp932;
  }
  *out = rel;
  return true;
}
}  // namespace

std::string AbsoluteHostPath(const char* programPath) {
  std::string path = HostPath(programPath);
  if (path.empty() || path[0] != '/') {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "";
    path = Join(buf, path);
  }
  std::string out;
  for (const std::string& c : HostComponents(path)) out += "/" + c;
  return out.empty() ? "/" : out;
}

std::string ProgramPathOf(const std::string& hostAbsolute) {
  std::vector<std::string> parts = HostComponents(hostAbsolute);
  std::string cp932;
  std::string joined;
  for (const std::string& c : parts) joined += "/" + c;
  if (Utf8ToCp932Exact(joined.empty() ? "/" : joined, &cp932)) {
    std::replace(cp932.begin(), cp932.end(), '/', '\\');  // '/' is never a trail byte
    return cp932;
  }
  std::string rel;
  return RelativeForm(parts, &rel) ? rel : "";
}

bool RelativeToGameDirectory(const std::string& programPath, std::string* out) {
  return RelativeForm(HostComponents(AbsoluteHostPath(programPath.c_str())), out);
}

std::string CurrentDirectoryCp932() {
  std::string dir = BaseDir();
  if (dir.empty() || dir[0] != '/') {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "";
    dir = dir.empty() ? std::string(buf) : Join(buf, dir);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string cp932;
  if (!Utf8ToCp932Exact(dir, &cp932)) return "";
  std::replace(cp932.begin(), cp932.end(), '/', '\\');  // '/' is never a trail byte
  return cp932;
}

}  // namespace plat
