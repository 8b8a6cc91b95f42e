// The graphics library's entries of the shell's service table (start-up, present, restore, shutdown).
#pragma once

#include "base/system_report.h"
#include "platform/message.h"
#include "platform/types.h"

// Start-up choices that Init passes to DDInit along with the shared surface table and bitmap list.
// The defaults describe a full-screen 640 by 480 DirectDraw start with one back buffer.
struct DDInitArgs {
  bool useD3D = false;
  plat::Window* window = nullptr;
  int width = 640;
  int height = 480;
  int bpp = 0;
  bool vsync = false;
  bool windowed = false;
  int backBuffers = 1;
  int refreshRate = 60;
  bool setRefreshRate = false;
};

namespace gfx_services {

bool Init(const DDInitArgs& args);
void Release();
bool Active();
bool IsD3D();
// Has an effect under Direct3D alone; null clears the text.
void SetTextureErrorText(const char* text);
void LinkAliases();
DisplayState QueryDisplay();
bool LoadBasePalette(bool windowed);
bool SetTransmitFromRow0();
unsigned MonitorFrequency();
bool CreateFpsDigits();
bool Restore();
bool PresentD3D(int fps);
void RestoreSurface();
void SetClientRect(const plat::Rect& screenRect);
void RealizePalette();

}  // namespace gfx_services
