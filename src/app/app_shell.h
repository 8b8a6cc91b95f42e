// The program's entry, its window procedure, and the start-up and shutdown sequences.
#pragma once

#include <cstdint>

#include "platform/message.h"

extern plat::Window* g_hWnd;      // the main window: owner of dialogs, target of close requests
extern plat::Window* g_hWndLive;  // the same until the window is destroyed, then null
extern int32_t g_AppActive;

inline constexpr int kSwShowNormal = 1;
// Palette messages of the desktop; nothing here sends them, the window procedure still answers them.
inline constexpr uint32_t kMsgQueryNewPalette = 0x030F;
inline constexpr uint32_t kMsgPaletteChanged = 0x0311;
inline constexpr const char* kAppVersion = "411";

int WinMain();
intptr_t WndProc(plat::Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
bool InitApp(plat::Window* window, int nCmdShow);
void ShutdownApp(plat::Window* window);
// A start-up step failed: its line in Report.txt (when there is one), its error box (which also
// writes the line to standard error) and exit status 1. Returns false.
bool FailStartup(const char* format, ...) __attribute__((format(printf, 1, 2)));
