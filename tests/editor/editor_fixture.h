// The editor on the headless host: a game directory of the generated content, the real start-up in
// a chosen display mode, a fresh stage, scene 3, and the scene manager's frames run one by one, with
// the keys and the mouse scripted and the sounds, boxes, close requests and dialogs read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "editor/edit_scene.h"
#include "game/play_state.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "platform/audio.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/message.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_model.h"
#include "support/temp_dir.h"

struct DisplayMode {
  const char* name;
  int d3d, windowed, bpp;
};
inline constexpr DisplayMode kDisplayModes[7] = {
    {"DD8", 0, 0, 8},    {"DD16", 0, 0, 16},  {"DD32", 0, 0, 32},       {"DD16Win", 0, 1, 16},
    {"D3D16", 1, 0, 16}, {"D3D32", 1, 0, 32}, {"D3D16Win", 1, 1, 16},
};
inline constexpr DisplayMode kWindowedDD32 = {"DD32Win", 0, 1, 32};

inline constexpr int kVkZ = 'Z', kVkX = 'X';

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgram(kWindowedDD32); }
  void TearDown() override { StopProgram(); }

  // The start-up of the real program up to its main loop, then the editor on a fresh stage.
  void StartProgram(const DisplayMode& m) {
    plat::headless::Reset();
    plat::headless::ResetInput();
    plat::fault::Reset();
    const std::filesystem::path game = OSTRELLE_GAME_DIR;
    // A second start in the same test (after the program closed) finds the folders there.
    for (const char* folder : {"bmp", "wave", "midi"})
      if (!std::filesystem::exists(dir_ / folder)) std::filesystem::create_directory_symlink(game / folder, dir_ / folder);
    std::filesystem::copy(game / "user_data", dir_ / "user_data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    dir_.Write("System.ini", "Direct3D=" + std::to_string(m.d3d) + "\r\nWindow=" + std::to_string(m.windowed) +
                                 "\r\nBpp=" + std::to_string(m.bpp) + "\r\nVSync=0\r\nReserved=0\r\nFPS=0\r\nGame=0\r\n");
    if (m.windowed) plat::fault::ArmValue("gdi.desktop_bpp", m.bpp);
    g_AppServices = DefaultAppServices();
    g_pfnPresentFrame = [] { g_SceneManager.Present(); };  // the loader's one frame while it waits
    SetDefaultSettings(&g_Settings);
    SetDefaultConstruction(&g_Construction);
    g_TargetFps = 60;
    ResetFrameTiming();
    ASSERT_TRUE(CreateReport("Report.txt"));
    g_hWnd = g_hWndLive = plat::CreateMainWindow("Game", 640, 480, WndProc);
    ASSERT_NE(g_hWnd, nullptr);
    ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
    started_ = true;
    g_TestPlay = 0;
    g_PlayStagePath[0] = '\0';
    g_CurrentFiles = CurrentFiles{};
    InitEditData();
    EnterEditor(SCENE_SELECT);
  }

  void StopProgram() {
    plat::headless::ResetInput();
    plat::fault::Reset();
    g_pBlitLog = nullptr;
    if (started_) ShutdownApp(g_hWnd);
    started_ = false;
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    g_hWnd = g_hWndLive = nullptr;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
    }
    g_CurrentScene = g_NextScene = g_PrevScene = 0;
    plat::headless::TakeMessageBoxes();
    plat::headless::TakeFileDialogs();
  }

  // Scene 3 from the given scene, run up to its main menu (the Start frame and the fade-in).
  void EnterEditor(int fromScene) {
    g_PrevScene = fromScene;
    g_CurrentScene = SCENE_EDIT;
    for (int i = 0; i < 40 && !(Editor() && Editor()->m_nMode == EDITMODE_MENU); ++i) Frame();
    ASSERT_NE(Editor(), nullptr);
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_MENU);
    TakeSounds();
  }

  EditScene* Editor() { return g_SceneManager.m_lpEdit; }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) g_SceneManager.Frame();
  }
  // A key held for one frame, then released for one.
  void Tap(int vk) {
    plat::headless::SetKey(vk, true);
    Frame();
    plat::headless::SetKey(vk, false);
    Frame();
  }
  void Taps(int vk, int n) {
    for (int i = 0; i < n; ++i) Tap(vk);
  }
  // From the main menu: the item's line decided.
  void OpenItem(int item) {
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_MENU);
    g_MenuCursor.nRow = item;
    Tap(kVkZ);
  }

  // The map editing of a layer (EDITMODE_BLOCK .. EDITMODE_ITEM) from the main menu.
  void EnterLayer(int mode) {
    plat::headless::SetMouse(630, 470, false, false);
    OpenItem(mode - EDITMODE_BLOCK);
    ASSERT_EQ(Editor()->m_nMode, mode);
    TakeSounds();
  }
  // A press and its release on rectangle n.
  void Click(int n, bool right = false) {
    const ButtonRect& r = g_EditButtons[n];
    plat::headless::SetMouse(r.x + r.w / 2, r.y + r.h / 2, !right, right);
    Frame();
    plat::headless::SetMouse(r.x + r.w / 2, r.y + r.h / 2, false, false);
    Frame();
  }
  // Palette entry m opened in the panel by a right click.
  void OpenEntry(int m) {
    const int x = 448 + 32 * (m / 13) + 5, y = 64 + 32 * (m % 13) + 5;
    plat::headless::SetMouse(x, y, false, true);
    Frame();
    plat::headless::SetMouse(x, y, false, false);
    Frame();
    ASSERT_EQ(Editor()->m_nPanel, 2);
    ASSERT_EQ(Editor()->m_nEntry, m);
    TakeSounds();
  }
  static Cell& StageCell(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }
  // A stage cell opened in the panel on the current layer.
  void OpenCell(int x, int y) {
    EditScene* e = Editor();
    e->m_nPanel = 1;
    g_EditWork.nAnchorX = x;
    g_EditWork.nAnchorY = y;
    e->m_lpEditBlock = e->m_nMode == EDITMODE_BLOCK ? &StageCell(x, y).block : nullptr;
    e->m_lpEditChara = e->m_nMode == EDITMODE_CHARA ? &StageCell(x, y).chara : nullptr;
    e->m_lpEditItem = e->m_nMode == EDITMODE_ITEM ? &StageCell(x, y).item : nullptr;
  }
  // A press of this frame for a handler called directly.
  void Press(void (EditScene::*handler)()) {
    g_EditWork.Mouse.bPressedL = 1;
    (Editor()->*handler)();
    g_EditWork.Mouse.bPressedL = 0;
  }
  // Sound groups played since the last call, in order.
  std::vector<int> TakeSounds() {
    std::vector<int> out;
    for (const plat::headless::AudioOp& op : plat::headless::AudioLog()) {
      if (op.kind != plat::headless::AudioOp::Play) continue;
      for (int g = 0; g < kSoundGroups; ++g)
        for (int b = 0; b < g_SoundGroups[g].nBuffers; ++b)
          if (g_SoundGroups[g].lpBuffers[b] == op.buffer) out.push_back(g);
    }
    plat::headless::ClearAudioLog();
    return out;
  }
  int TakeCloseRequests() {
    int n = 0;
    plat::Msg m;
    while (plat::PeekMessage(&m, true))
      if (m.message == plat::kMsgClose) ++n;
    return n;
  }
  std::vector<std::string> TakeBoxTexts() {
    std::vector<std::string> out;
    for (auto& b : plat::headless::TakeMessageBoxes()) out.push_back(b.text);
    return out;
  }
  // A program path (CP932, '\') of a file below the game directory.
  std::string ProgramPath(const std::string& rel) const {
    std::string p = dir_.path() + "/" + rel;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }

  TempDir dir_;
  bool started_ = false;
};

