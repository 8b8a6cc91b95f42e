/*
 * Starts and frees what the two menu scenes draw with, and steps their fades one frame per call. A
 * scene passes the same id list to start and release, because each id is also the g_SurfaceTable
 * row that is released.
 */
#include "frontend/front_scene.h"

#include "audio_input/music.h"
#include "audio_input/pad.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"

namespace {
constexpr int kAccessoryRow = 26;
constexpr double kFadeStep = 6.0;
}  // namespace

void StartFrontScene(const int32_t* bitmapIds, int count) {
  PlayTune(&g_Music, 0, TUNE_TITLE, g_TuneTable[TUNE_TITLE].lpszFile, g_TuneTable[TUNE_TITLE].nLoopFrom, 0);
  if (!DDCreateSurfaceFromBitmapList(g_SurfaceTable, bitmapIds, count)) throw "DDCreateSurfaceFromBitmapList Error";
}

void ReleaseFrontScene(const int32_t* bitmapIds, int count) {
  for (int i = 0; i < count; ++i) DDReleaseSurface(&g_SurfaceTable[bitmapIds[i]]);
}

bool FadeInFrame() { return DDFadeIn(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false); }
bool FadeOutFrame() { return DDFadeOut(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false); }

void DrawMenuCursor() {
  // Draws from row 26, so a scene must have 26 in its id list.
  DDBlt(&g_BackBuffer, g_MenuCursor.nX, g_MenuCursor.nY, 32, 32, &g_SurfaceTable[kAccessoryRow], 0, 0, 1);
}
