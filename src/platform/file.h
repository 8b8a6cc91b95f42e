// The file layer. Program paths are CP932 with '\' separators, relative to the game directory
// (the base directory, which stands in for the current directory so tests can run side by side).
// Host paths are UTF-8 with '/'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// The game directory that relative program paths resolve against (default: the process's cwd).
void SetBaseDir(const std::string& hostDir);
const std::string& BaseDir();

// Maps a program path to a host path: decode CP932 first, then '\' -> '/'; relative paths are
// resolved against BaseDir(). Each component is looked up exactly, then case-insensitively.
std::string HostPath(const char* programPath);

// fopen on the mapped path (mode as fopen; fault "file.open" fails it). Only a regular file
// opens: a FIFO, a device or a folder counts as a file that cannot be opened.
std::FILE* OpenFile(const char* programPath, const char* mode);
bool FileExists(const char* programPath);
bool DirectoryExists(const char* programPath);
bool MakeDirectory(const char* programPath);  // also makes missing parents (fault "file.mkdir")
bool RemoveFile(const char* programPath);

// Whole-file helpers. ReadFile refuses files over maxBytes (fault "file.read": a failed read).
bool ReadFile(const char* programPath, std::vector<uint8_t>* out, size_t maxBytes = 64u << 20);
// Writes to a temporary file in the same folder (first removing this writer's temporary files of
// the same target that a killed write left, older than a minute), checks every write, syncs,
// renames over the target and syncs the folder. A target the user may not write is not replaced.
// On failure the old file is left as it was.
// Faults: "file.open" (no temporary file), "file.write" (short write), "file.sync", "file.rename".
bool WriteFileAtomic(const char* programPath, const void* data, size_t size);

struct DirEntry {
  std::string nameCp932;  // entries whose names have no CP932 form are left out
  bool isDirectory = false;
};
// Lists a folder (program path), sorted by name, without "." and ".."; false when it cannot be opened.
bool ListDirectory(const char* programPath, std::vector<DirEntry>* out);

// The program's current directory as a CP932 absolute path with '\' separators ("\home\...");
// "" when the path has a character without a CP932 form.
std::string CurrentDirectoryCp932();

// The game directory's absolute path may have no CP932 form ("/tmp/zoë/ostrelle"): program paths
// then stay relative to it, and only the host side holds the absolute part.
// The absolute host path (UTF-8, '/', "." and ".." applied) of a program path.
std::string AbsoluteHostPath(const char* programPath);
// The program form of an absolute host path: "\..." in CP932 when the whole path has a CP932
// form, else relative to the game directory (".\a", "..\a"); "" when neither has one.
std::string ProgramPathOf(const std::string& hostAbsolute);
// A program path relative to the game directory: ".\a\b" below it, "..\a" beside it; false when
// the part beyond their common folders has no CP932 form.
bool RelativeToGameDirectory(const std::string& programPath, std::string* out);

// The components of a CP932 program path, split at '\' and '/' (aware of double-byte characters,
// whose second byte may be 0x5C), without empty and "." components, ".." applied.
std::vector<std::string> SplitProgramPath(const std::string& pathCp932);

}  // namespace plat
