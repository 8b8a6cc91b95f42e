// A stage file whose charas hold every hostile byte: it loads (the readers check structure only) and
// its charas play without a crash, a hang or an undefined-behaviour report. And a stage of one chara
// of each kind, for looking at in the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chara_fixture.h"
#include "game/chara_moves.h"
#include "game/formations.h"
#include "stage/stage_file.h"

namespace {

using CharaHostile = CharaPlay;

// The edited charas go from the stage grid into file bytes and back, and play then runs on the
// parsed grid, so a writer or reader that rejects or alters an odd byte shows up before the first
// sub-step.
TEST_F(CharaHostile, AStageOfHostileCharaBytesLoadsAndPlays) {
  play.Build({"", "", "", "", "", "", "", "", "", "", "", "", "", "", std::string(32, '#')}, Still(3));
  using Edit = std::function<void(CharaData&)>;
  // Fills action page 0 with plain values and returns it, so an edit can spoil one field
  // afterwards. In page(cd, ACTION_SHOT).cDuration = 0 the assignment comes after the defaults and
  // wins.
  auto page = [](CharaData& cd, int8_t kind) -> ActionData& {
    cd.action[0] = ActionPage(kind, 0, 1, 0);
    cd.action[0].cCount = 3;
    cd.action[0].cSpeed = 2;
    cd.action[0].cDirection = 2;
    return cd.action[0];
  };
  // The order matters, because an edit's index picks its cell: cSize = 100 has index 20 and so
  // lands in column 21, where a check below looks for it. Put new edits at the end, or move that
  // check along.
  const std::vector<Edit> edits = {
      [](CharaData& cd) { cd.cMoveType = 12; },
      [](CharaData& cd) { cd.cMoveType = -1; },
      [](CharaData& cd) { cd.cMoveType = 127; },
      [&](CharaData& cd) { page(cd, 12); },
      [&](CharaData& cd) { page(cd, 13); },
      [&](CharaData& cd) { page(cd, 14); },
      [&](CharaData& cd) { page(cd, -1); },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cFormation = 6; },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cFormation = -1; },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cFormation = 127; },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cDirection = 6; },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cDirection = -1; },
      [&](CharaData& cd) { page(cd, ACTION_SUMMON_CHARA).cDirection = 100; },
      [&](CharaData& cd) { page(cd, ACTION_SHOT).cDuration = 0; },
      [&](CharaData& cd) { page(cd, ACTION_TURN).cDuration = 0; },
      [&](CharaData& cd) { page(cd, ACTION_WARP).cDirection = -7; },
      [&](CharaData& cd) { page(cd, ACTION_MOVE_A).cDuration = 0; },
      [&](CharaData& cd) { page(cd, ACTION_JUMP).cDuration = -100; },
      [](CharaData& cd) { cd.cSize = 0; },
      [](CharaData& cd) { cd.cSize = -1; },
      [](CharaData& cd) { cd.cSize = 100; },
      [](CharaData& cd) { cd.cGraphic = -1; },
      [](CharaData& cd) { cd.cGraphic = 52; },
      [](CharaData& cd) { cd.cGraphic = 127; },
      [](CharaData& cd) { cd.cFacing = 7; },
      [](CharaData& cd) { cd.cFacing = -1; },
      [](CharaData& cd) { cd.cGroup = 127; },
      [](CharaData& cd) { cd.cGroup = -1; },
      [](CharaData& cd) { cd.cAppearSwitch = -1; },
      [](CharaData& cd) { cd.cAppearSwitch = 100; },
      [](CharaData& cd) { cd.cTerritory = -128; },
      [](CharaData& cd) { cd.cTerritory = 127; },
      [](CharaData& cd) { cd.cFlight = 5; },
      [](CharaData& cd) { cd.cFlight = -1; },
      [](CharaData& cd) { cd.cSolid = -1; },
      [](CharaData& cd) { cd.cSolid = 100; },
      [](CharaData& cd) { cd.byHP = 0; },
      [](CharaData& cd) { cd.cTransparent = -3; },
      [](CharaData& cd) { cd.cMoveType = MOVE_CIRCLE, cd.cMoveRange = 127, cd.cSpeed = 127, cd.cFlight = 1; },
      [](CharaData& cd) { cd.cMoveType = MOVE_HORZ_SHUTTLE_A, cd.cMoveRange = -128, cd.cSpeed = -128; },
      [](CharaData& cd) { cd.cMoveType = MOVE_VERT_SHUTTLE_B, cd.cMoveRange = 127, cd.cSpeed = -128, cd.cFlight = 1; },
      [](CharaData& cd) { cd.cMoveType = MOVE_BOSS, cd.cMoveRange = -128, cd.cSpeed = 1, cd.cFlight = 1; },
      [](CharaData& cd) { cd.cMoveType = MOVE_HOMING, cd.cSpeed = -128, cd.cFlight = 1; },
      [](CharaData& cd) { cd.cFriction = -128, cd.cMaxSpeed = 127, cd.cInertia = -1; },
  };
  // The charas into the stage's cells, through the file and back.
  for (size_t i = 0; i < edits.size(); ++i) {
    CharaData cd = Mover(MOVE_STAY, 0);
    // 126 decodes to the group that ignores both screen conditions, so a chara runs wherever the
    // camera is. It is set before the edit so that the two cGroup edits can replace it.
    cd.cGroup = 126;
    edits[i](cd);
    // Thirty charas to a row in columns 1 to 30, with rows four apart: index 29 goes to (30, 2),
    // index 30 to (1, 6). Two edits in one cell would lose a chara and make the count below fail.
    CellAt(g_StageGrid, g_StageHeader, int(i % 30) + 1, 2 + int(i / 30) * 4).chara = cd;
  }
  const std::vector<uint8_t> bytes =
      SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr);
  ASSERT_FALSE(bytes.empty());
  StageFileData file;
  // An ASSERT, since everything after it reads the parsed header and grid.
  ASSERT_EQ(ParseStageFile(bytes.data(), bytes.size(), false, false, &file), ParseResult::kOk);
  Hero(0, 0);
  int made = 0;
  for (int y = 0; y < file.header.nHeight; ++y) {
    for (int x = 0; x < file.header.nWidth; ++x) {
      const CharaData& cd = CellAt(file.grid, file.header, x, y).chara;
      if (cd.cClass != CHARA_OTHER) continue;
      play.AddChara(cd, x, y);
      ++made;
    }
  }
  // Each edit must come back as exactly one chara, so a cell dropped by the file or one gained
  // from it is noticed.
  EXPECT_EQ(made, static_cast<int>(edits.size()));
  // The bytes reach play as they were written.
  EXPECT_EQ(CellAt(file.grid, file.header, 1, 2).chara.cMoveType, 12);
  // The cell keeps the byte 100. Only the running chara's own copy is brought into range, which
  // the loop at the end checks.
  EXPECT_EQ(CellAt(file.grid, file.header, 21, 2).chara.cSize, 100);
  SoundCapture sounds;
  // The look is empty because the run itself is the test: a crash or a hang in any sub-step ends
  // it.
  Each(300, [] {});
  // The list holds whatever is left after the run, which need not be the charas added. Set-up
  // brings sizes into 1 to 10 (0 and -1 give 1, 100 gives 10) and turns facings 7 and -1 into 1,
  // and no later step may undo that.
  for (const Character& c : g_CharaList) {
    EXPECT_GE(c.m_Chara.cSize, 1);
    EXPECT_LE(c.m_Chara.cSize, 10);
    EXPECT_TRUE(c.m_nFacing == 0 || c.m_nFacing == 1);
  }
}

