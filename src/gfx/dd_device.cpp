// Library state, DDInit and DDRelease, and the DirectDraw set-ups (full screen and windowed).
#include "gfx/dd_device.h"

#include <cstring>

#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/dialog.h"
#include "platform/gdi/dc.h"

// Which of the two back ends is in use is decided by this pointer: blits, clipping and
// DDSurfaceFormat take the Direct3D way when it is not null, whatever g_bUseD3D holds.
DTControl* lpDTCon = nullptr;
DDControl* lpDDCon = nullptr;
int32_t g_bUseD3D = 0;
plat::d3d::Direct3D* lpD3D = nullptr;
plat::d3d::Device* lpDevice = nullptr;
plat::dd::Device* lpDD = nullptr;
plat::dd::Clipper* lpDDClipper = nullptr;
plat::dd::Palette* lpDDPalette = nullptr;
plat::Window* g_hWndDD = nullptr;
int32_t g_ScreenWidth = 0, g_ScreenHeight = 0;
int32_t g_Bpp = 0;
int32_t g_bWindowed = 0;
int32_t g_bVsync = 0;
int32_t g_nBackBufferCount = 0;
int32_t g_nRefreshRate = 0, g_bSetRefreshRate = 0;
// The table belongs to the caller. DDInit keeps only the pointer and the count, and DDRelease
// walks the table, so it must outlive the library's use of it.
SurfaceDesc* g_lpSurfaceTable = nullptr;
BitmapListRow* g_lpBitmapList = nullptr;
int32_t g_nSurfaceCount = 0;
int32_t g_bDDReady = 0;
// Stays true after DDRelease, unlike g_bDDReady, so each later DirectDraw set-up releases first.
bool g_bDDInitOnce = false;
RGBFormat g_RGBFormat;
RGBFormat g_BackRGBFormat;
plat::Rect g_ClientRect;
int32_t g_DesktopBpp = 0;
uint32_t g_TransmitKey = 0;

SurfaceDesc g_BackBuffer;
SurfaceDesc g_VirBackBuffer;
SurfaceDesc g_WorkSD;
SurfaceDesc g_PrimarySD;
SurfaceDesc g_DDWorkSD;

namespace {

// The cursor is shown while this is 0 or more, so it starts out shown.
int s_cursorCount = 0;

// Indexed by DDERRCODE: the order must match the enumeration, with SETCLIPPER_ERR last. A new code
// needs its name here and a new upper bound in DDReportInitError.
constexpr const char* kInitErrorNames[] = {
    "",
    "CREATEEX_ERR",
    "SETCOOPLEVEL_ERR",
    "SETDISPLAYMODE_ERR",
    "CREATESURFACE_ERR",
    "GETATTACHEDSURFACE_ERR",
    "CREATEPALETTE_ERR",
    "SETPALETTE_ERR",
    "LOADIMAGE_ERR",
    "SETCOLORKEY_ERR",
    "CLIPPER_ERR",
    "SETHWND_ERR",
    "SETCLIPPER_ERR",
};

void SetSize(SurfaceDesc* sd, int w, int h, int systemMemory) {
  sd->nWidth = sd->nTexWidth = w;
  sd->nHeight = sd->nTexHeight = h;
  sd->bSystemMemory = systemMemory;
}

void HideCursor() {
  // Repeats until the count is below zero, however many shows came before: a count of 2 takes
  // three calls.
  while (DDShowCursor(false) >= 0) {}
}
void ShowCursorUntilShown() {
  while (DDShowCursor(true) < 0) {}
}

// Makes the palette; at 8 bits the primary takes it, deeper screens have their pixel format read.
DDERRCODE SetUpScreenPalette(const PALETTEENTRY (&entries)[256], int bpp) {
  // The palette is made at every depth, though only an 8-bit primary has it attached.
  if (lpDD->CreatePalette(entries, &lpDDPalette) != plat::dd::kOk) {
    Report("CreatePalette Err");
    return CREATEPALETTE_ERR;
  }
  if (bpp > 8) {
    DDGetPixelFormat(&g_RGBFormat);
  } else if (g_PrimarySD.lpDDS->lpSurface->SetPalette(lpDDPalette) != plat::dd::kOk) {
    Report("SetPalette Err");
    return SETPALETTE_ERR;
  }
  return DDERR_NONE;
}

// Frees the library's records at program exit when no release ran.
struct ExitRelease {
  // Deletes only the two control records and releases no device or surface. DDRelease sets lpDDCon
  // to null, and deleting a null pointer does nothing, so running after a release is harmless.
  ~ExitRelease() {
    delete lpDTCon;
    lpDTCon = nullptr;
    delete lpDDCon;
    lpDDCon = nullptr;
  }
} s_exitRelease;

}  // namespace

