// Pictures of the formations from the generated sheets, written for looking at: each firing drawn at
// its start and every few frames after, so that the trails show the shapes and the headings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/formations.h"
#include "game_harness.h"
#include "gfx/gfx_fixture.h"
#include "platform/host/headless/frames.h"

namespace {

// Directions 2, 3 and 4 are left, right and up whatever the shooter's facing, so pages built with
// them do not turn with the hero.
ActionData Firing(int8_t formation, int8_t direction, int8_t count, int8_t value, int8_t speed) {
  ActionData ad = ShotPage(SHOTMOVE_STRAIGHT, speed, 0, 1, 0, 2);
  ad.cFormation = formation;
  ad.cDirection = direction;
  ad.cCount = count;
  ad.cFormationValue = value;
  return ad;
}

class FormationPicture : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path bmp = fs::path(OSTRELLE_GAME_DIR) / "bmp";
    // Character1.bmp alone stands for the whole generated set. The skip returns from SetUp and
    // keeps the test body from running.
    if (!fs::exists(bmp / "Character1.bmp")) GTEST_SKIP() << "no generated content";
    for (const char* name : {"Palette.bmp", "Shot.bmp", "Item.bmp", "Accessory.bmp", "Character1.bmp"}) {
      std::ifstream in(bmp / name, std::ios::binary);
      WriteFile(std::string("bmp/") + name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_TRUE(Start(kModes[2]));
    const int ids[] = {6, 7, 14, 15, 16, 23, 24, 26};
    // The last argument is the length of ids and has to change with it.
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 8));
  }

  // The hero (flying, still) mid-screen fires the pages, and the shots are drawn every few frames.
  void Draw(const std::string& name, const std::vector<ActionData>& pages, int trails, int framesApart) {
    play.Build(std::vector<std::string>(30, std::string(64, '.')));
    Player& h = play.AddHero(HeroChara(1, 1), 30, 14, PadState{});
    // Puts the hero's position at screen (312, 232), just off the middle of the 640 x 480 picture.
    // The screen rectangle is refreshed after the scroll is set, because the formations are laid
    // out from it.
    play.scene.m_ScrollX.m_dPos = h.m_dX - 312;
    play.scene.m_ScrollY.m_dPos = h.m_dY - 232;
    h.UpdateScreenRect();
    for (const ActionData& ad : pages) {
      ActionState s;
      s.adData = ad;
      EmitShots(h.m_Shots, h, s, nullptr);
    }
    // Filled once, before the loop, so that later draws add to earlier ones. With 4 trails 8
    // frames apart, the shots are drawn after 0, 8, 16, 24 and 32 frames; the last Run no longer
    // shows.
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    play.drawing = false;
    for (int i = 0; i <= trails; ++i) {
      play.Draw();
      play.Run(framesApart);
    }
    Present();
    namespace fs = std::filesystem;
    const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
    fs::create_directories(out);
    // A failure here returns from Draw alone, so the test goes on to its next picture.
    ASSERT_NE(plat::headless::LastFrame(), nullptr);
    EXPECT_TRUE(plat::headless::WritePng(*plat::headless::LastFrame(), (out / name).string()));
  }

  PlayHarness play;
};

// No pixels are compared: the test fails if a frame is missing or a PNG cannot be written, and the
// shapes are judged by eye.
TEST_F(FormationPicture, StraightSpreadThunderBurstAndSurround) {
  Draw("formations_straight.png",
       {Firing(FORMATION_STRAIGHT_A, 3, 3, 1, 4), Firing(FORMATION_STRAIGHT_B, 4, 3, 0, 4),
        Firing(FORMATION_STRAIGHT_A, 2, 4, 0, 3)},
       4, 8);
  Draw("formations_spread.png", {Firing(FORMATION_SPREAD, 3, 5, 30, 4), Firing(FORMATION_SPREAD, 2, 4, 15, 3)}, 4,
       8);
  Draw("formations_thunder.png", {Firing(FORMATION_THUNDER, 2, 3, 4, 6)}, 4, 10);
  Draw("formations_burst.png", {Firing(FORMATION_BURST, 4, 12, 0, 4)}, 4, 8);
  Draw("formations_surround.png", {Firing(FORMATION_SURROUND, 3, 8, 10, 2)}, 4, 10);
}

}  // namespace
