// The play field as drawn: the status bar, the time, the background tiles, the map layers, the
// darkness, the layer order, the cycling colours, texts and popups, read back from the blits asked
// for and from the back buffer's pixels (DirectDraw at 8 bits holds palette indices).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_input/sound.h"
#include "base/frame_timing.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game/trunc_to_int.h"
#include "platform/host/headless/headless.h"
#include "game_harness.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_present.h"
#include "gfx/dd_text.h"
#include "gfx/font.h"
#include "gfx/gfx_fixture.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/present/present.h"
#include "stage/records.h"

namespace {

// Rows of the bitmap list loaded into g_SurfaceTable by StartSheets and again after a device loss.
// Rows 30, 31 and 32 are not here: MakeBackground makes the background, and CreateDarkness makes
// the overlay and its disc, so loading this list again brings none of them back.
constexpr int kSceneRows[] = {27, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29};

// The usual path through a test is StartSheets for surfaces of known colours, SetUpPlay for a
// stage with a hero, Capture to start recording, then one drawing call of play.scene. The result
// is read through From, which picks the recorded blits of one sheet, or from the back buffer's
// pixels.
class PlayDrawTest : public GfxTest {
 protected:
  // The tests change globals that outlive them, so each one goes back to its default here for the
  // next test. g_pBlitLog points into this fixture's own log and would dangle once the fixture is
  // destroyed.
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
    // Tiles run down the sheet first, 13 to a column, so the pixel's colour tells which tile was
    // drawn. Graphic 5 lies in column 0, row 5 and has colour 6; graphic 27 lies in column 2, row
    // 1 and has colour 28. The last tile has colour 169, which still fits an 8-bit index.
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
    // Tests call this again with other sizes, so the surface held by the row is released before
    // its descriptor is filled anew.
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
    // No light by default, so the darkness stays out of the picture. A test that wants it calls
    // DecodeLightRange after this, since the zeros here would undo an earlier call.
    g_Player.m_nLightKind = g_Player.m_nLightRadius = 0;
  }
  // Blits into the back buffer from one sheet, in order.
  std::vector<BlitRecord> From(int row) const {
    std::vector<BlitRecord> out;
    for (const BlitRecord& b : log) {
      // A sheet is recognised by the address of its table row, so the result holds no blit made
      // from another surface, whatever its contents.
      if (b.src == &g_SurfaceTable[row]) out.push_back(b);
    }
    return out;
  }
  void Capture() {
    // Recording goes on after the call under test until something changes g_pBlitLog. A test calls
    // this again before each drawing call it wants to look at alone.
    log.clear();
    g_pBlitLog = &log;
  }
  // The blits a call makes, as a list to compare with.
  template <class F>
  static std::vector<BlitRecord> Expected(F draw) {
    // The log in use is set aside and put back, so the expected blits can be made between a
    // capture and its comparison without landing in log. The draws are real and do change the back
    // buffer.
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
  // Order counts as well as content: the same blits in another sequence are a difference, because
  // later blits cover earlier ones. Surfaces are compared by address.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const BlitRecord &x = a[i], &y = b[i];
    if (x.dst != y.dst || x.src != y.src || x.dx != y.dx || x.dy != y.dy || x.dw != y.dw || x.dh != y.dh ||
        x.sx != y.sx || x.sy != y.sy || x.sw != y.sw || x.sh != y.sh || x.flags != y.flags)
      return false;
  }
  return true;
}

// One line of text: cell is both the width and the height of a character, and sheet is the
// g_SurfaceTable row of its font, 3 for 16-pixel cells and 4 for 10-pixel ones.
struct TextAt {
  int x, y, cell, sheet;
  std::string text;
};
struct BarCase {
  const char* name;
  int mode, testPlay;
  std::vector<TextAt> lines;  // the stage and score lines
};

