/*
 * Runs the real program on the headless host inside a temporary game directory and lets a test
 * steer it frame by frame. The constructor copies the content and resets the global state, then
 * Boot writes the settings file, creates the window and starts the app. After that, Keys sets what
 * is held and Run advances the scene manager, draining the message queue after each frame. Close
 * messages are counted in closes instead of being delivered, until CloseProgram sends one through
 * the window procedure. The booted flag tells the destructor whether the app still has to be shut
 * down.
 */
#include "scene_fixture.h"

#include <filesystem>
#include <optional>
#include <fstream>

#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "audio_input/music.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "gfx/dd_device.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "platform/audio.h"
#include "platform/host/headless/headless.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/message.h"
#include "platform/music.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_hooks.h"
#include "stage/stage_model.h"

namespace fs = std::filesystem;

namespace {

// Least significant byte first, whatever the host's order: 258 gives 02 01 00 00. The unsigned
// cast keeps the shifts free of sign extension for negative values.
std::string Le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

// The generated content the scenes and the start-up read; of the stage backgrounds only the first
// one's second name (the game scene a test reaches needs one).
void CopyContent(const std::string& to) {
  const fs::path from = OSTRELLE_GAME_DIR;
  for (const char* folder : {"bmp", "wave", "midi", "data", "user_data"}) {
    if (!fs::exists(from / folder)) continue;
    fs::create_directories(fs::path(to) / folder);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from / folder)) {
      const fs::path rel = fs::relative(e.path(), from);
      const std::string name = e.path().filename().string();
      // Also true for names that start with a non-ASCII byte. Without the cast, such a byte would
      // be negative where char is signed and would never reach 0x80.
      const bool background = (name.rfind("Back_", 0) == 0 && name != "Back_Grass.bmp") ||
                              static_cast<unsigned char>(name[0]) >= 0x80;
      // The first component of rel is the content folder, so non-ASCII names under the other
      // folders are still copied.
      if (background && rel.begin()->string() == "bmp") continue;
      if (e.is_directory()) fs::create_directories(fs::path(to) / rel);
      else fs::copy_file(e.path(), fs::path(to) / rel);
    }
  }
}

// Keys releases exactly these, so a key outside the list stays down once it has been pressed.
constexpr int kKeys[] = {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown, 'Z', 'X'};

}  // namespace

// These globals outlive a fixture, so whatever the previous test in the same process left has to
// be put back before Boot.
SceneTest::SceneTest() {
  plat::headless::Reset();
  plat::headless::ResetInput();
  plat::headless::ClearAudioLog();
  plat::headless::ClearMusicLog();
  CopyContent(dir.path());
  g_AppServices = DefaultAppServices();
  SetDefaultSettings(&g_Settings);
  SetDefaultConstruction(&g_Construction);
  g_CurrentScene = g_NextScene = g_PrevScene = 0;
  g_SceneRows = SceneRows{};
  g_PlayMode = PLAYMODE_NORMAL;
  g_TestPlay = 0;
  g_PlayStagePath[0] = 0;
  g_Progress = GameProgress{};
  g_InputLog = InputLog{};
  g_RecordTable = RecordTable{};
  g_CurrentFiles = CurrentFiles{};
  g_MenuCursor = MenuCursor{};
  g_Pad = PadState{};
  g_hWnd = g_hWndLive = nullptr;
  g_AppActive = g_Windowed = g_ScreenBpp = g_BltPresent = 0;
  g_TargetFps = 60;
  // A test that ended inside a fade (the game scene's, after a hand-over) leaves its angle behind.
  g_FadeInAngle[0] = g_FadeInAngle[1] = 0.0;
  g_FadeOutAngle[0] = g_FadeOutAngle[1] = 90.0;
  ResetFrameTiming();
  ResetInputReaders();
}

// The app is shut down while its window handle is still set, and the queue is emptied so that the
// next test doesn't receive old messages.
SceneTest::~SceneTest() {
  if (booted) ShutdownApp(g_hWnd);
  if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
  g_hWnd = g_hWndLive = nullptr;
  plat::Msg m;
  while (plat::PeekMessage(&m, true)) {
  }
  g_SceneManager.DestroyAll();
  g_pfnPresentFrame = nullptr;
  while (DDCursorCount() < 0) DDShowCursor(true);
  while (DDCursorCount() > 0) DDShowCursor(false);
  plat::headless::ResetInput();
  plat::headless::TakeMessageBoxes();
  plat::headless::TakeFileDialogs();
  plat::headless::Reset();
}

void SceneTest::Boot(DisplayMode mode) {
  dir.Write("System.ini", "Direct3D=" + std::to_string(mode.d3d) + "\r\nWindow=" + std::to_string(mode.window) +
                              "\r\nBpp=" + std::to_string(mode.bpp) + "\r\nVsync=0\r\nFifth=0\r\nFPS=0\r\nSwitch=0\r\n");
  g_pfnPresentFrame = [] { g_SceneManager.Present(); };
  ASSERT_TRUE(CreateReport("Report.txt"));
  g_hWnd = g_hWndLive = plat::CreateMainWindow("Game", 640, 480, WndProc);
  ASSERT_NE(g_hWnd, nullptr);
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  // Set only after every assertion above has passed; after a failed start the destructor skips
  // ShutdownApp but still destroys a window that was created.
  booted = true;
  TakeCloseRequests();
  TakeSounds();
}

