// The play field as drawn: the status bar, the time, the background tiles, the map layers, the
// darkness, the layer order, the cycling colours, texts and popups, read back from the blits asked
// for and from the back buffer's pixels (DirectDraw at 8 bits holds palette indices).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio_input/sound.h"
#include "base/frame_timing.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/objects/item.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game/trunc_to_int.h"
#include "platform/host/headless/headless.h"
#include "game_harness.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_text.h"
#include "gfx/font.h"
#include "gfx/gfx_fixture.h"
#include "platform/fault.h"
#include "stage/records.h"

namespace {

constexpr int kSceneRows[] = {27, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29};

class PlayDrawTest : public GfxTest {
 protected:
  void TearDown() override {
    g_pBlitLog = nullptr;
    g_PlayMode = PLAYMODE_NORMAL;
    g_TestPlay = 0;
    g_Progress = GameProgress{};
    g_CurrentFiles = CurrentFiles{};
    g_Construction.nPauseHides = 0;
    GfxTest::TearDown();
  }
  // Every sheet a flat colour of its own (the row number + 100), the window picture 27 colour 40,
  // Block.bmp's tile g numbered 1 + g, the background 8 x 8 colour 60.
  void StartSheets(const Mode& m = kModes[0]) {
    WriteBitmapListFiles();
    WriteFile("bmp/Block.bmp", Picture8(416, 416, [](int x, int y) { return 1 + (x / 32) * 13 + y / 32; }));
    WriteFile("bmp/Character1.bmp", Picture8(512, 416, [](int, int) { return 120; }));
    WriteFile("bmp/Item.bmp", Picture8(384, 416, [](int, int) { return 130; }));
    WriteFile("bmp/Accessory.bmp", Picture8(128, 144, [](int, int) { return 140; }));
    WriteFile("bmp/Window.bmp", Picture8(640, 480, [](int, int) { return 40; }));
    ASSERT_TRUE(Start(m));
    ASSERT_TRUE(LoadBitmaps(g_SurfaceTable, kSceneRows, int(std::size(kSceneRows)), nullptr));
    MakeBackground(8, 8, 60);
  }
  // Surface 30 as a blank w x h of one colour.
  void MakeBackground(int w, int h, int colour) {
    DDReleaseSurface(&g_SurfaceTable[30]);
    ASSERT_TRUE(DDCreateSurface(&g_SurfaceTable[30], w, h, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillSurface(&g_SurfaceTable[30], uint32_t(colour));
  }
  void Clear(int index) { DDFillRect(&g_BackBuffer, 0, 0, 640, 480, uint32_t(index)); }
  int At(int x, int y) { return int(PixelOf(&g_BackBuffer, x, y)); }
  // A stage with the hero at a cell; the camera where the stage's scroll limits put it.
  void SetUpPlay(const std::vector<std::string>& rows, int column, int row, CharaData hero = HeroChara()) {
    play.Build(rows);
    play.AddHero(hero, column, row, PadState{});
    g_Player.m_nLightKind = g_Player.m_nLightRadius = 0;
  }
  // Blits into the back buffer from one sheet, in order.
  std::vector<BlitRecord> From(int row) const {
    std::vector<BlitRecord> out;
    for (const BlitRecord& b : log) {
      if (b.src == &g_SurfaceTable[row]) out.push_back(b);
    }
    return out;
  }
  void Capture() {
    log.clear();
    g_pBlitLog = &log;
  }
  // The blits a call makes, as a list to compare with.
  template <class F>
  static std::vector<BlitRecord> Expected(F draw) {
    std::vector<BlitRecord>* was = g_pBlitLog;
    std::vector<BlitRecord> out;
    g_pBlitLog = &out;
    draw();
    g_pBlitLog = was;
    return out;
  }

  PlayHarness play;
  std::vector<BlitRecord> log;
};

bool SameBlits(const std::vector<BlitRecord>& a, const std::vector<BlitRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const BlitRecord &x = a[i], &y = b[i];
    if (x.dst != y.dst || x.src != y.src || x.dx != y.dx || x.dy != y.dy || x.dw != y.dw || x.dh != y.dh ||
        x.sx != y.sx || x.sy != y.sy || x.sw != y.sw || x.sh != y.sh || x.flags != y.flags)
      return false;
  }
  return true;
}

struct TextAt {
  int x, y, cell, sheet;
  std::string text;
};
struct BarCase {
  const char* name;
  int mode, testPlay;
  std::vector<TextAt> lines;  // the stage and score lines
};

TEST_F(PlayDrawTest, TheStatusBarPlacesEveryLineByMode) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  g_Progress.nWorld = 3;
  g_Progress.nStage = 4;
  g_Progress.nScore = 1234;
  g_Progress.nLives = 5;
  g_CurrentFiles.nBestScore = 5678;
  play.scene.m_nPointGot = 7;
  play.scene.m_nPointAll = 9;
  g_Player.m_Chara.byHP = 10;
  g_Player.m_nHP = 6;
  g_Player.m_Chara.cFlight = 2;
  const std::vector<BarCase> cases = {
      {"worlds", PLAYMODE_NORMAL, 0, {{8, 1, 10, 4, "^ﾜｰﾙﾄﾞ@ 3"}, {8, 11, 10, 4, "^ｽﾃｰｼﾞ@ 4"}, {152, 3, 16, 3, "^ｽｺｱ@ 1234P"}}},
      {"hell", PLAYMODE_HELL, 0, {{8, 3, 16, 3, "^ｽﾃｰｼﾞ@ 4"}, {152, 3, 16, 3, "^ｽｺｱ@ 1234P"}}},
      {"user", PLAYMODE_USER, 0,
       {{8, 3, 16, 3, "^ｽﾃｰｼﾞ@ 4"}, {152, 1, 10, 4, "^ｽｺｱ@ 1234P"}, {152, 11, 10, 4, "^ﾊｲｽｺｱ@ 5678P"}}},
      {"test play", PLAYMODE_USER, 1, {{8, 3, 16, 3, "^ｽﾃｰｼﾞ@ 4"}, {152, 3, 16, 3, "^ｽｺｱ@ 1234P"}}},
      {"replay", PLAYMODE_REPLAY, 0, {{8, 3, 16, 3, "^ｽﾃｰｼﾞ@ 4"}, {152, 3, 16, 3, "^ｽｺｱ@ 1234P"}}},
  };
  SurfaceDesc* bb = &g_BackBuffer;
  SurfaceDesc* t = g_SurfaceTable;
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_PlayMode = c.mode;
    g_TestPlay = c.testPlay;
    Capture();
    play.scene.DrawStatusBar(bb);
    const std::vector<BlitRecord> want = Expected([&] {
      DDBltFramed(bb, 1, 1, 638, 20, &t[27], 1, 31);
      for (const TextAt& l : c.lines) DDPutString(bb, l.x, l.y, l.cell, l.cell, &t[l.sheet], l.text.c_str());
      DDBlt(bb, 296, 3, 16, 16, &t[26], 112, 32, 1);
      DDPutString(bb, 312, 3, 16, 16, &t[3], "7/9");
      DDPutString(bb, 456, 3, 16, 16, &t[3], "HP");
      DDBlt(bb, 488, 3, 50, 16, &t[26], 0, 64, 1);
      DDBlt(bb, 488, 3, 30, 16, &t[26], 0, 80, 1);
      DDPutString(bb, 488, 6, 10, 10, &t[4], "6");
      DDBlt(bb, 554, 3, 16, 16, &t[26], 32, 32, 1);
      DDBlt(bb, 586, 3, 16, 16, &t[26], 96, 0, 1);
      DDPutString(bb, 602, 3, 16, 16, &t[3], "5");
    });
    EXPECT_TRUE(SameBlits(log, want)) << log.size() << " blits, " << want.size() << " expected";
  }
}