// Each mode draws the bar with the same game values, and the whole blit sequence is compared. Only
// the stage and score lines differ by mode. Where two lines share the height they use the 10-pixel
// font at y 1 and 11; a single line uses the 16-pixel font at y 3. The best score appears in user
// mode, but not during test play.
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
    // The wanted list is made with the same drawing primitives, in the order the bar must use. The
    // gauge is first laid out 50 pixels wide and then filled in proportion: 6 of 10 hit points
    // give 50 * 6 / 10 = 30 pixels.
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
  // The filled width is 50 * hp / maxHP. At 17 pixels the fill comes from row 80 of the sheet, at
  // 16 from row 96. A maximum of 255 shows a full gauge without a number, and a maximum of 0 must
  // give width 0 rather than a division by zero.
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
    // Sheet 26 also holds the bar's icons, so the gauge's two blits are picked by their x of 488:
    // the 50-pixel backing first, then the fill. An empty fill is still recorded, with width 0, so
    // two are expected for a hero of no hit points too.
    std::vector<BlitRecord> gauge;
    for (const BlitRecord& b : From(26))
      if (b.dx == 488) gauge.push_back(b);
    ASSERT_EQ(gauge.size(), 2u);
    EXPECT_EQ(gauge[0].sy, 64);
    EXPECT_EQ(gauge[0].dw, 50);
    EXPECT_EQ(gauge[1].dw, c.width);
    EXPECT_EQ(gauge[1].sy, c.sy);
    // The hit point number is the bar's only text at y 6; the other lines in this font stand at y
    // 1 and 11. Each digit is one blit, so 17 gives two cells and 0 gives one.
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
  // The digits are 32 pixels wide and centred on x 320, so n digits start at 320 - 16 * n: one at
  // 304, two at 288, three at 272. 600 is the highest time shown and 601 stands for an untimed
  // stage. Passing 0 as the second argument keeps the count sound out of this part.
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
  // One case for each condition on its own: both ends of the range 1 to 20, the times just outside
  // it, play not set, no new second, and an untimed stage.
  const SoundCase sc[] = {{1, 1, true, true},   {20, 1, true, true},   {21, 1, true, false}, {0, 1, true, false},
                          {10, 0, true, false}, {10, 1, false, false}, {601, 1, true, false}};
  for (const SoundCase& c : sc) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.play << " " << c.newSecond);
    // The count is restarted so that the coming DrawTime finds a new second. One extra counted
    // call uses that moment up, and DrawTime then falls inside a second. The audio log is cleared
    // afterwards, so it holds just what this DrawTime played.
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
  // The first tile is cut at the camera offset modulo the tile size, and whole tiles follow until
  // the edge is covered. At offset 99 of a 100-pixel tile the first piece is 1 pixel wide and the
  // other 639 need 7 more, so 8 in a row. Offset -30 gives 70 and -1 of 60 gives 59. The 1 x 1
  // tile is the extreme, with 307,200 blits.
  const BgCase cases[] = {
      {100, 60, 0, 0, 0, 0, 7, 8},      {100, 60, 99, 59, 99, 59, 8, 9},
      {100, 60, -30, -1, 70, 59, 8, 9},  // scroll limits below -1: a non-negative remainder
      {640, 480, 0, 0, 0, 0, 1, 1},      {1, 1, 0, 0, 0, 0, 640, 480},
  };
  for (const BgCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.ox << "," << c.oy);
    MakeBackground(c.w, c.h, 60);
    // The scroll position counts from the map's edge, margin included, while the table gives
    // offsets from the stage's own corner, so the margin's cells of 32 pixels are added.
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
    // The last tile must start on the screen and reach its right and bottom edges: no tile is
    // wasted outside and no strip is left bare.
    const BlitRecord& last = tiles.back();
    EXPECT_LT(last.dx, 640);
    EXPECT_GE(last.dx + last.dw, 640);
    EXPECT_LT(last.dy, 480);
    EXPECT_GE(last.dy + last.dh, 480);
  }
  // A background that failed to load draws nothing.
  DDReleaseSurface(&g_SurfaceTable[30]);
  // A zeroed descriptor has no size to take a remainder by, and the one after it has a size but no
  // surface. Both must be caught before any blit is asked for.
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
  // Only blocks that can be hit get the graphic, so the margins around the stage stay empty. The
  // last part of the test relies on that.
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
  // The camera is 100 = 3 * 32 + 4 pixels in and 70 = 2 * 32 + 6 pixels down. Covering 4 + 640
  // pixels takes 21 columns and covering 6 + 480 takes 16 rows. The hero's own cell at the stage's
  // corner is out of view, so every visible cell holds a tile.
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
  // The first four cells drop out for four different reasons, so the first blit is now the fifth
  // cell, at 4 * 32 - 4 = 124. Its graphic 27 is 2 * 13 + 1, which puts it at x 64, y 32 of the
  // sheet. Setting bit 4 of the switches brings back the third cell and leaves three missing.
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

// What one light range must produce. holeW is the width of the separate disc surface in row 32 and
// stays 0 where none is made, as for the squares and for radius 0.
struct LightCase {
  int8_t territory;
  int width, height;  // the overlay
  int holeW;          // row 32's width (disc kinds)
  bool disc;
};

TEST_F(PlayDrawTest, TheDarknessOverlayIsSizedByTheLightAndHoledAtItsCentre) {
  StartSheets();
  SetUpPlay({"H"}, 0, 0);
  // The overlay is twice the screen plus the light's radius on each side: radius 32 gives 1280 +
  // 64 by 960 + 64. With its centre on the hero, that covers the whole screen from any place the
  // hero can have on it.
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
    // Row 32 is emptied before each case. Otherwise the disc of an earlier case would still give a
    // width when the next light makes none.
    DDReleaseSurface(&g_SurfaceTable[32]);
    g_SurfaceTable[32] = SurfaceDesc{};
    CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
    SurfaceDesc* o = &g_SurfaceTable[31];
    ASSERT_EQ(o->nWidth, c.width);
    ASSERT_EQ(o->nHeight, c.height);
    EXPECT_EQ(g_BitmapList[31].nWidth, c.width);
    // The probes tell the hole, index 0, from the darkness, index 16. The hole spans cx - r up to
    // but not including cx + r. The corner two pixels in separates the shapes: for radius 32 it is
    // 30 pixels off on both axes, about 42 from the centre, so inside a square and outside a disc.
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
  // Creation fails in video and in system memory alike, so the overlay cannot be had from either.
  // The faults are reset before the messages are read, so that they do not reach later code.
  plat::fault::Arm("dd.create_surface.video", -1);
  plat::fault::Arm("dd.create_surface.system", -1);
  CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
  plat::fault::Reset();
  EXPECT_EQ(plat::headless::TakeMessageBoxes().size(), 1u);
  int closes = 0;
  // Peeking with true takes each message out of the queue, so the loop ends when the queue is
  // empty. Exactly one close request must be among them.
  plat::Msg m;
  while (plat::PeekMessage(&m, true)) closes += m.message == plat::kMsgClose ? 1 : 0;
  EXPECT_EQ(closes, 1);
}

