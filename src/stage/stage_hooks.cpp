#include "stage/stage_hooks.h"

namespace {
StageLoaderScreen g_loaderScreen;
}  // namespace

void RequestMainWindowClose() { plat::PostMessage(plat::MainWindow(), plat::kMsgClose, 0, 0); }

void SetStageLoaderScreen(const StageLoaderScreen& screen) { g_loaderScreen = screen; }
const StageLoaderScreen& GetStageLoaderScreen() { return g_loaderScreen; }
