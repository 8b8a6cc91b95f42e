// What the objects draw: exact source cells from coded sheets under DirectDraw at 8 bits (the back
// buffer then holds palette indices), and pictures from the generated sheets to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <string>

#include "game/objects/item.h"
#include "game/play_map.h"
#include "game_harness.h"
#include "gfx/gfx_fixture.h"
#include "platform/host/headless/frames.h"

namespace {

// Fixture for the drawing tests. The order of set-up matters: the sheets have to be written before
// the surfaces are created from them, and SetUpPlay has to run before MakeShot, which reads owner.
// StartCoded does the first part for tests that read exact pixels; the picture tests copy
// generated sheets instead and then start by themselves.
class DrawTest : public GfxTest {
 protected:
  // Shot.bmp: 16 x 16 cells numbered 1 + column + 6 row; Item.bmp: 32 x 32 cells numbered 1 + column +
  // 12 row; Accessory.bmp: 16-pixel bands numbered 1 + band.
  void StartCoded() {
    // A pixel's index names the cell it came from: (40, 50) lies in column 2, row 3, so it holds 1
    // + 2 + 18 = 21. The highest codes are 180 here, 156 in Item.bmp and 9 in Accessory.bmp, which
    // leaves 250 free to serve as the background in the checks.
    WriteFile("bmp/Shot.bmp", Picture8(96, 480, [](int x, int y) { return 1 + x / 16 + 6 * (y / 16); }));
    WriteFile("bmp/Item.bmp", Picture8(384, 416, [](int x, int y) { return 1 + x / 32 + 12 * (y / 32); }));
    WriteFile("bmp/Accessory.bmp", Picture8(64, 144, [](int, int y) { return 1 + y / 16; }));
    ASSERT_TRUE(Start(kModes[0]));
    LoadRows();
  }
  void LoadRows() {
    // Rows of the bitmap list to turn into surfaces. The last argument of the call below is the
    // length of this array, so the two must change together.
    const int ids[] = {14, 23, 24, 26};
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 4));
  }
  void Clear(int index) { DDFillRect(&g_BackBuffer, 0, 0, 640, 480, uint32_t(index)); }
  // Gives the palette index itself under the 8-bit mode that StartCoded picks; in the other modes
  // the value would have to be read as a colour.
  int At(int x, int y) { return int(PixelOf(&g_BackBuffer, x, y)); }
  // The play's camera at the map's top-left, so that screen and map pixels agree.
  void CameraAtOrigin() {
    play.scene.m_ScrollX.m_dPos = 0;
    play.scene.m_ScrollY.m_dPos = 0;
  }
  // Builds a straight shot fired by owner. Facing is 0 for left and 1 for right and becomes the
  // sign of the horizontal direction. The screen rectangle is brought up to date before the shot
  // is returned, so a caller can draw it at once; after moving it, the caller has to call
  // UpdateScreenPos again.
  Shot MakeShot(int kind, int graphic, int size, int facing, double x, double y) {
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0, 0, int8_t(size), 0, int8_t(graphic));
    Shot s;
    s.Setup(0, *owner, kind, page, x, y, facing ? 1 : -1, 0);
    s.UpdateScreenPos();
    return s;
  }
  // One empty map cell with owner in it is enough for drawing tests. The camera is reset last,
  // after the play has been built and the actor added, so that map (100, 100) is also screen (100,
  // 100).
  void SetUpPlay() {
    play.Build({"."});
    play.drawing = true;
    owner = &play.AddActor(TestChara(), MapX(0), MapY(0), 1);
    CameraAtOrigin();
  }

  PlayHarness play;
  TestActor* owner = nullptr;
};

