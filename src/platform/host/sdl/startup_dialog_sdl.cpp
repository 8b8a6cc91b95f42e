// Interim form of the start-up dialog: a host message box with the two back ends and the quit button.
// It has no check box, so the "do not show again" value stays as it was.
#include <SDL.h>

#include <string>

#include "platform/startup_dialog.h"
#include "platform/text.h"

namespace plat {

int ShowStartupDialogSdl(Window*, const StartupDialogTexts& texts, StartupDialogChoice* choice, Point* pointer) {
  Point centre{157, 176};
  *pointer = centre;
  const std::string d3d = Cp932ToUtf8(texts.radioD3D);
  const std::string dd = Cp932ToUtf8(texts.radioDD);
  const std::string quit = Cp932ToUtf8(texts.quit);
  const std::string note = Cp932ToUtf8(texts.group) + "\n\n" + Cp932ToUtf8(texts.note);
  SDL_MessageBoxButtonData buttons[3] = {
      {0, 1, d3d.c_str()},
      {0, 0, dd.c_str()},
      {0, 2, quit.c_str()},
  };
  buttons[choice->useD3D ? 0 : 1].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.title = "";
  data.message = note.c_str();
  data.numbuttons = 3;
  data.buttons = buttons;
  for (;;) {
    int id = -1;
    if (SDL_ShowMessageBox(&data, &id) != 0) return -1;
    if (id == 2) return 0;
    if (id == 0 || id == 1) {
      choice->useD3D = id == 1;
      return 1;
    }
    // Closed without a button: the close box does nothing, so ask again.
  }
}

}  // namespace plat
