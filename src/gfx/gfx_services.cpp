/*
 * Forwards the shell's graphics calls to the DD functions and answers its questions from their
 * global state. A non-null lpDTCon marks Direct3D and a non-null lpDDCon marks DirectDraw. Init
 * hands over the shared surface table and bitmap list, and row 0 of that list later supplies both
 * the base palette and the transmit setting.
 */
#include "gfx/gfx_services.h"

#include <cstring>

#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"

namespace gfx_services {

bool Init(const DDInitArgs& a) {
  return DDInit(a.useD3D, a.window, a.width, a.height, a.bpp, a.vsync, a.windowed, a.backBuffers, a.refreshRate,
                a.setRefreshRate, g_SurfaceTable, g_BitmapList, kBitmapCount);
}
void Release() { DDRelease(); }
bool Active() { return lpDTCon || lpDDCon; }
bool IsD3D() { return lpDTCon != nullptr; }
void SetTextureErrorText(const char* text) {
  if (lpDTCon) lpDTCon->strErrorText = text ? text : "";
}
void LinkAliases() { LinkSurfaceAliases(); }

DisplayState QueryDisplay() {
  DisplayState d;
  d.windowed = g_bWindowed != 0;
  d.bpp = g_Bpp;
  d.ddObject = lpDD != nullptr;
  d.d3dActive = lpDTCon != nullptr;
  d.monitorHz = unsigned(DDGetMonitorFrequency());
  return d;
}

bool LoadBasePalette(bool windowed) {
  if (!DDLoadPaletteFromFile(g_PalBase, g_BitmapList[0].szFileName, windowed)) return false;
  // Copied after a successful load, so a failure here leaves g_PalScreen as it was.
  std::memcpy(g_PalScreen, g_PalBase, sizeof g_PalScreen);
  return true;
}
bool SetTransmitFromRow0() { return DDSetTransmit(g_BitmapList[0].szFileName); }
unsigned MonitorFrequency() { return unsigned(DDGetMonitorFrequency()); }
bool CreateFpsDigits() {
  const int ids[] = {1};
  return DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 1);
}

bool Restore() { return DDRestore(); }
bool PresentD3D(int fps) { return DDPresentD3D(unsigned(fps), 0, nullptr) != 0; }
void RestoreSurface() { DDRestoreSurface(); }
void SetClientRect(const plat::Rect& r) { g_ClientRect = r; }
// Does nothing under Direct3D, and needs both a primary surface and a palette otherwise.
void RealizePalette() {
  if (lpDTCon) return;
  if (plat::dd::Surface* primary = DDSurfaceOf(&g_PrimarySD); primary && lpDDPalette) primary->SetPalette(lpDDPalette);
}

}  // namespace gfx_services