TEST_F(DrawTest, BulletsTakeTheirCellByGraphicFacingAndFramePlainOrStretched) {
  StartCoded();
  SetUpPlay();
  for (int size : {1, 3}) {
    for (int facing : {0, 1}) {
      for (int graphic : {0, 5, 26}) {
        SCOPED_TRACE(testing::Message() << size << " " << facing << " " << graphic);
        Clear(250);
        Shot s = MakeShot(ACTION_SHOT, graphic, size, facing, 100, 100);
        // The 17 draws cover one full cycle and its restart: draws 1 to 7 show the first cell, 8
        // to 15 the second, and 16 the first again.
        for (int frame = 1; frame <= 17; ++frame) {
          s.Draw(&g_BackBuffer, false);
          const int f = frame < 8 ? 0 : frame < 16 ? 1 : 0;
          // Facing right moves two columns on, and the bullets start at row 3 of the sheet.
          // Graphic 5, facing right, second frame gives 1 + 3 + 6 * 8 = 52; graphic 26 lands on
          // row 29, the last one.
          const int cell = 1 + (f + 2 * facing) + 6 * (graphic + 3);
          // Offset of the last pixel of the square: 15 at size 1, 47 at size 3. Finding the same
          // cell in both corners shows that one 16 x 16 cell was stretched over the whole square.
          const int far = 16 * size - 1;
          EXPECT_EQ(At(100, 100), cell) << frame;
          EXPECT_EQ(At(100 + far, 100 + far), cell) << frame;
        }
        // The pixels just outside two opposite corners must still hold the background, which
        // catches a square that is a pixel too large or out of place.
        EXPECT_EQ(At(99, 100), 250);
        EXPECT_EQ(At(100 + 16 * size, 100 + 16 * size), 250);
      }
    }
  }
}

TEST_F(DrawTest, ASwordSwingsThreeFramesAndItsTwentyFirstDrawsNothing) {
  StartCoded();
  SetUpPlay();
  for (int facing : {0, 1}) {
    Shot s = MakeShot(ACTION_SWORD, 0, 1, facing, 200, 200);
    for (int frame = 1; frame <= 23; ++frame) {
      // The buffer is cleared before each draw because the draws from the 21st on leave no pixels;
      // without this the sword of the 20th would still be there and hide that.
      Clear(250);
      s.Draw(&g_BackBuffer, false);
      const int f = frame / 7;  // frame 0 shows from the set-up through the 6th draw
      if (frame <= 20) {
        EXPECT_EQ(s.m_Anim.GetValue(), f) << frame;
        EXPECT_EQ(At(200, 200), 1 + 2 * f + 6 * (facing ? 1 : 0)) << frame;  // source (32 f, 24 facing)
        // The sword is 32 x 24 pixels, so it does not line up with the 16-pixel code cells
        // vertically. Its last line is source y 23 facing left (row 1) and 47 facing right (row
        // 2). With f = 2 facing right the corner holds 1 + 4 + 1 + 12 = 18.
        EXPECT_EQ(At(231, 223), 1 + 2 * f + 1 + 6 * (facing ? 2 : 1)) << frame;
      } else {
        EXPECT_EQ(s.m_Anim.GetValue(), -4) << frame;
        EXPECT_EQ(At(200, 200), 250) << frame;
        EXPECT_EQ(At(231, 223), 250) << frame;
      }
    }
  }
  // Held frames keep the value.
  Shot s = MakeShot(ACTION_SWORD, 0, 2, 1, 200, 200);
  // The second argument of Draw holds the animation. The seven free draws bring it to the second
  // frame, value 1, and the two held ones must leave it there.
  for (int i = 0; i < 9; ++i) s.Draw(&g_BackBuffer, i >= 7);
  EXPECT_EQ(s.m_Anim.GetValue(), 1);
}

