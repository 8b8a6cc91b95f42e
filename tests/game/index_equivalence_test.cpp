// The indexes of the solid charas and of the hit passes, and the charas prepared by their passes,
// against the plain walks: a busy stage run both ways gives the same state after every sub-step.
#include <algorithm>

#include <gtest/gtest.h>

#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game_fixture.h"

namespace {

constexpr int kEntry = 13;  // the summoned chara
constexpr int kWarpEntry = 14;  // two items on hit that move and resize the hero in the middle of the check

struct StressResult {
  std::vector<uint64_t> hashes;
  std::vector<int> hitResults;
  size_t charas = 0, shots = 0, items = 0;
  int dead = 0;
};

// A stage of walkers and flyers of four factions, solid platforms (some switched) with riders, shots
// of every kind fired on a schedule (some carrying an item on hit that warps and resizes the hero),
// summons and items that flip a switch.
StressResult RunStress(bool plain, int frames, int8_t heroFaction) {
  PlayHarness play;
  play.drawing = false;
  play.hits = true;
  std::vector<std::string> rows(14, std::string(64, '.'));
  rows.push_back(std::string(64, '#'));
  for (int x = 6; x < 64; x += 9) rows[11][x] = '#';
  play.Build(rows, {.hitLevel = 1, .gravity = 0.4, .switches = 1});
  play.scene.m_bPlainLoops = plain;

  CharaData summoned = TestChara(1, 2, 0);
  summoned.byDamage = 1;
  summoned.cCloneCount = 1;
  CellAt(g_Palette, kEntry).chara = summoned;
  for (int w = 0; w < 2; ++w) {
    ItemData warp = NeutralItem();
    warp.cWarpX = int8_t(w ? 40 : 8);
    warp.cWarpY = int8_t(w ? 4 : 9);
    warp.cSize = int8_t(1 + w);
    CellAt(g_Palette, kWarpEntry + w).item = warp;
  }

  CharaData heroData = HeroChara();
  heroData.byHP = 255;
  heroData.cFaction = heroFaction;
  PadState pad{};
  Player& hero = play.AddHero(heroData, 4, 12, pad);

  for (int n = 0; n < 20; ++n) {
    CharaData cd = TestChara(1, int8_t(n % 4), 1);
    cd.cSolid = 1;
    cd.byHP = n % 5 == 0 ? 255 : 40;
    cd.cAppearSwitch = n % 6 == 0 ? 2 : 0;
    // Shuttles to and fro, some up and down, a few standing; one in eight runs off the map.
    cd.cMoveType = n % 8 == 7 ? MOVE_HORZ_STRAIGHT : n % 4 == 0 ? MOVE_VERT_SHUTTLE_A : n % 3 ? MOVE_HORZ_SHUTTLE_A : MOVE_STAY;
    cd.cSpeed = int8_t(1 + n % 3);
    cd.cMoveRange = int8_t(2 + n % 3);
    cd.cFacing = int8_t(n % 2);
    play.AddCharaAt(cd, MapX(2 + (n * 5) % 60), MapY(3 + (n * 7) % 9));
  }
  for (int n = 0; n < 160; ++n) {
    CharaData cd = TestChara(1, int8_t(n % 4), n % 7 == 0 ? 2 : 0);
    cd.byHP = 30;
    cd.byDamage = int8_t(n % 3);
    cd.cImpact = int8_t(n % 2);
    TestActor& a = play.AddActor(cd, MapX(1 + (n * 3) % 62) + (n % 5), MapY(1 + (n * 5) % 12), 2);
    a.m_bActive = 1;
    a.m_dVX = (n % 5 - 2) * 0.3;
  }
  for (int n = 0; n < 12; ++n) {
    ItemData d = NeutralItem();
    d.cPickUp = int8_t(n % 2);
    d.cScore = 1;
    d.cAppearSwitch = n % 3 == 0 ? 1 : 0;
    if (n % 4 == 0) {
      d.cSwitchNumber = 2;
      d.cSwitchOp = 2;
    }
    play.AddItem(d, 3 + n * 5, 13);
  }

  StressResult out;
  for (int f = 0; f < frames; ++f) {
    play.SetWord(play.frame, 1, f % 200 < 100 ? PAD_RIGHT : PAD_LEFT);
    play.SetWord(play.frame, 2, f % 200 < 100 ? PAD_RIGHT : PAD_LEFT);
    if (f % 7 == 0) {
      int k = 0;
      for (TestActor& a : play.actors) {
        if (a.m_bDead || ++k % 9 != f % 9) continue;
        ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 3, 0, 1, int8_t(k % 4));
        page.cCharaPierce = int8_t(k % 3 == 0);
        page.byDamage = 2;
        page.cImpact = 1;
        if (k % 6 == 1) page.cItem = int8_t(kWarpEntry + f / 7 % 2);
        const double vx = a.m_nFacing ? 3 : -3;
        play.Fire(a, page, a.m_dX, a.m_dY + 4, k % 2 ? vx : -vx, 0, k % 5 == 0 ? ACTION_SWORD : ACTION_SHOT,
                  &play.scene.m_ShotList);
      }
    }
    if (f % 30 == 0) {
      play.scene.SpawnCharacters(g_CharaList, MapX(5 + f % 50), MapY(2), kEntry, 1, 0, 0, &play.scene.m_nCharaId);
    }
    play.Frame();
  }
  out.hashes = play.hashes;
  out.hitResults = play.hitResults;
  out.charas = g_CharaList.size();
  out.shots = play.scene.m_ShotList.size();
  out.items = g_Items.size();
  for (const TestActor& a : play.actors) out.dead += a.m_bDead;
  (void)hero;
  return out;
}

