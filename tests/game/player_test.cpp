/*
 * Runs the hero on small built stages and checks what comes out: how actions are filed, timed and
 * paid for, how the hero walks, flies, jumps and is knocked back, and how the camera follows. A
 * test typically builds a stage, adds the hero, then plays whole frames, plays single sub-steps,
 * or calls one method directly. The hit level b is the number of sub-steps in a frame, so input
 * words are set by frame and sub-step before those run. A word holds directions in its low 16 bits
 * and buttons from bit 16 up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

// A wide open stage with a floor on row 13.
std::vector<std::string> Floor() {
  std::vector<std::string> rows(13, std::string(64, '.'));
  // Rows 0 to 12 are open, so a hero placed on row 12 starts directly above the floor.
  rows.push_back(std::string(64, '#'));
  rows.push_back(std::string(64, '#'));
  return rows;
}

using PlayerTest = GameTest;

TEST_F(PlayerTest, ActionsAreFiledByTheirKeys) {
  play.Build(Floor());
  CharaData cd = HeroChara();
  const int8_t keys[] = {1, 5, 1, -1, -2, -1, 0, 9, 127, 2, 6, 4};
  // The duration, index plus one, serves as a tag telling the pages apart in the lists. Keys 0, 9
  // and 127 carry tags 7, 8 and 9, which must turn up in none of the lists.
  for (int i = 0; i < 12; ++i) cd.action[i] = ActionPage(ACTION_SHOT, keys[i], int8_t(i + 1));
  cd.action[10].cKind = ACTION_LOCK_ACTION_KEYS;  // key 6: added to list B, at its front
  PadState pad{};
  // Bit 1 of the button word belongs to list 1, so only that list's pages must wait for a release
  // before they can start.
  pad.wButton = 2;  // button B held while the stage starts
  Player& h = play.AddHero(cd, 2, 12, pad);
  auto durations = [&](int list) {
    std::vector<int> out;
    for (const ActionState& s : h.m_Actions[list]) out.push_back(s.adData.cDuration);
    return out;
  };
  EXPECT_EQ(durations(0), (std::vector<int>{3})) << "a later replace key discards the earlier page";
  EXPECT_EQ(durations(1), (std::vector<int>{11, 10})) << "key 2 replaced key 5's page; the lock goes first";
  EXPECT_EQ(durations(2), std::vector<int>{});
  EXPECT_EQ(durations(3), (std::vector<int>{12}));
  EXPECT_EQ(durations(4), (std::vector<int>{5, 6})) << "-2 discards the Auto pages before it, not after";
  // Key 6 must have been rewritten into the range 1 to 4 when it was filed. The delay of -9999
  // marks a button page as ready from the start, whatever delay its data holds.
  for (const ActionState& s : h.m_Actions[1]) {
    EXPECT_EQ(s.bWaitRelease, 1);
    EXPECT_EQ(s.nDelay, -9999);
    EXPECT_EQ(s.nList, 1);
    EXPECT_TRUE(s.adData.cKey >= 1 && s.adData.cKey <= 4);
  }
  EXPECT_EQ(h.m_Actions[3].front().bWaitRelease, 0);
  EXPECT_EQ(h.m_Actions[4].front().bWaitRelease, 0);
  EXPECT_EQ(h.m_Actions[4].front().nDelay, 0) << "Auto pages keep their start delay";
}

// The expected values are worked out independently of the decoder. Values 0 and -3 to -128 match
// no branch and must give radius 0 and kind 0. As one hero decodes all the bytes in turn, byte 128
// coming right after 127 also shows that the earlier radius of 1536 is cleared.
TEST_F(PlayerTest, LightRangeDecodesEveryByte) {
  play.Build(Floor());
  Player& h = play.AddHero(HeroChara(), 2, 12, PadState{});
  for (int byte = 0; byte < 256; ++byte) {
    const int n = int8_t(byte);
    int radius = 0, kind = 0;
    // The halving in the last two branches is an integer division done before the multiplication,
    // so two neighbouring values share a radius: 23 and 24 both give 1 * 32 = 32, and 25 gives 2 *
    // 32 = 64.
    if (n == -1 || n == -2) kind = -n;
    else if (n >= 1 && n <= 11) radius = (n - 1) * 32, kind = 3;
    else if (n >= 12 && n <= 22) radius = (n - 12) * 32, kind = 4;
    else if (n >= 23 && n <= 32) radius = (n - 21) / 2 * 32, kind = 5;
    else if (n >= 33) radius = (n - 31) / 2 * 32, kind = 6;
    h.DecodeLightRange(int8_t(byte));
    EXPECT_EQ(h.m_nLightRadius, radius) << byte;
    EXPECT_EQ(h.m_nLightKind, kind) << byte;
  }
  h.DecodeLightRange(127);
  EXPECT_EQ(h.m_nLightRadius, 1536);
  h.DecodeLightRange(24);
  EXPECT_EQ(h.m_nLightRadius, 32);
}

// Sizes scale linearly. With flight 0 the hit box is 16 by 24 a size and the body 16 high; with
// flight 1 to 3 the hit box is 16 by 16 and the body 12 high. The hurt box's offset is half the
// body height in both forms.
TEST_F(PlayerTest, SetUpGeometryByFlightAndSize) {
  const struct {
    int8_t flight, size;
    int hitW, hitH, spriteW, bodyH, hurtY;
  } cases[] = {
      {0, 1, 16, 24, 32, 16, 8},  {0, 2, 32, 48, 64, 32, 16}, {0, 10, 160, 240, 320, 160, 80},
      {1, 1, 16, 16, 32, 12, 6},  {2, 2, 32, 32, 64, 24, 12}, {3, 10, 160, 160, 320, 120, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flight) << " " << int(c.size));
    play.Build({std::string(64, '.'), std::string(64, '.')});
    std::vector<std::string> rows(20, std::string(64, '.'));
    play.Build(rows);
    Player& h = play.AddHero(HeroChara(c.size, c.flight), 30, 15, PadState{});
    EXPECT_EQ(h.m_nHitW, c.hitW);
    EXPECT_EQ(h.m_nHitH, c.hitH);
    EXPECT_EQ(h.m_nSpriteW, c.spriteW);
    EXPECT_EQ(h.m_BodyBox[3], c.bodyH);
    EXPECT_EQ(h.m_HurtBox[1], c.hurtY);
    // The body rectangle's edges are inclusive, hence the + 1.
    EXPECT_EQ(h.m_rcBody[3] - h.m_rcBody[1] + 1, c.bodyH);
  }
  play.Build(Floor());
  CharaData cd = HeroChara(0);
  cd.cFacing = 2;
  Player& h = play.AddHero(cd, 1, 12, PadState{});
  EXPECT_EQ(CellAt(g_StageGrid, g_StageHeader, 1, 12).chara.cSize, 1) << "size 0 is written back as 1";
  // The position is the hit box's left edge: a margin of 32 cells, then column 1 at 32, plus 8 to
  // centre the 16 wide box in its cell, plus half a pixel.
  EXPECT_EQ(h.m_dX, 32 * 32 + 40.5);
  EXPECT_EQ(h.m_nFacing, 1);
}

TEST_F(PlayerTest, WalkingAndStoppingByInertia) {
  for (int b : {1, 4}) {
    SCOPED_TRACE(b);
    play.Build(Floor(), {.hitLevel = b});
    Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
    play.Run(5);  // settle on the floor
    const double x0 = h.m_dX;
    // The direction is set for each sub-step of one frame only. Each sub-step then moves 4 / b
    // pixels, so the frame's total is the same for b = 1 and b = 4, and the next frame has no
    // input.
    for (int d = 1; d <= b; ++d) play.SetWord(play.frame, d, PAD_RIGHT);
    play.Frame();
    EXPECT_NEAR(h.m_dX - x0, 4.0, 1e-9) << "speed 4 a frame";
    EXPECT_EQ(h.m_nFacing, 1);
    play.Frame();
    EXPECT_NEAR(h.m_dX - x0, 4.0, 1e-9) << "stops at once without inertia";
  }
  // Inertia 1: a reversal accelerates twice as hard.
  play.Build(Floor());
  Player& h = play.AddHero(HeroChara(1, 0, 1), 20, 12, PadState{});
  h.m_dForceX = 1;
  // The gain of one call is speed 4 over 60, about 0.067. From 1, two leftward calls take 4a in
  // all because the force still points right after the first; from -1 the force already points
  // left, so a call takes just a.
  const double a = 4 / 1.0 * 0.016666666666666666;
  h.Accelerate(0, 4);
  EXPECT_EQ(h.m_dForceX, 1 - 2 * a);
  h.Accelerate(0, 4);
  EXPECT_EQ(h.m_dForceX, 1 - 2 * a - 2 * a);
  h.m_dForceX = -1;
  h.Accelerate(0, 4);
  EXPECT_EQ(h.m_dForceX, -1 - a);
  h.m_Chara.cInertia = 2;
  h.m_dForceX = 1;
  h.Accelerate(0, 4);
  EXPECT_EQ(h.m_dForceX, 1 - a) << "inertia 2 does not double";
}

TEST_F(PlayerTest, FlyingInEightDirections) {
  play.Build(std::vector<std::string>(15, std::string(64, '.')), {.hitLevel = 2});
  Player& h = play.AddHero(HeroChara(1, 2), 20, 7, PadState{});
  const struct {
    uint16_t dir;
    double dx, dy;
  } cases[] = {
      {PAD_LEFT, -1, 0}, {PAD_RIGHT, 1, 0}, {PAD_UP, 0, -1}, {PAD_DOWN, 0, 1},
      {PAD_LEFT | PAD_UP, -1 / std::sqrt(2.0), -1 / std::sqrt(2.0)}, {PAD_RIGHT | PAD_DOWN, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
  };
  for (const auto& c : cases) {
    // The start is read again for each direction, so the cases don't depend on where the earlier
    // ones left the hero. A diagonal moves 4 / sqrt(2), about 2.83 pixels, on each axis, which
    // keeps the total speed at 4.
    const double x0 = h.m_dX, y0 = h.m_dY;
    play.SetWord(play.frame, 1, c.dir);
    play.SetWord(play.frame, 2, c.dir);
    play.Frame();
    EXPECT_NEAR(h.m_dX - x0, 4 * c.dx, 1e-9) << c.dir;
    EXPECT_NEAR(h.m_dY - y0, 4 * c.dy, 1e-9) << c.dir;
  }
}

// Rise of the hero's jump with the button held for the given sub-steps (power 7, gravity 0.4).
double JumpRise(PlayHarness& play, int b, int heldSubSteps) {
  play.Build(Floor(), {.hitLevel = b});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_JUMP, 1, 7);
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  // The hero must rest on the floor first, or the jump would have no ground to start from and y0
  // would not be the floor height.
  play.Run(3);
  const double y0 = h.m_dY;
  double top = y0;
  int held = 0;
  for (int f = 0; f < 200; ++f) {
    for (int d = 1; d <= b; ++d)
      if (held++ < heldSubSteps) play.SetWord(play.frame, d, 1u << 16);
    play.Frame();
    top = std::min(top, h.m_dY);
    // The first three frames are exempt so that the floor contact at the take-off doesn't end the
    // loop. Stopping at the landing also keeps a still held button from adding a second jump to
    // the measurement.
    if (f > 2 && h.m_bTouchB) break;
  }
  // Y grows downwards, so the highest point is the smallest Y.
  return y0 - top;
}

TEST_F(PlayerTest, TheHeldJumpRisesFurtherThanATap) {
  // With b = 10, 400 sub-steps hold the button for 40 frames, while the tap below lasts one frame.
  const double held = JumpRise(play, 10, 400);
  EXPECT_GE(held, 100);
  EXPECT_LE(held, 125);
  const double tap = JumpRise(play, 10, 10);
  EXPECT_NEAR(tap, 18.8, 1.5);
  EXPECT_NEAR(JumpRise(play, 1, 400), 48, 6) << "capped by 6 px a sub-step";
}

TEST_F(PlayerTest, TheCameraFollowsAndTheScreenRectangleCentres) {
  play.Build(Floor());
  Player& h = play.AddHero(HeroChara(), 30, 12, PadState{});
  for (double frac : {0.0, 0.25, 0.5, 0.999}) {
    h.m_dX = std::floor(h.m_dX) + frac;
    // SettleX moves the scroll position, so it has to come before UpdateScreenRect, which places
    // the sprite relative to it. Whatever the fraction, the 32 wide sprite must land at 320 - 16 =
    // 304; otherwise it would shake by a pixel while walking.
    h.SettleX();
    h.UpdateScreenRect();
    EXPECT_EQ(h.m_rcScreen[0], 304) << frac;
  }
  // At the left limit the hero is drawn where it is.
  h.m_dX = play.scene.m_ScrollX.m_nMin + 40.5;
  h.SettleX();
  EXPECT_EQ(play.scene.m_ScrollX.m_dPos, play.scene.m_ScrollX.m_nMin);
  h.UpdateScreenRect();
  EXPECT_EQ(h.m_rcScreen[0], 32);
}

TEST_F(PlayerTest, ScrollAxesClampStepAndRecentre) {
  play.Build(Floor());
  Player& h = play.AddHero(HeroChara(), 30, 12, PadState{});
  ScrollAxis& x = play.scene.m_ScrollX;
  // The view is 640 wide, so the largest position is the maximum minus 640. Standing exactly on
  // that limit already counts as clamped, though the position doesn't change; half a pixel before
  // it does not.
  const struct {
    double pos;
    double after;
    int clamped;
  } cases[] = {{x.m_nMin - 1.0, double(x.m_nMin), 1}, {x.m_nMax - 640.0, x.m_nMax - 640.0, 1},
               {x.m_nMax - 640.5, x.m_nMax - 640.5, 0}, {x.m_nMin + 3.0, x.m_nMin + 3.0, 0}};
  for (const auto& c : cases) {
    x.m_dPos = c.pos;
    x.Clamp();
    EXPECT_EQ(x.m_dPos, c.after);
    EXPECT_EQ(x.m_bClamped, c.clamped);
  }
  // A speed of 121 locks the axis, while 10 gives one pixel a step.
  x.SetSpeed(121);
  EXPECT_EQ(x.m_bLocked, 1);
  x.SetSpeed(10);
  EXPECT_EQ(x.m_dSpeed, 1.0);
  x.m_dPos = x.m_nMin;
  x.Step();
  EXPECT_EQ(x.m_dPos, x.m_nMin + 1.0);
  x.SetSpeed(0);
  EXPECT_EQ(x.m_dPos, h.m_dX - (320 - 8)) << "back to following: recentred at once";
}

TEST_F(PlayerTest, AShotActionFiresOncePerPeriodForItsDuration) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  for (int duration : {3, 0}) {
    play.Build(Floor(), {.hitLevel = 2});
    CharaData cd = HeroChara();
    cd.action[0] = ActionPage(ACTION_SHOT, 1, int8_t(duration), 20);
    Player& h = play.AddHero(cd, 20, 12, PadState{});
    play.drawing = false;
    plat::headless::ClearAudioLog();
    std::vector<int> firedAt;
    for (int step = 0; step < 200; ++step) {
      // SubStep is called directly here, so the test picks the sub-step number, 1 or 2, and
      // advances the frame itself after the second one. A shot is recognised by the sound log
      // growing during the sub-step.
      play.SetWord(play.frame, 1 + step % 2, 1u << 16);
      const size_t before = PlayedGroups().size();
      play.SubStep(1 + step % 2);
      if (step % 2) ++play.frame;
      if (PlayedGroups().size() > before) firedAt.push_back(step);
    }
    if (duration == 3) {
      // The duration is the number of shots. With b = 2 the period is 12 sub-steps, and the button
      // stays held for all 200, yet no fourth shot follows. A duration of 0 fires nothing.
      EXPECT_EQ(firedAt, (std::vector<int>{0, 12, 24})) << "u = 6 b sub-steps apart, from the activation";
    } else {
      EXPECT_TRUE(firedAt.empty());
    }
    EXPECT_EQ(h.m_Actions[0].size(), 1u);
  }
}

TEST_F(PlayerTest, TheSwordSwingsOncePerActivationAndFollowsTheHero) {
  play.Build(Floor(), {.hitLevel = 2});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_SWORD, 1, 5, 0);
  cd.action[0].cSize = 1;
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.Run(2);
  for (int d = 1; d <= 2; ++d) play.SetWord(play.frame, d, 1u << 16);
  play.Frame();
  ASSERT_EQ(h.m_Shots.size(), 1u);
  const Shot& sword = h.m_Shots.front();
  EXPECT_EQ(sword.m_bBullet, 0);
  EXPECT_EQ(sword.m_Act.cGraphic, 1);
  EXPECT_EQ(sword.m_bPierceBlocks, 1);
  // The screen rectangle's right edge is inclusive and relative to the view, so adding the scroll
  // position and 1 gives the first map pixel beside the hero.
  EXPECT_EQ(sword.m_dX, h.m_rcScreen[2] + play.scene.m_ScrollX.m_dPos + 1) << "beside the hero, facing right";
  EXPECT_EQ(h.m_Anim.GetId(), 2);
  // The activating frame was the first drawn one, so 20 more make 21. The sword is still in the
  // list then and is removed on the next.
  play.Run(20);
  EXPECT_EQ(h.m_Shots.size(), 1u) << "its 21st drawn frame shows nothing";
  play.Run(1);
  EXPECT_EQ(h.m_Shots.size(), 0u) << "gone after its 21st drawn frame";
}

TEST_F(PlayerTest, CostsAreTakenOnlyWithHitPointsToSpare) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  // The HP must exceed the cost: 5 can't pay 5, but 6 can and leaves 1. A maximum of 255 means the
  // cost is neither checked nor taken, so even 1 HP allows a cost of 200.
  for (auto [max, hp, cost, activated] : {std::tuple{10, 5, 5, false}, {10, 6, 5, true}, {255, 1, 200, true}}) {
    play.Build(Floor());
    CharaData cd = HeroChara();
    cd.byHP = uint8_t(max);
    cd.action[0] = ActionPage(ACTION_TURN, 1, 1);
    cd.action[0].byHPCost = uint8_t(cost);
    Player& h = play.AddHero(cd, 20, 12, PadState{});
    h.m_nHP = hp;
    // The error sound is rate limited, so its counter starts high enough for a refusal to be heard
    // in this single call.
    h.m_nBuzzerCount = 61;
    plat::headless::ClearAudioLog();
    PadState pad{};
    pad.wButton = 1;
    h.RunActions(&pad);
    EXPECT_EQ(h.m_nFacing, activated ? 0 : 1) << max << " " << hp << " " << cost;
    EXPECT_EQ(h.m_nHP, max == 255 ? hp : activated ? hp - cost : hp);
    EXPECT_EQ(PlayedGroups(), activated ? std::vector<int>{} : std::vector<int>{SOUND_ERROR});
  }
}

TEST_F(PlayerTest, DyingEndsOnItsEightyFirstCountedFrame) {
  play.Build(Floor());
  Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
  // Calls with the second argument true don't count, so 200 of them must neither end the death nor
  // shorten the 81 that follow.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(h.DrawDying(nullptr, true), 0);
  for (int f = 1; f <= 81; ++f) EXPECT_EQ(h.DrawDying(nullptr, false), f == 81 ? 1 : 0) << f;
}

TEST_F(PlayerTest, AnActionKindOutsideTheTableDoesNothing) {
  play.Build(Floor());
  CharaData cd = HeroChara();
  // The kinds lie above and below the table, and one page runs without a button. The changed hash
  // shows that the pages were still activated, while facing and shots stay untouched.
  cd.action[0] = ActionPage(14, 1, 3);
  cd.action[1] = ActionPage(-5, -1, 3);
  cd.action[2] = ActionPage(127, 2, 3);
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  const uint64_t before = play.Hash();
  PadState pad{};
  pad.wButton = 3;
  h.RunActions(&pad);
  EXPECT_EQ(h.m_nFacing, 1);
  EXPECT_NE(play.Hash(), before) << "activated and counting down, doing nothing else";
  EXPECT_EQ(h.m_Shots.size(), 0u);
}

}  // namespace

namespace {

using PlayerActionTest = GameTest;

TEST_F(PlayerActionTest, TransparencyTurnsAndPushesByForm) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build(Floor(), {.hitLevel = 2});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_TRANSPARENT, 1, 2);
  cd.action[1] = ActionPage(ACTION_TURN, 2, 3);
  cd.action[2] = ActionPage(ACTION_MOVE_B, 3, 2);
  cd.action[2].cDirection = DIR_UP;
  cd.action[2].cSpeed = 4;
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.Run(3);
  PadState pad{};
  // The button is down for one call only; what follows is the running activation. A duration of 2
  // at b = 2 lasts 2 * 6 * 2 = 24 of the 40 sub-steps.
  pad.wButton = 1;
  int hidden = 0;
  for (int i = 0; i < 40; ++i) {
    h.RunActions(&pad);
    hidden += h.m_bTransparent;
    pad.wButton = 0;
  }
  EXPECT_EQ(hidden, 2 * 6 * 2) << "hidden for its duration";
  // A turn of duration 3 turns three times.
  int turns = 0, facing = h.m_nFacing;
  pad.wButton = 2;
  for (int i = 0; i < 60; ++i) {
    h.RunActions(&pad);
    turns += h.m_nFacing != facing;
    facing = h.m_nFacing;
    pad.wButton = 0;
  }
  EXPECT_EQ(turns, 3);
  // An upward push under gravity ends at once.
  pad.wButton = 4;
  const double vy = h.m_dVY;
  h.RunActions(&pad);
  EXPECT_EQ(h.m_dVY, vy);
  EXPECT_EQ(h.m_Actions[2].front().nActive, 0);
  // Flying, it pushes.
  h.ChangeFlight(2);
  // The page is made ready again by hand, and one call with no button gives it the release it may
  // be waiting for. The push is then speed 4 over 2 sub-steps, upwards, so -2.
  h.m_Actions[2].front().nDelay = -9999;
  pad.wButton = 0;
  h.RunActions(&pad);
  pad.wButton = 4;
  h.m_dVY = 0;
  h.RunActions(&pad);
  EXPECT_EQ(h.m_dVY, -2.0);
}

TEST_F(PlayerActionTest, TheBuzzerNeverSoundsBeforeSixtyBPlusOneSubSteps) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build(Floor(), {.hitLevel = 3});
  int32_t counter = 0;
  int played = 0;
  for (int step = 1; step <= 400; ++step) {
    // The caller does the counting and PlayRateLimited resets the counter when it plays. At b = 3
    // the sound comes at steps 181 and 362, so 400 steps hold two.
    counter += 1;
    plat::headless::ClearAudioLog();
    PlayRateLimited(&g_SoundGroups[SOUND_ERROR], &counter);
    if (!PlayedGroups().empty()) {
      ++played;
      EXPECT_EQ(step % 181, 0) << step;
    }
  }
  EXPECT_EQ(played, 2);
  int32_t v = 2;
  // CountDown returns 1 on the call that reaches zero: 2 to 1 gives 0, then 1 to 0 gives 1.
  EXPECT_EQ(CountDown(&v), 0);
  EXPECT_EQ(CountDown(&v), 1);
  EXPECT_EQ(v, 0);
}

TEST_F(PlayerActionTest, KnockBackCoversSixteenPixelsAStrengthUnderTheSpeedLimit) {
  for (auto [strength, b] : {std::pair{4, 4}, {4, 7}, {10, 9}, {10, 10}, {1, 1}}) {
    std::vector<std::string> rows(14, std::string(64, '.'));
    // Flight and zero gravity leave the knock-back as the only movement. The distance must not
    // depend on b: strength 4 gives 64 pixels at both b = 4 and b = 7.
    play.Build(rows, {.hitLevel = b, .gravity = 0});
    Player& h = play.AddHero(HeroChara(1, 2), 20, 7, PadState{});
    const double x0 = h.m_dX;
    h.Knockback(int8_t(strength), 1, 0);
    play.drawing = false;
    for (int i = 0; i < 400; ++i) play.SubStep(1);
    EXPECT_NEAR(h.m_dX - x0, 16.0 * strength, 0.2) << strength << " " << b;
  }
}

TEST_F(PlayerActionTest, AWalkingHeroOnTheFloorIsKnockedTheSameDistance) {
  for (auto [strength, b, sign] : {std::tuple{4, 4, 1}, {4, 6, -1}, {10, 9, 1}, {10, 10, -1}}) {
    SCOPED_TRACE(testing::Message() << strength << " " << b << " " << sign);
    std::vector<std::string> rows(13, std::string(64, '.'));
    rows.push_back(std::string(64, '#'));
    play.Build(rows, {.hitLevel = b});
    Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
    play.drawing = false;
    // Twenty frames' worth of sub-steps let the hero settle, so that the start position is final
    // and its bottom lies on the last pixel above the floor.
    for (int i = 0; i < 20 * b; ++i) play.SubStep(1);
    const double x0 = h.m_dX;
    const int bottom = TruncToInt(h.m_dBottom);
    ASSERT_EQ(bottom, MapY(13) - 1);
    h.Knockback(int8_t(strength), sign, 0);
    for (int i = 0; i < 400; ++i) play.SubStep(1);
    EXPECT_NEAR(h.m_dX - x0, sign * 16.0 * strength, 0.2);
    EXPECT_EQ(TruncToInt(h.m_dBottom), bottom);  // it slid along the floor
    // A zero knock-back speed shows that the push is over, so the distance measured is the full
    // one and not a point along the way.
    EXPECT_EQ(h.m_dKnockVX, 0);
  }
}

}  // namespace
