/*
 * Connects the stage code to the graphics device and the main window. The loader takes its screen
 * callbacks from here, and a background picture always goes into one reserved row, whose number
 * indexes both the bitmap list and the surface table. The callbacks are plain shared state that
 * tests can swap.
 */
#include "stage/stage_hooks.h"

#include <cstdio>

#include "base/diagnostics.h"
#include "base/settings.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_surface.h"
#include "stage/stage_model.h"

namespace {

constexpr int kBackgroundRow = 30;
constexpr int kWindowRow = 27;
constexpr int kFont32Row = 2;

void DrawLoadingScreen() {
  DDFillSurface(&g_BackBuffer, 16);
  DDDrawFramedText(&g_BackBuffer, 208, 224, 224, 32, &g_SurfaceTable[kWindowRow], 1, 31, &g_SurfaceTable[kFont32Row],
                   32, 32, "^ﾛｰﾄﾞ@ﾁｭｳ", 0);
}

void PresentFrame() {
  if (g_pfnPresentFrame) g_pfnPresentFrame();
}

StageLoaderScreen s_loaderScreen = DefaultStageLoaderScreen();

}  // namespace

void (*g_pfnPresentFrame)() = nullptr;

void RequestMainWindowClose() { PostFatalClose(plat::MainWindow()); }

StageLoaderScreen DefaultStageLoaderScreen() {
  StageLoaderScreen s;
  s.drawLoading = DrawLoadingScreen;
  // Stores the wrapper and not the pointer's present value, so a g_pfnPresentFrame set later still
  // takes effect. While it is null, presenting does nothing.
  s.present = PresentFrame;
  return s;
}
void SetStageLoaderScreen(const StageLoaderScreen& screen) { s_loaderScreen = screen; }
const StageLoaderScreen& GetStageLoaderScreen() { return s_loaderScreen; }

// Row 30 of the bitmap list takes the path; the surface is made with that row's parameters.
bool BuildBackgroundSurface(const char* path) {
  BitmapListRow& row = g_BitmapList[kBackgroundRow];
  // A path longer than the name field is cut and still ends in NUL; the create call below reads
  // this copy.
  std::snprintf(row.szFileName, sizeof row.szFileName, "%s", path);
  SurfaceDesc* sd = &g_SurfaceTable[kBackgroundRow];
  DDReleaseSurface(sd);
  int r = DDCreateSurfaceFromFile(sd, row.szFileName, row.bColorKey, g_ScreenBpp, row.bSystemMemory, row.memType,
                                  row.bAlias, row.palMapFlag, row.nMirrorWidth, row.nMirrorHeight, 0);
  return DDReportSurfaceError(r);
}