// Counts like the Windows ShowCursor, but calls the platform only when the count crosses between
// -1 and 0. From 0, two hides give -1 and -2 with one platform call, and two shows are then needed
// to bring the cursor back.
int DDShowCursor(bool show) {
  const bool wasShown = s_cursorCount >= 0;
  s_cursorCount += show ? 1 : -1;
  const bool shown = s_cursorCount >= 0;
  if (shown != wasShown) plat::ShowCursor(shown);
  return s_cursorCount;
}

int DDCursorCount() { return s_cursorCount; }

RGBFormat DDFormatOf(plat::pix::Format f) {
  const plat::pix::Layout l = plat::pix::LayoutOf(f);
  return RGBFormat{l.shiftR, l.shiftG, l.shiftB, l.shiftA, l.maxR, l.maxG, l.maxB, l.maxA};
}

// The format for new surfaces: the Direct3D texture format first, then that of the DirectDraw
// display, and a 32-bit default while neither exists.
plat::pix::Format DDSurfaceFormat() {
  if (lpDTCon) return lpDTCon->fmtTexture;
  if (lpDD) return lpDD->DisplayFormat();
  return plat::pix::Format::X8R8G8B8;
}

bool DDInit(int bUseD3D, plat::Window* window, int width, int height, int bpp, int bVsync,
            int bWindowed, int nBackBuffers, int nRefreshRate, int bSetRefreshRate,
            SurfaceDesc* table, BitmapListRow* list, int count) {
  // The settings are stored before any set-up runs, because the set-ups read some of them from the
  // globals, such as the refresh rate in DDInitFullScreen.
  g_bUseD3D = bUseD3D;
  g_hWndDD = window;
  g_ScreenWidth = width;
  g_ScreenHeight = height;
  g_Bpp = bpp;
  g_bVsync = bVsync;
  g_bWindowed = bWindowed;
  g_nBackBufferCount = nBackBuffers;
  g_nRefreshRate = nRefreshRate;
  g_bSetRefreshRate = bSetRefreshRate;
  g_lpSurfaceTable = table;
  g_lpBitmapList = list;
  g_nSurfaceCount = count;

  if (bUseD3D) {
    if (!DDInitD3D(window, width, height, bpp, nBackBuffers)) return false;
  } else {
    DDERRCODE code;
    if (!bWindowed) {
      // The release has to come before the new DDControl is made, since DDRelease deletes lpDDCon.
      if (g_bDDInitOnce) DDRelease();
      lpDDCon = new DDControl;
      code = DDInitFullScreen(window, width, height, bpp, nBackBuffers);
    } else {
      // The display mode is restored through the old device, so this must precede DDRelease, which
      // sets lpDD to null.
      if (lpDD) lpDD->RestoreDisplayMode();
      if (g_bDDInitOnce) DDRelease();
      lpDDCon = new DDControl;
      code = DDInitWindowed(window);
    }
    if (!DDReportInitError(code)) return false;
  }
  g_bDDReady = 1;
  g_bDDInitOnce = true;
  // Message boxes go through the dialog mode while the picture is full screen.
  g_pfnFullScreenMesBox = g_bWindowed ? nullptr : &DDMesBox;
  // Reads lpDTCon at each call, so the answer follows later changes of back end.
  g_pfnIsDirect3D = [] { return lpDTCon ? 1 : 0; };
  return true;
}