// A hero at a cell of a 32 x 20 stage with the camera at the stage's top-left, the counters past
// the start caption, untimed.
class FieldTest : public PlayDrawTest {
 protected:
  void SetUpField(int column, int row, int8_t displayType = 0) {
    std::vector<std::string> rows(20, std::string(32, '.'));
    CharaData hero = HeroChara();
    hero.cDisplayType = displayType;
    SetUpPlay(rows, column, row, hero);
    // This replaces the camera position chosen by SetUpPlay, so that a stage cell's screen
    // position is simply its column and row times 32. The hero's screen rectangle depends on the
    // camera and is therefore updated last; HeroX and HeroY read it.
    play.scene.m_ScrollX.m_dPos = play.scene.m_ScrollX.m_nMarginCells * 32;
    play.scene.m_ScrollY.m_dPos = play.scene.m_ScrollY.m_nMarginCells * 32;
    play.scene.m_nCount = 50;
    play.scene.m_nTime = 601;
    g_Player.UpdateScreenRect();
  }
  // The hero's sprite centre on the screen.
  int HeroX() const { return g_Player.m_rcScreen[0] + g_Player.m_nSpriteW / 2; }
  int HeroY() const { return g_Player.m_rcScreen[1] + g_Player.m_nSpriteH / 2; }
  // Takes stage coordinates and adds the margins, since the map array counts its cells from the
  // margin's corner.
  BlockData& MapCell(int column, int row) {
    return PlayMapAt(play.scene.MapIndex(column + play.scene.m_ScrollX.m_nMarginCells, row + 10));
  }
  // Pixel (x, y) shows palette entry i (indices at 8 bits, colours otherwise).
  bool Shows(int x, int y, int i) {
    // At 8 bits the pixel is the palette index itself. In the other modes it is a colour, so the
    // top byte is masked off and the rest is compared with the colour that the entry shows as.
    const uint32_t p = PixelOf(&g_BackBuffer, x, y);
    if (mode.bpp == 8) return p == uint32_t(i);
    return (p & 0xFFFFFFu) == ShownEntry(i);
  }
};

TEST_F(FieldTest, TheLayersStackInTheirFixedOrder) {
  StartSheets();
  struct LayerCase {
    const char* name;
    int8_t heroType;
    bool blockOver, itemOver;
    int colour;  // at the hero's centre
  };
  // The colour at the hero's centre names the topmost layer there: 120 is the hero, 130 an item,
  // and 6 the block of graphic 5. Blocks of display type 1 and items cover a hero of type 0, while
  // a hero of type 1 is drawn over both.
  const LayerCase cases[] = {
      {"hero alone", 0, false, false, 120},
      {"a front block hides a hero of type 0", 0, true, false, 6},
      {"a hero of another type is in front of it", 1, true, false, 120},
      {"items over a hero of type 0", 0, false, true, 130},
      {"a hero of another type over items", 1, false, true, 120},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpField(5, 8, c.heroType);
    if (c.blockOver) {
      MapCell(5, 8) = BlockData{};
      MapCell(5, 8).cGraphic = 5;
      MapCell(5, 8).cDisplayType = 1;
    }
    g_Items.clear();
    if (c.itemOver) {
      ItemData d;
      d.cGraphic = 3;
      play.AddItem(d, 5, 8).m_bActive = 1;
    }
    // No layer uses colour 250, so a place that nothing was drawn on cannot pass for a drawn one.
    Clear(250);
    play.scene.DrawPlay(0, 0);
    EXPECT_TRUE(Shows(HeroX(), HeroY(), c.colour)) << PixelOf(&g_BackBuffer, HeroX(), HeroY());
    EXPECT_TRUE(Shows(600, 300, 60)) << "the background";
    EXPECT_TRUE(Shows(5, 5, 40)) << "the status bar's window";
  }
}

struct LossCase {
  Mode mode;
};

class DarknessLossTest : public FieldTest, public ::testing::WithParamInterface<Mode> {};

// Surfaces are lost and restored after each of two rounds, so the picture is checked before any
// loss, after one and after two. Restoring only marks the overlay as lost; the next DrawPlay must
// build it and its disc again and clear both flags.
TEST_P(DarknessLossTest, TheDarknessHoleComesBackAfterALoss) {
  StartSheets(GetParam());
  SetUpField(5, 8);
  g_Player.DecodeLightRange(4);  // a disc of 96 px
  CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Clear(250);
    play.scene.DrawPlay(0, 0);
    EXPECT_TRUE(Shows(HeroX(), HeroY(), 120)) << "the hero in the hole";
    EXPECT_TRUE(Shows(HeroX() + 200, HeroY(), 16)) << "darkness around it";
    EXPECT_TRUE(Shows(5, 5, 40)) << "the status bar over the darkness";
    // lpDTCon is set when the game draws through Direct3D, where the whole device is lost.
    // Otherwise DirectDraw loses its surfaces. Each has its own restore call.
    if (lpDTCon) {
      lpDevice->LoseDevice();
      ASSERT_EQ(DDRestoreSurface(), 1);
    } else {
      lpDD->LoseSurfaces();
      ASSERT_TRUE(DDRestore());
    }
    ASSERT_EQ(g_SurfaceTable[31].bLost, 1);
    // Pictures from files come back; the game's own rows are its business.
    ASSERT_TRUE(LoadBitmaps(g_SurfaceTable, kSceneRows, int(std::size(kSceneRows)), nullptr));
    // The background is not among the rows just loaded, so it is made again here as StartSheets
    // made it.
    MakeBackground(8, 8, 60);
  }
  play.scene.DrawPlay(0, 0);
  EXPECT_TRUE(Shows(HeroX(), HeroY(), 120));
  EXPECT_EQ(g_SurfaceTable[31].bLost, 0);
  EXPECT_EQ(g_SurfaceTable[32].bLost, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DarknessLossTest, ::testing::Values(kModes[0], kModes[2], kModes[5]), ModeName);

