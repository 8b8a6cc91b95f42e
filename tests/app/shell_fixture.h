// A game directory of its own, the fake subsystems, a trace of the shell's steps and fresh globals.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/settings.h"
#include "fake_services.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"
#include "platform/modal.h"
#include "platform/sysinfo.h"
#include "support/temp_dir.h"

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    g_ShellTrace = &trace;
    SetDefaultSettings(&g_Settings);
    SetDefaultBootConfig(&g_BootConfig);
    SetDefaultConstruction(&g_Construction);
    // The shell's frames run no scene: the scenes have tests of their own.
    g_CurrentScene = -1;
    g_NextScene = g_PrevScene = 0;
    g_hWnd = g_hWndLive = nullptr;
    g_AppActive = g_Windowed = g_ScreenBpp = g_BltPresent = 0;
    g_TargetFps = 60;
    ResetFrameTiming();
    plat::SystemInfo facts;
    facts.osName = "Linux 6.1.0-test";
    facts.cpuVendor = "GenuineTest";
    facts.cpuBrand = "Test CPU @ 3.00GHz";
    facts.cpuMhz = 2999;
    facts.totalPhys = 8ull << 30;
    facts.availPhys = 3ull << 30;
    facts.totalVirtual = 10ull << 30;
    facts.availVirtual = 5ull << 30;
    facts.diskFree = 1ull << 30;
    plat::InjectSystemInfo(facts);
  }
  ~ShellTest() override {
    g_ShellTrace = nullptr;
    plat::ClearInjectedSystemInfo();
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    g_hWnd = g_hWndLive = nullptr;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
    }
    g_SceneManager.DestroyAll();
  }

  // System.ini with the seven values in order.
  void WriteIni(int d3d, int window, int bpp, int vsync, int fps = 0) {
    dir.Write("System.ini", "Direct3D=" + std::to_string(d3d) + "\r\nWindow=" + std::to_string(window) +
                                "\r\nBpp=" + std::to_string(bpp) + "\r\nVsync=" + std::to_string(vsync) +
                                "\r\nFifth=0\r\nFPS=" + std::to_string(fps) + "\r\nSwitch=0\r\n");
  }
  static std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
  }
  void WriteBoot(int useD3D, int hide) { dir.Write("user_data/Boot.dat", Le32(useD3D) + Le32(hide)); }
  void WriteConstruction(std::vector<int32_t> fields) {
    std::string s("411\0", 4);
    for (int32_t v : fields) s += Le32(v);
    dir.Write("user_data/Construction.cnstxk", s);
  }
  // The window and report WinMain would have made before InitApp.
  void MakeWindow() {
    ASSERT_TRUE(CreateReport("Report.txt"));
    g_hWnd = g_hWndLive = plat::CreateMainWindow("Game", 640, 480, WndProc);
    ASSERT_NE(g_hWnd, nullptr);
  }
  // The steps after the given one, up to the end of the trace.
  std::vector<std::string> TraceFrom(const std::string& step) const {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i] == step) return std::vector<std::string>(trace.begin() + i, trace.end());
    return {};
  }
  static std::vector<std::string> ShutdownSteps() {
    return {"timeEndPeriod", "ReleaseGameData", "DS_Release", "CloseMusic",
            "DisableMusic",  "DestroyAll",      "DestroyFont", "DDRelease"};
  }

  TempDir dir;
  FakeServicesScope fakes;
  std::vector<std::string> trace;
};
