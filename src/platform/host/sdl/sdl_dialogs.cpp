#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>

#include <cstdio>

#include "platform/modal.h"
#include "platform/text.h"

namespace plat::sdl {

int ShowMessageBox(Window*, const char* textCp932, const char* captionCp932, unsigned) {
  ModalDialogDesc desc;
  desc.titleCp932 = captionCp932 ? captionCp932 : "";
  desc.abandonResult = kIdOk;
  desc.minWidthPx = 240;
  auto body = [&](ModalUi& ui) {
    ui.Text(textCp932 ? textCp932 : "");
    ui.Separator();
    ui.FocusNext();
    // A termination signal answers the box: it waited, and a closing program with it.
    if (ui.ButtonRow({"OK"}) == 0 || ui.AcceptRequested() || ui.CancelRequested() || ui.TerminationRequested())
      ui.Close(kIdOk);
  };
  SDL_Window* window = SdlWindow();
  bool inWindow = window && MainWindow() &&
                  !(SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  if (inWindow) {
    RunModalDialog(desc, body);
    return kIdOk;
  }
  // Before the window is shown (the second-instance box, start-up errors): a window of the box's
  // own, drawn as the dialogs are. The desktop's plain box drew the Japanese as garbage.
  int result = kIdOk;
  if (!RunImGuiBox(desc, body, &result))
    std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(desc.titleCp932).c_str(),
                 Cp932ToUtf8(textCp932 ? textCp932 : "").c_str());
  return kIdOk;
}

bool ShowFileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  if (!SdlWindow() || !MainWindow()) return false;
  return RunFileBrowser(req, pathCp932);
}

}  // namespace plat::sdl
