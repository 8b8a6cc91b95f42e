// Charas moving on small stages: each movement pattern, the probes against a whole copy, the aims and
// the boss's rest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/chara_moves.h"
#include "chara_fixture.h"
#include "probe_by_copy.h"

namespace {

using CharaMoves = CharaPlay;

// The stage row a map y lies in.
int Row(double y) { return static_cast<int>(y) / 32 - 10; }

// Both walkers stand on a single 32-pixel block with a floor eleven rows below, so one that misses
// its turn falls and ends in row 14 instead of row 3.
TEST_F(CharaMoves, AWalkerTurnsAtTheEdgeOfItsLedgeUnlessItIsWiderThanItsPillar) {
  // A walker wider than the pillar walks on while neither edge has ground under it, and turns as soon as
  // one edge has: it stays on the pillar too.
  const struct {
    const char* name;
    int8_t size;
    int overhang;  // how far the box may pass the pillar's sides
  } cases[] = {{"16-px walker on a one-cell pillar", 1, 2}, {"48-px walker on a one-cell pillar", 3, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    play.Build({"", "", "", "", "....#....", "", "", "", "", "", "", "", "", "", "#########"}, Still());
    Hero(0, 0);
    CharaData cd = Mover(MOVE_GROUND_TURN, 1);
    cd.cSize = c.size;
    Character& w = play.AddChara(cd, 4, 3);
    int flips = 0, facing = w.m_nFacing;
    double minX = 1e9, maxRight = -1e9;
    Each(150, [&] {
      if (w.m_nFacing != facing) ++flips, facing = w.m_nFacing;
      // Positions count only while the box is above the pillar's top; a fall is left to the row
      // check after the run.
      if (w.m_dBottom < MapY(4)) {
        minX = std::min(minX, w.m_dX);
        maxRight = std::max(maxRight, w.m_dRight);
      }
    });
    EXPECT_EQ(Row(w.m_dBottom), 3);
    EXPECT_GE(flips, 4);
    // The 48-pixel box turns once its trailing edge is over the pillar again, when it sticks out
    // by 48 - 32 = 16 pixels. The 16-pixel box turns at the edge itself and gets 2 pixels of
    // slack.
    EXPECT_GE(minX, MapX(4) - c.overhang);
    EXPECT_LE(maxRight, MapX(5) + c.overhang);
  }
}

// The deadly block has to act as a plain wall for the walker's probe: it turns in front of it and
// is not killed.
TEST_F(CharaMoves, AWalkerMovesOneMoreSubStepIntoAWallOrDeadlyBlockThenWalksAway) {
  for (const char wall : {'#', 'X'}) {
    SCOPED_TRACE(wall);
    play.ClearCharas();
    std::string row = "........";
    row[7] = wall;
    play.Build({"", "", "", row, "########"}, Still());
    Hero(0, 0);
    Character& w = play.AddChara(Mover(MOVE_GROUND_TURN, 2), 5, 3);
    std::vector<double> xs;
    std::vector<int> facings;
    Each(40, [&] {
      // This comes before any use of w, which refers to an element of the list. A failed ASSERT
      // leaves only this look, but it does so before an erased chara is read.
      ASSERT_EQ(g_CharaList.size(), 1u);  // never killed and erased
      xs.push_back(w.m_dX);
      facings.push_back(w.m_nFacing);
    });
    // Index of the first sub-step that ended with the facing changed. Facing 1 is to the right,
    // toward the wall in column 7.
    size_t turn = 0;
    while (turn < facings.size() && facings[turn] == 1) ++turn;
    // Makes xs[turn + 1] valid and also fails when the walker did not turn at all. The next check
    // does the same for xs[turn - 1], where turn is unsigned and 0 - 1 would wrap.
    ASSERT_LT(turn + 2, xs.size());
    ASSERT_GT(turn, 0u);
    EXPECT_GE(xs[turn], xs[turn - 1]);    // the turning sub-step still goes toward the wall
    EXPECT_LE(w.m_dRight, MapX(7) + 0.0);  // never inside it
    EXPECT_LT(xs[turn + 1], xs[turn]);     // then away
    EXPECT_EQ(w.m_bDead, 0);
  }
}

// The periods fit b * (trunc(32 * range / |speed|) + 1). Speed 5, range 1 and b 3 give 32 / 5 =
// 6.4, so 3 * (6 + 1) = 21; the sign of the speed does not matter.
TEST_F(CharaMoves, ShuttleATurnsEveryPeriodPlusOneSubSteps) {
  const struct {
    int8_t speed, range;
    int b, period;
  } cases[] = {{2, 3, 1, 49}, {2, 3, 2, 98}, {3, 2, 1, 22}, {-2, 3, 1, 49}, {5, 1, 3, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << int(c.speed) << " range " << int(c.range) << " b " << c.b);
    play.ClearCharas();
    play.Build({""}, Still(c.b));
    Hero(0, 0);
    Character& s = play.AddChara(Mover(MOVE_HORZ_SHUTTLE_A, c.speed, 1, 1, c.range), 8, 5);
    EXPECT_EQ(s.m_nPeriod, c.period);
    std::vector<int> flips;
    int facing = s.m_nFacing, n = 0;
    // Enough frames for three turns at b sub-steps each. For period 98 and b 2, 3 * 99 / 2 is cut
    // to 148, and the two extra frames make it 300 sub-steps where 297 are needed.
    Each(3 * (c.period + 1) / c.b + 2, [&] {
      ++n;
      if (s.m_nFacing != facing) flips.push_back(n), facing = s.m_nFacing;
    });
    ASSERT_GE(flips.size(), 3u);
    // The spacing is one more than the period: with period 49 the turns come at sub-steps 50, 100
    // and 150, counted from 1.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(flips[i], static_cast<int>(i + 1) * (c.period + 1));
  }
}

TEST_F(CharaMoves, RangeMinusOneShuttlesTurnOnlyAtBlocks) {
  // Horizontal: the walker without the edge test walks off its ledge and turns at the wall below.
  play.Build({"", "", "", "...###", "", "#.......#", "#########"}, Still());
  Hero(12, 0);
  Character& h = play.AddChara(Mover(MOVE_HORZ_SHUTTLE_A, 1, 1, 0, -1), 4, 2);
  Each(200, [] {});
  // Row 5 lies between the two walls and on the floor of row 6, so the walker has left its ledge
  // in row 3 and stayed inside.
  EXPECT_EQ(Row(h.m_dBottom), 5);
  // Vertical: a flyer between a ceiling and a floor turns at each.
  play.ClearCharas();
  play.Build({"", "", "#####", "", "", "", "#####"}, Still());
  Hero(12, 0);
  Character& v = play.AddChara(Mover(MOVE_VERT_SHUTTLE_A, 2, 1, 2, -1), 2, 4);
  double top = 1e9, bottom = -1e9;
  int flips = 0, facing = v.m_nFacing;
  Each(200, [&] {
    top = std::min(top, v.m_dY);
    bottom = std::max(bottom, v.m_dBottom);
    if (v.m_nFacing != facing) ++flips, facing = v.m_nFacing;
  });
  EXPECT_GE(flips, 4);
  EXPECT_GE(top, MapY(3));
  EXPECT_LT(bottom, MapY(6));
  // At 2 pixels a step the flyer may turn up to one step short of a block. The bottom is the box's
  // last pixel, so touching the floor means MapY(6) - 1 and one step short of that is MapY(6) - 3.
  EXPECT_LE(top, MapY(3) + 2);
  EXPECT_GE(bottom, MapY(6) - 3);
}

TEST_F(CharaMoves, AStraightWalkerWalksOffItsLedge) {
  play.Build({"", "", "", "...###", "", "", "##########"}, Still());
  Hero(12, 0);
  Character& w = play.AddChara(Mover(MOVE_HORZ_STRAIGHT, 2), 4, 2);
  Each(60, [] {});
  EXPECT_EQ(Row(w.m_dBottom), 5);
  // Past the ledge's last column, 5, so it kept going right after the fall instead of turning.
  EXPECT_GT(w.m_dX, MapX(6));
}

// Sub-steps of one whole turn of a circle: the phase advances by k = trunc(b |v| + 0.5) of 360 b.
TEST_F(CharaMoves, ACircleClosesAndATurnInEachQuarterRetracesItWithoutAJump) {
  // Quarter -1 is the plain circle without a turn. The others turn once near the middle of their
  // quarter, so each combination of speed signs is reversed.
  for (int quarter = -1; quarter < 4; ++quarter) {
    SCOPED_TRACE(quarter);
    play.ClearCharas();
    play.Build({""}, Still(2));
    Hero(0, 0);
    Character& c = play.AddChara(Mover(MOVE_CIRCLE, 4, 1, 1, 2), 9, 6);
    const int b = 2, k = 4;  // trunc(2 x 2 + 0.5)
    const double x0 = c.m_dX, y0 = c.m_dY;
    const double cx = x0, cy = y0 - 64;  // placed one radius below the centre
    int n = 0;
    double vx = 0, vy = 0, worst = 0;
    bool turned = false;
    // A whole turn takes 360 * 2 / 4 = 180 sub-steps of 2 degrees, which is 90 frames.
    Each(360 * b / k / b, [&] {
      ++n;
      const double r = std::hypot(c.m_dX - cx, c.m_dY - cy);
      worst = std::max(worst, std::fabs(r - 64));
      // Stands before the block that makes the turn, so a turn made in this look is compared one
      // sub-step later, when the chara has moved with its new speed.
      if (turned) {
        // The speed right after the turn is the reverse of the speed before it.
        EXPECT_NEAR(c.m_dVX, -vx, 0.2);
        EXPECT_NEAR(c.m_dVY, -vy, 0.2);
        turned = false;
      }
      // With b 2 and k 4 the turns fall on sub-steps 22, 67, 112 and 157, all within the 180 of
      // the run.
      if (quarter >= 0 && n == (90 * quarter + 45) * b / k) {
        vx = c.m_dVX;
        vy = c.m_dVY;
        ActionState s;
        s.nActive = s.nPeriod = 1;
        Player& h = g_Player;
        // Calling the handler directly makes the turn happen at exactly this sub-step, independent
        // of any page's timing.
        g_CharaActionHandlers[ACTION_TURN](c, s, h, play.scene.m_ShotList);
        turned = true;
      }
    });
    // The mirrored phases lie one step on, so a reversed circle's centre moves by up to two steps of arc.
    EXPECT_LT(worst, quarter < 0 ? 1.5 : 5);
    if (quarter < 0) {
      EXPECT_NEAR(c.m_dX, x0, 0.5);
      EXPECT_NEAR(c.m_dY, y0, 0.5);
    }
  }
}

// The hero is up and to the left by equal distances, so fleeing means right and down, with speed 3
// split into 3 / sqrt(2), about 2.12, on each axis.
TEST_F(CharaMoves, ANegativeChargeFleesDiagonallyAndKeepsItsDirection) {
  play.Build({""}, Still());
  Player& h = Hero(4, 4);
  Character& c = play.AddChara(Mover(MOVE_CHARGE, -3, 1, 1), 8, 8);
  Each(1, [] {});
  const double w = 3 / std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(c.m_dVX, w);
  EXPECT_DOUBLE_EQ(c.m_dVY, w);
  EXPECT_EQ(c.m_nFacing, 1);
  // Puts the hero on the chara's other side, where a new aim would reverse the horizontal speed.
  // SettleX brings the values derived from m_dX, such as the right edge, in line with the changed
  // position.
  h.m_dX += 400;
  h.SettleX();
  Each(5, [] {});
  EXPECT_DOUBLE_EQ(c.m_dVX, w);
  EXPECT_DOUBLE_EQ(c.m_dVY, w);
}

TEST_F(CharaMoves, AHarmlessHomerSettlesOnTheHeroAndTakesItsFacing) {
  for (const uint8_t damage : {0, 1}) {
    SCOPED_TRACE(int(damage));
    play.ClearCharas();
    play.Build({""}, Still());
    Player& h = Hero(12, 5);
    // The homer comes from the left and so faces 1 on its way. Ending up with 0 can then only come
    // from the hero.
    h.m_nFacing = 0;
    CharaData cd = Mover(MOVE_HOMING, 2, 1, 1);
    cd.byDamage = damage;
    Character& m = play.AddChara(cd, 3, 5);
    // Nine columns are 288 pixels, or 144 frames at speed 2, so 200 frames leave time to settle.
    Each(200, [] {});
    EXPECT_NEAR(m.m_dX + (m.m_nHitW >> 1), h.m_dX + (h.m_nHitW >> 1), 2);
    bool alwaysHeros = true;
    // The harmless homer has to agree after every sub-step, while a single difference is enough
    // for the harmful one.
    Each(10, [&] { alwaysHeros = alwaysHeros && m.m_nFacing == h.m_nFacing; });
    // On the hero a harmless follower looks where the hero looks; a harmful one where it last moved.
    EXPECT_EQ(alwaysHeros, damage == 0);
  }
}

TEST_F(CharaMoves, HomersAndWalkersStopWhileTheHeroIsDead) {
  play.Build({""}, Still());
  Player& h = Hero(12, 5);
  Character& m = play.AddChara(Mover(MOVE_HOMING, 2, 1, 1), 3, 5);
  Each(2, [] {});
  // Without a speed to begin with, the zeros below would prove nothing about the handler.
  ASSERT_NE(m.m_dVX, 0);
  h.m_bDead = 1;
  g_MovePatternHandlers[MOVE_HOMING](m, h);
  EXPECT_EQ(m.m_dVX, 0);
  EXPECT_EQ(m.m_dVY, 0);
}

// The camera stands still, so the expected positions are plain screen pixels: a 32-pixel sprite
// with its left side at 608 ends at 640. In the second case the hero's column 21 starts at 672, to
// the right of the boss at 630.
TEST_F(CharaMoves, ABossInAStillScreenRestsAtTheEdgeBehindIt) {
  const struct {
    const char* name;
    int screenLeft, heroColumn;
    int restMin, restMax;
  } cases[] = {
      {"backs off to the right edge", 160, 1, 608, 624},
      {"hero to its right: it does not come back", 630, 21, 630, 630},
      {"hero to its left: it comes back to the edge", 630, 1, 608, 624},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    play.Build({"", "", "", "", "", "", "", "", "", "", "", "", "", "", std::string(30, '#')}, Still());
    Hero(c.heroColumn, 13, 0);
    CharaData cd = Mover(MOVE_BOSS, 0, 0, 1);
    cd.cSubSpeed = 3;
    Character& boss = play.AddChara(cd, 8, 6);
    // Adding the draw offset puts the sprite's left side, not the hit box's, at screenLeft.
    boss.m_dX = MapX(0) + boss.m_nDrawOffX + c.screenLeft;
    boss.SettleX();
    Each(200, [] {});
    // Works out the screen rectangle for the final position before it is read.
    boss.UpdateScreenPos();
    EXPECT_GE(boss.m_rcScreen[0], c.restMin);
    EXPECT_LE(boss.m_rcScreen[0], c.restMax);
    EXPECT_EQ(boss.m_nFacing, 0);
  }
}

TEST_F(CharaMoves, ABossRidesAlongWithAScrollingScreenAtItsEdge) {
  StageSettings settings;
  settings.autoScrollX = 10;  // one pixel a frame
  play.Build({"", std::string(64, '.')}, settings);
  Hero(2, 5);
  CharaData cd = Mover(MOVE_BOSS, 0, 0, 1);
  cd.cSubSpeed = 3;
  // Keeps the boss running whatever the screen conditions are, since its distance from the moving
  // camera is what is measured.
  cd.cGroup = 126;
  Character& boss = play.AddChara(cd, 5, 6);
  const double camera = play.scene.m_ScrollX.m_dPos;
  int minLeft = 1 << 30, maxLeft = -(1 << 30);
  int n = 0;
  Each(400, [&] {
    // Leaves out the way to the edge, so that the extremes cover only the time when the boss
    // should be keeping pace.
    if (++n < 300) return;
    boss.UpdateScreenPos();
    minLeft = std::min(minLeft, boss.m_rcScreen[0]);
    maxLeft = std::max(maxLeft, boss.m_rcScreen[0]);
  });
  EXPECT_GT(play.scene.m_ScrollX.m_dPos, camera + 350);
  // m = |1 + 1| = 2: it backs off to 606 and then keeps the camera's speed.
  EXPECT_GE(minLeft, 600);
  EXPECT_LE(maxLeft, 608);
  EXPECT_EQ(boss.m_dVX, play.scene.m_ScrollX.m_dSpeed);
}

// Each probe must give exactly what the real move gives on a copy of the chara, hence EXPECT_EQ on
// doubles. The cases near 0 and near the world size step over the map's ends: a 16-pixel box at
// world - 17 has its right edge at world - 2 and moves by 7.
TEST_F(CharaMoves, TheLightProbesReachWhatAWholeCopyReaches) {
  play.Build({"", "", "..#", "", "#.....", "######"}, Still(3));
  Hero(0, 0);
  const double world = play.scene.m_ScrollX.m_nWorldSize, worldY = play.scene.m_ScrollY.m_nWorldSize;
  const struct {
    double x, y, vx, knock, force, knockY, forceY;
    int8_t size, flight;
  } cases[] = {
      {MapX(3), MapY(3), 1.5, 0, 0, 0, 0, 1, 0},
      {MapX(3) + 0.25, MapY(3), -2.75, 0, 0, 0, 0, 1, 1},
      {MapX(3), MapY(3), 1, 2.5, 0, 1.5, 0, 2, 1},
      {MapX(3), MapY(3), -1, 0, -0.75, 0, 0.3, 3, 1},
      {MapX(3), MapY(3), 1, 0, 0.01, 0, -0.01, 1, 1},
      {0.5, 0.5, -3, 0, 0, 0, 0, 1, 1},
      {world - 17, worldY - 31, 7, 0, 0, 0, 0, 1, 1},
      {world - 40, worldY - 40, 9, 0, 0, 0, 3, 10, 1},
      {MapX(1), MapY(1), 0, 0, 0, -2, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " v " << c.vx);
    play.ClearCharas();
    CharaData cd = Mover(MOVE_GROUND_TURN, 2, 1, c.flight);
    cd.cSize = c.size;
    cd.cFriction = 3;
    Character& ch = play.AddChara(cd, 3, 3);
    ch.m_dX = c.x;
    ch.m_dY = c.y;
    // The position was set by hand, so edges and cells must be worked out again before a probe or
    // a copy starts from them.
    ch.SettleX();
    ch.SettleY();
    ch.m_dKnockVX = c.knock;
    ch.m_dForceX = c.force;
    ch.m_dKnockVY = c.knockY;
    ch.m_dLastKnockVY = c.knockY / 2;
    ch.m_dForceY = c.forceY;
    const ProbeX light = ProbeStepX(ch, c.vx);
    Character t = ch;
    t.m_dVX = c.vx;
    t.MoveX();
    EXPECT_EQ(light.x, t.m_dX);
    EXPECT_EQ(light.right, t.m_dRight);
    EXPECT_EQ(light.vx, t.m_dVX);
    EXPECT_EQ(light.cellL, t.m_nCellL);
    EXPECT_EQ(light.cellR, t.m_nCellR);
    const ProbeY ly = ProbeStepY(ch, c.vx);
    // Copied from ch and not from t, so the vertical step starts where the horizontal one did. The
    // case's vx serves as the vertical speed here.
    Character u = ch;
    u.m_dVY = c.vx;
    u.MoveY();
    EXPECT_EQ(ly.y, u.m_dY);
    EXPECT_EQ(ly.bottom, u.m_dBottom);
  }
}

TEST_F(CharaMoves, TheWalkersProbeDecidesAsAWholeCopyWould) {
  // Ledges, walls, pushes and a flyer, from every column of a small stage, both facings.
  play.Build({"", "..#.....#", "..#..#..#", ".####.###", "", "###.#####"}, Still());
  Hero(12, 0);
  int checked = 0;
  for (int column = 0; column < 9; ++column) {
    for (int facing = 0; facing < 2; ++facing) {
      // The variants are a plain walker, one probed with the second argument set, a pushed one and
      // a flyer. Each also starts 5.25 pixels further right than the one before, so the probes
      // begin at different places within a cell.
      for (int variant = 0; variant < 4; ++variant) {
        play.ClearCharas();
        const int8_t flight = variant == 3 ? 2 : 0;
        Character& a = play.AddChara(Mover(MOVE_GROUND_TURN, 3, static_cast<int8_t>(facing), flight), column, 2);
        a.m_dX += variant * 5.25;
        a.SettleX();
        a.m_bPushed = variant == 2;
        // Taken before the probe, which can change facing, speed and the pushed flag of a. The
        // reference has to start from the same state.
        Character b = a;
        Character::ProbeMove(a.m_dMoveSpeed, variant == 1, a, g_Player);
        ProbeMoveByCopy(b.m_dMoveSpeed, variant == 1, b);
        EXPECT_EQ(a.m_nFacing, b.m_nFacing) << column << " " << facing << " " << variant;
        EXPECT_EQ(a.m_dVX, b.m_dVX) << column << " " << facing << " " << variant;
        EXPECT_EQ(a.m_bPushed, b.m_bPushed);
        ++checked;
      }
    }
  }
  // 9 columns * 2 facings * 4 variants.
  EXPECT_EQ(checked, 72);
}

// The chara has a speed and floats, so with no gravity acting on it any change of position would
// come from a movement pattern. That is why the comparison is exact.
TEST_F(CharaMoves, HostileMovementTypesRunNoPattern) {
  play.Build({""}, Still());
  Hero(0, 0);
  for (int8_t type : {int8_t(12), int8_t(-1), int8_t(127), int8_t(-128)}) {
    SCOPED_TRACE(int(type));
    play.ClearCharas();
    Character& c = play.AddChara(Mover(type, 3, 1, 1), 6, 6);
    const double x = c.m_dX, y = c.m_dY;
    Each(10, [] {});
    EXPECT_EQ(c.m_dX, x);
    EXPECT_EQ(c.m_dY, y);
  }
}

}  // namespace