class SpotlightTest : public FieldTest, public ::testing::WithParamInterface<Mode> {
 protected:
  // Stripes of several colours under the darkness, then the darkness drawn by draw, as presented.
  template <class F>
  std::vector<uint32_t> Drawn(F draw) {
    // Sixteen stripes, 40 pixels wide and of colours 30 to 45, with a band across them. Since the
    // picture varies in both directions, most misplaced edges of the hole show up as differing
    // pixels. The presented frame is compared, so the result is judged after any conversion on the
    // way to the screen.
    for (int i = 0; i < 16; ++i) DDFillRect(&g_BackBuffer, i * 40, 0, 40, 480, uint32_t(30 + i));
    DDFillRect(&g_BackBuffer, 0, 200, 640, 30, 250);
    draw();
    Present();
    return plat::present::LastFrame();
  }
};

// However the hero's light is made and wherever the hero stands (the hole in the middle of the
// view, clipped at its edges or out of it), the darkness is the keyed copy of the overlay's part.
TEST_P(SpotlightTest, TheDarknessIsTheOverlaysKeyedCopyWhereverTheHeroStands) {
  StartSheets(GetParam());
  SetUpField(5, 8);
  const int8_t lights[] = {-1, 1, 2, 4, 14, 23, 40, 127};
  // Left corners of the hero's sprite: mid-screen, in a corner, off each side, near the bottom
  // right, above the view, and so far away that even the largest overlay, 4352 pixels wide, does
  // not reach the screen.
  const struct {
    int x, y;
  } places[] = {{304, 224}, {0, 0}, {-200, 100}, {700, 300}, {610, 470}, {300, -400}, {-3000, 2000}};
  for (int8_t light : lights) {
    g_Player.DecodeLightRange(light);
    DDReleaseSurface(&g_SurfaceTable[32]);
    g_SurfaceTable[32] = SurfaceDesc{};
    CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
    for (int facing = 0; facing < 2; ++facing) {
      for (const auto& at : places) {
        SCOPED_TRACE(::testing::Message() << "light " << int(light) << " facing " << facing << " at " << at.x
                                          << "," << at.y);
        g_Player.m_nFacing = facing;
        g_Player.m_rcScreen[0] = at.x;
        g_Player.m_rcScreen[1] = at.y;
        // DrawSpotlight gives the reference picture and DrawDarkness must match it pixel for
        // pixel. Drawn paints the stripes anew each time, so neither picture shows through in the
        // other.
        const std::vector<uint32_t> keyed = Drawn([] { g_Player.DrawSpotlight(&g_BackBuffer); });
        const std::vector<uint32_t> shown = Drawn([] { DrawDarkness(&g_BackBuffer); });
        ASSERT_EQ(shown.size(), keyed.size());
        // The first difference is looked up by hand so that a failure names a place instead of
        // printing two whole frames. With 640 pixels to a row, index 1290 is the pixel (10, 2).
        size_t first = 0;
        while (first < shown.size() && shown[first] == keyed[first]) ++first;
        ASSERT_EQ(first, shown.size()) << "first differing pixel (" << first % 640 << ", " << first / 640 << ")";
      }
    }
  }
  // An overlay drawn over by other code is copied as it is.
  g_Player.DecodeLightRange(4);
  CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
  SurfaceDesc* o = &g_SurfaceTable[31];
  // The overlay now has another colour and a square hole away from its centre, which no light
  // range produces. DrawDarkness can match only by following the surface's actual pixels instead
  // of a shape worked out from the light.
  DDFillRect(o, 0, 0, o->nWidth, o->nHeight, 1);
  DDFillRect(o, o->nWidth / 2 - 100, o->nHeight / 2 + 60, 40, 40, 0);
  g_Player.m_rcScreen[0] = 304;
  g_Player.m_rcScreen[1] = 224;
  EXPECT_EQ(Drawn([] { DrawDarkness(&g_BackBuffer); }), Drawn([] { g_Player.DrawSpotlight(&g_BackBuffer); }));
  g_Player.DecodeLightRange(0);
  EXPECT_EQ(Drawn([] { DrawDarkness(&g_BackBuffer); }), Drawn([] {})) << "no light, no darkness";
}

INSTANTIATE_TEST_SUITE_P(Modes, SpotlightTest,
                         ::testing::Values(kModes[0], kModes[1], kModes[2], kModes[3], kModes[5]), ModeName);

