// What the stage code asks of the window and the graphics, behind one small seam.
#pragma once

#include "platform/message.h"

// Posts WM_CLOSE to the main window (from any thread).
void RequestMainWindowClose();

// The loading screen: fills the back buffer and draws the framed loading text, then presents.
struct StageLoaderScreen {
  void (*drawLoading)() = nullptr;  // fill colour 16 + framed "^ﾛｰﾄﾞ@ﾁｭｳ" at (208, 224), 224 x 32
  void (*present)() = nullptr;      // the frame's present
};
void SetStageLoaderScreen(const StageLoaderScreen& screen);
const StageLoaderScreen& GetStageLoaderScreen();
