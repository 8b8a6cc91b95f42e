// Message boxes and file dialogs of the SDL host (main thread).
#pragma once

#include <string>

#include "platform/dialog.h"

namespace plat::sdl {

int ShowMessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type);
bool ShowFileDialog(const FileDialogRequest& req, std::string* pathCp932);

}  // namespace plat::sdl
