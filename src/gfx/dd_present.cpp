// End of frame of both back ends and the dialog mode for modal dialogs over the picture.
#include "gfx/dd_present.h"

#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "platform/clock.h"
#include "platform/dialog.h"

// Ends a frame by presenting under Direct3D or by flipping or copying the back buffer under
// DirectDraw, and makes a full-screen display fit to show a dialog. The functions test lpDTCon to
// keep to their own back end. A present that finds the device lost sets bDeviceLost, which holds
// until DDRestoreSurface clears it. Dialog mode is switched on before a dialog and off after it,
// as DDMesBox does.
DDFontHooks g_DDFontHooks;

int DDPresentD3D(unsigned fps, int debug, SurfaceDesc* debugSurface) {
  if (!lpDTCon || !lpDevice) return 1;
  if (!g_bVsync) {
    while (!PaceFrameD3D(fps, debug, debugSurface)) plat::SleepMs(1);
  }
  DDEndScene();
  if (lpDevice->Present() == plat::d3d::kErrDeviceLost) {
    lpDTCon->bDeviceLost = 1;
    if (!g_bWindowed) plat::MinimizeWindow(g_hWndDD);
    return 0;
  }
  return 1;
}

void DDWaitForVerticalBlank() {
  if (lpDD && !lpDTCon) lpDD->WaitForVerticalBlank();
}

void DDBltBackBufferToClient() {
  plat::dd::Surface* primary = DDSurfaceOf(&g_PrimarySD);
  plat::dd::Surface* back = DDSurfaceOf(&g_BackBuffer);
  if (!lpDTCon && primary && back) primary->Blt(&g_ClientRect, back, nullptr, plat::dd::kBltWait);
}

void DDFlipPrimary() {
  if (plat::dd::Surface* primary = DDSurfaceOf(&g_PrimarySD); primary && !lpDTCon) primary->Flip();
}

void DDCopyBackBufferToPrimary() {
  if (!lpDTCon) DDBlt(&g_PrimarySD, 0, 0, g_ScreenWidth, g_ScreenHeight, &g_BackBuffer, 0, 0, 0);
}

void DDPresentDD(int bBltPresent, unsigned targetFps) {
  if (lpDTCon || !lpDD) return;
  if (g_bWindowed) {
    // Waiting for the blank ties the loop to the monitor's refresh, so targets above 60 go without
    // it; full screen they copy instead of flipping.
    if (targetFps <= 60) DDWaitForVerticalBlank();
    DDBltBackBufferToClient();
  } else if (!bBltPresent && targetFps <= 60) {
    DDFlipPrimary();
  } else {
    DDCopyBackBufferToPrimary();
  }
}

int DDGetMonitorFrequency() {
  uint32_t hz = 0;
  if (!lpDD || lpDD->GetMonitorFrequency(&hz) != plat::dd::kOk) return 0;
  return int(hz);
}

int DDSetDialogMode(int on) {
  if (!on) RestartFpsWindow();
  if (g_bWindowed) return 1;
  if (lpDTCon && lpDevice) {
    if (on) {
      DDEndScene();
      if (lpDevice->SetDialogBoxMode(true) != plat::d3d::kOk) {
        DebugLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
        return 0;
      }
      DDShowCursor(true);
    } else {
      // The cursor is governed by a counter and hidden only below zero, so one call may not be
      // enough: from 1 it takes two, to 0 and then -1.
      while (DDShowCursor(false) >= 0) {}
      if (lpDevice->SetDialogBoxMode(false) != plat::d3d::kOk) return 0;
    }
  } else if (lpDD) {
    if (on) {
      if (lpDD->FlipToGDISurface() != plat::dd::kOk) return 0;
      DDShowCursor(true);
    } else {
      while (DDShowCursor(false) >= 0) {}
    }
  }
  return 1;
}

int DDMesBox(const char* text, const char* caption, unsigned type) {
  if (!DDSetDialogMode(1)) {
    DebugLogf("DDMesBox 失敗! %s, %s", text, caption);
    return 0;
  }
  plat::MessageBox(g_hWndDD, text, caption, type);
  DDSetDialogMode(0);
  return 1;
}
