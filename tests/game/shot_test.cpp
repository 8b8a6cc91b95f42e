/*
 * Drives shots from set-up to removal. Open builds a stage with an owner; a test then either makes
 * a loose shot, which is in no list, and asks it directly about its life, its edges or the blocks
 * under it, or fires one into the play harness's lists and steps frames or sub-steps until it has
 * moved or gone. Much of the arithmetic hangs on the number of sub-steps in a frame, so several
 * tests repeat with different counts. The last test fires hundreds of shots through a harness of
 * its own and compares one hash of all states.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/frame_timing.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

class ShotTest : public GameTest {
 protected:
  // An open stage of 32 x 15 cells and an owner in it.
  void Open(int b, const std::vector<std::string>& rows = {"."}) {
    // Open may run many times in one test, so the leftovers of the last stage go first. Pointers
    // to earlier actors and shots, the old owner included, are dead after this.
    play.actors.clear();
    play.heroShots.clear();
    play.scene.m_ShotList.clear();
    play.Build(rows, {.hitLevel = b, .gravity = 0.4});
    owner = &play.AddActor(TestChara(1, 4), MapX(1), MapY(1), 2);
  }
  // Takes the page by value, so what Setup writes back into it stays in the copy; MadeFrom leaves
  // it visible to the test.
  Shot Made(ActionData page, double vx, double vy, int kind = ACTION_SHOT) { return MadeFrom(page, vx, vy, kind); }
  Shot MadeFrom(ActionData& page, double vx, double vy, int kind = ACTION_SHOT) {
    Shot s;
    s.Setup(0, *owner, kind, page, MapX(10), MapY(7), vx, vy);
    return s;
  }
  TestActor* owner = nullptr;
};

TEST_F(ShotTest, LifetimesFromRangeAndSpeed) {
  // The lives follow from range * 16 px less the shot's width, over the speed per sub-step, cut to
  // a whole number: range 4, width 16 and speed 5 give 48 / 5 = 9, and at two sub-steps 48 / 2.5 =
  // 19. A shot that would need less than a frame is slowed to last one: range 2 leaves 16 px,
  // which over two sub-steps is 8 each. At speed 0 the life is range * b * fps / 10, so 5 * 2 * 30
  // / 10 = 30; past the int range INT_MIN is expected.
  const struct {
    const char* name;
    int b, range, speed, size, fps;
    double vx, vy;
    int kind;
    int life;
    double outVx, outVy;
  } cases[] = {
      {"range 0 never expires", 1, 0, 5, 1, 60, 5, 0, ACTION_SHOT, 0, 5, 0},
      {"half cells over the speed", 1, 4, 5, 1, 60, 5, 0, ACTION_SHOT, 9, 5, 0},
      {"per sub-step", 2, 4, 5, 1, 60, 5, 0, ACTION_SHOT, 19, 2.5, 0},
      {"no longer than its width: one frame", 1, 1, 4, 1, 60, 4, 0, ACTION_SHOT, 1, 4, 0},
      {"crossing its width in a frame stands still", 2, 1, 20, 1, 60, 20, 0, ACTION_SHOT, 2, 0, 0},
      {"fast and short: slowed to one frame", 2, 2, 20, 1, 60, 20, 0, ACTION_SHOT, 2, 8, 0},
      {"slowed along its line", 1, 2, 20, 1, 60, 12, -4, ACTION_SHOT, 1, 12, -4},
      {"speed 0 at 30 fps", 2, 5, 0, 1, 30, 0, 0, ACTION_SHOT, 30, 0, 0},
      {"speed 0 at 60 fps", 2, 5, 0, 1, 60, 0, 0, ACTION_SHOT, 60, 0, 0},
      {"speed 0 at 120 fps", 2, 5, 0, 1, 120, 0, 0, ACTION_SHOT, 120, 0, 0},
      {"speed 0 at a huge rate", 1, 2, 0, 1, 100000000, 0, 0, ACTION_SHOT, 20000000, 0, 0},
      {"speed 0 past the int range", 10, 80, 0, 1, 2000000000, 0, 0, ACTION_SHOT, INT_MIN, 0, 0},
      {"a sword with a short range (no velocity)", 1, 3, 17, 1, 60, 0, 0, ACTION_SWORD, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.b);
    g_TargetFps = c.fps;
    Shot s = Made(ShotPage(SHOTMOVE_STRAIGHT, int8_t(c.speed), int8_t(c.range), int8_t(c.size)), c.vx, c.vy, c.kind);
    EXPECT_EQ(s.m_nLife, c.life);
    EXPECT_EQ(s.m_dVX, c.outVx);
    EXPECT_EQ(s.m_dVY, c.outVy);
  }
}

TEST_F(ShotTest, SetupTakesTheOwnersFactionSizeAndPierce) {
  Open(1);
  // Pierce 3 sets both bits: 1 lets the shot through blocks, 2 makes it clash.
  ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 3, 0, 0, 3);
  Shot s = MadeFrom(page, -3, 0);
  EXPECT_EQ(page.cSize, 1) << "size 0 is written back into the page";
  EXPECT_EQ(s.m_Act.cFaction, 4);
  EXPECT_EQ(s.m_nFaction, 4);
  EXPECT_EQ(s.m_nKind, 2);
  EXPECT_EQ(s.m_nScreenMargin, 1);
  EXPECT_EQ(s.m_nFacing, 0);
  EXPECT_EQ(s.m_bPierceBlocks, 1);
  EXPECT_EQ(s.m_bClash, 1);
  EXPECT_EQ(s.m_nHitW, 16);
  // A bullet is 16 px wide per size after the clamp to 1..10, so 127 gives 160; a sword is 32 x 24
  // px per size.
  for (auto [size, clamped] : {std::pair{-1, 1}, {3, 3}, {10, 10}, {11, 10}, {127, 10}}) {
    Shot t = Made(ShotPage(SHOTMOVE_STRAIGHT, 3, 0, int8_t(size)), 3, 0);
    EXPECT_EQ(t.m_Act.cSize, clamped) << size;
    EXPECT_EQ(t.m_nHitW, 16 * clamped) << size;
    EXPECT_EQ(t.m_nFacing, 1);
  }
  Shot sword = Made(ShotPage(SHOTMOVE_STRAIGHT, 0, 0, 2), 0, 0, ACTION_SWORD);
  EXPECT_EQ(sword.m_bBullet, 0);
  EXPECT_EQ(sword.m_nHitW, 64);
  EXPECT_EQ(sword.m_nHitH, 48);
}

TEST_F(ShotTest, PushedShotsGetAnEmptyHitListAndTheirFactionsAttackList) {
  Open(1);
  Shot s = Made(ShotPage(SHOTMOVE_STRAIGHT, 3), 3, 0);
  s.m_pHitList.Add(7);
  Shot* stored = PushShot(play.scene.m_ShotList, s);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->m_pHitList.Items().empty());
  EXPECT_EQ(play.scene.AttackListAt(4).size(), 1u);
  EXPECT_EQ(play.scene.AttackListAt(4).front(), stored);
  EXPECT_FALSE(HasOutOfRangeLine(DebugText()));

  // Faction 9 is out of range: list 0, with the out-of-range line.
  Shot odd = Made(ShotPage(SHOTMOVE_STRAIGHT, 3), 3, 0);
  // m_nFaction stays 4 here: the attack list is chosen by m_Act.cFaction.
  odd.m_Act.cFaction = 9;
  Shot* second = PushShot(play.scene.m_ShotList, odd);
  EXPECT_EQ(play.scene.m_FactionShots[0].back(), second);
  EXPECT_TRUE(HasOutOfRangeLine(DebugText()));
  // RemoveShot takes the shot out of its attack list too, or that list would keep a pointer to a
  // dead node.
  RemoveShot(play.scene.m_ShotList, play.scene.m_ShotList.begin());
  EXPECT_TRUE(play.scene.AttackListAt(4).empty());
  RemoveShot(play.scene.m_ShotList, play.scene.m_ShotList.begin());
  EXPECT_TRUE(play.scene.m_FactionShots[0].empty());
}

// The vertical path of a wave shot over its first 120 frames: its extremes and where it ends.
struct WavePath {
  // Offsets in pixels from the starting height; y grows downwards, so low is the highest point on
  // screen.
  double first, low, high, end;
};

// Speed 0 and range 0 give a shot that never expires and has no motion but the swing. The phase
// moves 3 degrees a frame, so 120 frames are one full turn and the end offset should be close to
// 0.
WavePath FlyWave(PlayHarness& play, TestActor& owner, int8_t move) {
  Shot* s = play.Fire(owner, ShotPage(move, 0), MapX(10), MapY(7), 0, 0);
  const double y0 = s->m_dY;
  WavePath p{0, 0, 0, 0};
  for (int f = 0; f < 120; ++f) {
    play.Frame();
    EXPECT_EQ(play.scene.m_ShotList.size(), 1u);
    if (play.scene.m_ShotList.empty()) return p;
    const double d = play.scene.m_ShotList.front().m_dY - y0;
    if (f == 0) p.first = d;
    p.low = std::min(p.low, d);
    p.high = std::max(p.high, d);
    p.end = d;
  }
  return p;
}

TEST_F(ShotTest, WaveShotsSwingNinetySixPixelsAndComeBack) {
  const double drift[] = {0.7, 0.35, 0.1};
  int i = 0;
  for (int b : {1, 3, 10}) {
    SCOPED_TRACE(b);
    Open(b);
    const WavePath up = FlyWave(play, *owner, SHOTMOVE_WAVE_UP);
    EXPECT_LT(up.first, 0) << "wave-up starts upward";
    EXPECT_GE(up.low, -96.6);
    EXPECT_LE(up.high, 96.6);
    EXPECT_LT(up.low, -95);
    EXPECT_LT(std::fabs(up.end), drift[i]);
    // The first shot never expires, and FlyWave expects to find its own shot alone, so the stage
    // is opened afresh.
    Open(b);
    const WavePath down = FlyWave(play, *owner, SHOTMOVE_WAVE_DOWN);
    EXPECT_GT(down.first, 0) << "wave-down starts downward";
    EXPECT_GE(down.low, -96.6);
    EXPECT_LE(down.high, 96.6);
    EXPECT_GT(down.high, 95);
    EXPECT_LT(std::fabs(down.end), drift[i]);
    ++i;
  }
}

// The swing of a wave shot, sub-step by sub-step, is WaveSpeed's start and WaveAccel's steps to the
// last bit, past the wrap of the phase, whatever sub-step counts the stages before it had.
TEST_F(ShotTest, WaveShotsFollowTheWaveFunctionsExactly) {
  for (int b : {1, 10, 3, 10}) {
    for (int8_t move : {SHOTMOVE_WAVE_UP, SHOTMOVE_WAVE_DOWN}) {
      SCOPED_TRACE(testing::Message() << "b " << b << " move " << int(move));
      Open(b);
      play.drawing = false;
      Shot* s = play.Fire(*owner, ShotPage(move, 0), MapX(10), MapY(7), 0, 0);
      const int offset = move == SHOTMOVE_WAVE_UP ? 180 : 0;
      // phase is taken from the shot and then advanced by WaveAccel alone, in step with the shot's
      // own. start lies one step short of 360 frames' worth of sub-steps, and the offset of 180
      // sets the upward swing half a period against the downward one.
      int32_t start = TruncToInt(360 * g_StageHeader.dSubSteps - 1), phase = s->m_nWavePhase;
      // The swing's first speed is not yet in m_dVY when the shot has just been fired, so it is
      // added here by hand.
      double vy = s->m_dVY + WaveSpeed(96, 3, start, 1, offset);
      for (int step = 0; step < 370 * b; ++step) {  // the phase wraps after 360 frames
        play.SubStep(1 + step % b);
        ASSERT_EQ(play.scene.m_ShotList.size(), 1u);
        vy += WaveAccel(96, 3, phase, 1, offset);
        ASSERT_EQ(s->m_dVY, vy) << "sub-step " << step;
        ASSERT_EQ(s->m_nWavePhase, phase) << "sub-step " << step;
      }
    }
  }
}

TEST_F(ShotTest, StraightAimedAndFallingShots) {
  Open(2);
  play.drawing = false;
  TestActor& hero = play.AddActor(TestChara(), MapX(20), MapY(3), 1);
  play.aimTarget = &hero;
  Shot* straight = play.Fire(*owner, ShotPage(SHOTMOVE_STRAIGHT, 4), MapX(5), MapY(7), 4, 0);
  // Fired to the left while the hero stands to the right, so aiming has to turn both the velocity
  // and the facing.
  Shot* aimed = play.Fire(*owner, ShotPage(SHOTMOVE_AIM_HERO, 4), MapX(5), MapY(7), -4, 0);
  Shot* falling = play.Fire(*owner, ShotPage(SHOTMOVE_FALL, 4), MapX(5), MapY(7), 4, 0);
  const double x0 = straight->m_dX, y0 = straight->m_dY;
  play.SubStep(1);
  EXPECT_EQ(straight->m_dX, x0 + 2);
  EXPECT_EQ(straight->m_dY, y0);
  // Aimed at the hero's box centre with speed 4 / b.
  const double dx = (aimed->m_dX - aimed->m_dVX + 8) - (hero.m_dX + 8), dy = (y0 + 8) - (hero.m_dY + 12);
  EXPECT_NEAR(std::hypot(aimed->m_dVX, aimed->m_dVY), 2, 1e-12);
  // dx and dy are taken from the box centre before the move, hence the m_dVX subtracted. Both
  // point away from the hero, but the signs cancel in the ratio.
  EXPECT_NEAR(aimed->m_dVX / aimed->m_dVY, dx / dy, 1e-9);
  EXPECT_EQ(aimed->m_nFacing, 1);
  const double aimedVy = aimed->m_dVY;
  play.SubStep(2);
  EXPECT_EQ(aimed->m_dVY, aimedVy) << "aims once";
  EXPECT_EQ(falling->m_bFlying, 0);
  EXPECT_EQ(falling->m_byWallMode, 0);
  // Two sub-steps have run by now, each adding 0.1 to the speed.
  EXPECT_EQ(falling->m_dVY, 0.2) << "gravity from its first sub-step on";
}

TEST_F(ShotTest, BlocksStopShotsUnlessTheyPierceOrAreExempt) {
  std::map<char, Cell> t = DefaultTemplates();
  t['e'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['e'].block.cExemptFaction = 4;
  const struct {
    const char* name;
    char wall;
    int8_t pierce;
    bool survives;
  } cases[] = {
      {"a plain bullet stops", '#', 0, false}, {"a deadly cell stops it too", 'X', 0, false},
      {"a piercing bullet passes", '#', 1, true}, {"clashing only still stops", '#', 2, false},
      {"a cell exempting its faction is passed", 'e', 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.actors.clear();
    play.scene.m_ShotList.clear();
    std::string row = "........";
    row[5] = c.wall;
    play.Build({row, row}, {}, t);
    owner = &play.AddActor(TestChara(1, 4), MapX(0), MapY(0), 2);
    play.Fire(*owner, ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, c.pierce), MapX(1), MapY(0) + 4, 4, 0);
    play.Run(40);  // 160 px: through column 5 into column 6
    EXPECT_EQ(play.scene.m_ShotList.size(), c.survives ? 1u : 0u);
  }
}

// A shot standing still over a cell it passes is stopped as soon as the cell stops it: its switch
// comes on, or the map is built anew with a block there.
TEST_F(ShotTest, AShotOverAPassedCellStopsOnceTheCellStopsIt) {
  std::map<char, Cell> t = DefaultTemplates();
  t['s'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['s'].block.cSwitch = 1;
  const struct {
    const char* name;
    // Size 1 looks at its four corners, size 3 (48 px) at a grid of samples, so both ways of
    // testing blocks are covered.
    int8_t size;
    bool rebuild;
  } cases[] = {
      {"a narrow shot, the switch comes on", 1, false}, {"a broad shot, the switch comes on", 3, false},
      {"a narrow shot, the map is built anew", 1, true}, {"a broad shot, the map is built anew", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.actors.clear();
    play.scene.m_ShotList.clear();
    play.Build({"........", "....s...", "........", "........"}, {}, t);
    owner = &play.AddActor(TestChara(1, 4), MapX(0), MapY(3), 2);
    if (c.rebuild) {
      // Shots are tested against the play map, not the grid, so an edit of the grid counts once
      // BuildPlayMap has run.
      CellAt(g_StageGrid, g_StageHeader, 4, 1).block = BlockData{};
      ASSERT_TRUE(BuildPlayMap(g_StageHeader, g_StageGrid));
    }
    // Speed 0 and range 0 keep the shot in place without end, so a block is what can remove it
    // here.
    play.Fire(*owner, ShotPage(SHOTMOVE_STRAIGHT, 0, 0, c.size), MapX(4) + 8, MapY(1) + 8, 0, 0);
    // Three frames over the open cell let any result kept for a shot at rest settle before the
    // cell changes.
    play.Run(3);
    ASSERT_EQ(play.scene.m_ShotList.size(), 1u) << "the cell is passed";
    if (c.rebuild) {
      CellAt(g_StageGrid, g_StageHeader, 4, 1).block = TemplateBlock(BLOCKHIT_SOLID);
      ASSERT_TRUE(BuildPlayMap(g_StageHeader, g_StageGrid));
    } else {
      play.scene.m_dwSwitch = 1;
    }
    play.Run(1);
    EXPECT_EQ(play.scene.m_ShotList.size(), 0u);
  }
}

TEST_F(ShotTest, ABroadShotSamplesAGridEndingAtItsFarEdge) {
  // A size-3 bullet (48 px) at 20 px into a cell samples 20, 52, 67: three columns and three rows.
  for (int dc = 0; dc <= 3; ++dc) {
    for (int dr = 0; dr <= 3; ++dr) {
      std::vector<std::string> rows(6, "........");
      // One block at a time on a 4 x 4 patch: the samples 20, 52 and 67 fall in the first, second
      // and third cell, so a block at offset 3 must be missed.
      rows[1 + dr][2 + dc] = '#';
      Open(1, rows);
      Shot s = Made(ShotPage(SHOTMOVE_STRAIGHT, 0, 0, 3), 0, 0);
      s.m_dX = MapX(2) + 20;
      s.m_dY = MapY(1) + 20;
      s.ClampX(2);
      s.ClampY(2);
      EXPECT_EQ(s.HitsBlock(), dc < 3 && dr < 3) << dc << "," << dr;
    }
  }
  // A size-1 bullet tests its four corners.
  std::vector<std::string> rows(4, "....");
  rows[2][2] = '#';
  Open(1, rows);
  Shot s = Made(ShotPage(SHOTMOVE_STRAIGHT, 0), 0, 0);
  // The 16 px box starts 15 px before the block, so its last pixel is the block's first and a
  // single corner hits. One pixel further off misses.
  s.m_dX = MapX(2) - 15;
  s.m_dY = MapY(2) - 15;
  s.ClampX(2);
  s.ClampY(2);
  EXPECT_TRUE(s.HitsBlock());
  s.m_dX -= 1;
  s.ClampX(2);
  EXPECT_FALSE(s.HitsBlock());
}

// Broad shots of every size, anywhere on a map of scattered blocks and partly past its edges, hit a
// block exactly when a cell under one of their sample points (every 32 px, the last on the far edge)
// stops them.
TEST_F(ShotTest, ABroadShotHitsWhatItsSamplePointsHitEverywhere) {
  std::vector<std::string> rows(8, std::string(12, '.'));
  for (int y = 0; y < 8; ++y)
    for (int x = (y * 5) % 7; x < 12; x += 7) rows[y][x] = '#';
  Open(1, rows);
  SetLogFile(0, "debug.txt");  // thousands of samples fall outside the map here
  // The plain answer to compare with: a 48 px side gives offsets 0, 32 and, capped from 64, 47; a
  // 64 px side gives 0, 32 and 63. The position becomes an integer before the offset is added, and
  // the shift by 5 turns pixels into cells.
  auto sampled = [&](const Shot& s) {
    const ptrdiff_t x0 = TruncToInt(s.m_dX), y0 = TruncToInt(s.m_dY);
    for (int dy = 0; dy < s.m_nHitH + 31; dy += 32) {
      for (int dx = 0; dx < s.m_nHitW + 31; dx += 32) {
        const ptrdiff_t x = x0 + std::min(dx, s.m_nHitW - 1), y = y0 + std::min(dy, s.m_nHitH - 1);
        if (GetBlockHit(PlayMapAt(play.scene.MapIndex(x >> 5, y >> 5)), s.m_nFaction) != 0) return true;
      }
    }
    return false;
  };
  const int worldW = play.scene.m_ScrollX.m_nWorldSize, worldH = play.scene.m_ScrollY.m_nWorldSize;
  int hits = 0, misses = 0;
  for (int kind : {ACTION_SHOT, ACTION_SWORD}) {
    for (int8_t size = 2; size <= 10; ++size) {
      Shot s = Made(ShotPage(SHOTMOVE_STRAIGHT, 0, 0, size), 0, 0, kind);
      if (s.m_nHitW <= 32) continue;
      // Steps prime to 32 put the edges at every pixel of a cell somewhere.
      for (double y = -40.25; y < worldH + 8; y += 11) {
        // Starting at -40.75 and -40.25 keeps a fraction in every position, on both sides of zero.
        for (double x = -40.75; x < worldW + 8; x += 13) {
          s.m_dX = x;
          s.m_dY = y;
          const bool expected = sampled(s);
          ASSERT_EQ(s.HitsBlock(), expected) << "size " << int(size) << " at " << x << "," << y;
          (expected ? hits : misses) += 1;
        }
      }
    }
  }
  // Both must occur, or an answer that never changes could agree throughout.
  EXPECT_GT(hits, 0);
  EXPECT_GT(misses, 0);
}

TEST_F(ShotTest, OffScreenByMarginWaveAndMapEdge) {
  Open(1, {std::string(128, '.')});  // wide enough for two screens left of the view
  const ScrollAxis& cx = play.scene.m_ScrollX;
  const ScrollAxis& cy = play.scene.m_ScrollY;
  TestActor& hero = play.AddActor(TestChara(), MapX(3), MapY(3), 1);
  // The shots start one shot width, 16 px, outside the limit: the view's edge for the hero's, 640
  // px further for a chara's, 1280 with margin 2, hence 16, 656 and 1296. Being outside is not
  // enough: the shot must also move away, and an active one stays. A wave shot may go above the
  // view, but not past the map's edge.
  const struct {
    const char* name;
    bool hero;
    int8_t move;
    double x, y, vx, vy;
    bool active, off;
    int margin = -1;  // as set up when -1
  } cases[] = {
      {"the hero's shot left of the view", true, 0, cx.m_dPos - 16, cy.m_dPos + 100, -1, 0, false, true},
      {"moving back in", true, 0, cx.m_dPos - 16, cy.m_dPos + 100, 1, 0, false, false},
      {"a chara's shot has a screen more", false, 0, cx.m_dPos - 16, cy.m_dPos + 100, -1, 0, false, false},
      {"a chara's shot beyond it", false, 0, cx.m_dPos - 656, cy.m_dPos + 100, -1, 0, false, true},
      {"the hero's shot above the view", true, 0, cx.m_dPos + 100, cy.m_dPos - 16, 0, -1, false, true},
      {"a wave shot above the view", true, SHOTMOVE_WAVE_UP, cx.m_dPos + 100, cy.m_dPos - 16, 0, -1, false, false},
      {"an active shot is never off", true, 0, cx.m_dPos - 16, cy.m_dPos + 100, -1, 0, true, false},
      {"at the map's top edge", true, SHOTMOVE_WAVE_UP, cx.m_dPos + 100, 0, 0, -1, false, true},
      {"two screens of margin", false, 0, cx.m_dPos - 656, cy.m_dPos + 100, -1, 0, false, false, 2},
      {"beyond two screens", false, 0, cx.m_dPos - 1296, cy.m_dPos + 100, -1, 0, false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shot s;
    ActionData page = ShotPage(c.move, 1);
    s.Setup(0, c.hero ? hero : *owner, ACTION_SHOT, page, c.x, c.y, 0, 0);
    s.m_dVX = c.vx;
    s.m_dVY = c.vy;
    s.m_bActive = c.active;
    if (c.margin >= 0) s.m_nScreenMargin = c.margin;
    EXPECT_EQ(s.IsOffScreen(), c.off);
  }
}

TEST_F(ShotTest, AMovementByteOutsideTheTableMovesStraight) {
  Open(1);
  for (int8_t move : {int8_t(5), int8_t(-1), int8_t(127)}) {
    Shot s = Made(ShotPage(move, 3), 3, 0);
    s.m_dVY = 0;
    EXPECT_EQ(s.UpdateMotion(s), 0);
    EXPECT_EQ(s.m_dVX, 3);
    EXPECT_EQ(s.m_dVY, 0);
    EXPECT_EQ(s.m_bMoveStarted, 0);
  }
}

}  // namespace

// Hundreds of mixed shots fired, moved, stopped by blocks and the screen, and fired again into the
// recycled nodes of the removed ones: every sub-step's state is pinned by one hash over all of them,
// so a change in how shots are stored, laid out or stepped cannot change a result unnoticed. A
// deliberate change of what is hashed or of the harness changes the value: take it from the code as
// it was before the change.
TEST(ShotRecycling, MixedFiringKeepsItsStates) {
  PlayHarness play;
  std::vector<std::string> rows(32, std::string(128, '.'));
  for (int x = 0; x < 128; ++x) rows[0][x] = rows[31][x] = '#';
  for (int y = 4; y < 31; y += 8)
    for (int x = (y * 5) % 11; x < 128; x += 11) rows[y][x] = '#';
  play.Build(rows, {.hitLevel = 7, .gravity = 0.4});
  play.drawing = false;
  play.scene.m_ScrollX.m_dPos = MapX(40);
  play.scene.m_ScrollY.m_dPos = MapY(8);
  TestActor& hero = play.AddActor(TestChara(), MapX(45), MapY(18), 1);
  TestActor& chara = play.AddActor(TestChara(1, 2), MapX(50), MapY(15), 2);
  int fired = 0;
  // Tops a list up to its target. Every property follows from the running number i with different
  // periods, so the mix varies but is the same in each run.
  auto refill = [&](ShotList& list, const TestActor& owner, size_t target) {
    while (list.size() < target) {
      const int i = fired++;
      ActionData page = ShotPage(int8_t(i % 5), int8_t(1 + i % 7), int8_t(i % 3 == 0 ? 0 : 20), int8_t(1 + i % 10),
                                 int8_t(i % 4));
      page.cFaction = int8_t(i % 3);
      const double x = play.scene.m_ScrollX.m_dPos + (i * 37) % 620;
      const double y = play.scene.m_ScrollY.m_dPos + (i * 53) % 460;
      const double vx = (i % 9) - 4.0, vy = (i % 5) - 2.0;
      play.Fire(owner, page, x, y, vx == 0 ? 1 : vx, vy, ACTION_SHOT, &list);
    }
  };
  StateHash all;
  for (int f = 0; f < 40; ++f) {
    for (int d = 1; d <= g_StageHeader.nSubSteps; ++d) {
      // The step comes first, so the refill meets the gaps it left; the very first step runs on
      // empty lists.
      play.SubStep(d);
      refill(play.scene.m_ShotList, chara, 400);
      refill(play.heroShots, hero, 100);
    }
    ++play.frame;
  }
  for (uint64_t h : play.hashes) all.Add(h);
  EXPECT_EQ(play.hashes.size(), 280u);
  // 500 shots fill the two lists at first; the other 242 replace shots that were removed.
  EXPECT_EQ(fired, 742);
  EXPECT_EQ(all.h, 275581191653559034u);
}