TEST_F(DrawTest, ItemsBlinkBetweenTheirTwoCellsAndTransparentOnesDrawNothing) {
  StartCoded();
  SetUpPlay();
  // These graphics touch the edges of the sheet's layout: the first and last of a 13-row block,
  // the starts of the next blocks, and 51, the last graphic of the fourth block.
  for (int g : {0, 12, 13, 26, 51}) {
    SCOPED_TRACE(g);
    ItemData d;
    d.cGraphic = int8_t(g);
    Item item;
    item.Setup(1, d, 0);
    // The position is not the sprite's corner but lies 7 pixels right of and 8 below it. It is
    // written directly, so the clamps and UpdateScreenPos have to follow before the draw; the
    // assertion then confirms that the left edge came out at 300.
    item.m_dX = 300 + 7;
    item.m_dY = 100 + 8;
    item.ClampX(2);
    item.ClampY(2);
    item.UpdateScreenPos();
    ASSERT_EQ(item.m_rcScreen[0], 300);
    for (int frame = 1; frame <= 31; ++frame) {
      Clear(250);
      item.Draw(&g_BackBuffer, false);
      // Draws 1 to 14 show the first cell, 15 to 29 the second, and the 30th starts over.
      const int f = frame < 15 ? 0 : frame < 30 ? 1 : 0;
      // Graphics run down 13 rows and then move two columns right, as each needs a pair of cells.
      // For 51 that is block 3, row 12: 1 + 6 + 144 = 151, and 152 when blinking.
      EXPECT_EQ(At(300, 100), 1 + (f + (g / 13) * 2) + 12 * (g % 13)) << frame;
      EXPECT_EQ(At(331, 131), 1 + (f + (g / 13) * 2) + 12 * (g % 13)) << frame;
    }
  }
  ItemData d;
  d.cGraphic = 3;
  d.cTransparent = 1;
  Item hidden;
  hidden.Setup(1, d, 0);
  hidden.UpdateScreenPos();
  Clear(250);
  hidden.Draw(&g_BackBuffer, false);
  EXPECT_EQ(hidden.m_Anim.m_nTick, 0) << "a transparent item does not even step";
}

TEST_F(DrawTest, TheHPBarShowsTheChangeAndFadesAfterTwoSeconds) {
  StartCoded();
  SetUpPlay();
  TestActor& a = *owner;
  a.m_dX = 108;
  a.m_dY = 108;
  a.SettleX();
  a.SettleY();
  a.UpdateScreenPos();  // sprite at (100, 100): the bar at (91, 97)
  // Reads 52 pixels from x 90 to 141: the 50 of the bar and one on either side, so that a bar of
  // the wrong width fails the comparison too.
  auto row = [&](int y) {
    std::vector<int> out;
    for (int i = -1; i <= 50; ++i) out.push_back(At(91 + i, y));
    return out;
  };
  // Spells out an expected row as pairs of band code and length, between two background pixels.
  // The lengths have to add up to 50 to match what row returns.
  auto bands = [](std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out{250};
    for (auto [band, n] : runs) out.insert(out.end(), size_t(n), band);
    out.push_back(250);
    return out;
  };
  // Damage 10 -> 7: HP part 35 px from (0, 80), the change part 15 px from (0, 112).
  ASSERT_EQ(a.ChangeHP(-3), 0);
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  // Ten HP fill 50 pixels, so one point is 5: 7 left give 35 and the 3 lost give 15. The codes
  // follow from the source lines: y 80 is band 6 and y 112 is band 8.
  EXPECT_EQ(row(97), bands({{6, 35}, {8, 15}}));
  EXPECT_EQ(row(98), bands({{6, 35}, {8, 15}}));
  // The bar is two pixels high, so the third line keeps the background.
  EXPECT_EQ(At(91, 99), 250);
  // Healing 3 -> 7: the change part 20 px back from the end of the HP part, from (0, 128).
  a.m_nHP = 3;
  ASSERT_EQ(a.ChangeHP(4), 0);
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  // The HP part reaches 7 * 5 = 35 pixels, and the 4 points gained cover its last 20, leaving 15
  // of the plain colour. The remaining 15 pixels are the empty part, band 5.
  EXPECT_EQ(row(97), bands({{6, 15}, {9, 20}, {5, 15}}));
  // A short HP part comes from (0, 96).
  a.m_nHP = 5;
  ASSERT_EQ(a.ChangeHP(-2), 0);  // 3 of 10: 15 px
  // The loop makes 120 draws, counted from 2, so frame 61 is the sixtieth of them and the timer
  // has to reach zero with the last.
  for (int frame = 2; frame <= 121; ++frame) {
    Clear(250);
    a.DrawHPBar(&g_BackBuffer);
    // Index 0 of the row is the background pixel at x 90, so index 1 is the bar's first pixel.
    if (frame == 2) {
      EXPECT_EQ(row(97)[1], 7);
    }
    if (frame == 61) {
      EXPECT_EQ(row(97), bands({{7, 15}, {5, 35}})) << "the change part is gone after 60 frames";
    }
  }
  EXPECT_EQ(a.m_nHPBarTime, 0);
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  EXPECT_EQ(At(91, 97), 250) << "gone after 120 frames";
  // A dead actor's bar is not drawn and its timer stops.
  a.ChangeHP(-1);
  a.m_bDead = 1;
  // Read after the last HP change and before the draw, so that the comparison below shows that a
  // dead actor's draw does not count it down.
  const int time = a.m_nHPBarTime;
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  EXPECT_EQ(At(91, 97), 250);
  EXPECT_EQ(a.m_nHPBarTime, time);
}

