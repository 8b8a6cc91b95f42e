// What charas draw: their cells from coded sheets under DirectDraw at 8 bits, the dying count, and a
// picture from the generated sheets to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/play_map.h"
#include "game_harness.h"
#include "gfx/gfx_fixture.h"
#include "platform/host/headless/frames.h"

namespace {

class CharaDraw : public GfxTest {
 protected:
  void TearDown() override {
    g_CharaList.clear();
    GfxTest::TearDown();
  }
  Character& Make(CharaData cd, int x, int y) {
    Character& c = play.AddChara(cd, 4, 4);
    c.m_rcScreen[0] = x;
    c.m_rcScreen[1] = y;
    c.m_rcScreen[2] = x + c.m_nSpriteW - 1;
    c.m_rcScreen[3] = y + c.m_nSpriteH - 1;
    return c;
  }
  static CharaData Look(int8_t graphic, int8_t solid, uint8_t hp, int8_t facing, int8_t size) {
    CharaData cd = TestChara(size);
    cd.cGraphic = graphic;
    cd.cSolid = solid;
    cd.byHP = hp;
    cd.cFacing = facing;
    cd.cTransparent = 0;
    return cd;
  }
  int At(int x, int y) { return int(PixelOf(&g_BackBuffer, x, y)); }
  void Clear() { DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 0); }

  PlayHarness play;
};

// In Character1.bmp the left half of cell (column, row) holds 1 + column + 17 row, the right half 250;
// in Character2.bmp the left half 240 + row.
TEST_F(CharaDraw, CharasTakeTheirCellBySheetFrameLookAndFacing) {
  WriteFile("bmp/Character1.bmp",
            Picture8(544, 416, [](int x, int y) { return x % 32 < 16 ? 1 + x / 32 + 17 * (y / 32) : 250; }));
  WriteFile("bmp/Character2.bmp", Picture8(544, 416, [](int x, int y) { return x % 32 < 16 ? 240 + y / 32 : 253; }));
  ASSERT_TRUE(Start(kModes[0]));
  const int ids[] = {6, 7, 8, 9, 15, 16, 17, 18};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 8));
  play.Build(std::vector<std::string>(15, std::string(64, '.')));
  const struct {
    const char* name;
    int8_t graphic, solid;
    uint8_t hp;
    int8_t facing, size;
    int sequence;
    int left, right;  // the indices at sprite x 0 and 20 (x 0 and 50 at size 3)
  } cases[] = {
      {"standing, facing left", 2, 0, 10, 0, 1, 0, 1 + 17 * 2, 250},
      {"facing right: the mirrored sheet", 2, 0, 10, 1, 1, 0, 250, 1 + 17 * 2},
      {"walking: its second frame", 2, 0, 10, 0, 1, -1, 1 + 1 + 17 * 2, 250},
      {"the attack's first frame", 2, 0, 10, 0, 1, 2, 1 + 2 + 17 * 2, 250},
      {"solid: 8 columns on", 2, 1, 10, 0, 1, 0, 1 + 8 + 17 * 2, 250},
      {"invulnerable: 4 columns on", 2, 0, 255, 0, 1, 0, 1 + 4 + 17 * 2, 250},
      {"solid and invulnerable: 12 columns on", 2, 1, 255, 0, 1, 0, 1 + 12 + 17 * 2, 250},
      {"graphic 14: the second sheet at y 32", 14, 0, 10, 0, 1, 0, 241, 253},
      {"size 3 stretched from its 32 x 32 cell", 2, 0, 10, 0, 3, 0, 1 + 17 * 2, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Character& ch = Make(Look(c.graphic, c.solid, c.hp, c.facing, c.size), 100, 100);
    if (c.sequence >= 0) {
      ch.m_Anim.Start(c.sequence);
    } else {
      ch.m_Anim.Start(1);
      ch.m_Anim.m_nRow = 1;
    }
    Clear();
    ch.Draw(&g_BackBuffer, true);
    const int far = c.size == 3 ? 50 : 20;
    EXPECT_EQ(At(100, 100), c.left);
    EXPECT_EQ(At(100 + far, 100), c.right);
    if (c.size == 3) {
      EXPECT_EQ(At(147, 195), c.left);
      EXPECT_EQ(At(196, 100), 0);
    }
    // Dying at count 0: the whole unscaled picture centred on the sprite, the solid look 8 columns on.
    if (c.size == 1 && c.sequence == 0) {
      Clear();
      ch.m_nDeathCount = 0;
      EXPECT_EQ(ch.DrawDying(&g_BackBuffer, true), 0);
      EXPECT_EQ(At(100 + (c.facing ? 20 : 0), 100), c.facing ? c.right : c.left);
    }
  }
  // Transparent, hidden or a graphic outside the sheets: nothing drawn, the dying count still runs.
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    Character& ch = Make(Look(kind == 2 ? -1 : kind == 3 ? 52 : 2, 0, 10, 0, 1), 100, 100);
    if (kind == 0) ch.m_bTransparent = 1;
    if (kind == 1) ch.m_bHidden = 1;
    Clear();
    ch.Draw(&g_BackBuffer, false);
    EXPECT_EQ(At(100, 100), 0);
    if (kind == 1) {
      EXPECT_EQ(ch.DrawDying(&g_BackBuffer, false), 1) << "a hidden chara ends at once";
      continue;
    }
    int frames = 0;
    while (!ch.DrawDying(&g_BackBuffer, false) && frames < 100) ++frames;
    EXPECT_EQ(frames + 1, 11) << "11 counted frames";
    EXPECT_EQ(ch.DrawDying(&g_BackBuffer, true), 0) << "a kept frame does not count";
    if (kind >= 2) {
      EXPECT_EQ(At(100, 100), 0);
    }
  }
}

