// The graphics library's entries of the shell's service table (start-up, present, restore, shutdown).
#pragma once

#include "app/app_services.h"

namespace gfx_services {

bool Init(const DDInitArgs& args);
void Release();
bool Active();
bool IsD3D();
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
