// The aim of shots, homing charas and spreads, bit for bit against its plain form over positions in
// every quadrant, no distance, gaps under the lead and settle thresholds, huge and NaN values, each
// argument and each scrolling state of the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/objects/aim.h"
#include "game/objects/aim_inline.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

void FaceByVelocity(GameObject& o) {
  if (o.m_dVX < 0) o.m_nFacing = 0;
  else if (o.m_dVX > 0) o.m_nFacing = 1;
}

bool Scrolls(const ScrollAxis& a) { return a.m_dSpeed != 0 && !a.m_bClamped; }

void ScreenPos(GameObject& o) {
  o.m_rcScreen[0] = TruncToInt((o.m_dX - o.m_nDrawOffX) - TruncToInt(g_GameScene->m_ScrollX.m_dPos));
  o.m_rcScreen[2] = o.m_rcScreen[0] + o.m_nSpriteW - 1;
  o.m_rcScreen[1] = TruncToInt((o.m_dY - o.m_nDrawOffY) - TruncToInt(g_GameScene->m_ScrollY.m_dPos));
  o.m_rcScreen[3] = o.m_rcScreen[1] + o.m_nSpriteH - 1;
}

// The aim and the screen rectangle as first written, out of line with every test in place.
int ReferenceAim(GameObject& o, GameObject& t, double v, int lead, int noFlee, int screen) {
  double ox, oy, tx, ty;
  if (screen) {
    ScreenPos(o);
    ScreenPos(t);
    ox = o.m_rcScreen[0] + (o.m_nSpriteW >> 1);
    oy = o.m_rcScreen[1] + (o.m_nSpriteH >> 1);
    tx = t.m_rcScreen[0] + (t.m_nSpriteW >> 1);
    ty = t.m_rcScreen[1] + (t.m_nSpriteH >> 1);
  } else {
    ox = o.m_dX + (o.m_nHitW >> 1);
    oy = o.m_dY + (o.m_nHitH >> 1);
    tx = t.m_dX + (t.m_nHitW >> 1);
    ty = t.m_dY + (t.m_nHitH >> 1);
  }
  const double dx = ox - tx, dy = oy - ty;
  const ScrollAxis& sx = g_GameScene->m_ScrollX;
  const ScrollAxis& sy = g_GameScene->m_ScrollY;
  if (!noFlee && v < 0) {
    const double w = -v / std::sqrt(2.0);
    o.m_dVX = ox < tx ? -w : w;
    o.m_dVY = oy < ty ? -w : w;
    FaceByVelocity(o);
    if (lead) {
      if (Scrolls(sx)) o.m_dVX += sx.m_dSpeed;
      if (Scrolls(sy)) o.m_dVY += sy.m_dSpeed;
    }
    return 0;
  }
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  o.m_dVX = -dx / d * v;
  o.m_dVY = -dy / d * v;
  FaceByVelocity(o);
  if (lead) {
    if (Scrolls(sx) && Scrolls(sy) && t.m_bFlying && t.m_nKind == 1) {
      o.m_dVX += sx.m_dSpeed;
      o.m_dVY += sy.m_dSpeed;
    } else if (Scrolls(sx)) {
      if (std::fabs(dy) < 1) {
        o.m_dVX += sx.m_dSpeed;
      } else {
        // Close both gaps together: the sub-steps the vertical gap takes.
        const double steps = std::fabs(dy / o.m_dVY);
        o.m_dVX = (v < 0 ? dx / steps : -dx / steps) + sx.m_dSpeed;
      }
    } else if (Scrolls(sy)) {
      if (std::fabs(dx) < 1) {
        o.m_dVY += sy.m_dSpeed;
      } else {
        const double steps = std::fabs(dx / o.m_dVX);
        o.m_dVY = (v < 0 ? dy / steps : -dy / steps) + sy.m_dSpeed;
      }
    }
  }
  if (screen && std::fabs(dx) < 3 && std::fabs(dy) < 3) {
    o.m_nFacing = t.m_nFacing;
    return 1;
  }
  return 0;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class AimTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    play.Build({"."});
  }
  static GameObject Object(double x, double y, int kind, int flying, int facing) {
    GameObject o;
    o.Init(kind, 0, 0, 0, nullptr, 0, 8, 2, 16, 30, 32, 32, facing, flying, 1);
    o.m_dX = x;
    o.m_dY = y;
    return o;
  }
};