TEST_F(PlayDrawTest, TheGaugeChangesItsPictureAtSixteenPixelsAndShowsNoNumberWhenInvulnerable) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  struct GaugeCase {
    int hp, maxHP, width, sy;
    bool number;
  };
  const GaugeCase cases[] = {
      {17, 50, 17, 80, true}, {16, 50, 16, 96, true}, {10, 10, 50, 80, true},
      {255, 255, 50, 80, false}, {0, 0, 0, 96, true},  // a hero of no hit points: an empty gauge
  };
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << "/" << c.maxHP);
    g_Player.m_Chara.byHP = uint8_t(c.maxHP);
    g_Player.m_nHP = c.hp;
    Capture();
    play.scene.DrawStatusBar(&g_BackBuffer);
    std::vector<BlitRecord> gauge;
    for (const BlitRecord& b : From(26))
      if (b.dx == 488) gauge.push_back(b);
    ASSERT_EQ(gauge.size(), 2u);
    EXPECT_EQ(gauge[0].sy, 64);
    EXPECT_EQ(gauge[0].dw, 50);
    EXPECT_EQ(gauge[1].dw, c.width);
    EXPECT_EQ(gauge[1].sy, c.sy);
    int numberCells = 0;
    for (const BlitRecord& b : From(4))
      if (b.dy == 6) ++numberCells;
    EXPECT_EQ(numberCells, c.number ? int(std::to_string(c.hp).size()) : 0);
  }
}