// A stage of one chara of each kind for looking at in the real program, written next to the pictures;
// it plays here for ten seconds with the hero standing at its start.
TEST_F(CharaHostile, ShowcaseStage) {
  std::vector<std::string> rows(15, std::string(32, '.'));
  rows[14] = std::string(32, '#');
  play.Build(rows, {});
  // Writes straight into the stage grid, which both the saved file and the run below read, so the
  // two show the same charas.
  auto put = [](int x, int y, CharaData cd) { CellAt(g_StageGrid, g_StageHeader, x, y).chara = cd; };
  CharaData hero = HeroChara();
  put(1, 13, hero);
  // Each chara gets its own graphic number, 2 to 11 here and 12 to 17 for the shooters, so the
  // kinds can be told apart on screen.
  auto mover = [](int8_t type, int8_t speed, int8_t graphic, int8_t flight, int8_t range) {
    CharaData cd = Mover(type, speed, 0, flight, range);
    cd.cGraphic = graphic;
    cd.byDamage = 1;
    return cd;
  };
  put(5, 13, mover(MOVE_GROUND_TURN, 1, 2, 0, 0));
  put(8, 8, mover(MOVE_HORZ_SHUTTLE_A, 2, 3, 1, 3));
  put(12, 6, mover(MOVE_HORZ_SHUTTLE_B, 2, 4, 1, 2));
  put(16, 7, mover(MOVE_CIRCLE, 2, 5, 1, 2));
  CharaData charger = mover(MOVE_CHARGE, 3, 6, 1, 0);
  charger.cTerritory = 5;
  put(20, 4, charger);
  CharaData homer = mover(MOVE_HOMING, 1, 7, 1, 0);
  // Without damage a homer settles on the hero and takes over its facing, which a harmful one does
  // not.
  homer.byDamage = 0;
  put(24, 4, homer);
  CharaData boss = mover(MOVE_BOSS, 1, 8, 1, 2);
  boss.cSubSpeed = 2;
  put(28, 6, boss);
  CharaData lift = mover(MOVE_VERT_SHUTTLE_A, 1, 9, 2, 3);
  // Solid byte 1 gives a size 1 chara the full 32 by 32 hit box instead of the usual 16 by 30.
  lift.cSolid = 1;
  put(10, 10, lift);
  CharaData rock = mover(MOVE_STAY, 0, 10, 0, 0);
  rock.byHP = 255;
  put(14, 13, rock);
  CharaData big = mover(MOVE_STAY, 0, 11, 0, 0);
  // Growth is anchored at the cell's bottom centre, so the 48 by 90 box spreads sideways and
  // upwards and still starts on the floor.
  big.cSize = 3;
  put(26, 13, big);
  // One shooter for each formation byte from 0 to 5, four columns apart; 6 is already one of the
  // out-of-range bytes in the test above.
  for (int8_t f = 0; f < 6; ++f) {
    CharaData shooter = mover(MOVE_STAY, 0, int8_t(12 + f), 1, 0);
    ActionData& p = shooter.action[0];
    p = ShotPage(SHOTMOVE_STRAIGHT, 3, 0, 1, 0, int8_t(f * 3));
    p.cKey = 0;
    p.cInterval = 20;
    p.cDuration = 1;
    p.cCount = f == FORMATION_SPREAD ? 5 : 4;
    p.cFormation = f;
    p.cFormationValue = f == FORMATION_THUNDER ? 4 : f == FORMATION_SPREAD ? 20 : 2;
    p.cDirection = f == FORMATION_STRAIGHT_B ? 0 : 2;
    put(3 + f * 4, 2, shooter);
  }
  // Serialized before any chara is set up, because set-up can write into the stage cells, as it
  // does when it turns a size of 0 into 1.
  const std::vector<uint8_t> bytes =
      SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr);
  ASSERT_FALSE(bytes.empty());
  namespace fs = std::filesystem;
  const fs::path out = fs::path(OSTRELLE_GAME_DIR).parent_path() / "pictures";
  fs::create_directories(out);
  // The temporary stream closes at the end of this statement, so the file is complete before play
  // begins. A file from an earlier run is replaced.
  std::ofstream(out / "charas.stgxk411", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
  play.AddHero(hero, 1, 13, PadState{});
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 32; ++x) {
      // A copy rather than a reference, so the data handed to AddChara is not the very cell that
      // set-up may write to.
      const CharaData cd = CellAt(g_StageGrid, g_StageHeader, x, y).chara;
      if (cd.cClass == CHARA_OTHER) play.AddChara(cd, x, y);
    }
  play.Run(600);
  // A run in which no shooter fired would otherwise pass unnoticed.
  EXPECT_GT(play.scene.m_nShotId, 0);
}

}  // namespace
