// The play field drawn: a full frame of DrawPlay (672 map tiles on two layers, 500 charas with
// markers, 2,000 shots, items, the darkness and the status bar) in each display mode, with the
// sprite runs a frame; CreateDarkness at the largest light; the slide of an hour's input log.
//
// Figures ("name: value unit"):
// - PlayFrame_<mode>: drawn frames a second (higher is faster), and PlayFrameRuns_<mode>: sprite runs
//   a frame under Direct3D (fewer is better; a run is one draw call).
// - CreateDarkness_1536: ms for the overlay and hole of radius 1536.
// - Slide_4.3M: ms for the slide of a 4.3 M-word log into an empty one.
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include "game/game_harness.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/play_map.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/message.h"

namespace {

struct Mode {
  const char* name;
  int d3d, windowed, bpp;
};
constexpr Mode kModes[] = {
    {"DD8", 0, 0, 8},   {"DD16", 0, 0, 16},  {"DD32", 0, 0, 32},    {"DD16Win", 0, 1, 16},
    {"D3D16", 1, 0, 16}, {"D3D32", 1, 0, 32}, {"D3D16Win", 1, 1, 16},
};
constexpr int kSceneRows[] = {27, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29, 30};

intptr_t Proc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

class Library {
 public:
  explicit Library(const Mode& m) {
    if (m.windowed) plat::fault::ArmValue("gdi.desktop_bpp", m.bpp);
    else plat::fault::Disarm("gdi.desktop_bpp");
    wnd_ = plat::CreateMainWindow("Game", 640, 480, &Proc);
    ok_ = DDInit(m.d3d, wnd_, 640, 480, m.bpp, 0, m.windowed, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount);
    if (ok_ && m.d3d) LinkSurfaceAliases();
    ok_ = ok_ && DDLoadPaletteFromFile(g_PalBase, "bmp\\Palette.bmp", 0) && DDSetTransmit("bmp\\Palette.bmp");
    ok_ = ok_ && LoadBitmaps(g_SurfaceTable, kSceneRows, int(std::size(kSceneRows)), nullptr);
  }
  ~Library() {
    for (SurfaceDesc& sd : g_SurfaceTable) DDReleaseSurface(&sd);
    DDRelease();
    plat::DestroyWindow(wnd_);
  }
  bool Ok() const { return ok_; }

 private:
  plat::Window* wnd_ = nullptr;
  bool ok_ = false;
};

// A 64 x 40 stage whose view holds 21 x 16 tiles in each layer, 500 charas carrying items, 2,000 shots.
struct Field {
  PlayHarness play;
  Field() {
    std::vector<std::string> rows(40, std::string(64, '.'));
    rows[20][10] = 'H';
    play.Build(rows);
    play.AddHero(HeroChara(), 10, 20, PadState{});
    ScrollAxis& ax = play.scene.m_ScrollX;
    ScrollAxis& ay = play.scene.m_ScrollY;
    ax.m_dPos = ax.m_nMarginCells * 32 + 5;
    ay.m_dPos = ay.m_nMarginCells * 32 + 7;
    for (int k = 0; k < 16; ++k)
      for (int j = 0; j < 21; ++j)
        for (int layer = 0; layer < 2; ++layer) {
          BlockData& b = PlayMapAt(play.scene.MapIndex(ax.m_nMarginCells + j, 10 + k));
          b.cGraphic = int8_t(1 + (j + k) % 40);
          b.cDisplayType = 0;
        }
    Item carried;
    ItemData d;
    d.cGraphic = 5;
    carried.Setup(0, d, 1);
    for (int i = 0; i < 500; ++i) {
      CharaData cd = TestChara();
      cd.cGraphic = int8_t(2 + i % 20);
      cd.cDisplayType = int8_t(i % 2);
      Character& c = play.AddChara(cd, 1 + i % 19, 1 + (i / 19) % 14, &carried);
      c.m_bActive = 1;
    }
    for (int i = 0; i < 2000; ++i)
      play.Fire(g_Player, ShotPage(SHOTMOVE_STRAIGHT, 1, 0, 1), ax.m_dPos + (i * 37) % 620, ay.m_dPos + (i * 53) % 460,
                1, 0, ACTION_SHOT, &play.scene.m_ShotList);
    g_Player.DecodeLightRange(6);
    CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
    play.scene.m_nCount = 50;
  }
};

}  // namespace

int main() {
  plat::SetBaseDir(OSTRELLE_GAME_DIR);
  for (const Mode& m : kModes) {
    Library lib(m);
    if (!lib.Ok()) {
      std::printf("PlayFrame_%s: failed to start\n", m.name);
      continue;
    }
    Field field;
    field.play.scene.DrawPlay(1, 0);
    g_BatchStats = BatchStats{};
    constexpr int kFrames = 30;
    const double start = NowMs();
    for (int i = 0; i < kFrames; ++i) field.play.scene.DrawPlay(1, 0);
    const double ms = (NowMs() - start) / kFrames;
    std::printf("PlayFrame_%s: %.1f frames/s\n", m.name, 1000.0 / ms);
    if (m.d3d) std::printf("PlayFrameRuns_%s: %.1f runs\n", m.name, double(g_BatchStats.spriteRuns) / kFrames);
    g_CharaList.clear();
  }
  {
    Library lib(kModes[5]);
    PlayHarness play;
    play.Build({"H"});
    play.AddHero(HeroChara(), 0, 0, PadState{});
    g_Player.m_nLightRadius = 1536;
    g_Player.m_nLightKind = 3;
    const double start = NowMs();
    CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
    std::printf("CreateDarkness_1536: %.1f ms\n", NowMs() - start);
  }
  {
    InputLog from, to;
    from.m_Words.assign(4300000, 0x00010002u);
    from.m_nCursor = int32_t(from.m_Words.size());
    const double start = NowMs();
    to = from;
    std::printf("Slide_4.3M: %.2f ms\n", NowMs() - start);
  }
  return 0;
}