TEST_F(PlayDrawTest, TheTimeShowsCentredDigitsAndCountsTheLastSecondsOnlyInPlay) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  struct TimeCase {
    int time;
    std::vector<int> xs;  // digit positions
  };
  const TimeCase cases[] = {{601, {}}, {7, {304}}, {45, {288, 320}}, {600, {272, 304, 336}}, {0, {304}}};
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.time);
    play.scene.m_nTime = c.time;
    Capture();
    play.scene.DrawTime(&g_BackBuffer, 0);
    std::vector<int> xs;
    for (const BlitRecord& b : From(29)) {
      xs.push_back(b.dx);
      EXPECT_EQ(b.dy, 24);
      EXPECT_EQ(b.dw, 32);
      EXPECT_EQ(b.sy, 288);
      EXPECT_EQ(b.flags, 1);
    }
    EXPECT_EQ(xs, c.xs);
  }
  // The count sound: times 1..20, at a new second, with play set.
  struct SoundCase {
    int time, play;
    bool newSecond, sound;
  };
  const SoundCase sc[] = {{1, 1, true, true},   {20, 1, true, true},   {21, 1, true, false}, {0, 1, true, false},
                          {10, 0, true, false}, {10, 1, false, false}, {601, 1, true, false}};
  for (const SoundCase& c : sc) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.play << " " << c.newSecond);
    CountEvery(0, 60);
    if (!c.newSecond) CountEvery(1, 60);
    plat::headless::ClearAudioLog();
    play.scene.m_nTime = c.time;
    play.scene.DrawTime(&g_BackBuffer, c.play);
    EXPECT_EQ(PlayedGroups(), c.sound ? std::vector<int>{SOUND_COUNT} : std::vector<int>{});
  }
}

