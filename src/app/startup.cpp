// InitApp and ShutdownApp: every subsystem up and down, in a fixed order.
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "app/startup_dialog.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/settings.h"
#include "base/system_report.h"
#include "gfx/dd_surface.h"
#include "platform/gdi/dc.h"

namespace {

constexpr const char* kTextureErrorText =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
    "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";

bool IsHighColour(int bpp) { return bpp == 16 || bpp == 32; }

// The file of the first sound group that has no buffers: the one whose load failed.
const char* FailedWaveFile() {
  // Groups and table share their index, so the first null lpBuffers leads to its file name. If no
  // group is empty, the first file is returned, so the caller's message still gets a name.
  for (int i = 0; i < kSoundGroups; ++i)
    if (!g_SoundGroups[i].lpBuffers) return g_WaveTable[i].lpszFile;
  return g_WaveTable[0].lpszFile;
}

// Drawing back end from the first value of System.ini (2 or more: Boot.dat and the start-up dialog).
// False when the dialog's quit button was pressed.
bool ChooseBackEnd() {
  Settings& s = g_Settings;
  // Values of 2 or more hand the choice to Boot.dat; any other nonzero value becomes 1. The later
  // steps can therefore count on 0 or 1.
  if (s.nDirect3D >= 2) {
    ShellTrace("ReadBootConfig");
    ReadBootConfig(&g_BootConfig);
    if (!g_BootConfig.nHideDialog) {
      ShellTrace("StartupDialog");
      // Only 0 cancels the start. The -1 of a dialog that could not be shown goes on with what is
      // in g_BootConfig.
      if (RunStartupDialog(g_hWndLive) == 0) return false;
    }
    // Read after the dialog, because the dialog returns its choice through g_BootConfig.
    s.nDirect3D = g_BootConfig.nUseD3D == 1 ? 1 : 0;
  } else if (s.nDirect3D != 0) {
    s.nDirect3D = 1;
  }
  return true;
}

// Vertical synchronisation and colour depth, resolved in place. Returns the desktop's depth (windowed only).
int ResolveDisplayMode() {
  Settings& s = g_Settings;
  const bool d3d = s.nDirect3D != 0;
  const bool windowed = s.nWindow != 0;
  // The depth the graphics library also sees for the desktop.
  const int desktop = windowed ? plat::gdi::DesktopBpp() : 0;
  // An nVsync of 2 or more means automatic: 1 for Direct3D, and for full-screen DirectDraw 0 from
  // system version 6.0 on and 1 below it. Windowed DirectDraw ends at 0 whatever was set.
  if (d3d) {
    if (s.nVsync >= 2) s.nVsync = 1;
  } else if (windowed) {
    s.nVsync = 0;
  } else if (s.nVsync >= 2) {
    s.nVsync = IsOsVersionAtLeast(6, 0) ? 0 : 1;
  }
  s.nVsync = s.nVsync != 0 ? 1 : 0;
  // A depth of 0 is filled in: the desktop's in a window, otherwise 32 for Direct3D and 8 for
  // DirectDraw. A depth that was set is kept and judged later by CheckDisplayMode.
  if (s.nBpp == 0) s.nBpp = windowed ? desktop : (d3d ? 32 : 8);
  g_Windowed = windowed ? 1 : 0;
  g_ScreenBpp = s.nBpp;
  return desktop;
}

bool CheckDisplayMode(plat::Window* window, int desktop) {
  const bool d3d = g_Settings.nDirect3D != 0;
  const bool windowed = g_Windowed != 0;
  const int bpp = g_ScreenBpp;
  bool ok;
  // Only full-screen DirectDraw accepts 8 bits; the other modes need 16 or 32, and a window must
  // match the desktop too. A 16-bit window on a 32-bit desktop gets the message about matching the
  // screen colours, an 8-bit window the general one.
  if (d3d) ok = IsHighColour(bpp) && (!windowed || bpp == desktop);
  else if (!windowed) ok = bpp == 8 || IsHighColour(bpp);
  else ok = IsHighColour(bpp) && bpp == desktop;
  if (!ok) {
    if (windowed && IsHighColour(bpp))
      return FailStartup("%s", "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！");
    return FailStartup("%s", "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！");
  }
  ShellTrace("ShowWindow");
  // The window appears only after the mode has been accepted, so a refused mode never shows it
  // from here.
  plat::ShowWindow(window, true);
  return true;
}

bool StartGraphics(plat::Window* window) {
  const AppServices& svc = g_AppServices;
  DDInitArgs args;
  args.useD3D = g_Settings.nDirect3D != 0;
  args.window = g_hWndLive;
  args.bpp = g_ScreenBpp;
  args.vsync = g_Settings.nVsync != 0;
  args.windowed = g_Windowed != 0;
  // The refresh rate is set only along with vertical synchronisation.
  args.setRefreshRate = args.vsync;
  ShellTrace(args.useD3D ? "DDInit(D3D)" : "DDInit(DD)");
  if (svc.DDInit(args)) return true;
  if (!args.useD3D) {
    DebugLog("DDInit失敗");
    return false;
  }
  // One fallback to DirectDraw with the same window mode and depth.
  ShellTrace("DDRelease");
  // What the failed Direct3D attempt set up is released before the second DDInit. The retry reuses
  // args with only useD3D changed, and there is no third attempt.
  svc.DDRelease();
  g_Settings.nDirect3D = 0;
  ShellTrace("ShowWindow");
  plat::ShowWindow(window, true);
  args.useD3D = false;
  ShellTrace("DDInit(DD)");
  if (svc.DDInit(args)) return true;
  DebugLog("DDInit失敗");
  return false;
}

}  // namespace