TEST_F(FieldTest, SwordsVanishWhileTheHeroDiesAndBulletsStay) {
  StartSheets();
  SetUpField(5, 8);
  const double x = g_Player.m_dX + 100, y = g_Player.m_dY;
  // A bullet and a sword that differ in their action and lie 40 pixels apart in height, so the y
  // of the one blit left while the hero dies tells which of them stayed.
  play.Fire(g_Player, ShotPage(SHOTMOVE_STRAIGHT, 0), x, y, 0, 0, ACTION_SHOT, &g_Player.m_Shots);
  play.Fire(g_Player, ShotPage(SHOTMOVE_STRAIGHT, 0), x, y + 40, 0, 0, ACTION_SWORD, &g_Player.m_Shots);
  ASSERT_EQ(g_Player.m_Shots.size(), 2u);
  for (int dead : {0, 1}) {
    SCOPED_TRACE(dead);
    g_Player.m_bDead = dead;
    Capture();
    play.scene.DrawPlay(0, 0);
    std::vector<BlitRecord> shots = From(14);
    EXPECT_EQ(shots.size(), dead ? 1u : 2u);
    if (dead) {
      // Position and camera are each cut to whole pixels before the subtraction. Cutting the
      // difference instead could be one pixel off when both have fractions.
      EXPECT_EQ(shots[0].dy, TruncToInt(y) - TruncToInt(play.scene.m_ScrollY.m_dPos));
    }
  }
  g_Player.m_Shots.clear();
}

TEST_F(FieldTest, PauseWithTheCompositionsFlagShowsTheBackgroundAlone) {
  StartSheets();
  SetUpField(5, 8);
  for (int hides : {0, 1}) {
    SCOPED_TRACE(hides);
    g_Construction.nPauseHides = hides;
    play.scene.m_nState = 4;  // the pause
    Capture();
    play.scene.DrawField(1, 0);
    EXPECT_FALSE(From(30).empty());
    EXPECT_EQ(From(27).empty(), hides == 1) << "the status bar";
    // The hero's picture may come from sheet 6 or sheet 7, so he counts as missing only when
    // neither was used.
    EXPECT_EQ(From(6).empty() && From(7).empty(), hides == 1) << "the hero";
    // Other states always draw the whole field.
    play.scene.m_nState = 6;
    Capture();
    play.scene.DrawField(1, 0);
    EXPECT_FALSE(From(27).empty());
  }
}

TEST_F(FieldTest, TheHintsAndTheStartCaptionByMode) {
  StartSheets();
  SetUpField(5, 8);
  struct HintCase {
    int mode, testPlay;
    bool replayHint, editHint;
  };
  const HintCase cases[] = {{PLAYMODE_NORMAL, 0, false, false},
                            {PLAYMODE_REPLAY, 0, true, false},
                            {PLAYMODE_USER, 1, false, true}};
  SurfaceDesc* bb = &g_BackBuffer;
  const std::vector<BlitRecord> replayHint =
      Expected([&] { DDPutString(bb, 144, 456, 16, 16, &g_SurfaceTable[3], "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ﾀｲﾄﾙ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ"); });
  const std::vector<BlitRecord> editHint =
      Expected([&] { DDPutString(bb, 144, 456, 16, 16, &g_SurfaceTable[3], "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ｴﾃﾞｨｯﾄ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ"); });
  // The hints are the texts of this font at y 456; the status bar uses the same sheet near the
  // top. The edit hint belongs to DrawPlay and DrawField alike, the replay hint to DrawPlay alone.
  auto hint = [&] {
    std::vector<BlitRecord> out;
    for (const BlitRecord& b : From(3))
      if (b.dy == 456) out.push_back(b);
    return out;
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.testPlay);
    g_PlayMode = c.mode;
    g_TestPlay = c.testPlay;
    Capture();
    play.scene.DrawPlay(0, 0);
    EXPECT_TRUE(SameBlits(hint(), c.replayHint ? replayHint : c.editHint ? editHint : std::vector<BlitRecord>{}));
    Capture();
    play.scene.DrawField(1, 0);
    EXPECT_TRUE(SameBlits(hint(), c.editHint ? editHint : std::vector<BlitRecord>{})) << "no replay hint";
  }
  // The start caption: while the count is below 50, counted up by the play's drawing only.
  play.scene.m_nCount = 48;
  // Starting from 48, the first two DrawPlay calls show the caption and raise the count to 49 and
  // 50; the other two show nothing and leave it at 50. DrawField comes first in each round to
  // prove that it neither shows the caption nor counts.
  int captions = 0;
  for (int frame = 0; frame < 4; ++frame) {
    Capture();
    play.scene.DrawField(1, 0);
    EXPECT_TRUE(From(29).empty());
    Capture();
    play.scene.DrawPlay(0, 0);
    for (const BlitRecord& b : From(29)) {
      // Sheet 29 also holds the time's digits, so the caption is told by its source cell and by
      // its place, 64 x 32 pixels centred on the screen at (320, 240).
      if (b.dx == 288 && b.dy == 224 && b.sx == 192 && b.sy == 160 && b.dw == 64 && b.dh == 32) ++captions;
    }
  }
  EXPECT_EQ(captions, 2);
  EXPECT_EQ(play.scene.m_nCount, 50);
}