TEST_F(DrawTest, SkippingTheDrawingChangesAScenarioThatDependsOnAnAnimation) {
  StartCoded();
  // Indexed by the drawing flag itself: left[1] is the count with drawing on, left[0] with it off.
  size_t left[2];
  for (bool drawing : {true, false}) {
    // A fresh play for each pass keeps the two runs apart; apart from the flag they are the same.
    PlayHarness p;
    p.Build({"."});
    p.drawing = drawing;
    Player& hero = p.AddHero(TestChara(), 5, 5, PadState{});
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0);
    p.Fire(hero, page, 0, 0, 0, 0, ACTION_SWORD, &hero.m_Shots);
    // The swing ends with its 21st draw, so 22 frames run one past it. The sword's animation steps
    // in Draw, hence the play without drawing still has the sword.
    p.Run(22);
    left[drawing] = hero.m_Shots.size();
  }
  EXPECT_EQ(left[1], 0u) << "drawn: the swing ends at -4 and the sword goes";
  EXPECT_EQ(left[0], 1u) << "not drawn: the animation never reaches its end";
}

// Pictures from the generated sheets, written for looking at.
TEST_F(DrawTest, GeneratedSheetsPicture) {
  namespace fs = std::filesystem;
  const fs::path bmp = fs::path(OSTRELLE_GAME_DIR) / "bmp";
  if (!fs::exists(bmp / "Shot.bmp")) GTEST_SKIP() << "no generated content";
  for (const char* name : {"Palette.bmp", "Shot.bmp", "Item.bmp", "Accessory.bmp"}) {
    // The sheets are copied under the names the bitmap list loads, in place of the coded ones, so
    // this has to come before the surfaces are created.
    std::ifstream in(bmp / name, std::ios::binary);
    WriteFile(std::string("bmp/") + name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  ASSERT_TRUE(Start(kModes[2]));
  LoadRows();
  SetUpPlay();
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  // Items, blinking: frame 0 on the first row, frame 1 on the second.
  for (int g = 1; g <= 12; ++g) {
    ItemData d;
    // Spreads twelve graphics over the sheet, from 1 to 45 in steps of 4, all below 52.
    d.cGraphic = int8_t(g * 4 - 3);
    Item item;
    item.Setup(g, d, 0);
    item.m_dX = 16 + g * 40 + 7;
    item.m_dY = 16 + 8;
    item.ClampX(2);
    item.ClampY(2);
    item.UpdateScreenPos();
    item.Draw(&g_BackBuffer, true);
    item.m_dY += 40;
    item.ClampY(2);
    item.UpdateScreenPos();
    // The draws here are held and do not step the animation, so it is moved by hand. Fifteen steps
    // are what it takes to reach the second blink frame.
    for (int i = 0; i < 15; ++i) item.m_Anim.Step();
    item.Draw(&g_BackBuffer, true);
  }
  // Bullets of several graphics in both facings at sizes 1 and 3.
  for (int g = 0; g < 14; ++g) {
    for (int facing : {0, 1}) {
      Shot s = MakeShot(ACTION_SHOT, g * 2, 1, facing, 56 + g * 40, 120 + facing * 24);
      s.Draw(&g_BackBuffer, true);
    }
  }
  for (int g = 0; g < 6; ++g) {
    for (int facing : {0, 1}) {
      // A bullet of size 3 is 48 pixels wide, so an offset of 50 sets the two facings side by side
      // with a small gap.
      Shot s = MakeShot(ACTION_SHOT, g * 5, 3, facing, 56 + g * 100 + facing * 50, 180);
      s.Draw(&g_BackBuffer, true);
    }
  }
  // A sword's three frames, both facings.
  for (int facing : {0, 1}) {
    Shot s = MakeShot(ACTION_SWORD, 0, 1, facing, 56, 260 + facing * 40);
    for (int f = 0; f < 3; ++f) {
      s.m_dX = 56 + f * 60;
      s.ClampX(2);
      s.UpdateScreenPos();
      s.Draw(&g_BackBuffer, true);
      // Seven steps lead from one frame of the swing to the next, the same count that the sword
      // test above relies on.
      for (int i = 0; i < 7; ++i) s.m_Anim.Step();
    }
    Shot big = MakeShot(ACTION_SWORD, 0, 2, facing, 260 + facing * 90, 260);
    big.Draw(&g_BackBuffer, true);
  }
  // HP bars: after damage, after healing, low.
  const int changes[3][2] = {{10, -3}, {3, 4}, {6, -4}};
  for (int i = 0; i < 3; ++i) {
    TestActor& a = play.AddActor(TestChara(), 100 + i * 120 + 8, 400 + 8, 1);
    a.m_nHP = changes[i][0];
    a.ChangeHP(changes[i][1]);
    a.UpdateScreenPos();
    a.DrawHPBar(&g_BackBuffer);
  }
  // The frame written to the picture is the last one presented, so the back buffer has to be
  // presented before it is fetched.
  Present();
  const plat::headless::Frame* f = plat::headless::LastFrame();
  ASSERT_NE(f, nullptr);
  const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
  fs::create_directories(out);
  EXPECT_TRUE(plat::headless::WritePng(*f, (out / "game_objects.png").string()));
}

}  // namespace

namespace {

// The hero from the generated sheets, written for looking at: standing, walking, the sword swing with
// its sword, flying, invulnerable, at size 3, dying, and a spotlight window through the darkness.
TEST_F(DrawTest, GeneratedHeroPicture) {
  namespace fs = std::filesystem;
  const fs::path bmp = fs::path(OSTRELLE_GAME_DIR) / "bmp";
  if (!fs::exists(bmp / "Character1.bmp")) GTEST_SKIP() << "no generated content";
  for (const char* name : {"Palette.bmp", "Shot.bmp", "Item.bmp", "Accessory.bmp", "Character1.bmp"}) {
    std::ifstream in(bmp / name, std::ios::binary);
    WriteFile(std::string("bmp/") + name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  // Row 31 becomes the darkness surface, twice the screen in both directions. The size has to be
  // set before the surfaces are created, and because the list is global the end of the test puts
  // it back to zero.
  g_BitmapList[31].nWidth = 1280;
  g_BitmapList[31].nHeight = 960;
  ASSERT_TRUE(Start(kModes[2]));
  const int ids[] = {6, 7, 14, 15, 16, 23, 24, 26, 31};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 9));
  play.Build(std::vector<std::string>(15, std::string(64, '.')));
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  // Puts a hero straight onto the screen without touching its map position. Right and bottom are
  // inclusive, hence the - 1: a 32-pixel sprite at x 20 ends at 51.
  auto place = [&](Player& h, int x, int y) {
    h.m_rcScreen[0] = x;
    h.m_rcScreen[1] = y;
    h.m_rcScreen[2] = x + h.m_nSpriteW - 1;
    h.m_rcScreen[3] = y + h.m_nSpriteH - 1;
  };
  CharaData cd;
  cd.cClass = CHARA_HERO;
  cd.cGraphic = 1;
  cd.cSize = 1;
  cd.byHP = 10;
  for (int facing : {0, 1}) {
    cd.cFacing = int8_t(facing);
    Player& h = play.AddHero(cd, 10, 5, PadState{});
    // Standing, the two walking frames, the two attack frames.
    for (int f = 0; f < 4; ++f) {
      h.m_Anim.Start(0);
      h.m_Anim.m_nRow = 0;
      place(h, 20 + f * 40, 20 + facing * 40);
      // A table with a single pose replaces the player's, so that frame f is shown whatever the
      // hero is doing. Both arrays die at the end of the iteration, which is why the pointer is
      // set back to g_PlayerAnimTable right after the draw.
      const AnimRow rows[] = {{f, 1, 0}, {-1, 0, 0}};
      const AnimRow* table[] = {rows};
      h.m_Anim.m_lpTable = table;
      h.Draw(&g_BackBuffer, true);
      h.m_Anim.m_lpTable = g_PlayerAnimTable;
    }
    // The swing with its sword beside the hero.
    place(h, 220, 20 + facing * 40);
    h.m_Anim.Start(2);
    h.Draw(&g_BackBuffer, true);
    Shot sword;
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0, 0, 1, 1, 1);
    sword.Setup(0, h, ACTION_SWORD, page, 0, 0, 0, 0);
    sword.m_nFacing = facing;
    // The 32-pixel hero stands at x 220, so the sword touches it at 252 on the right or at 188 on
    // the left. It is 24 pixels high and starts 4 lower, which centres it on the hero.
    sword.m_rcScreen[0] = facing ? 252 : 188;
    sword.m_rcScreen[1] = 24 + facing * 40;
    sword.Draw(&g_BackBuffer, true);
  }
  // Flying, invulnerable, both.
  for (int i = 0; i < 3; ++i) {
    // The three heroes are flying only, invulnerable only, and both. HP 255 is what marks a chara
    // as invulnerable.
    cd.cFlight = int8_t(i == 1 ? 0 : 2);
    cd.byHP = uint8_t(i >= 1 ? 255 : 10);
    Player& h = play.AddHero(cd, 10, 5, PadState{});
    place(h, 320 + i * 40, 20);
    h.Draw(&g_BackBuffer, true);
  }
  // Size 3.
  cd.cFlight = 0;
  cd.byHP = 10;
  cd.cSize = 3;
  Player& big = play.AddHero(cd, 10, 5, PadState{});
  place(big, 460, 20);
  big.Draw(&g_BackBuffer, true);
  // Dying, at several counts of the split.
  cd.cSize = 1;
  Player& dying = play.AddHero(cd, 10, 5, PadState{});
  for (int i = 0; i < 4; ++i) {
    dying.m_nDeathCount = i * 2;
    place(dying, 40 + i * 70, 160);
    dying.DrawDying(&g_BackBuffer, true);
  }
  Present();
  const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
  fs::create_directories(out);
  ASSERT_NE(plat::headless::LastFrame(), nullptr);
  EXPECT_TRUE(plat::headless::WritePng(*plat::headless::LastFrame(), (out / "hero.png").string()));

  // A spotlight: the darkness with a transparent window, centred on the hero.
  SurfaceDesc* dark = &g_SurfaceTable[31];
  DDFillRect(dark, 0, 0, dark->nWidth, dark->nHeight, 1);
  // The window is a 96-pixel square around (640, 480), the middle of the 1280 x 960 surface, and
  // its half side equals the light radius of 48 set below. Index 0 is the transparent one.
  DDFillRect(dark, 640 - 48, 480 - 48, 96, 96, 0);
  dying.m_nLightKind = 4;
  dying.m_nLightRadius = 48;
  // A 32-pixel hero at (304, 224) has its centre at (320, 240), the middle of the screen. The hero
  // is drawn first, as the darkness goes over it.
  place(dying, 304, 224);
  dying.m_bDead = 0;
  dying.Draw(&g_BackBuffer, true);
  dying.DrawSpotlight(&g_BackBuffer);
  Present();
  EXPECT_TRUE(plat::headless::WritePng(*plat::headless::LastFrame(), (out / "hero_spotlight.png").string()));
  g_BitmapList[31].nWidth = g_BitmapList[31].nHeight = 0;
}

}  // namespace

