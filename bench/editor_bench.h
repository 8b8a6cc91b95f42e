// What the editor benchmarks share: a temporary game directory over the generated content and the
// program started in a display mode with an editor scene of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_game_dir.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "editor/edit_scene.h"
#include "platform/file.h"
#include "platform/message.h"

namespace editor_bench {

struct Mode {
  const char* name;
  int d3d, bpp;
};

// A game directory under the system's temporary folder, named for the benchmark.
inline std::string MakeGameDir(const char* name) { return MakeBenchGameDir(name, false, nullptr).string(); }

// The program up to its main loop, then an editor scene on the stage the caller fills.
struct Program {
  EditScene* scene = nullptr;
  template <class Fill>
  bool Start(const Mode& m, Fill fill) {
    std::ofstream(plat::HostPath("System.ini"), std::ios::binary)
        << "Direct3D=" << m.d3d << "\r\nWindow=0\r\nBpp=" << m.bpp << "\r\nVSync=0\r\nReserved=0\r\nFPS=0\r\nGame=0\r\n";
    g_AppServices = DefaultAppServices();
    g_hWnd = g_hWndLive = plat::CreateMainWindow("Game", 640, 480, WndProc);
    if (!g_hWnd || !InitApp(g_hWnd, kSwShowNormal)) return false;
    fill();
    scene = new EditScene();
    scene->Start();
    return true;
  }
  ~Program() {
    delete scene;
    if (g_hWnd) ShutdownApp(g_hWnd);
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    g_hWnd = g_hWndLive = nullptr;
    plat::Msg msg;
    while (plat::PeekMessage(&msg, true)) {
    }
  }
};

}  // namespace editor_bench
