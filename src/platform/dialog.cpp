#include "platform/dialog.h"

#include "platform/host/host_api.h"

namespace plat {

// Both are shown by the main thread; a call from another thread waits there for the answer.
int MessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type) {
  int result = 0;
  RunOnMainThread([&] { result = host::Current().dialogs.messageBox(owner, textCp932, captionCp932, type); });
  return result;
}

bool FileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  bool ok = false;
  RunOnMainThread([&] { ok = host::Current().dialogs.fileDialog(req, pathCp932); });
  return ok;
}

}  // namespace plat
