// The fuzz targets run without a window, graphics or frame: the stage code's seam to them does nothing.
#include "stage/stage_hooks.h"

void RequestMainWindowClose() {}
StageLoaderScreen DefaultStageLoaderScreen() { return {}; }
void SetStageLoaderScreen(const StageLoaderScreen&) {}
const StageLoaderScreen& GetStageLoaderScreen() {
  static const StageLoaderScreen none;
  return none;
}
bool BuildBackgroundSurface(const char*) { return true; }
