#include "platform/dialog.h"

#include "platform/host.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/sdl/sdl_dialogs.h"

namespace plat {

int MessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type) {
  if (IsHeadless()) return headless::internal::AnswerMessageBox(owner, textCp932, captionCp932, type);
  return sdl::ShowMessageBox(owner, textCp932, captionCp932, type);
}

bool FileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  if (IsHeadless()) return headless::internal::AnswerFileDialog(req, pathCp932);
  return sdl::ShowFileDialog(req, pathCp932);
}

}  // namespace plat
