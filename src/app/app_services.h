// What the shell calls in the other subsystems, in one table: start-up, shutdown, the frame and the window
// procedure go through it, so their order can be checked and each step made to fail. The default table
// binds the real subsystems (app/app_services.cpp).
#pragma once

#include <string>
#include <vector>

#include "gfx/gfx_services.h"
#include "platform/message.h"
#include "platform/types.h"

struct AppServices {
  // single instance
  bool (*AcquireInstanceLock)();            // false: another instance holds it
  // graphics
  bool (*DDInit)(const DDInitArgs& args);
  void (*DDRelease)();
  bool (*BackendActive)();
  bool (*BackendIsD3D)();
  void (*SetTextureErrorText)(const char* text);
  void (*LinkSurfaceAliases)();
  DisplayState (*QueryDisplay)();
  bool (*LoadBasePalette)(bool windowed);   // row 0's bitmap into g_PalBase, copied to g_PalScreen
  bool (*SetTransmitFromRow0)();
  unsigned (*MonitorFrequency)();           // 0 when unknown
  bool (*CreateFpsDigits)();                // row 1 of the bitmap list
  bool (*CreateFonts)(bool d3d);            // resolves the atlas mode, then DDCreateFonts
  int (*Font16GlyphCount)();                // -1 when the full-width atlas does not exist
  void (*DestroyFont)();
  bool (*DDRestore)();                      // DirectDraw: restore lost surfaces
  bool (*DDPresentD3D)(int fps);            // false: device lost
  void (*RestoreSurface)();                 // Direct3D device restore
  // DirectDraw end of frame: windowed, a vertical-blank wait at 60 fps or less and the back buffer
  // stretched onto the client area; full screen, a flip when bltPresent is 0 at 60 fps or less, else a copy.
  void (*DDPresentDD)(int bltPresent, unsigned fps);
  // The end of frame waits for the vertical blank by itself (Direct3D with vertical
  // synchronisation on a host whose blank wait is real): the frame needs no other wait.
  bool (*PresentPacesFrames)();
  void (*PrintFpsText)(const char* text);   // DDPrintf at (584, 460) with table surface 1, 8 x 16 cells
  void (*SetClientRect)(const plat::Rect& screenRect);
  void (*RealizePalette)();
  // sound and music
  bool (*DSInit)(plat::Window* window);
  bool (*DSCreateBufferGroup)();
  void (*DSRelease)();
  void (*EnableMusic)();
  bool (*ResizeSound)(int slots);
  void (*SetNoTune)();
  void (*CloseMusic)();
  void (*DisableMusic)();
  void (*MusicNotify)(plat::Window* window, uintptr_t wParam, intptr_t lParam);  // loops the current tune
  // input
  void (*ReadPad)();                        // custom mapping or default, into g_Pad
  void (*SetDefaultPadButtons)();
  void (*ReadKeyConfig)();                  // CustomKey.dat, or the default keys
  // stage data and game state
  void (*ReadRecords)();
  void (*OpenAllWorlds)(int count);
  void (*OpenAllHellStages)(int count);
  void (*ReleaseGameData)();                // stage and undo cells, free items, play map, hero, charas, logs, palette
  void (*StopLoader)();                     // waits for the loader's worker thread
};

extern AppServices g_AppServices;
const AppServices& DefaultAppServices();

// Step names of the start-up and shutdown, recorded while a test holds a trace.
extern std::vector<std::string>* g_ShellTrace;
inline void ShellTrace(const char* step) {
  if (g_ShellTrace) g_ShellTrace->push_back(step);
}
