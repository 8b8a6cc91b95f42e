#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>

#include <cstdio>

#include "platform/modal.h"
#include "platform/text.h"

namespace plat::sdl {

int ShowMessageBox(Window*, const char* textCp932, const char* captionCp932, unsigned type) {
  SDL_Window* window = SdlWindow();
  bool inWindow = window && MainWindow() &&
                  !(SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  if (!inWindow) {
    // Before the window is shown (the second-instance box, start-up errors): the desktop's box.
    std::string text = Cp932ToUtf8(textCp932 ? textCp932 : "");
    std::string caption = Cp932ToUtf8(captionCp932 ? captionCp932 : "");
    Uint32 flags = (type & kBoxIconError) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return kIdOk;
  }
  ModalDialogDesc desc;
  desc.titleCp932 = captionCp932 ? captionCp932 : "";
  desc.abandonResult = kIdOk;
  desc.minWidthPx = 240;
  RunModalDialog(desc, [&](ModalUi& ui) {
    ui.Text(textCp932 ? textCp932 : "");
    ui.Separator();
    ui.FocusNext();
    if (ui.ButtonRow({"OK"}) == 0 || ui.AcceptRequested() || ui.CancelRequested()) ui.Close(kIdOk);
  });
  return kIdOk;
}

bool ShowFileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  if (!SdlWindow() || !MainWindow()) return false;
  return RunFileBrowser(req, pathCp932);
}

}  // namespace plat::sdl
