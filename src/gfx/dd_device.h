// The graphics library's state and the start-up and release of its two back ends
// (Direct3D-like device, DirectDraw-like device). Every DD function branches on the active one.
#pragma once

#include <cstdint>

#include "gfx/dd_types.h"
#include "platform/message.h"

extern DTControl* lpDTCon;  // non-null exactly while the Direct3D back end is active
extern DDControl* lpDDCon;  // non-null exactly while the DirectDraw back end is active
extern int32_t g_bUseD3D;
extern plat::d3d::Direct3D* lpD3D;
extern plat::d3d::Device* lpDevice;
extern plat::dd::Device* lpDD;
extern plat::dd::Clipper* lpDDClipper;
extern plat::dd::Palette* lpDDPalette;
extern plat::Window* g_hWndDD;
extern int32_t g_ScreenWidth, g_ScreenHeight;
extern int32_t g_Bpp;
extern int32_t g_bWindowed;
extern int32_t g_bVsync;
extern int32_t g_nBackBufferCount;
extern int32_t g_nRefreshRate, g_bSetRefreshRate;
extern SurfaceDesc* g_lpSurfaceTable;
extern BitmapListRow* g_lpBitmapList;
extern int32_t g_nSurfaceCount;
extern int32_t g_bDDReady;
extern bool g_bDDInitOnce;
extern RGBFormat g_RGBFormat;      // textures (Direct3D) or the primary (DirectDraw above 8 bits)
extern RGBFormat g_BackRGBFormat;  // the 16-bit Direct3D back buffer
extern plat::Rect g_ClientRect;    // client area in screen coordinates (windowed DirectDraw)
extern int32_t g_DesktopBpp;
extern uint32_t g_TransmitKey;     // the transparent colour as a pixel value

// Static surfaces.
extern SurfaceDesc g_BackBuffer;     // every scene draws into it
extern SurfaceDesc g_VirBackBuffer;  // Direct3D: the default render target
extern SurfaceDesc g_WorkSD;         // Direct3D: a screen-size blank render target
extern SurfaceDesc g_PrimarySD;      // DirectDraw: the primary surface
extern SurfaceDesc g_DDWorkSD;       // DirectDraw: system-memory snapshot for the fades

bool DDInit(int bUseD3D, plat::Window* window, int width, int height, int bpp, int bVsync,
            int bWindowed, int nBackBuffers, int nRefreshRate, int bSetRefreshRate,
            SurfaceDesc* table, BitmapListRow* list, int count);
void DDRelease();
inline void DDUninit() { DDRelease(); }

int DDInitD3D(plat::Window* window, int width, int height, int bpp, int nBackBuffers);
DDERRCODE DDInitFullScreen(plat::Window* window, int width, int height, int bpp, int nBackBuffers);
DDERRCODE DDInitWindowed(plat::Window* window);
bool DDReportInitError(DDERRCODE code);

void DDGetPixelFormat(RGBFormat* format);
void DDRoundTextureSize(int* w, int* h);
int DDCheckTextureSize(int w, int h);
void DDSetRenderStates();

// The layout of one pixel format as the library's record.
RGBFormat DDFormatOf(plat::pix::Format f);
// The pixel format of the surfaces the active back end draws into (textures, DirectDraw surfaces).
plat::pix::Format DDSurfaceFormat();

// Display cursor counter (ShowCursor semantics): hidden while below 0.
int DDShowCursor(bool show);
int DDCursorCount();