bool DDReportInitError(DDERRCODE code) {
  if (code == DDERR_NONE) return true;
  if (code > 0 && code <= SETCLIPPER_ERR) DebugLog(kInitErrorNames[code]);
  return false;
}

// Each step needs the one before: DirectDraw changes the display mode only for a window with
// exclusive access, and the surfaces are made in the new mode. On an error it returns at once and
// leaves what it has made in the globals, where DDRelease finds it.
DDERRCODE DDInitFullScreen(plat::Window* window, int width, int height, int bpp, int nBackBuffers) {
  SetSize(&g_PrimarySD, width, height, 0);
  SetSize(&g_BackBuffer, width, height, 0);
  SetSize(&g_DDWorkSD, width, height, 1);

  if (plat::dd::CreateDevice(&lpDD) != plat::dd::kOk) {
    Report("DirectDrawCreateEx Err");
    return CREATEEX_ERR;
  }
  if (lpDD->SetCooperativeLevel(window, plat::dd::CoopLevel::ExclusiveFullScreen) != plat::dd::kOk) {
    Report("SetCooperativeLevel Err");
    return SETCOOPLEVEL_ERR;
  }
  int32_t hr;
  if (g_bSetRefreshRate) {
    hr = lpDD->SetDisplayMode(width, height, bpp, g_nRefreshRate);
    // A refused refresh rate is no error: the mode is tried again with 0, which leaves the rate to
    // the driver.
    if (hr != plat::dd::kOk) hr = lpDD->SetDisplayMode(width, height, bpp, 0);
  } else {
    hr = lpDD->SetDisplayMode(width, height, bpp, 0);
  }
  if (hr != plat::dd::kOk) {
    Report("SetDisplayMode Err");
    return SETDISPLAYMODE_ERR;
  }
  // The record must exist first, because CreatePrimary writes the surface pointer into it.
  DDAllocSurfaceRecord(&g_PrimarySD);
  // Any count other than 1 gives two back buffers, so 0 or 5 also means 2.
  if (lpDD->CreatePrimary(nBackBuffers == 1 ? 1 : 2, &g_PrimarySD.lpDDS->lpSurface) != plat::dd::kOk) {
    Report("Primary CreateSurface Err");
    return CREATESURFACE_ERR;
  }
  DDAllocSurfaceRecord(&g_BackBuffer);
  // The back buffer is part of the primary's flip chain, so it is fetched from there and not
  // created.
  if (g_PrimarySD.lpDDS->lpSurface->GetAttachedBackBuffer(&g_BackBuffer.lpDDS->lpSurface) != plat::dd::kOk) {
    Report("GetAttachedSurface Err");
    return GETATTACHEDSURFACE_ERR;
  }
  if (!DDCreateSurface(&g_DDWorkSD, width, height, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0))
    return CREATESURFACE_ERR;

  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(i), uint8_t(i), 0, PC_RESERVED};
  entries[0].b = 255;
  if (DDERRCODE code = SetUpScreenPalette(entries, bpp); code != DDERR_NONE) return code;
  // Comes last, so a set-up that failed has not hidden the cursor.
  HideCursor();
  return DDERR_NONE;
}