TEST_F(PlayDrawTest, BackgroundTilesCoverTheScreenFromTheCameraOffset) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  ScrollAxis& ax = play.scene.m_ScrollX;
  ScrollAxis& ay = play.scene.m_ScrollY;
  struct BgCase {
    int w, h, ox, oy;  // camera in stage pixels
    int sx0, sy0, tilesPerRow, rows;
  };
  const BgCase cases[] = {
      {100, 60, 0, 0, 0, 0, 7, 8},      {100, 60, 99, 59, 99, 59, 8, 9},
      {100, 60, -30, -1, 70, 59, 8, 9},  // scroll limits below -1: a non-negative remainder
      {640, 480, 0, 0, 0, 0, 1, 1},      {1, 1, 0, 0, 0, 0, 640, 480},
  };
  for (const BgCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.ox << "," << c.oy);
    MakeBackground(c.w, c.h, 60);
    ax.m_dPos = c.ox + ax.m_nMarginCells * 32;
    ay.m_dPos = c.oy + ay.m_nMarginCells * 32;
    Capture();
    play.scene.DrawBackground(&g_BackBuffer);
    const std::vector<BlitRecord> tiles = From(30);
    ASSERT_EQ(int(tiles.size()), c.tilesPerRow * c.rows);
    EXPECT_EQ(tiles[0].sx, c.sx0);
    EXPECT_EQ(tiles[0].sy, c.sy0);
    EXPECT_EQ(tiles[0].dw, c.w - c.sx0);
    EXPECT_EQ(tiles[0].dh, c.h - c.sy0);
    EXPECT_EQ(tiles[0].flags, 0);
    if (c.tilesPerRow > 1) {
      EXPECT_EQ(tiles[1].sx, 0);
      EXPECT_EQ(tiles[1].dx, c.w - c.sx0);
    }
    const BlitRecord& last = tiles.back();
    EXPECT_LT(last.dx, 640);
    EXPECT_GE(last.dx + last.dw, 640);
    EXPECT_LT(last.dy, 480);
    EXPECT_GE(last.dy + last.dh, 480);
  }
  // A background that failed to load draws nothing.
  DDReleaseSurface(&g_SurfaceTable[30]);
  g_SurfaceTable[30] = SurfaceDesc{};
  Capture();
  play.scene.DrawBackground(&g_BackBuffer);
  EXPECT_TRUE(log.empty());
  g_SurfaceTable[30].nWidth = 100;  // a size without a surface
  g_SurfaceTable[30].nHeight = 100;
  play.scene.DrawBackground(&g_BackBuffer);
  EXPECT_TRUE(log.empty());
  g_SurfaceTable[30] = SurfaceDesc{};
}

TEST_F(PlayDrawTest, TheMapLayerDrawsTheCellsUnderTheCameraByLayerSwitchAndTransparency) {
  StartSheets();
  // A 64 x 40 stage full of layer-0 tile 5.
  std::vector<std::string> rows(40, std::string(64, '#'));
  rows[0][0] = 'H';
  play.Build(rows);
  play.AddHero(HeroChara(), 0, 0, PadState{});
  for (BlockData& b : g_PlayMap) {
    if (b.cHitType != 0) b.cGraphic = 5;
  }
  ScrollAxis& ax = play.scene.m_ScrollX;
  ScrollAxis& ay = play.scene.m_ScrollY;
  ax.m_dPos = ax.m_nMarginCells * 32 + 100;  // 3 px into a column
  ay.m_dPos = ay.m_nMarginCells * 32 + 70;
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 0);
  std::vector<BlitRecord> tiles = From(5);
  ASSERT_EQ(tiles.size(), 21u * 16u);
  EXPECT_EQ(tiles[0].dx, -(100 & 31));
  EXPECT_EQ(tiles[0].dy, -(70 & 31));
  EXPECT_EQ(tiles[0].sx, 0);
  EXPECT_EQ(tiles[0].sy, 5 * 32);
  EXPECT_EQ(tiles[0].flags, 1);
  EXPECT_EQ(tiles.back().dx, 32 * 20 - (100 & 31));
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 1);
  EXPECT_TRUE(From(5).empty());

  // Filters: layer 1, transparent, switched off, graphic 0; and the sheet cell of a graphic.
  const int c0 = (TruncToInt(ax.m_dPos) >> 5), r0 = (TruncToInt(ay.m_dPos) >> 5);
  auto cell = [&](int j, int k) -> BlockData& { return PlayMapAt(play.scene.MapIndex(c0 + j, r0 + k)); };
  cell(0, 0).cDisplayType = 1;
  cell(1, 0).cTransparent = 1;
  cell(2, 0).dwSwitchMask = 1u << 4;
  cell(3, 0).cGraphic = 0;
  cell(4, 0).cGraphic = 27;  // column 2, row 1 of the sheet
  play.scene.m_dwSwitch = 0;
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 0);
  tiles = From(5);
  EXPECT_EQ(tiles.size(), 21u * 16u - 4u);
  EXPECT_EQ(tiles[0].dx, 32 * 4 - 4);
  EXPECT_EQ(tiles[0].sx, 64);
  EXPECT_EQ(tiles[0].sy, 32);
  play.scene.m_dwSwitch = 1u << 4;
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 0);
  EXPECT_EQ(From(5).size(), 21u * 16u - 3u);
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 1);
  ASSERT_EQ(From(5).size(), 1u);
  EXPECT_EQ(From(5)[0].dx, -4);

  // At the map's bottom-right only the cells inside the map are drawn.
  ax.m_dPos = ax.m_nWorldSize - 64;
  ay.m_dPos = ay.m_nWorldSize - 32;
  Capture();
  play.scene.DrawMapLayer(&g_BackBuffer, 0);
  EXPECT_TRUE(From(5).empty());  // the margins are empty
}

