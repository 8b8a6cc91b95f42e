// What the stage code asks of the window, the graphics and the frame, in one place (tests replace them).
#pragma once

#include "platform/message.h"

// Posts WM_CLOSE to the main window for a failure: the run ends with exit status 1.
void RequestMainWindowClose();

// The loading screen: fills the back buffer and draws the framed loading text, then presents.
struct StageLoaderScreen {
  void (*drawLoading)() = nullptr;  // fill colour 16 + framed "^ﾛｰﾄﾞ@ﾁｭｳ" at (208, 224), 224 x 32
  void (*present)() = nullptr;      // the frame's present
};
// Set by the shell at start-up: the scene manager's present (the stage layer sits below it).
extern void (*g_pfnPresentFrame)();

// The graphics library's back buffer and g_pfnPresentFrame.
StageLoaderScreen DefaultStageLoaderScreen();
void SetStageLoaderScreen(const StageLoaderScreen& screen);
const StageLoaderScreen& GetStageLoaderScreen();

// Surface 30 from a background picture through the graphics library; false when it failed.
bool BuildBackgroundSurface(const char* path);
