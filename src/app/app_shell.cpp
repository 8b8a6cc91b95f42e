#include "app/app_shell.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/app_services.h"
#include "app/scenes.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/system_report.h"
#include "editor/edit_scene.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/keys.h"
#include "stage/stage_hooks.h"

plat::Window* g_hWnd = nullptr;
plat::Window* g_hWndLive = nullptr;
int32_t g_AppActive = 0;

intptr_t WndProc(plat::Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case plat::kMsgDestroy:
      g_hWndLive = nullptr;
      plat::PostQuitMessage(0);
      return 0;
    case plat::kMsgMove:
      g_AppServices.SetClientRect(plat::GetClientRectOnScreen(wnd));
      return 0;
    case plat::kMsgPaint:
      return 0;
    case plat::kMsgClose:
      // A second close request (Escape held down) finds the window gone.
      if (!g_hWndLive) return 0;
      // Unsaved editor work is not lost to a slip of the hand: the user's close asks first.
      if (wParam == plat::kCloseByUser && !ConfirmEditorClose()) return 0;
      g_AppServices.StopLoader();
      plat::DestroyWindow(wnd);
      return 0;
    case plat::kMsgActivateApp:
      g_AppActive = static_cast<int32_t>(wParam);
      if (g_AppActive) RestartFpsWindow();
      return 0;
    case plat::kMsgKeyDown:
      if (wParam == plat::kVkEscape) plat::PostMessage(wnd, plat::kMsgClose, plat::kCloseByUser, 0);
      return 0;
    case plat::kMsgMciNotify:
      g_AppServices.MusicNotify(wnd, wParam, lParam);
      return 0;
    case kMsgQueryNewPalette:
      g_AppServices.RealizePalette();
      return 0;
    case kMsgPaletteChanged:
      if (wParam != reinterpret_cast<uintptr_t>(wnd)) g_AppServices.RealizePalette();
      return 0;
    case kMsgRestoreDevice:
      g_AppServices.RestoreSurface();
      return 0;
    default:
      return 0;
  }
}

namespace {

// Centred on the desktop, hidden until the start-up's display check shows it.
void CentreWindow(plat::Window* wnd) {
  const plat::Rect desk = plat::GetDesktopRect();
  const plat::Rect r = plat::GetClientRectOnScreen(wnd);
  plat::MoveWindow(wnd, (desk.right + r.left - r.right) / 2, (desk.bottom + r.top - r.bottom) / 2);
}

}  // namespace

bool FailStartup(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Failed steps used to end the program silently with status 0.
  Report("%s", line);
  ShowError(line);
  g_ExitStatus = 1;
  return false;
}

// Exit status: 0 after a normal close or a start-up the user cancelled, 1 after a failure.
int WinMain() {
  g_ExitStatus = 0;
  g_pfnPresentFrame = [] { g_SceneManager.Present(); };
  ShellTrace("SetLogFile");
  SetLogFile(0, "Zv_Game.txt");
  ShellTrace("CreateReport");
  if (!CreateReport("Report.txt")) {
    FailStartup("%s の書き込みに失敗！", "Report.txt");
    return 1;
  }
  Report("App : ver %s", kAppVersion);
  ShellTrace("ReportSystem");
  ReportSystem();
  ShellTrace("InstanceLock");
  if (!g_AppServices.AcquireInstanceLock()) {
    WriteErrorLine("既に起動しています");
    plat::MessageBox(nullptr, "既に起動しています", "二重起動", plat::kBoxOk);
    return 1;
  }
  ShellTrace("CreateWindow");
  g_hWnd = plat::CreateMainWindow("Game", 640, 480, WndProc);
  if (!g_hWnd) {
    FailStartup("%s", "ウインドウの作成に失敗しました");
    return 1;
  }
  g_hWndLive = g_hWnd;
  CentreWindow(g_hWnd);
  if (!InitApp(g_hWnd, kSwShowNormal)) {
    ShutdownApp(g_hWnd);
    return g_ExitStatus;
  }
  ShellTrace("MainLoop");
  for (;;) {
    plat::Msg msg;
    if (plat::PeekMessage(&msg, true)) {
      if (msg.message == plat::kMsgQuit) {
        ShutdownApp(g_hWnd);
        return msg.wParam != 0 ? static_cast<int>(msg.wParam) : g_ExitStatus;
      }
      plat::DispatchMessage(msg);
      continue;
    }
    if (!g_AppActive) {
      plat::WaitMessage();
      continue;
    }
    if (!g_SceneManager.Frame()) {
      // The surfaces could not be restored: the run ends as a failure.
      ShutdownApp(g_hWnd);
      return 1;
    }
    // Until the next message or the next frame's due time, in one wait (1 ms sleeps and the
    // limiter's 1 ms polls kept a still window at 15% of a core). A present that waits for the
    // vertical blank paces the frame by itself: a wait of 1 ms before it only woke the thread.
    const uint32_t due = MsUntilNextFrame(static_cast<unsigned>(g_TargetFps));
    if (due == 0 && g_AppServices.PresentPacesFrames && g_AppServices.PresentPacesFrames()) continue;
    plat::WaitMessageFor(std::max<uint32_t>(1, due));
  }
}