// The hero's side first of the body pass's lists, or between them (the charas of earlier lists then
// meet it as it moves and resizes during the check).
class IndexEquivalenceTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(IndexEquivalenceTest, ABusyStageGivesTheSameStatesWithAndWithoutTheIndexes) {
  const Cell saved[3] = {CellAt(g_Palette, kEntry), CellAt(g_Palette, kWarpEntry), CellAt(g_Palette, kWarpEntry + 1)};
  const StressResult plain = RunStress(true, 600, int8_t(GetParam()));
  const StressResult fast = RunStress(false, 600, int8_t(GetParam()));
  for (int e = 0; e < 3; ++e) CellAt(g_Palette, e == 0 ? kEntry : kWarpEntry + e - 1) = saved[e];
  // The stage really is busy: bodies die, shots fly, items are taken, summons stay.
  EXPECT_GT(plain.dead, 10);
  EXPECT_GT(plain.charas, 24u);
  EXPECT_LT(plain.items, 12u);
  ASSERT_EQ(plain.hashes.size(), fast.hashes.size());
  for (size_t i = 0; i < plain.hashes.size(); ++i) ASSERT_EQ(plain.hashes[i], fast.hashes[i]) << "sub-step " << i;
  EXPECT_EQ(plain.hitResults, fast.hitResults);
}

INSTANTIATE_TEST_SUITE_P(HeroFaction, IndexEquivalenceTest, ::testing::Values(0, 2));

// The play frame's own sub-steps on a stage whose chara passes end early: walkers and solid walkers
// fall into pits carrying items that show a message, clear the stage, flip the switch some charas
// appear by and drain the hero; then the hero falls into a pit and the sub-steps run with it dead. The charas
// each pass did not reach are prepared as it ends, from the view and switches of the opening.
StressResult RunEarlyEnds(bool plain) {
  PlayHarness play;
  play.drawing = false;
  std::vector<std::string> rows(14, std::string(64, '.'));
  std::string floor(64, '#');
  for (int x = 5; x < 64; x += 7) floor[x] = floor[x + 1 < 64 ? x + 1 : x] = '.';
  rows.push_back(floor);
  play.Build(rows, {.hitLevel = 2, .gravity = 0.4, .switches = 1});
  play.scene.m_bPlainLoops = plain;
  CharaData heroData = HeroChara();
  heroData.byHP = 100;
  play.AddHero(heroData, 2, 12, PadState{});
  for (int n = 0; n < 60; ++n) {
    CharaData cd = TestChara(1, int8_t(n % 4), n % 7 == 0 ? 1 : 0);
    cd.cSolid = int8_t(n % 6 == 0);
    cd.cMoveType = n % 3 == 0 ? MOVE_STAY : n % 3 == 1 ? MOVE_HORZ_STRAIGHT : MOVE_GROUND_TURN;
    cd.cSpeed = int8_t(1 + n % 2);
    cd.cFacing = int8_t(n % 2);
    cd.cAppearSwitch = n % 4 == 0 ? 1 : 0;
    ItemData d = NeutralItem();
    switch (n % 5) {
      case 0: d.cPause = 1; break;
      case 1: d.cHPChange = -5; break;
      case 2: d.cSwitchNumber = 1, d.cSwitchOp = 2; break;
      case 3: d.cStageClear = 0; break;
      default: d.cScore = 1; break;
    }
    Item carried;
    carried.Setup(100 + n, d, 1);
    play.AddChara(cd, 1 + (n * 17) % 62, 2 + n % 11, &carried);
  }
  StressResult out;
  // The hero waits while the charas in view fall, then walks into the first pit.
  for (int f = 0; f < 500; ++f) {
    if (f >= 300) play.SetWord(play.frame, 1, PAD_RIGHT);
    play.Frame();
  }
  out.hashes = play.hashes;
  out.hitResults = play.hitResults;
  out.charas = g_CharaList.size();
  out.dead = play.heroDiedAt;
  return out;
}

TEST_F(GameTest, AStageWhoseCharaPassesEndEarlyGivesTheSameStatesPreparedByThePassesOrByTheWalk) {
  const StressResult plain = RunEarlyEnds(true);
  const StressResult fast = RunEarlyEnds(false);
  // The passes did end early every way: a message, a clear, the hero's death with sub-steps after.
  EXPECT_NE(std::find(plain.hitResults.begin(), plain.hitResults.end(), 3), plain.hitResults.end());
  EXPECT_NE(std::find(plain.hitResults.begin(), plain.hitResults.end(), 1), plain.hitResults.end());
  ASSERT_GT(plain.dead, 0);
  EXPECT_LT(size_t(plain.dead) + 100, plain.hashes.size());
  ASSERT_EQ(plain.hashes.size(), fast.hashes.size());
  for (size_t i = 0; i < plain.hashes.size(); ++i) ASSERT_EQ(plain.hashes[i], fast.hashes[i]) << "sub-step " << i;
  EXPECT_EQ(plain.hitResults, fast.hitResults);
  EXPECT_EQ(plain.dead, fast.dead);
}

}  // namespace
