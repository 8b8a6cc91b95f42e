#include "platform/dialog.h"

#include "platform/host.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/sdl/sdl_dialogs.h"

namespace plat {

// Both are shown by the main thread; a call from another thread waits there for the answer.
int MessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type) {
  int result = 0;
  RunOnMainThread([&] {
    if (IsHeadless()) result = headless::internal::AnswerMessageBox(owner, textCp932, captionCp932, type);
    else result = sdl::ShowMessageBox(owner, textCp932, captionCp932, type);
  });
  return result;
}

bool FileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  bool ok = false;
  RunOnMainThread([&] {
    if (IsHeadless()) ok = headless::internal::AnswerFileDialog(req, pathCp932);
    else ok = sdl::ShowFileDialog(req, pathCp932);
  });
  return ok;
}

}  // namespace plat
