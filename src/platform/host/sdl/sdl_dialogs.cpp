#include "platform/host/sdl/sdl_dialogs.h"

#include <SDL.h>

#include "platform/host/sdl/sdl_host.h"
#include "platform/text.h"

namespace plat::sdl {

int ShowMessageBox(Window*, const char* textCp932, const char* captionCp932, unsigned type) {
  std::string text = Cp932ToUtf8(textCp932 ? textCp932 : "");
  std::string caption = Cp932ToUtf8(captionCp932 ? captionCp932 : "");
  Uint32 flags = (type & kBoxIconError) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), SdlWindow());
  return kIdOk;
}

bool ShowFileDialog(const FileDialogRequest&, std::string*) { return false; }

}  // namespace plat::sdl
