// The program up to its main loop in the window of a game benchmark, and its shutdown.
#pragma once

#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "platform/message.h"

struct GameProgram {
  bool Start() {
    g_AppServices = DefaultAppServices();
    g_hWnd = g_hWndLive = plat::CreateMainWindow("Game", 640, 480, WndProc);
    return g_hWnd && InitApp(g_hWnd, kSwShowNormal);
  }
  ~GameProgram() {
    g_SceneManager.DestroyAll();
    if (g_hWnd) ShutdownApp(g_hWnd);
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    g_hWnd = g_hWndLive = nullptr;
    plat::Msg msg;
    while (plat::PeekMessage(&msg, true)) {
    }
  }
};