TEST_F(FieldTest, ThePaletteCyclesOnlyUnderDirectDrawAtEightBits) {
  StartSheets();
  SetUpField(5, 8);
  for (int i = 0; i < 256; ++i) g_PalScreen[i] = g_PalBase[i];
  g_PalScreen[10] = PALETTEENTRY{1, 2, 3, 0};  // a fade's entry outside the groups stays
  // The rotation each group of the shown palette has against the base one (-1: none fits).
  auto rotation = [] {
    int found = -1;
    for (int n = 0; n < 8 && found < 0; ++n) {
      bool all = true;
      for (int first = 192; first < 240; first += 8)
        for (int k = 0; k < 8; ++k) {
          const PALETTEENTRY &a = g_PalScreen[first + (k + n) % 8], &b = g_PalBase[first + k];
          all = all && a.r == b.r && a.g == b.g && a.b == b.b;
        }
      if (all) found = n;
    }
    return found;
  };
  std::vector<int> phases;
  for (int call = 0; call < 96; ++call) {
    play.scene.CyclePalette();
    phases.push_back(rotation());
  }
  // Each call turns the groups by one place or not at all, and 48 calls make a full turn of eight
  // steps, one step per six calls on average. Adding 8 before the remainder makes the change from
  // 7 back to 0 count as one step.
  for (int call = 1; call < 96; ++call) {
    ASSERT_GE(phases[call], 0) << call;
    const int step = (phases[call] - phases[call - 1] + 8) % 8;
    EXPECT_TRUE(step == 0 || step == 1) << call;
    if (call >= 48) {
      EXPECT_EQ(phases[call], phases[call - 48]) << "back where it was after 48 calls";
    }
  }
  int steps = 0;
  for (int call = 1; call < 49; ++call) steps += phases[call] != phases[call - 1];
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(g_PalScreen[10].r, 1);
  EXPECT_EQ(g_PalScreen[191].r, g_PalBase[191].r);
  EXPECT_EQ(g_PalScreen[240].g, g_PalBase[240].g);
  PALETTEENTRY hw[256];
  // The turned entries must also reach the DirectDraw palette itself, not just the game's copy of
  // it.
  lpDDPalette->GetEntries(0, 256, hw);
  for (int i = 192; i < 240; ++i) EXPECT_EQ(hw[i].r, g_PalScreen[i].r) << i;
  // The drawing entry points cycle too.
  const int before = rotation();
  // Six calls hold exactly one step wherever in the rhythm they begin, so the groups must stand
  // one place further if each DrawPlay cycles once.
  for (int i = 0; i < 6; ++i) play.scene.DrawPlay(0, 0);
  EXPECT_EQ(rotation(), (before + 1) % 8);
}

class CycleModeTest : public FieldTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(CycleModeTest, NoCyclingInOtherModes) {
  StartSheets(GetParam());
  SetUpField(5, 8);
  for (int i = 0; i < 256; ++i) g_PalScreen[i] = g_PalBase[i];
  // Twelve calls would turn the groups by two places if cycling were on, so the unchanged entries
  // are not just a matter of too few calls.
  for (int i = 0; i < 12; ++i) play.scene.CyclePalette();
  for (int i = 192; i < 240; ++i) EXPECT_EQ(g_PalScreen[i].r, g_PalBase[i].r) << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, CycleModeTest, ::testing::Values(kModes[1], kModes[2], kModes[4], kModes[5]),
                         ModeName);

TEST_F(FieldTest, TextsBecomeModalMessagesOrAPopupShownFor120Frames) {
  StartSheets();
  SetUpField(5, 8);
  plat::TextSize want{};
  g_Font[0].GetTextExtent(&want, "ab\ncd");
  // The second argument chooses between a modal message and a popup. Carriage returns are dropped
  // and line feeds kept. The stored size is the text's extent plus one pixel each way, and the
  // other destination must stay untouched.
  play.scene.ShowText("a\rb\r\ncd", 1);
  ASSERT_EQ(play.scene.m_Messages.size(), 1u);
  EXPECT_STREQ(play.scene.m_Messages[0].text, "ab\ncd");
  EXPECT_EQ(play.scene.m_Messages[0].nWidth, want.cx + 1);
  EXPECT_EQ(play.scene.m_Messages[0].nHeight, want.cy + 1);
  EXPECT_EQ(play.scene.m_Messages[0].nUnused, 0);
  EXPECT_EQ(play.scene.m_szPopup[0], 0);

  play.scene.ShowText("ab\ncd", 0);
  EXPECT_EQ(play.scene.m_Messages.size(), 1u);
  EXPECT_STREQ(play.scene.m_szPopup, "ab\ncd");
  EXPECT_EQ(play.scene.m_nPopupW, want.cx + 1);
  EXPECT_EQ(play.scene.m_nPopupH, want.cy + 1);
  // Frames of the next n drawn frames that show the popup's frame above the hero.
  auto framesShown = [&](int n) {
    int shown = 0;
    for (int frame = 0; frame < n; ++frame) {
      const int x = HeroX() - play.scene.m_nPopupW / 2;
      const int y = g_Player.m_rcScreen[1] - play.scene.m_nPopupH - 3;
      Capture();
      play.scene.DrawPlay(0, 0);
      for (const BlitRecord& b : From(27)) {
        if (b.dx >= x && b.dx < x + 4 && b.dy >= y && b.dy < y + 4) {
          ++shown;
          break;
        }
      }
    }
    return shown;
  };
  EXPECT_EQ(framesShown(130), 120);
  play.scene.ShowText("ab\ncd", 0);
  EXPECT_EQ(framesShown(60), 60);
  // The earlier popup has 60 frames left at this point. A count carried over would give 60 below,
  // a restarted one gives the full 120.
  play.scene.ShowText("xyz", 0);  // a new popup replaces it and starts the count again
  EXPECT_STREQ(play.scene.m_szPopup, "xyz");
  EXPECT_EQ(framesShown(130), 120);
  play.scene.ShowText("", 0);
  EXPECT_EQ(framesShown(3), 0) << "an empty text shows nothing";
  // Cut at 2,047 bytes on a character boundary: a two-byte character across the cut is left out.
  std::string longText(2046, 'a');
  longText += "\x82\xa0";
  play.scene.ShowText(longText.c_str(), 0);
  EXPECT_EQ(std::strlen(play.scene.m_szPopup), 2046u);
}