// Charas from the generated sheets, written for looking at: every graphic standing, the looks, size 3,
// the attack and the four-quarter death.
TEST_F(CharaDraw, GeneratedCharasPicture) {
  namespace fs = std::filesystem;
  const fs::path bmp = fs::path(OSTRELLE_GAME_DIR) / "bmp";
  if (!fs::exists(bmp / "Character1.bmp")) GTEST_SKIP() << "no generated content";
  for (const char* name : {"Palette.bmp", "Character1.bmp", "Character2.bmp", "Character3.bmp", "Character4.bmp"}) {
    std::ifstream in(bmp / name, std::ios::binary);
    WriteFile(std::string("bmp/") + name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  ASSERT_TRUE(Start(kModes[2]));
  const int ids[] = {6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 16));
  play.Build(std::vector<std::string>(15, std::string(64, '.')));
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  // Graphics 2..51 standing, facing left then right.
  for (int g = 2; g <= 51; ++g) {
    const int i = g - 2;
    Make(Look(int8_t(g), 0, 10, int8_t(i / 25), 1), 8 + (i % 25) * 25, 8 + (i / 25) * 36).Draw(&g_BackBuffer, true);
  }
  // The four looks of one graphic: plain, solid, invulnerable, both; the walking and attack frames.
  for (int look = 0; look < 4; ++look)
    Make(Look(3, int8_t(look & 1), look & 2 ? 255 : 10, 0, 1), 20 + look * 40, 100).Draw(&g_BackBuffer, true);
  for (int f = 0; f < 4; ++f) {
    Character& c = Make(Look(3, 0, 10, 1, 1), 200 + f * 40, 100);
    c.m_Anim.Start(f < 2 ? 1 : 2);
    c.m_Anim.m_nRow = f % 2;
    c.Draw(&g_BackBuffer, true);
  }
  // Size 3, plain and solid.
  Make(Look(5, 0, 10, 0, 3), 380, 90).Draw(&g_BackBuffer, true);
  Make(Look(5, 1, 10, 1, 3), 490, 90).Draw(&g_BackBuffer, true);
  // Dying: the four quarters pushed apart by 4 pixels a frame.
  for (int i = 0; i < 6; ++i) {
    Character& c = Make(Look(4, i >= 3 ? 1 : 0, 10, 0, 1), 30 + i * 90, 250);
    c.m_nDeathCount = (i % 3) * 4;
    c.DrawDying(&g_BackBuffer, true);
  }
  Present();
  const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
  fs::create_directories(out);
  ASSERT_NE(plat::headless::LastFrame(), nullptr);
  EXPECT_TRUE(plat::headless::WritePng(*plat::headless::LastFrame(), (out / "charas.png").string()));
}

}  // namespace
