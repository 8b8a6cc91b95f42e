// Hooks of the headless host for the rest of the platform code.
#pragma once

#include <functional>
#include <string>

#include "platform/dialog.h"

namespace plat::headless::internal {

void ResetClock();
std::function<void()> IdleHandler();
int AnswerMessageBox(Window* owner, const char* text, const char* caption, unsigned type);
bool AnswerFileDialog(const FileDialogRequest& req, std::string* pathCp932);
bool OtherInstanceRunning();
void ResetLocks();
void ResetModals();

}  // namespace plat::headless::internal
