// End of frame of both back ends, dialog mode for modal dialogs, recovery after a loss.
#pragma once

#include <cstdint>

#include "gfx/dd_types.h"

// Private message that asks the window procedure for DDRestoreSurface.
constexpr uint32_t kMsgDDRestore = 0x0400 + 100;

// Direct3D end of frame (pacing without vsync, end of scene, present); 0 only when lost.
int DDPresentD3D(unsigned fps, int debug, SurfaceDesc* debugSurface);
// DirectDraw end of frame: flip, or copy to the primary (windowed: stretched to g_ClientRect),
// and its four steps.
void DDPresentDD(int bBltPresent, unsigned targetFps);
void DDWaitForVerticalBlank();
void DDBltBackBufferToClient();
void DDFlipPrimary();
void DDCopyBackBufferToPrimary();
// Monitor refresh rate as DirectDraw reports it (0 when unreadable).
int DDGetMonitorFrequency();

int DDSetDialogMode(int on);
int DDMesBox(const char* text, const char* caption, unsigned type);
int DDRestoreSurface();
bool DDRestore();

// Fonts hook themselves in here (the restores tell every font about a loss).
struct DDFontHooks {
  void (*onLostDevice)() = nullptr;  // every font's device objects are lost (Direct3D)
  void (*onResetDevice)() = nullptr; // the device came back (Direct3D)
  void (*restore)() = nullptr;       // Font::Restore of every font
};
extern DDFontHooks g_DDFontHooks;
