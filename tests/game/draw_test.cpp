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

class DrawTest : public GfxTest {
 protected:
  // Shot.bmp: 16 x 16 cells numbered 1 + column + 6 row; Item.bmp: 32 x 32 cells numbered 1 + column +
  // 12 row; Accessory.bmp: 16-pixel bands numbered 1 + band.
  void StartCoded() {
    WriteFile("bmp/Shot.bmp", Picture8(96, 480, [](int x, int y) { return 1 + x / 16 + 6 * (y / 16); }));
    WriteFile("bmp/Item.bmp", Picture8(384, 416, [](int x, int y) { return 1 + x / 32 + 12 * (y / 32); }));
    WriteFile("bmp/Accessory.bmp", Picture8(64, 144, [](int, int y) { return 1 + y / 16; }));
    ASSERT_TRUE(Start(kModes[0]));
    LoadRows();
  }
  void LoadRows() {
    const int ids[] = {14, 23, 24, 26};
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 4));
  }
  void Clear(int index) { DDFillRect(&g_BackBuffer, 0, 0, 640, 480, uint32_t(index)); }
  int At(int x, int y) { return int(PixelOf(&g_BackBuffer, x, y)); }
  // The play's camera at the map's top-left, so that screen and map pixels agree.
  void CameraAtOrigin() {
    play.scene.m_ScrollX.m_dPos = 0;
    play.scene.m_ScrollY.m_dPos = 0;
  }
  Shot MakeShot(int kind, int graphic, int size, int facing, double x, double y) {
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0, 0, int8_t(size), 0, int8_t(graphic));
    Shot s;
    s.Setup(0, *owner, kind, page, x, y, facing ? 1 : -1, 0);
    s.UpdateScreenPos();
    return s;
  }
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
        for (int frame = 1; frame <= 17; ++frame) {
          s.Draw(&g_BackBuffer, false);
          const int f = frame < 8 ? 0 : frame < 16 ? 1 : 0;
          const int cell = 1 + (f + 2 * facing) + 6 * (graphic + 3);
          const int far = 16 * size - 1;
          EXPECT_EQ(At(100, 100), cell) << frame;
          EXPECT_EQ(At(100 + far, 100 + far), cell) << frame;
        }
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
      Clear(250);
      s.Draw(&g_BackBuffer, false);
      const int f = frame / 7;  // frame 0 shows from the set-up through the 6th draw
      if (frame <= 20) {
        EXPECT_EQ(s.m_Anim.GetValue(), f) << frame;
        EXPECT_EQ(At(200, 200), 1 + 2 * f + 6 * (facing ? 1 : 0)) << frame;  // source (32 f, 24 facing)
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
  for (int i = 0; i < 9; ++i) s.Draw(&g_BackBuffer, i >= 7);
  EXPECT_EQ(s.m_Anim.GetValue(), 1);
}

TEST_F(DrawTest, ItemsBlinkBetweenTheirTwoCellsAndTransparentOnesDrawNothing) {
  StartCoded();
  SetUpPlay();
  for (int g : {0, 12, 13, 26, 51}) {
    SCOPED_TRACE(g);
    ItemData d;
    d.cGraphic = int8_t(g);
    Item item;
    item.Setup(1, d, 0);
    item.m_dX = 300 + 7;
    item.m_dY = 100 + 8;
    item.ClampX(2);
    item.ClampY(2);
    item.UpdateScreenPos();
    ASSERT_EQ(item.m_rcScreen[0], 300);
    for (int frame = 1; frame <= 31; ++frame) {
      Clear(250);
      item.Draw(&g_BackBuffer, false);
      const int f = frame < 15 ? 0 : frame < 30 ? 1 : 0;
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
  auto row = [&](int y) {
    std::vector<int> out;
    for (int i = -1; i <= 50; ++i) out.push_back(At(91 + i, y));
    return out;
  };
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
  EXPECT_EQ(row(97), bands({{6, 35}, {8, 15}}));
  EXPECT_EQ(row(98), bands({{6, 35}, {8, 15}}));
  EXPECT_EQ(At(91, 99), 250);
  // Healing 3 -> 7: the change part 20 px back from the end of the HP part, from (0, 128).
  a.m_nHP = 3;
  ASSERT_EQ(a.ChangeHP(4), 0);
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  EXPECT_EQ(row(97), bands({{6, 15}, {9, 20}, {5, 15}}));
  // A short HP part comes from (0, 96).
  a.m_nHP = 5;
  ASSERT_EQ(a.ChangeHP(-2), 0);  // 3 of 10: 15 px
  for (int frame = 2; frame <= 121; ++frame) {
    Clear(250);
    a.DrawHPBar(&g_BackBuffer);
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
  const int time = a.m_nHPBarTime;
  Clear(250);
  a.DrawHPBar(&g_BackBuffer);
  EXPECT_EQ(At(91, 97), 250);
  EXPECT_EQ(a.m_nHPBarTime, time);
}

TEST_F(DrawTest, SkippingTheDrawingChangesAScenarioThatDependsOnAnAnimation) {
  StartCoded();
  size_t left[2];
  for (bool drawing : {true, false}) {
    PlayHarness p;
    p.Build({"."});
    p.drawing = drawing;
    TestActor& hero = p.AddActor(TestChara(), MapX(5), MapY(5), 1);
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0);
    p.Fire(hero, page, hero.m_dX + 16, hero.m_dY, 0, 0, ACTION_SWORD);
    p.Run(22);
    left[drawing] = p.heroShots.size();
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
  Present();
  const plat::headless::Frame* f = plat::headless::LastFrame();
  ASSERT_NE(f, nullptr);
  const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
  fs::create_directories(out);
  EXPECT_TRUE(plat::headless::WritePng(*f, (out / "game_objects.png").string()));
}

}  // namespace