// The blits of the frames run while it lives.
class BlitLog {
 public:
  BlitLog() { g_pBlitLog = &log; }
  ~BlitLog() { g_pBlitLog = nullptr; }
  BlitLog(const BlitLog&) = delete;
  BlitLog& operator=(const BlitLog&) = delete;

  // Blits from a table surface, in order.
  std::vector<BlitRecord> From(int row) const {
    std::vector<BlitRecord> out;
    for (const BlitRecord& b : log)
      if (b.src == &g_SurfaceTable[row]) out.push_back(b);
    return out;
  }
  // The bitmap-font printer drew text with its top-left at (x, y) in cells of the given size.
  bool DrewText(const char* text, int x, int y, int cell, int fontRow) const {
    std::vector<BlitRecord> want;
    PutStringLayout layout(text, x, y, cell, cell, g_ScreenWidth);
    PutStringCell c;
    while (layout.Next(&c))
      want.push_back({&g_BackBuffer, &g_SurfaceTable[fontRow], c.x, c.y, cell, cell, c.column * cell, c.row * cell,
                      cell, cell, 1});
    const std::vector<BlitRecord> got = From(fontRow);
    for (size_t at = 0; at + want.size() <= got.size(); ++at) {
      bool same = true;
      for (size_t i = 0; i < want.size() && same; ++i) same = SameBlit(got[at + i], want[i]);
      if (same) return true;
    }
    return false;
  }
  static bool SameBlit(const BlitRecord& a, const BlitRecord& b) {
    return a.dst == b.dst && a.src == b.src && a.dx == b.dx && a.dy == b.dy && a.dw == b.dw && a.dh == b.dh &&
           a.sx == b.sx && a.sy == b.sy && a.sw == b.sw && a.sh == b.sh && a.flags == b.flags;
  }

  std::vector<BlitRecord> log;
};
