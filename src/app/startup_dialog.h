// The start-up dialog (resource 2000) on g_BootConfig.
#pragma once

#include "platform/message.h"

// Shown in the game window when System.ini asks for the drawing back end.
// 1: "ゲーム開始" or Enter (g_BootConfig takes the dialog's state and Boot.dat is written; a failed write
// is ignored), 0: "ゲーム中止" (nothing written), -1: the dialog could not be shown (the start-up goes on).
// Escape does nothing. Close requests made meanwhile (the window's close box, a signal) wait in the queue
// and end the program once the dialog is answered.
int RunStartupDialog(plat::Window* owner);
