// Modal dialogs drawn in the game window over the last presented frame (real host, Dear ImGui),
// or answered from a script (headless host). Texts are CP932.
#pragma once

#include <string>
#include <vector>

#include "platform/message.h"

namespace plat {

enum : unsigned { kBoxOk = 0x0, kBoxIconError = 0x10 };
enum : int { kIdOk = 1 };

// A modal box with one OK button. From another thread it is handed to the main thread (see
// ServeMainThreadRequests) and the caller waits for the answer.
int MessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type);

struct FileDialogRequest {
  Window* owner = nullptr;
  bool save = false;
  std::string initialDirCp932;  // program path
  std::string titleCp932;
  std::vector<std::string> filters;  // pairs: description, patterns ("*.stgxk*;*.stgx_*")
  std::string defExtCp932;
  std::string proposedNameCp932;     // save: the name proposed (empty: none)
};
// True and *pathCp932 set (a program path) when a file was chosen; false when cancelled.
// The same hand-over as MessageBox from another thread.
bool FileDialog(const FileDialogRequest& req, std::string* pathCp932);

}  // namespace plat