bool InitApp(plat::Window* window, int) {
  const AppServices& svc = g_AppServices;
  ShellTrace("timeBeginPeriod");  // the host's clock is fine enough already
  ShellTrace("ReadSystemIni");
  // An unreadable System.ini does not stop the start: the error is shown and the defaults take its
  // place, so the steps below have settings either way.
  if (!ReadSystemIni(kSystemIniPath, &g_Settings)) {
    ReportError("%s", "System.ini の読み込みに失敗しました！");
    SetDefaultSettings(&g_Settings);
  }
  if (!ChooseBackEnd()) return false;
  // The back end must be settled first, since vertical synchronisation and the default depth
  // depend on it. The check then needs the resolved depth and the desktop's.
  const int desktop = ResolveDisplayMode();
  if (!CheckDisplayMode(window, desktop)) return false;
  if (!StartGraphics(window)) return FailStartup("%s", "画面の初期化に失敗しました");
  // Read only now, because StartGraphics clears nDirect3D when it falls back to DirectDraw; an
  // earlier copy would run the Direct3D steps on the wrong back end.
  const bool d3d = g_Settings.nDirect3D != 0;
  if (d3d) {
    ShellTrace("SetTextureErrorText");
    svc.SetTextureErrorText(kTextureErrorText);
    ShellTrace("LinkSurfaceAliases");
    svc.LinkSurfaceAliases();
  }
  ShellTrace("ReportDisplay");
  ReportDisplay(1, svc.QueryDisplay());
  DebugLog("DDInit成功");
  ShellTrace("LoadBasePalette");
  if (!svc.LoadBasePalette(g_Windowed != 0)) {
    DebugLog("DDLoadPaletteFromFile失敗");
    return FailStartup("%s の読み込みに失敗！", g_BitmapList[0].szFileName);
  }
  ShellTrace("SetTransmit");
  if (!svc.SetTransmitFromRow0()) {
    DebugLog("DDSetTransmit失敗");
    return FailStartup("%s の読み込みに失敗！", g_BitmapList[0].szFileName);
  }
  DebugLog("1");
  if (!d3d) {
    ShellTrace("BltPresent");
    // Flipping (0) needs full screen, vertical synchronisation and a monitor at exactly 60 Hz. At
    // 75 Hz, for example, g_BltPresent becomes 1 and the picture is copied.
    if (g_Windowed) g_BltPresent = 1;
    else g_BltPresent = (g_Settings.nVsync == 0 || svc.MonitorFrequency() != 60) ? 1 : 0;
  }
  ShellTrace("CreateFpsDigits");
  if (!svc.CreateFpsDigits()) {
    g_ExitStatus = 1;  // the graphics library has shown its box
    return false;
  }
  ShellTrace("CreateFonts");
  if (!svc.CreateFonts(d3d)) return FailStartup("%s", "フォントの初期化に失敗しました");
  ShellTrace("DS_Init");
  if (!svc.DSInit(window)) {
    DebugLogString("DS_Init失敗！");
    return FailStartup("%s", "サウンドの初期化に失敗しました");
  }
  ShellTrace("DSCreateBufferGroup");
  if (!svc.DSCreateBufferGroup()) {
    DebugLogString("DSCreateBufferGroup失敗！");
    return FailStartup("%s の読み込みに失敗！", FailedWaveFile());
  }
  ShellTrace("ReadConstruction");
  if (!ReadConstruction(kConstructionPath, &g_Construction)) SetDefaultConstruction(&g_Construction);
  // The construction file's nFrameRate counts only with nFixedFps set; otherwise the target is 60.
  g_TargetFps = g_Construction.nFixedFps ? g_Construction.nFrameRate : 60;
  if (g_Construction.nMusic) {
    ShellTrace("EnableMusic");
    // Music is enabled before the resize, because the player's ResizeSound reports success without
    // making slots while it is disabled.
    svc.EnableMusic();
    ShellTrace("ResizeSound");
    if (!svc.ResizeSound(1)) {
      DebugLog("ResizeSound失敗！");
      return FailStartup("%s", "音楽の初期化に失敗しました");
    }
    svc.SetNoTune();
  }
  ShellTrace("ReadRecords");
  svc.ReadRecords();
  // The openings follow ReadRecords so that they are applied on top of the records just read.
  if (g_Construction.nAllWorldsOpen) svc.OpenAllWorlds(g_Construction.nWorldCount);
  if (g_Construction.nAllHellOpen) svc.OpenAllHellStages(g_Construction.nHellCount);
  ShellTrace("SetDefaultPadButtons");
  svc.SetDefaultPadButtons();
  ShellTrace("ReadKeyConfig");
  svc.ReadKeyConfig();
  return true;
}

void ShutdownApp(plat::Window*) {
  const AppServices& svc = g_AppServices;
  // The glyph count is asked for while the back end is still up. A negative count writes no line.
  if (svc.BackendActive()) {
    int glyphs = svc.Font16GlyphCount();
    if (glyphs >= 0) Report("Font16 : %d", glyphs);
  }
  ShellTrace("timeEndPeriod");
  ShellTrace("ReleaseGameData");
  svc.ReleaseGameData();
  ShellTrace("DS_Release");
  svc.DSRelease();
  ShellTrace("CloseMusic");
  // The slots are closed before the player is disabled, as its CloseMusic returns at once when
  // bEnabled is 0.
  svc.CloseMusic();
  ShellTrace("DisableMusic");
  svc.DisableMusic();
  ShellTrace("DestroyAll");
  // The scenes go before DDRelease because they release surfaces of their own, which needs the
  // graphics library still in place.
  g_SceneManager.DestroyAll();
  ShellTrace("DestroyFont");
  svc.DestroyFont();
  ShellTrace("DDRelease");
  svc.DDRelease();
}