struct LightCase {
  int8_t territory;
  int width, height;  // the overlay
  int holeW;          // row 32's width (disc kinds)
  bool disc;
};

TEST_F(PlayDrawTest, TheDarknessOverlayIsSizedByTheLightAndHoledAtItsCentre) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  const LightCase cases[] = {
      {0, 1280, 960, 0, false},   // kind 0 never gets here; radius 0: no hole
      {-1, 1280, 960, 0, false},  // kind 1, radius 0
      {1, 1280, 960, 0, true},    // kind 3, radius 0
      {2, 1344, 1024, 64, true},  // kind 3, radius 32
      {23, 1344, 1024, 64, true}, // kind 5, radius 32
      {12 + 2, 1408, 1088, 0, false},  // kind 4, radius 64: a square
      {127, 1280 + 2 * 1536, 960 + 2 * 1536, 0, false},  // kind 6, radius 1536
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(int(c.territory));
    g_Player.DecodeLightRange(c.territory);
    DDReleaseSurface(&g_SurfaceTable[32]);
    g_SurfaceTable[32] = SurfaceDesc{};
    CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
    SurfaceDesc* o = &g_SurfaceTable[31];
    ASSERT_EQ(o->nWidth, c.width);
    ASSERT_EQ(o->nHeight, c.height);
    EXPECT_EQ(g_BitmapList[31].nWidth, c.width);
    const int r = g_Player.m_nLightRadius, cx = c.width / 2, cy = c.height / 2;
    EXPECT_EQ(PixelOf(o, 0, 0), 16u);
    EXPECT_EQ(PixelOf(o, c.width - 1, c.height - 1), 16u);
    EXPECT_EQ(g_SurfaceTable[32].nWidth, c.holeW);
    if (r == 0) {
      EXPECT_EQ(PixelOf(o, cx, cy), 16u);
      continue;
    }
    EXPECT_EQ(PixelOf(o, cx, cy), 0u);
    EXPECT_EQ(PixelOf(o, cx - r + 1, cy), 0u);
    if (!c.disc) {
      EXPECT_EQ(PixelOf(o, cx - r, cy - r), 0u);
    }
    EXPECT_EQ(PixelOf(o, cx - r - 1, cy), 16u);
    EXPECT_EQ(PixelOf(o, cx - r + 2, cy - r + 2), c.disc ? 16u : 0u) << "the corner of a square only";
    EXPECT_EQ(PixelOf(o, cx + r - 1, cy + r - 1), c.disc ? 16u : 0u);
    EXPECT_EQ(PixelOf(o, cx + r, cy), 16u);
  }
}

TEST_F(PlayDrawTest, AFailedOverlayShowsTheMemoryBoxAndAsksToClose) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  g_Player.DecodeLightRange(2);
  plat::fault::Arm("dd.create_surface.video", -1);
  plat::fault::Arm("dd.create_surface.system", -1);
  CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
  plat::fault::Reset();
  EXPECT_EQ(plat::headless::TakeMessageBoxes().size(), 1u);
  int closes = 0;
  plat::Msg m;
  while (plat::PeekMessage(&m, true)) closes += m.message == plat::kMsgClose ? 1 : 0;
  EXPECT_EQ(closes, 1);
}

}  // namespace