namespace {

// The hero's source cells from coded chara sheets: in Character1.bmp the left half of cell (column,
// row) holds 1 + column + 17 row and the right half 250; in Character2.bmp the left half 240 + row.
TEST_F(DrawTest, TheHeroTakesItsCellBySheetFrameFormLookAndFacing) {
  // The two halves of a cell hold different indices so that mirroring can be seen: facing right
  // swaps them. Cell codes end at 1 + 16 + 17 * 12 = 221, below the values that Character2.bmp
  // uses.
  WriteFile("bmp/Character1.bmp",
            Picture8(544, 416, [](int x, int y) { return x % 32 < 16 ? 1 + x / 32 + 17 * (y / 32) : 250; }));
  WriteFile("bmp/Character2.bmp", Picture8(544, 416, [](int x, int y) { return x % 32 < 16 ? 240 + y / 32 : 253; }));
  ASSERT_TRUE(Start(kModes[0]));
  const int ids[] = {6, 7, 8, 9, 15, 16, 17, 18};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 8));
  play.Build(std::vector<std::string>(15, std::string(64, '.')));
  // The expected values are the code formula written out. Graphic 1 standing is column 0, row 1,
  // so 18; invulnerable moves 4 columns on to 22, and flying 8 columns on to 26.
  const struct {
    const char* name;
    int8_t graphic, flight, size;
    uint8_t hp;
    int facing;
    int left, right;  // the indices at sprite x 0 and 20 (x 0 and 50 at size 3)
  } cases[] = {
      {"standing, facing left", 1, 0, 1, 10, 0, 1 + 0 + 17 * 1, 250},
      {"facing right: the mirrored sheet", 1, 0, 1, 10, 1, 250, 1 + 0 + 17 * 1},
      {"graphic 1 flying: 8 columns on", 1, 2, 1, 10, 0, 1 + 8 + 17 * 1, 250},
      {"invulnerable: 4 columns on", 1, 0, 1, 255, 0, 1 + 4 + 17 * 1, 250},
      {"graphic 14: the second sheet at y 32", 14, 0, 1, 10, 0, 241, 253},
      {"graphic 14 facing right", 14, 0, 1, 10, 1, 253, 241},
      {"size 3 stretched from its 32 x 32 cell", 1, 0, 3, 10, 0, 1 + 17 * 1, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharaData cd;
    cd.cClass = CHARA_HERO;
    cd.cGraphic = c.graphic;
    cd.cFlight = c.flight;
    cd.cSize = c.size;
    cd.byHP = c.hp;
    cd.cFacing = int8_t(c.facing);
    Player& h = play.AddHero(cd, 10, 5, PadState{});
    h.m_rcScreen[0] = 100;
    h.m_rcScreen[1] = 100;
    Clear(0);
    h.Draw(&g_BackBuffer, true);
    // Picks a pixel in the right half of the sprite: the halves meet at 16 for a 32-pixel sprite
    // and at 48 for a 96-pixel one.
    const int far = c.size == 3 ? 50 : 20;
    EXPECT_EQ(At(100, 100), c.left);
    EXPECT_EQ(At(100 + far, 100), c.right);
    if (c.size == 3) {
      // (47, 95) within the sprite is the last column of the left half on the bottom line, and x
      // 96 is the first column outside. Together they pin the stretched size to 96 pixels.
      EXPECT_EQ(At(147, 195), c.left);
      EXPECT_EQ(At(196, 100), 0);
    }
  }
  // Transparent, hidden or a graphic outside the sheets: nothing drawn.
  for (int8_t g : {int8_t(-1), int8_t(52)}) {
    // The two values sit just outside the valid range of 0 to 51. Neither sheet contains index 0,
    // so a pixel copied to (100, 100) by the normal or the dying draw would show.
    CharaData cd;
    cd.cClass = CHARA_HERO;
    cd.cGraphic = g;
    cd.cSize = 1;
    Player& h = play.AddHero(cd, 10, 5, PadState{});
    h.m_rcScreen[0] = h.m_rcScreen[1] = 100;
    Clear(0);
    h.Draw(&g_BackBuffer, false);
    h.DrawDying(&g_BackBuffer, false);
    EXPECT_EQ(At(100, 100), 0) << int(g);
  }
}

}  // namespace
