#include "stage/stage_hooks.h"

#include <atomic>

namespace {
std::atomic<plat::Window*> g_mainWindow{nullptr};
StageLoaderScreen g_loaderScreen;
}  // namespace

void SetStageMainWindow(plat::Window* wnd) { g_mainWindow.store(wnd); }

void RequestMainWindowClose() {
  if (plat::Window* wnd = g_mainWindow.load()) plat::PostMessage(wnd, plat::kMsgClose, 0, 0);
}

void SetStageLoaderScreen(const StageLoaderScreen& screen) { g_loaderScreen = screen; }
const StageLoaderScreen& GetStageLoaderScreen() { return g_loaderScreen; }