void SceneTest::WriteConstruction(std::vector<int32_t> fields) {
  // The explicit length keeps the terminating zero as the fourth byte; built from the literal
  // alone, the string would end after three.
  std::string s("411\0", 4);
  for (int32_t v : fields) s += Le32(v);
  dir.Write("user_data/Construction.cnstxk", s);
}

// Nine fields after the four-byte tag make a file of 40 bytes.
void SceneTest::WriteModes(int worlds, int hell, int user) { WriteConstruction({1, worlds, hell, user, 4, 8, 3, 3, 3}); }

// The mark is stored as the time limit, which lets a test tell one otherwise default stage from
// another.
void SceneTest::WriteStage(const char* path, int mark, const std::vector<uint32_t>* log) {
  StageHeader h;
  CellGrid grid;
  NewStage(h, grid, nullptr);
  h.nTimeLimit = mark;
  PaletteSet pal;
  CreateDefaultPalette(&pal);
  ASSERT_EQ(WriteStageFile(h, grid, pal.palette, pal.blockNames, pal.charaNames, pal.itemNames, log, path), 1);
}

// Replaces the held set rather than adding to it. Nothing reacts until a frame is run.
void SceneTest::Keys(std::initializer_list<int> held) {
  for (int vk : kKeys) plat::headless::SetKey(vk, false);
  for (int vk : held) plat::headless::SetKey(vk, true);
}

// A failed assertion leaves only this function, so callers that must stop have to check
// HasFatalFailure themselves.
void SceneTest::Run(int frames) {
  for (int i = 0; i < frames; ++i) {
    ASSERT_TRUE(g_SceneManager.Frame());
    Drain();
  }
}

// Each message is looked at before it is removed, so a quit message stays queued, along with
// anything behind it.
void SceneTest::Drain() {
  plat::Msg m;
  while (plat::PeekMessage(&m, false) && m.message != plat::kMsgQuit) {
    plat::PeekMessage(&m, true);
    if (m.message == plat::kMsgClose) ++closes;
    else plat::DispatchMessage(m);
  }
}

// The second frame, with the key up, makes a following Tap of the same key a new press.
void SceneTest::Tap(int vk) {
  Keys({vk});
  Run();
  Keys({});
  Run();
}

// A group can own several buffers, so each played buffer is traced back to its group number;
// repeats stay in the list, in play order.
std::vector<int> SceneTest::TakeSounds() {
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

// Drains first, to include requests posted since the last frame.
int SceneTest::TakeCloseRequests() {
  Drain();
  const int n = closes;
  closes = 0;
  return n;
}

namespace {

uint32_t PixelOf(SurfaceLock& lock, int x, int y) {
  const uint8_t* row = lock.Row(y);
  switch (lock.m_nBytes) {
    case 1: return row[x];
    case 2: return reinterpret_cast<const uint16_t*>(row)[x];
    default: return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
  }
}

}  // namespace

uint32_t SceneTest::BackPixel(int x, int y) {
  SurfaceLock lock(&g_BackBuffer);
  // PixelOf never returns more than 0xFFFFFF, so this value can't be mistaken for a pixel.
  return lock.Locked() ? PixelOf(lock, x, y) : 0xDEADBEEF;
}

// With under given, a match isn't enough: at least one compared pixel must differ from that
// surface, or the picture couldn't be told from its background.
bool SceneTest::Shown(int x, int y, SurfaceDesc* src, int sx, int sy, int w, int h, bool keyed, SurfaceDesc* under) {
  SurfaceLock back(&g_BackBuffer);
  SurfaceLock from(src);
  std::optional<SurfaceLock> below;
  if (under) below.emplace(under);
  if (!back.Locked() || !from.Locked() || (below && !below->Locked())) return false;
  // PixelOf drops the top byte of 32-bit pixels, so the key must lose it too or it might never
  // match.
  const uint32_t key = g_TransmitKey & (from.m_nBytes == 4 ? 0xFFFFFFu : 0xFFFFFFFFu);
  bool differs = under == nullptr;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const uint32_t s = PixelOf(from, sx + i, sy + j);
      if (keyed && s == key) continue;
      if (PixelOf(back, x + i, y + j) != s) return false;
      if (!differs) differs = PixelOf(*below, x + i, y + j) != s;
    }
  }
  return differs;
}

bool SceneTest::TextShown(int x, int y, const char* text) {
  PutStringLayout layout(text, x, y, 32, 32, 0);
  PutStringCell cell;
  int cells = 0;
  while (layout.Next(&cell)) {
    // Column 3, row 2 of the font is read from (96, 64). Key-coloured pixels are skipped, so the
    // background behind the text doesn't matter.
    if (!Shown(cell.x, cell.y, &g_SurfaceTable[2], cell.column * 32, cell.row * 32, 32, 32, true)) return false;
    ++cells;
  }
  // Text that yields no cells counts as not shown, since nothing was compared.
  return cells > 0;
}

bool SceneTest::CursorShown(int x, int y) { return Shown(x, y, &g_SurfaceTable[26], 0, 0, 32, 32, true); }

// Drain has already taken the counted requests off the queue, so a single new one is posted in
// their place and messages are dispatched until the live window handle is cleared.
void SceneTest::CloseProgram() {
  Drain();
  ASSERT_GT(closes, 0) << "no close request to deliver";
  closes = 0;
  plat::PostMessage(g_hWnd, plat::kMsgClose, 0, 0);
  plat::Msg m;
  while (g_hWndLive) {
    ASSERT_TRUE(plat::PeekMessage(&m, true)) << "the window is still open and nothing is queued";
    plat::DispatchMessage(m);
  }
  ShutdownApp(g_hWnd);
  booted = false;
}