TEST_F(PlayDrawTest, LoadBitmapsStopsOnlyForABlankSurfaceThatFails) {
  WriteBitmapListFiles();
  ASSERT_TRUE(Start(kModes[0]));
  std::filesystem::remove(dir / "bmp/Font10.bmp");
  // Row 4 is the one whose file was removed. Row 5 comes after it, so its having a size proves
  // that loading went on.
  const int rows[] = {3, 4, 5};
  EXPECT_TRUE(LoadBitmaps(g_SurfaceTable, rows, 3, nullptr));
  EXPECT_GT(g_SurfaceTable[5].nWidth, 0) << "a missing picture is reported and loading goes on";
  EXPECT_NE(DebugText().find("LOADIMAGE_ERR"), std::string::npos);
  EXPECT_EQ(g_SurfaceTable[4].nWidth, 0);
  g_BitmapList[31].nWidth = g_BitmapList[31].nHeight = 16;
  plat::fault::Arm("dd.create_surface.video", -1);
  plat::fault::Arm("dd.create_surface.system", -1);
  const int blank[] = {31, 3};
  // Row 31 has no picture and is made blank at the size just set in the list, so failing to create
  // it ends the loading. Row 3 was loaded by the first call and is released first; otherwise its
  // old surface would hide that the second call did not reach it.
  DDReleaseSurface(&g_SurfaceTable[3]);
  EXPECT_FALSE(LoadBitmaps(g_SurfaceTable, blank, 2, nullptr));
  plat::fault::Reset();
  EXPECT_NE(DebugText().find("DDCreateSurface失敗！"), std::string::npos);
  EXPECT_EQ(g_SurfaceTable[3].lpDDS, nullptr) << "the rows after it are not made";
}

TEST_F(FieldTest, MarkersBlinkAboveCharasOverNinetyFiveCalls) {
  StartSheets();
  SetUpField(2, 8);
  Item carried;
  ItemData d;
  d.cGraphic = 16;  // column 1, row 3 of the item sheet
  carried.Setup(0, d, 1);
  Character& c = play.AddChara(TestChara(), 6, 8, &carried);
  c.m_bActive = 1;
  c.UpdateScreenPos();
  // The sheet column of each call's marker, -1 for none.
  auto call = [&](int layer) {
    Capture();
    play.scene.DrawMarkers(&g_BackBuffer, g_CharaList, layer);
    const std::vector<BlitRecord> m = From(24);
    if (m.empty()) return -1;
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].dx, c.m_rcScreen[0] + c.m_nSpriteW / 2 - carried.m_nSpriteW / 4);
    EXPECT_EQ(m[0].dy, c.m_rcScreen[1] - carried.m_nSpriteH / 2);
    EXPECT_EQ(m[0].dw, 16);
    EXPECT_EQ(m[0].sy, 3 * 16);
    return m[0].sx;
  };
  // Find the restart: the first call without a marker after one with.
  int last = call(0);
  for (int i = 0; i < 200; ++i) {
    const int now = call(0);
    if (last >= 0 && now < 0) break;
    last = now;
  }
  std::vector<int> cycle{-1};
  for (int i = 2; i <= 190; ++i) cycle.push_back(call(i % 2));  // both layers count
  for (int n = 1; n <= 190; ++n) {
    // In a cycle of 95, calls 1 to 63 show nothing, 64 to 79 the first picture and 80 to 95 the
    // second.
    const int k = (n - 1) % 95 + 1;
    const int want = k <= 63 ? -1 : k <= 79 ? 9 * 32 : 9 * 32 + 16;
    const int layer = n % 2;
    // Because 95 is odd, a call that falls on the front layer in one cycle falls on the other
    // layer in the next. Call 65 is skipped here, but the same moment is checked as call 160, so
    // two cycles cover the whole blink.
    if (layer == 1 && want >= 0) continue;  // a chara of type 0 has no marker in the front layer
    EXPECT_EQ(cycle[size_t(n - 1)], want) << n;
  }
  // No marker: front layer only for other types, graphic 0, a transparent item, switched off, hidden.
  struct SkipCase {
    const char* name;
    void (*change)(Character&);
  };
  const SkipCase skips[] = {
      {"graphic 0", [](Character& ch) { ch.m_CarriedItem.m_nGraphic = 0; }},
      {"transparent", [](Character& ch) { ch.m_CarriedItem.m_Item.cTransparent = 1; }},
      {"switched off", [](Character& ch) { ch.m_CarriedItem.m_dwSwitchMask = 1u << 7; }},
      {"hidden", [](Character& ch) { ch.m_bHidden = 1; }},
      {"not active", [](Character& ch) { ch.m_bActive = 0; }},
      {"in the other layer", [](Character& ch) { ch.m_Chara.cDisplayType = 1; }},
  };
  for (const SkipCase& k : skips) {
    SCOPED_TRACE(k.name);
    // The changed fields are put back one by one after each case. A new case that changes another
    // field needs its own line there, or its change would carry over into the cases after it.
    const Character saved = c;
    k.change(c);
    int drawn = 0;
    // A full cycle of 95 calls passes through the shown part wherever it begins. An unchanged
    // chara would be drawn in 32 of them, so 0 means that the change itself hides the marker.
    for (int i = 0; i < 95; ++i) drawn += call(0) >= 0;
    EXPECT_EQ(drawn, 0);
    c.m_CarriedItem = saved.m_CarriedItem;
    c.m_bHidden = saved.m_bHidden;
    c.m_bActive = saved.m_bActive;
    c.m_Chara.cDisplayType = saved.m_Chara.cDisplayType;
  }
  // The same full cycle in the front layer: a chara of type 1 does have its marker there, for the
  // usual 16 + 16 calls.
  c.m_Chara.cDisplayType = 1;
  int front = 0;
  for (int i = 0; i < 95; ++i) front += call(1) >= 0;
  EXPECT_EQ(front, 32);
}

