/*
 * Checks how a game object is clamped, stepped, scaled, knocked and placed on screen, on one small
 * stage held by the fixture. A typical test builds a box, overwrites a position, a speed or a
 * bound, makes the call and compares the result with worked numbers. The scroll axes, the switch
 * word and the global stage header feed these calls from outside the object, so they have to be
 * set before the call they influence. Where exact bits matter, the expected value comes from a
 * plain chain of comparisons written beside the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "game/play_map.h"
#include "game_fixture.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"

namespace {

// A 32 x 15 stage: map 64 x 35 cells, x stage span 512..1536, y 320..800.
class ObjectTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    play.Build({"."});
  }
  // A 16 x 24 box at (x, y).
  GameObject Box(double x, double y) {
    GameObject o;
    // Init gives the sizes only. The position is written afterwards, and the two clamps then
    // derive right, bottom and the cells from it. Mode 2 moves a box only at the map edges, so a
    // position inside the map is kept: Box(800, 500) ends with right 815, bottom 523, right cell
    // 25 and bottom cell 16.
    o.Init(1, 0, 0, 0, nullptr, 0, 8, 8, 16, 24, 32, 32, 1, 0, 1);
    o.m_dX = x;
    o.m_dY = y;
    o.ClampX(2);
    o.ClampY(2);
    return o;
  }
};

TEST_F(ObjectTest, ClampsGiveTheirEdgeCodes) {
  ScrollAxis& sx = play.scene.m_ScrollX;
  ScrollAxis& sy = play.scene.m_ScrollY;
  // The tables below are worked out from these sizes, so the test stops here if the stage is built
  // differently. 64 cells of 32 pixels give 2048, and 35 give 1120.
  ASSERT_EQ(sx.m_nWorldSize, 2048);
  ASSERT_EQ(sx.m_nStageStart, 512);
  ASSERT_EQ(sx.m_nStageEnd, 1536);
  ASSERT_EQ(sy.m_nWorldSize, 1120);
  ASSERT_EQ(sy.m_nStageEnd, 800);
  sx.m_nMin = 600;  // a scroll range narrower than the stage
  sx.m_nMax = 1400;
  sy.m_nMin = 400;
  sy.m_nMax = 700;
  // Mode 2 moves the box only at the map edge: 2040 + 15 = 2055 is past 2047, so x becomes 2048 -
  // 16 = 2032 with code 3. Outside the stage it reports 2 and outside the scroll range 1, without
  // moving. Mode 1 pulls the box into the stage, 1530 to 1536 - 16 = 1520, and still reports the
  // range. Mode 0 pulls it into the range, 1390 to 1384. An unknown mode such as 7 leaves even -5
  // alone.
  const struct {
    int mode;
    double x;
    int code;
    double after;
  } xs[] = {
      {2, -5, 3, 0},       {2, 2040, 3, 2032},  {2, 500, 2, 500},    {2, 1530, 2, 1530}, {2, 590, 1, 590},
      {2, 1390, 1, 1390},  {2, 800, 0, 800},    {1, 500, 0, 512},    {1, 1530, 0, 1520}, {1, 590, 1, 590},
      {1, 800, 0, 800},    {0, 590, 0, 600},    {0, 1390, 0, 1384},  {0, 800, 0, 800},   {7, -5, 0, -5},
  };
  for (const auto& c : xs) {
    GameObject o = Box(800, 500);
    // Only x is overwritten, so right and the cells still belong to 800 until the clamp runs. The
    // checks below therefore also prove that ClampX refreshes them when it moves nothing: in mode
    // 7, x = -5 must give right 10 and cell 0.
    o.m_dX = c.x;
    EXPECT_EQ(o.ClampX(c.mode), c.code) << c.mode << " " << c.x;
    EXPECT_EQ(o.m_dX, c.after) << c.mode << " " << c.x;
    EXPECT_EQ(o.m_dRight, o.m_dX + 15);
    EXPECT_EQ(o.m_nCellR, int(o.m_dRight) >> 5);
  }
  // Vertically the two sides have separate codes: 3, 2 and 1 at the top for map, stage and scroll
  // range, 6, 5 and 4 at the bottom. With a height of 24, y = 1100 has its bottom at 1123, past
  // the map of 1120, and becomes 1096 with code 6; y = 780 reaches 803, past the stage end of 800,
  // and gives 5 in mode 2 but is moved to 776 in mode 1.
  const struct {
    int mode;
    double y;
    int code;
    double after;
  } ys[] = {
      {2, -1, 3, 0},     {2, 1100, 6, 1096}, {2, 300, 2, 300},  {2, 780, 5, 780}, {2, 390, 1, 390},
      {2, 680, 4, 680},  {2, 500, 0, 500},   {1, 300, 0, 320},  {1, 780, 0, 776}, {1, 390, 1, 390},
      {1, 680, 4, 680},  {0, 390, 0, 400},   {0, 690, 0, 676},  {0, 500, 0, 500},
  };
  for (const auto& c : ys) {
    GameObject o = Box(800, 500);
    o.m_dY = c.y;
    EXPECT_EQ(o.ClampY(c.mode), c.code) << c.mode << " " << c.y;
    EXPECT_EQ(o.m_dY, c.after) << c.mode << " " << c.y;
    EXPECT_EQ(o.m_dBottom, o.m_dY + 23);
    EXPECT_EQ(o.m_nCellB, int(o.m_dBottom) >> 5);
  }
}

// The whole-map clamp against its chain written out test by test, for scroll ranges inside, across
// and outside the stage span: positions at, just inside and just outside every bound, NaN, the
// infinities and both zeros keep the same position bits and codes.
TEST_F(ObjectTest, WholeMapClampMatchesItsChainOfTests) {
  ScrollAxis& sx = play.scene.m_ScrollX;
  ScrollAxis& sy = play.scene.m_ScrollY;
  // The comma returns set x first and then give the code. NaN fails every comparison, so it falls
  // through to 0 unchanged. Negative zero is not below 0, so it keeps its sign bit and gets code 2
  // from the stage test.
  auto chainX = [&](double& x, int w) {
    const double right = x + w - 1;
    if (x < 0) return x = 0, 3;
    if (right >= sx.m_nWorldSize) return x = static_cast<double>(sx.m_nWorldSize) - w, 3;
    if (x < sx.m_nStageStart || right >= sx.m_nStageEnd) return 2;
    if (x < sx.m_nMin || right >= sx.m_nMax) return 1;
    return 0;
  };
  // The first test that matches wins, so the order map, stage, range is part of the expected
  // result. Unlike chainX, each side has its own test, because top and bottom give different
  // codes.
  auto chainY = [&](double& y, int h) {
    const double bottom = y + h - 1;
    if (y < 0) return y = 0, 3;
    if (bottom >= sy.m_nWorldSize) return y = static_cast<double>(sy.m_nWorldSize) - h, 6;
    if (y < sy.m_nStageStart) return 2;
    if (bottom >= sy.m_nStageEnd) return 5;
    if (y < sy.m_nMin) return 1;
    if (bottom >= sy.m_nMax) return 4;
    return 0;
  };
  // Only the first range lies inside the stage and can give the codes 1 and 4. In the others a box
  // past the range is already past the stage or the map, so those earlier tests must answer first.
  const struct {
    int minX, maxX, minY, maxY;
  } ranges[] = {{600, 1400, 400, 700}, {0, 2048, 0, 1120}, {300, 1700, 100, 1000}, {-50, 2100, -20, 1200}};
  for (const auto& r : ranges) {
    sx.m_nMin = r.minX;
    sx.m_nMax = r.maxX;
    sy.m_nMin = r.minY;
    sy.m_nMax = r.maxY;
    for (double x0 : PositionsAroundBounds(sx, 16, 800.25)) {
      GameObject o = Box(800, 500);
      o.m_dX = x0;
      double want = x0;
      EXPECT_EQ(o.ClampX(2), chainX(want, 16)) << r.minX << " " << x0;
      // Comparing bits instead of values tells -0.0 from 0.0 and lets a NaN match itself, which an
      // ordinary comparison of doubles would not.
      EXPECT_EQ(DoubleBits(o.m_dX), DoubleBits(want)) << r.minX << " " << x0;
    }
    for (double y0 : PositionsAroundBounds(sy, 24, 500.25)) {
      GameObject o = Box(800, 500);
      o.m_dY = y0;
      double want = y0;
      EXPECT_EQ(o.ClampY(2), chainY(want, 24)) << r.minY << " " << y0;
      EXPECT_EQ(DoubleBits(o.m_dY), DoubleBits(want)) << r.minY << " " << y0;
    }
  }
}

// The step's speed limit against its two tests: speeds within, at and beyond either side, both zeros,
// NaN and the infinities, for a limit above 0, of 0, below 0 (from a file) and NaN, keep the bits the
// two tests give.
TEST_F(ObjectTest, StepSpeedLimitMatchesItsTwoTests) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The stage header is global, so the limit is put back at the end for whatever runs next.
  const double saved = g_StageHeader.dSpeedLimitStep;
  for (double limit : {2.5, 0.0, -1.0, nan}) {
    g_StageHeader.dSpeedLimitStep = limit;
    for (double v0 : {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 2.5000001, -2.5000001, 7.0, -7.0, inf, -inf, nan}) {
      double v = v0, want = v0;
      // The else matters when the limit is below 0. With a limit of -1, a speed of 0 is above it
      // and becomes -1; a second independent test would then see -1 < 1 and turn it into 1. A
      // speed of -2.5 skips the first test and becomes 1. A NaN limit fails both tests and changes
      // nothing.
      if (want > limit) want = limit;
      else if (want < -limit) want = -limit;
      object_ops::LimitStepSpeed(v);
      EXPECT_EQ(DoubleBits(v), DoubleBits(want)) << limit << " " << v0;
    }
  }
  g_StageHeader.dSpeedLimitStep = saved;
}

TEST_F(ObjectTest, ScalingGrowsAboutTheBottomMiddleAndBackBitExactly) {
  GameObject o = Box(800.375, 600.625);
  const GameObject before = o;
  // The first argument is the new scale and the second the one in force. The width grows from 16
  // to 48, so x moves left by half the gain, 16; the height grows from 24 to 72, so y moves up by
  // the whole gain, 48, and the feet stay in place.
  o.SetScale(3, 1);
  EXPECT_EQ(o.m_nHitW, 48);
  EXPECT_EQ(o.m_nHitH, 72);
  EXPECT_EQ(o.m_nSpriteW, 96);
  EXPECT_EQ(o.m_nDrawOffY, 24);
  EXPECT_EQ(o.m_dX, 800.375 - 16);
  EXPECT_EQ(o.m_dY, 600.625 - 48);
  // The start position has fractions that a double holds exactly, so shifting there and back
  // leaves no rounding error and plain equality is a fair check.
  o.SetScale(1, 3);
  EXPECT_EQ(o.m_dX, before.m_dX);
  EXPECT_EQ(o.m_dY, before.m_dY);
  EXPECT_EQ(o.m_dRight, before.m_dRight);
  EXPECT_EQ(o.m_dBottom, before.m_dBottom);
  EXPECT_EQ(o.m_nHitW, 16);
  EXPECT_EQ(o.FacingSign(), 1);
  o.m_nFacing = 0;
  EXPECT_EQ(o.FacingSign(), -1);
}

TEST_F(ObjectTest, FlightModesAndSteps) {
  // Mode 0 is the only one that does not fly. Modes 2 and 4 give the same pair, so the mode cannot
  // be read back from the two fields.
  const struct {
    int mode, flying, wall;
  } modes[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 1}};
  for (const auto& m : modes) {
    GameObject o = Box(800, 500);
    o.SetGravityMode(m.mode);
    EXPECT_EQ(o.m_bFlying, m.flying);
    EXPECT_EQ(o.m_byWallMode, m.wall);
    o.SetGravityMode(5);  // leaves both as they are
    o.SetGravityMode(-1);
    EXPECT_EQ(o.m_bFlying, m.flying);
    EXPECT_EQ(o.m_byWallMode, m.wall);
  }
  GameObject o = Box(800, 500);
  o.m_dVX = 9;  // above the limit of 6 px a sub-step at b = 1
  o.m_dVY = -7;
  EXPECT_EQ(o.StepX(2), 0);
  // The limit is written back into the speed and not just applied to the step: 9 becomes 6, and x
  // moves from 800 to 806. StepY does the same on the negative side.
  EXPECT_EQ(o.m_dVX, 6);
  EXPECT_EQ(o.m_dX, 806);
  o.StepY(2);
  EXPECT_EQ(o.m_dVY, -6);
  o.ApplyGravity();
  EXPECT_EQ(o.m_dVY, -6 + 0.4);
  o.m_dFriction = 0.25;
  // Friction takes 0.25 towards zero and stops there. 0.1 would otherwise become -0.15 and turn
  // the object round, so it ends at 0.
  for (auto [in, out] : {std::pair{1.0, 0.75}, {0.1, 0.0}, {-0.1, 0.0}, {-1.0, -0.75}, {0.0, 0.0}}) {
    double v = in;
    o.ApplyFriction(v);
    EXPECT_EQ(v, out) << in;
  }
}

TEST_F(ObjectTest, BlockHitRanksSwitchesAndExemptFactions) {
  // The result is the block's hit type, or 0 when the block does not act. A mask of 0 needs no
  // switch; otherwise mask and switch word must share a bit, so mask 4 acts with word 4 but not
  // with word 3, whose bits are 1 and 2.
  const struct {
    int8_t hit, exempt;
    uint32_t mask, word;
    int faction, cls;
  } cases[] = {
      {2, -1, 0, 0, 3, 2},      // no switch: always acts
      {1, -1, 0, 0, 3, 1},      {0, -1, 0, 0, 3, 0},      {2, -1, 4, 4, 3, 2},  // switch on
      {2, -1, 4, 3, 3, 0},      // switch off
      {2, 3, 0, 0, 3, 0},       // exempts the object's faction
      {1, 3, 0, 0, 3, 0},       {2, 3, 0, 0, 4, 2},       // another faction's exemption
  };
  for (const auto& c : cases) {
    BlockData b;
    b.cHitType = c.hit;
    b.cExemptFaction = c.exempt;
    b.dwSwitchMask = c.mask;
    play.scene.m_dwSwitch = c.word;
    EXPECT_EQ(GetBlockHit(b, c.faction), c.cls) << int(c.hit) << " " << int(c.exempt) << " " << c.mask;
  }
}

TEST_F(ObjectTest, ScreenPositionAndOnScreenTests) {
  play.scene.m_ScrollX.m_dPos = 700.75;
  play.scene.m_ScrollY.m_dPos = 400.5;
  GameObject o = Box(750.5, 450.25);
  o.UpdateScreenPos();
  // The scroll position loses its fraction before the subtraction: 742.5 - 700 = 42.5 gives 42,
  // where 742.5 - 700.75 would have given 41. The right edge is inclusive, 42 + 32 - 1 = 73.
  EXPECT_EQ(o.m_rcScreen[0], 42);  // trunc((750.5 - 8) - 700)
  EXPECT_EQ(o.m_rcScreen[2], 73);
  EXPECT_EQ(o.m_rcScreen[1], 42);  // trunc((450.25 - 8) - 400)
  EXPECT_EQ(o.m_rcScreen[3], 73);
  EXPECT_TRUE(o.IsOnScreen());
  o.m_dX = 700.75 + 640;
  o.ClampX(2);
  // UpdateScreenPos has not run again, so the stored rectangle still describes the old place; the
  // answer has to follow the new x. The box is out only horizontally, which is why the pair (true,
  // false) accepts it.
  EXPECT_FALSE(o.IsOnScreen());
  EXPECT_TRUE(o.IsOnScreenAxes(true, false));
  EXPECT_TRUE(o.IsInStage(false));
  o.m_dX = 100;
  o.ClampX(2);
  EXPECT_FALSE(o.IsInStage(false));
  EXPECT_TRUE(o.IsInStage(true));
}

TEST_F(ObjectTest, KnockSpeedCoversSixteenPixelsAStrength) {
  double x = 5, y = 7;
  // Strength 0 leaves the speeds as they were, while a strength without a direction sets both to
  // 0.
  GameObject::CalcKnockSpeed(x, y, 0, 1, 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
  GameObject::CalcKnockSpeed(x, y, 3, 0, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  for (int b = 1; b <= 10; ++b) {
    SetHitCheckLevel(g_StageHeader, b);
    for (int strength = 1; strength <= 10; ++strength) {
      for (auto [dx, dy] : {std::pair{1.0, 0.0}, {-3.0, 1.0}, {0.5, -0.5}}) {
        double vx = 0, vy = 0;
        GameObject::CalcKnockSpeed(vx, vy, int8_t(strength), dx, dy);
        // The decay of 1/b a sub-step, as the actor has it.
        double distance = 0;
        for (double* v : {&vx, &vy}) {
          double s = std::fabs(*v);
          // Adds up the path of a speed that loses 1/b each sub-step. At b = 1 a speed of 4 covers
          // 4 + 3 + 2 + 1 = 10 pixels.
          while (s > 0) {
            distance += s;
            s = std::max(0.0, s - 1.0 / b);
          }
        }
        // The ratio is 1 for each of these directions, so the length of the vector does not count:
        // strength 2 has to cover 32 pixels over both axes together, for (-3, 1) as for (0.5,
        // -0.5). The tolerance doubles when both axes move.
        const double s = std::fabs(dx) + std::fabs(dy);
        const double want = 16.0 * strength * (std::fabs(dx) + std::fabs(dy)) / s;
        EXPECT_NEAR(distance, want, 0.2 + 0.2 * (dx != 0 && dy != 0)) << b << " " << strength << " " << dx;
        EXPECT_EQ(vx < 0, dx < 0);
      }
    }
  }
}

TEST_F(ObjectTest, WavePhaseWrapsAtThreeSixtyB) {
  for (int b : {1, 3, 10}) {
    SetHitCheckLevel(g_StageHeader, b);
    int32_t phase = 360 * b - 2;
    WaveSpeed(96, 3, phase, 1, 0);
    EXPECT_EQ(phase, 360 * b - 1);
    WaveSpeed(96, 3, phase, 1, 0);
    EXPECT_EQ(phase, 0) << b;
    // A step past the end keeps the excess instead of restarting at 0: at b = 1, 359 + 5 = 364
    // becomes 4.
    phase = 360 * b - 1;
    WaveAccel(96, 3, phase, 5, 0);
    EXPECT_EQ(phase, 4);
  }
  SetHitCheckLevel(g_StageHeader, 1);
  int32_t phase = 0;
  const double k = 3 * 0.017453292519943295;
  // The speed is taken from the phase before it advances. The phase is 0 here, the cosine is 1 and
  // the result is 96 * k, with k being 3 degrees in radians.
  EXPECT_EQ(WaveSpeed(96, 3, phase, 1, 0), 96 * k * std::cos(k * (0 / 1.0 + 0)) / 1.0);
}

TEST_F(ObjectTest, SpeedAndRangeStepsAreClamped) {
  SetHitCheckLevel(g_StageHeader, 2);  // L = 12 px a frame
  // Speed is held within -12..12 and range within 0..10: 10 + 5 gives 12, 9 + 5 gives 10, and 1 -
  // 3 gives 0. In the wrap row 127 + 1 becomes -128 in 8 bits before the clamp, so the result is
  // -12 and not 12.
  const struct {
    int8_t speed;
    int d;
    int8_t range;
    int dRange;
    int8_t speedOut, rangeOut;
  } cases[] = {
      {5, 3, 4, 2, 8, 6},        {10, 5, 9, 5, 12, 10},       {-10, -5, 1, -3, -12, 0},
      {127, 1, 5, 0, -12, 5},    // 8-bit wrap, then the clamp
      {0, 1, -1, 5, 1, -1},      // range 255 (no range) stays
  };
  for (const auto& c : cases) {
    int8_t speed = c.speed, range = c.range;
    AddSpeedAndRange(speed, c.d, &range, c.dRange);
    EXPECT_EQ(speed, c.speedOut) << int(c.speed);
    EXPECT_EQ(range, c.rangeOut) << int(c.range);
  }
  // Without a range pointer only the speed changes, and the range step of 3 is ignored.
  int8_t speed = 1;
  AddSpeedAndRange(speed, 1, nullptr, 3);
  EXPECT_EQ(speed, 2);
}

TEST_F(ObjectTest, CornerProbeAndScreenColumnOverlap) {
  play.Build({"....", "..#.", "...."});
  // Only the bottom right corner lies in the filled cell: 20 + 15 = 35 passes into column 2 and 20
  // + 23 = 43 into row 1. One corner is enough.
  GameObject o = Box(MapX(1) + 20, MapY(0) + 20);  // corners in cells (1..2, 0..1)
  EXPECT_TRUE(o.IsInBlock());
  o = Box(MapX(0), MapY(0));
  EXPECT_FALSE(o.IsInBlock());

  GameObject a = Box(800, 500), b = Box(800, 500);
  a.m_rcScreen[0] = 100;  // centre 116
  b.m_rcScreen[0] = 140;
  b.m_rcScreen[2] = 171;  // hit columns 148..163
  EXPECT_FALSE(a.OverlapsX(b, 0, 0, 3));
  EXPECT_TRUE(a.OverlapsX(b, 0, 16, 1));   // 116 + 16 + 16 = 148
  // One pixel less reaches only 116 + 15 + 16 = 147, just left of the first hit column.
  EXPECT_FALSE(a.OverlapsX(b, 0, 15, 1));
  EXPECT_TRUE(a.OverlapsX(b, 0, 31, 0));
}

TEST_F(ObjectTest, SheetChoiceUnderEitherBackEnd) {
  // No back end runs here: DirectDraw's rule with missing surfaces.
  ASSERT_EQ(lpDTCon, nullptr);
  EXPECT_EQ(GameObject::SelectSheet(14, false), 23);
  EXPECT_EQ(GameObject::SelectSheet(14, true), 14);
}

}  // namespace