TEST_F(AimTest, GivesTheBitsOfThePlainForm) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Target offsets from the aiming object at (700.5, 400.25).
  const struct {
    double dx, dy;
  } gaps[] = {
      {0, 0},       {0.25, -0.5}, {2.5, 2},       {-2.75, 1},    {150, 90},      {-150, 90}, {-150, -90},
      {150, -90},   {0, 200},     {-320.5, 0},    {0.75, -40},   {60, 0.5},      {1e300, -1e300},
      {1e-300, 0},  {kNaN, 5},    {5, kInf},      {-3e9, 2e9},
  };
  const double speeds[] = {0, 0.4, 3, -0.4, -3, 1e308, kNaN};
  // Camera: still, X scrolling, Y scrolling, both, X scrolling but held at a limit.
  const struct {
    double sx, sy;
    int clampedX;
  } cameras[] = {{0, 0, 0}, {0.5, 0, 0}, {0, -0.3, 0}, {0.5, -0.3, 0}, {0.5, 0, 1}};
  ScrollAxis& ax = play.scene.m_ScrollX;
  ScrollAxis& ay = play.scene.m_ScrollY;
  ax.m_dPos = 512.75;
  ay.m_dPos = 320;
  int settled = 0;
  for (const auto& cam : cameras)
    for (const auto& g : gaps)
      for (double v : speeds)
        for (int flags = 0; flags < 16; ++flags) {
          const int lead = flags & 1, noFlee = (flags >> 1) & 1, screen = (flags >> 2) & 1;
          const int heroTarget = (flags >> 3) & 1;  // a flying hero (kind 1) or a walking chara
          ax.m_dSpeed = cam.sx;
          ax.m_bClamped = cam.clampedX;
          ay.m_dSpeed = cam.sy;
          ay.m_bClamped = 0;
          const auto where = ::testing::Message() << "gap " << g.dx << "," << g.dy << " v " << v << " flags " << flags
                                                  << " camera " << cam.sx << "," << cam.sy << "," << cam.clampedX;
          // The general aim, and for its arguments the homing charas' own form of it.
          const auto same = [&](auto aim, const char* form) {
            GameObject o = Object(700.5, 400.25, 2, 1, 1);
            GameObject t = Object(700.5 + g.dx, 400.25 + g.dy, heroTarget ? 1 : 2, heroTarget, 0);
            GameObject ro = o, rt = t;
            const int got = aim(o, t);
            const int want = ReferenceAim(ro, rt, v, lead, noFlee, screen);
            [&] {
              ASSERT_EQ(got, want) << form << where;
              ASSERT_TRUE(SameBits(o.m_dVX, ro.m_dVX)) << form << where << ": " << o.m_dVX << " vs " << ro.m_dVX;
              ASSERT_TRUE(SameBits(o.m_dVY, ro.m_dVY)) << form << where << ": " << o.m_dVY << " vs " << ro.m_dVY;
              ASSERT_EQ(o.m_nFacing, ro.m_nFacing) << form << where;
              for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(o.m_rcScreen[i], ro.m_rcScreen[i]) << form << where;
                ASSERT_EQ(t.m_rcScreen[i], rt.m_rcScreen[i]) << form << where;
              }
            }();
            return got;
          };
          const int got = same([&](GameObject& o, GameObject& t) { return AimAt(o, t, v, lead, noFlee, screen); }, "");
          ASSERT_FALSE(HasFatalFailure());
          if (lead && noFlee && screen) {
            same([&](GameObject& o, GameObject& t) { return object_ops::FollowOnScreen(o, t, v); }, "follow ");
            ASSERT_FALSE(HasFatalFailure());
          }
          settled += got;
        }
  // The settle-on-the-target answer was among the cases.
  EXPECT_GT(settled, 0);
}

}  // namespace