// Takes its size from the window's client area and not from the size given to DDInit. The primary
// has no back buffers here, so g_BackBuffer is a separate surface.
DDERRCODE DDInitWindowed(plat::Window* window) {
  g_ClientRect = plat::GetClientRectOnScreen(window);
  const int width = g_ClientRect.right - g_ClientRect.left;
  const int height = g_ClientRect.bottom - g_ClientRect.top;
  SetSize(&g_PrimarySD, width, height, 0);
  SetSize(&g_BackBuffer, width, height, 0);
  SetSize(&g_DDWorkSD, width, height, 1);
  g_DesktopBpp = plat::gdi::DesktopBpp();

  if (plat::dd::CreateDevice(&lpDD) != plat::dd::kOk) {
    Report("DirectDrawCreateEx Err");
    return CREATEEX_ERR;
  }
  if (lpDD->SetCooperativeLevel(window, plat::dd::CoopLevel::Normal) != plat::dd::kOk) {
    Report("SetCooperativeLevel Err");
    return SETCOOPLEVEL_ERR;
  }
  DDAllocSurfaceRecord(&g_PrimarySD);
  if (lpDD->CreatePrimary(0, &g_PrimarySD.lpDDS->lpSurface) != plat::dd::kOk) {
    Report("Primary CreateSurface Err");
    return CREATESURFACE_ERR;
  }
  if (!DDCreateSurface(&g_BackBuffer, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0))
    return CREATESURFACE_ERR;
  if (!DDCreateSurface(&g_DDWorkSD, width, height, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0))
    return CREATESURFACE_ERR;

  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) {
    // Windows keeps the first and last ten colours for itself. For PC_EXPLICIT the low word of an
    // entry is a hardware palette index, so the first byte holds i and the second must be 0: entry
    // 250 means hardware colour 250.
    const bool system = i < 10 || i > 245;
    entries[i] = {uint8_t(i), uint8_t(system ? 0 : i), 0, system ? PC_EXPLICIT : PC_RESERVED};
  }
  // The desktop's depth decides here, since a window does not change the display mode.
  if (DDERRCODE code = SetUpScreenPalette(entries, g_DesktopBpp); code != DDERR_NONE) return code;
  if (lpDD->CreateClipper(&lpDDClipper) != plat::dd::kOk) {
    Report("CreateClipper Err");
    return CLIPPER_ERR;
  }
  // Tied to the window, the clipper keeps blits to the primary within its visible part.
  if (lpDDClipper->SetWindow(window) != plat::dd::kOk) {
    Report("SetHWnd Err");
    return SETHWND_ERR;
  }
  if (g_PrimarySD.lpDDS->lpSurface->SetClipper(lpDDClipper) != plat::dd::kOk) {
    Report("SetClipper Err");
    return SETCLIPPER_ERR;
  }
  ShowCursorUntilShown();
  return DDERR_NONE;
}

// Leaves the format as it was when there is no primary or it reports no bit count. The alpha
// fields are not written.
void DDGetPixelFormat(RGBFormat* format) {
  if (!lpDD || !g_PrimarySD.lpDDS || !g_PrimarySD.lpDDS->lpSurface) return;
  plat::dd::PixelFormatInfo pf;
  g_PrimarySD.lpDDS->lpSurface->GetPixelFormat(&pf);
  if (pf.bitCount == 0) return;
  auto field = [&](uint32_t mask, int32_t* shift, int32_t* max) {
    // The shift is the position of the lowest set bit and the maximum is the mask moved down by
    // it: 0x07E0 gives 5 and 63. An empty mask at 32 bits ends with s = 32, and the test below
    // avoids a shift by 32, which is undefined.
    int s = 0;
    while (s < int(pf.bitCount) && !((mask >> s) & 1)) ++s;
    *shift = s;
    *max = s < 32 ? int32_t(mask >> s) : 0;
  };
  field(pf.rMask, &format->nRShift, &format->nRMax);
  field(pf.gMask, &format->nGShift, &format->nGMax);
  field(pf.bMask, &format->nBShift, &format->nBMax);
}

// Everything made from the device goes before the device itself. Can be called again, or with
// Direct3D in use: with lpDD null the DirectDraw part is skipped.
void DDRelease() {
  if (lpDD) {
    for (int i = 0; i < g_nSurfaceCount; ++i) DDReleaseSurface(&g_lpSurfaceTable[i]);
    plat::SafeRelease(lpDDClipper);
    plat::SafeRelease(lpDDPalette);
    DDReleaseSurface(&g_BackBuffer);
    DDReleaseSurface(&g_PrimarySD);
    DDReleaseSurface(&g_DDWorkSD);
    // Release returns the references that remain, so a number above 0 means that something still
    // holds the device.
    const uint32_t left = lpDD->Release();
    lpDD = nullptr;
    if (left > 0) plat::MessageBox(nullptr, "解放漏れがあります", "DirectDraw", plat::kBoxIconError);
  }
  delete lpDDCon;
  lpDDCon = nullptr;
  DDReleaseD3D();
  g_bDDReady = 0;
  g_pfnFullScreenMesBox = nullptr;
}
