/*
 * Handles CP932 paths in fixed 260-byte buffers, small bit calculations, character counting and
 * the open and save dialogs. The path functions find separators with FindLast, build the result in
 * a std::string and hand it to CopyBounded, so a result that does not fit is refused, not cut.
 * Both dialogs prepare the caller's buffer and then share RunFileDialog, which reads that buffer
 * as the proposed name and writes the chosen path back to it.
 */
#include "base/helpers.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

// Counts the terminator, so the longest path is 259 bytes.
constexpr size_t kPathSize = 260;
constexpr size_t kExtSize = 32;

// Index of the last ch in s that is a character of its own (not the trail byte of a
// double-byte character), or npos. Only ASCII ch.
size_t FindLast(const char* s, char ch) {
  size_t found = std::string::npos;
  for (size_t i = 0; s[i];) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A CP932 trail byte can equal '\\' (0x5C), so pairs are skipped whole. A lead byte just
    // before the terminator is taken as a single byte, which keeps the scan inside the string.
    if (plat::IsCp932Lead(c) && s[i + 1]) {
      i += 2;
      continue;
    }
    if (s[i] == ch) found = i;
    ++i;
  }
  return found;
}

// On failure out is left untouched.
bool CopyBounded(char* out, const std::string& s) {
  if (s.size() >= kPathSize) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// "desc\0patterns\0...\0\0" -> {desc, patterns, ...}
std::vector<std::string> SplitFilter(const char* filter) {
  std::vector<std::string> out;
  if (!filter) return out;
  while (*filter) {
    out.emplace_back(filter);
    // Steps over the string and its terminator; an empty string ends the list.
    filter += out.back().size() + 1;
  }
  // A last description without its patterns is dropped, so the entries always come in pairs.
  if (out.size() % 2) out.pop_back();
  return out;
}

bool RunFileDialog(bool save, plat::Window* owner, char* path, const char* initialDir, const char* title,
                   const char* filter, const char* defExt) {
  plat::FileDialogRequest req;
  req.owner = owner;
  req.save = save;
  req.initialDirCp932 = initialDir ? initialDir : "";
  req.titleCp932 = title ? title : "";
  req.filters = SplitFilter(filter);
  req.defExtCp932 = defExt ? defExt : "";
  // Must be read before the dialog runs, since path is also the output; at most 259 bytes are
  // taken.
  req.proposedNameCp932.assign(path, strnlen(path, kPathSize - 1));
  std::string chosen;
  if (!plat::FileDialog(req, &chosen)) return false;
  return CopyBounded(path, chosen);
}

}  // namespace

bool MakeRelativePath(char* path) {
  std::string in(path, strnlen(path, kPathSize - 1));
  if (in.empty()) return false;
  // Refused before the host is asked, with path unchanged.
  if (in.size() >= 2 && in[1] == ':') return false;  // a drive letter: not on this file system
  // Worked out on the host's side: it used to need the current directory's CP932 form, which a
  // folder such as "/home/zoë" does not have.
  std::string out;
  if (!plat::RelativeToGameDirectory(in, &out)) return false;
  return CopyBounded(path, out);
}

void StripDirectory(char* path) {
  size_t slash = FindLast(path, '\\');
  if (slash == std::string::npos) return;
  // The ranges overlap, hence memmove; the + 1 brings the terminator along.
  std::memmove(path, path + slash + 1, std::strlen(path + slash + 1) + 1);
}

// ext comes without its dot: "a.txt" with "dat" gives "a.dat", and a null ext gives "a".
bool ChangeExtension(char* out, const char* in, const char* ext) {
  std::string s = in;
  if (s.size() >= kPathSize) return false;
  // Copied first, so a name without a dot returns false but still leaves the input in out.
  std::memcpy(out, s.c_str(), s.size() + 1);
  size_t dot = FindLast(in, '.');
  if (dot == std::string::npos) return false;
  std::string result = s.substr(0, dot);
  if (ext) {
    result.push_back('.');
    result.append(ext);
  }
  return CopyBounded(out, result);
}

bool GetExtension(char* out, size_t outSize, const char* in) {
  size_t dot = FindLast(in, '.');
  if (dot == std::string::npos || outSize == 0) return false;
  const char* ext = in + dot + 1;
  size_t len = std::strlen(ext);
  // The terminator must fit too: a 32-byte buffer takes at most 31 characters.
  if (len >= outSize) return false;
  std::memcpy(out, ext, len + 1);
  return true;
}

// Puts two digits before the extension: "map.dat" with 1 and 2 gives "map_12.dat". A name without
// an extension is refused.
bool InsertNumberSuffix(char* out, const char* in, int a, int b) {
  if (a < 0 || a > 9 || b < 0 || b > 9) return false;
  char ext[kExtSize];
  if (!GetExtension(ext, sizeof ext, in)) return false;
  std::string s = in;
  size_t dot = FindLast(in, '.');
  std::string result = s.substr(0, dot);
  const char suffix[] = {'_', char('0' + a), char('0' + b), '.', '\0'};
  result.append(suffix);
  result.append(ext);
  return CopyBounded(out, result);
}

int GetBitIndex(int value) {
  uint32_t v = static_cast<uint32_t>(value);
  // Zero and values with several bits set give 0, the same answer as for the value 1; 8 gives 3.
  if (v == 0 || (v & (v - 1))) return 0;
  return __builtin_ctz(v);
}

// Zero and negative n give 2048, not 1; above 31 the shift would be undefined, so the answer is 0.
int GetPowerOfTwo(int n) {
  if (n <= 0) return 2048;
  if (n > 31) return 0;
  return static_cast<int>(1u << n);
}

// Only the low five bits of n count, so 33 gives 2.
int GetBitMask(int n) { return static_cast<int>(1u << (static_cast<unsigned>(n) & 31)); }

int CountMbcsChars(const char* text) {
  int count = 0;
  for (size_t i = 0; text[i];) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A pair counts as one character only when its trail byte is valid; otherwise the lead byte
    // counts alone.
    if (plat::IsCp932Lead(c) && plat::IsCp932Trail(static_cast<unsigned char>(text[i + 1]))) {
      ++count;
      i += 2;
      continue;
    }
    if (c != '\n') ++count;
    ++i;
  }
  return count;
}

bool ShowOpenDialog(plat::Window* owner, char* path, const char* initialDir, const char* title,
                    const char* filter, const char* defExt) {
  // Clearing the buffer means no name is proposed, and path stays empty if the dialog is
  // cancelled.
  std::memset(path, 0, kPathSize);
  return RunFileDialog(false, owner, path, initialDir, title, filter, defExt);
}

bool ShowSaveDialog(plat::Window* owner, char* path, const char* initialDir, const char* title,
                    const char* filter, const char* defExt, int keepPath) {
  // With keepPath set, the buffer's present text becomes the proposed name, so it must hold a
  // valid string.
  if (!keepPath) std::memset(path, 0, kPathSize);
  return RunFileDialog(true, owner, path, initialDir, title, filter, defExt);
}