TEST_F(FieldTest, ACharaWhoseDeathEndsInPlayIsErasedAndStaysDyingElsewhere) {
  StartSheets();
  SetUpField(2, 8);
  for (bool inPlay : {false, true}) {
    SCOPED_TRACE(inPlay);
    Character& c = play.AddChara(TestChara(), 6, 8);
    c.m_bActive = 1;
    c.m_bDead = 1;
    // The chara is destroyed when it is erased, so its address and faction are taken beforehand.
    // The address is afterwards only compared, not followed, to see whether the body list still
    // holds it.
    const Actor* address = &c;
    const int faction = c.m_nFaction;
    auto listed = [&] {
      for (Actor* a : play.scene.BodyListAt(faction))
        if (a == address) return true;
      return false;
    };
    ASSERT_TRUE(listed());
    int frames = 0;
    // Outside play the chara stays in the list, so the loop ends by its limit of 40 frames, well
    // beyond the ten of the animation.
    while (!g_CharaList.empty() && frames < 40) {
      if (inPlay) play.scene.DrawPlay(0, 0);
      else play.scene.DrawField(1, 0);
      ++frames;
    }
    if (inPlay) {
      EXPECT_EQ(frames, 11) << "the ten-frame death animation, then erased";
      EXPECT_FALSE(listed());
    } else {
      EXPECT_EQ(g_CharaList.size(), 1u);
      EXPECT_TRUE(listed());
      // The chara is still there after the first pass and is removed by hand, since the second
      // pass waits for the list to become empty.
      play.RemoveChara(g_CharaList.begin());
    }
  }
}

TEST_F(FieldTest, TheEndOfTheHerosDeathRestartsTheStageOrEndsTheGame) {
  StartSheets();
  struct DeathCase {
    const char* name;
    int mode, testPlay, lives;
    int state, livesAfter;
  };
  // Only the normal game spends a life: 2 becomes 1 and the stage starts again, while 0 ends the
  // game. A replay and test play start again even with no life left, and their count stays at 0.
  const DeathCase cases[] = {
      {"a life left", PLAYMODE_NORMAL, 0, 2, GAMESTATE_INTRO, 1},
      {"none left", PLAYMODE_NORMAL, 0, 0, GAMESTATE_GAMEOVER, 0},
      {"a replay always restarts", PLAYMODE_REPLAY, 0, 0, GAMESTATE_INTRO, 0},
      {"test play uses no life", PLAYMODE_USER, 1, 0, GAMESTATE_INTRO, 0},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpField(5, 8);
    g_PlayMode = c.mode;
    g_TestPlay = c.testPlay;
    g_Progress.nLives = c.lives;
    g_Player.m_bDead = 1;
    play.scene.m_nState = GAMESTATE_PLAY;
    int frames = 0;
    // The state leaves GAMESTATE_PLAY on the draw after the 80 animation frames, which makes 81.
    // The limit of 100 keeps a death that does not end from hanging the test.
    while (play.scene.m_nState == GAMESTATE_PLAY && frames < 100) {
      play.scene.DrawPlay(0, 0);
      ++frames;
    }
    EXPECT_EQ(frames, 81) << "the 80-frame death animation";
    EXPECT_EQ(play.scene.m_nState, c.state);
    EXPECT_EQ(g_Progress.nLives, c.livesAfter);
    // A restart builds the hero anew and so clears the dead flag. After the game over no stage is
    // set up, and the flag stays set.
    EXPECT_EQ(g_Player.m_bDead, c.state == GAMESTATE_INTRO ? 0 : 1) << "the stage was set up again";
  }
}

}  // namespace
