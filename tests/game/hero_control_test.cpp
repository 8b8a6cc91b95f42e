/*
 * Puts a hero on a small stage and checks what ground blocks, button actions, flight modes, the
 * camera and odd stage bytes do to its position, touch flags and sounds. Build makes the map first
 * and AddHero then places the hero on it; walking scenes that measure a distance run a few frames
 * before reading the start, so that the landing is over. Pad input is written per frame and
 * sub-step, with the buttons from bit 16 up beside the direction bits. The hit level sets the
 * sub-steps in a frame, so a loop over hit levels checks that the distance covered does not depend
 * on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "game/play_map.h"
#include "game_fixture.h"

namespace {

// Rows 0 to 12 are free, row 13 is the floor under test and row 14 is solid whatever that floor
// is, so a hero added at row 12 starts right above the floor.
std::vector<std::string> Open(char floor = '#') {
  std::vector<std::string> rows(13, std::string(64, '.'));
  rows.push_back(std::string(64, floor));
  rows.push_back(std::string(64, '#'));
  return rows;
}

using HeroControlTest = GameTest;

// Templates: 's' a spring of the given value, 'c' a conveyor to the right, 'd' a slow-down block.
std::map<char, Cell> GroundTemplates(int8_t spring, int8_t conveyor, int8_t slow) {
  std::map<char, Cell> t = DefaultTemplates();
  // Indexing the map creates the cell for a letter that the defaults lack. The block is solid so
  // that the hero can land on it.
  auto block = [&](char c, int8_t action, int8_t value) {
    t[c].block = TemplateBlock(BLOCKHIT_SOLID);
    t[c].block.cAction = action;
    t[c].block.cActionValue = value;
  };
  block('s', 1, spring);
  block('c', 6, conveyor);
  block('d', 4, slow);
  block('n', 2, 0);
  return t;
}

TEST_F(HeroControlTest, ASpringFiresOnEachLanding) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build(Open('s'), {.hitLevel = 2}, GroundTemplates(7, 0, 0));
  Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
  plat::headless::ClearAudioLog();
  int springs = 0, airborneFrames = 0;
  for (int f = 0; f < 300; ++f) {
    const size_t before = PlayedGroups().size();
    play.Frame();
    // Adds the growth of the log over the frame, so two springs within one frame's sub-steps would
    // both count.
    springs += int(PlayedGroups().size() - before);
    if (!h.m_bTouchB) ++airborneFrames;
  }
  EXPECT_GE(springs, 3);
  EXPECT_GT(airborneFrames, 250) << "it bounces, mostly in the air";
  EXPECT_TRUE(std::isfinite(h.m_dY));
}

TEST_F(HeroControlTest, AConveyorMovesValueOverBAndKillsOpposingInertia) {
  play.Build(Open('c'), {.hitLevel = 4}, GroundTemplates(0, 3, 0));
  Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
  play.Run(4);
  const double x0 = h.m_dX;
  // This force pulls against the belt. If any of it reached the position, the frame would fall
  // short of 4 sub-steps x 0.75 = 3 px.
  h.m_dForceX = -0.5;
  play.Frame();
  EXPECT_NEAR(h.m_dX - x0, 3.0, 1e-9) << "3 px a frame, 3/4 a sub-step";
  EXPECT_EQ(h.m_dForceX, 0);
}

TEST_F(HeroControlTest, HostileGroundValuesLeaveSpeedsFinite) {
  for (auto [spring, slow] : {std::pair{-5, 0}, {-128, -3}, {127, 5}}) {
    play.Build(Open(slow ? 'd' : 's'), {.hitLevel = 3}, GroundTemplates(int8_t(spring), 0, int8_t(slow)));
    Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
    for (int f = 0; f < 60; ++f) {
      play.SetWord(f, 1, PAD_RIGHT);
      play.Frame();
    }
    EXPECT_TRUE(std::isfinite(h.m_dVX) && std::isfinite(h.m_dVY) && std::isfinite(h.m_dX) && std::isfinite(h.m_dY))
        << spring << " " << slow;
  }
}

TEST_F(HeroControlTest, NoJumpOnANoJumpBlock) {
  play.Build(Open('n'), {.hitLevel = 2}, GroundTemplates(0, 0, 0));
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_JUMP, 1, 7);
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.Run(3);
  EXPECT_EQ(h.m_bNoJumpGround, 1);
  const double y0 = h.m_dY;
  for (int f = 0; f < 20; ++f) {
    // Hit level 2 has two sub-steps, and both get the button of list 1, so the jump is asked for
    // throughout the frame.
    play.SetWord(play.frame, 1, 1u << 16);
    play.SetWord(play.frame, 2, 1u << 16);
    play.Frame();
    EXPECT_EQ(h.m_nJumpHold, 0);
  }
  EXPECT_EQ(h.m_dY, y0);
}

TEST_F(HeroControlTest, LockedAxesMakeTheScreenEdgesWalls) {
  for (int8_t flight : {int8_t(0), int8_t(2)}) {
    play.Build(Open(), {.autoScrollY = 121});
    Player& h = play.AddHero(HeroChara(1, flight), 20, 12, PadState{});
    play.Run(2);
    // The camera held above the hero: the bottom edge squeezes it.
    play.scene.m_ScrollY.m_dPos = h.m_dY - 470;
    // Called directly, so that no other movement comes between placing the camera and the check.
    // The walking hero is squeezed to death, result 2, while flight mode 2 survives with 0.
    const int r = play.scene.KeepInScreenY(h);
    EXPECT_EQ(r, flight ? 0 : 2) << int(flight);
    EXPECT_EQ(h.m_bTouchB, 1);
  }
  // A locked x axis: the left edge is a wall.
  play.Build(Open(), {.autoScrollX = 121});
  Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
  // The camera's left edge is now 4 px inside the hero, which must be moved right by just that
  // much.
  play.scene.m_ScrollX.m_dPos = h.m_dX + 4;
  play.scene.KeepInScreenX(h);
  EXPECT_EQ(h.m_bTouchL, 1);
  EXPECT_EQ(h.m_dX, play.scene.m_ScrollX.m_dPos);
}

TEST_F(HeroControlTest, AWarpIntoAWallStaysBitIdenticalAndBuzzesRateLimited) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  std::vector<std::string> rows = Open();
  // The wall fills each free row of column 24. The warp covers four cells, 20 + 4 = 24, so it ends
  // in the wall.
  for (int y = 0; y < 13; ++y) rows[y][24] = '#';
  play.Build(rows, {.hitLevel = 2});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_WARP, 1, 8);  // 128 px right, into the wall column
  cd.action[0].cDirection = DIR_RIGHT;
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.Run(3);
  const double x0 = h.m_dX, right0 = h.m_dRight;
  plat::headless::ClearAudioLog();
  int buzzes = 0;
  for (int f = 0; f < 130; ++f) {
    // Even frames press and odd frames release, which makes 65 separate presses that each try the
    // warp again.
    play.SetWord(play.frame, 1, f % 2 ? 0 : 1u << 16);
    play.SetWord(play.frame, 2, f % 2 ? 0 : 1u << 16);
    const size_t n = PlayedGroups().size();
    play.Frame();
    buzzes += int(PlayedGroups().size() - n);
    EXPECT_EQ(h.m_dX, x0) << f;
    EXPECT_EQ(h.m_dRight, right0) << f;
  }
  EXPECT_GE(buzzes, 2);
  // The 130 frames hold 260 sub-steps. With 60 x 2 + 1 = 121 between buzzes, three fit at most,
  // for example at 1, 122 and 243.
  EXPECT_LE(buzzes, 3) << "at most once in 60 b + 1 sub-steps";
}

TEST_F(HeroControlTest, ALockOnListDBlocksAShotOnListA) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build(Open(), {.hitLevel = 2});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_SHOT, 1, 3);
  cd.action[1] = ActionPage(ACTION_LOCK_ACTION_KEYS, 4, 5);
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.Run(2);
  // The check below wants an empty log, not a difference, so earlier sounds must go first.
  plat::headless::ClearAudioLog();
  // Bits 1 and 8 are the buttons of lists 1 and 4, pressed in the same sub-step: the lock has to
  // win although its list comes later.
  play.SetWord(play.frame, 1, (1u | 8u) << 16);
  play.Frame();
  EXPECT_TRUE(PlayedGroups().empty());
  EXPECT_EQ(h.m_bActionKeysOff, 1);
  EXPECT_EQ(h.m_Actions[0].front().nActive, 0);
}

TEST_F(HeroControlTest, MoveAGoesSixtyFourPixelsFurtherThanWalking) {
  for (int b : {2, 5}) {
    double walked[2];
    for (int withPush : {0, 1}) {
      play.Build(Open(), {.hitLevel = b});
      CharaData cd = HeroChara();
      cd.action[0] = ActionPage(ACTION_MOVE_A, 1, 2);
      cd.action[0].cImpact = 4;
      cd.action[0].cDirection = DIR_RIGHT;
      Player& h = play.AddHero(cd, 10, 12, PadState{});
      play.Run(3);
      const double x0 = h.m_dX;
      for (int f = 0; f < 12; ++f) {
        // Right is held in each sub-step of both runs; the push button is down for one sub-step
        // only. The runs differ in nothing else, so subtracting them removes the walking and
        // leaves the push.
        for (int d = 1; d <= b; ++d) play.SetWord(play.frame, d, PAD_RIGHT | (f == 0 && d == 1 && withPush ? 1u << 16 : 0));
        play.Frame();
      }
      walked[withPush] = h.m_dX - x0;
    }
    // A tolerance is needed because steps of a fifth, as at hit level 5, have no exact binary
    // form.
    EXPECT_NEAR(walked[1] - walked[0], 64, 1e-9) << b;
  }
}

TEST_F(HeroControlTest, TakingOffIntoABlockPushesOutAndASizeTwoHeroKeepsItsSize) {
  play.Build(Open(), {.hitLevel = 2});
  Player& h = play.AddHero(HeroChara(2), 20, 12, PadState{});
  play.Run(3);
  EXPECT_EQ(h.m_nHitW, 32);
  EXPECT_EQ(h.m_nHitH, 48);
  h.ChangeFlight(2);
  EXPECT_EQ(h.m_nHitW, 32);
  EXPECT_EQ(h.m_nHitH, 32);
  EXPECT_EQ(h.m_nFacing, 1);
  EXPECT_FALSE(h.IsInBlock());
  // Flying through blocks (mode 1) into the floor, then solid flight (mode 2): pushed out.
  h.ChangeFlight(1);
  h.m_dY += 20;
  h.SettleY();
  // Without this the next check would prove nothing, as a hero already outside the floor needs no
  // push.
  ASSERT_TRUE(h.IsInBlock());
  h.ChangeFlight(2);
  EXPECT_FALSE(h.IsInBlock());
  h.m_dY += 20;
  h.SettleY();
  h.ChangeFlight(1);
  EXPECT_TRUE(h.IsInBlock()) << "mode 1 does not push out";
}

TEST_F(HeroControlTest, HostileSizesAndGraphicsPlayAsDefined) {
  for (int8_t size : {int8_t(0), int8_t(-1), int8_t(11), int8_t(127)}) {
    play.Build(Open());
    Player& h = play.AddHero(HeroChara(size), 20, 12, PadState{});
    EXPECT_GE(h.m_Chara.cSize, 1);
    EXPECT_LE(h.m_Chara.cSize, 10);
    // The limits apply to the hero's own data, while the stage cell keeps its byte: 127 stays 127
    // there. Only size 0 is changed in the cell too, to 1.
    EXPECT_EQ(CellAt(g_StageGrid, g_StageHeader, 20, 12).chara.cSize, size == 0 ? 1 : size);
    play.Run(10);
    EXPECT_TRUE(std::isfinite(h.m_dX) && std::isfinite(h.m_dY));
  }
  for (int8_t g : {int8_t(-1), int8_t(52), int8_t(127)}) {
    CharaData cd = HeroChara();
    cd.cGraphic = g;
    play.Build(Open());
    Player& h = play.AddHero(cd, 20, 12, PadState{});
    h.Draw(nullptr, false);
    EXPECT_EQ(h.DrawDying(nullptr, false), 0);
  }
}

}  // namespace

namespace {

using HeroGatingTest = GameTest;

TEST_F(HeroGatingTest, HeldButtonsWaitForReleaseAndAttacksExcludeEachOther) {
  play.Build(Open(), {.hitLevel = 2});
  CharaData cd = HeroChara();
  cd.action[0] = ActionPage(ACTION_SHOT, 1, 2);
  cd.action[1] = ActionPage(ACTION_SWORD, 2, 2);
  cd.action[2] = ActionPage(ACTION_TURN, 3, 1);
  PadState held{};
  held.wButton = 1;
  Player& h = play.AddHero(cd, 20, 12, held);
  ASSERT_EQ(h.m_Actions[0].front().bWaitRelease, 1);
  PadState pad{};
  pad.wButton = 1;
  // Calling RunActions by hand gives one step per pad state with no frame between, so the shot's
  // attack is still under way when the sword is tried. The order held, released, pressed matters:
  // only the last may start the shot.
  h.RunActions(&pad);
  EXPECT_EQ(h.m_Actions[0].front().nActive, 0) << "held since the start: waits for a release";
  pad.wButton = 0;
  h.RunActions(&pad);
  pad.wButton = 1;
  h.RunActions(&pad);
  EXPECT_GT(h.m_Actions[0].front().nActive, 0);
  EXPECT_EQ(h.m_bAttacking[0], 1);
  // While the shot's attack animation plays, the sword on B is refused; a turn on C is not.
  pad.wButton = 2 | 4;
  h.RunActions(&pad);
  EXPECT_EQ(h.m_Actions[1].front().nActive, 0);
  EXPECT_EQ(h.m_nFacing, 0) << "the turn on C is no attack";
  EXPECT_TRUE(h.m_Shots.empty());
}

TEST_F(HeroGatingTest, AFlyingHeroDriftsWithTheCameraOnlyWhileItMoves) {
  play.Build(std::vector<std::string>(15, std::string(64, '.')), {.hitLevel = 1, .autoScrollX = 10});
  Player& h = play.AddHero(HeroChara(1, 2), 20, 7, PadState{});
  ASSERT_EQ(play.scene.m_ScrollX.m_dSpeed, 1.0);
  // Puts the hero 300 px into the view, and the second half does the same at the limit, so the
  // screen edges stay out of both measurements.
  play.scene.m_ScrollX.m_dPos = h.m_dX - 300;
  play.scene.m_ScrollX.m_bClamped = 0;
  const double x0 = h.m_dX;
  play.Frame();
  EXPECT_EQ(h.m_dX, x0 + 1.0) << "drifts one pixel a frame with the camera";
  play.scene.m_ScrollX.m_dPos = play.scene.m_ScrollX.m_nMax - 640;
  play.scene.m_ScrollX.m_bClamped = 1;
  h.m_dX = play.scene.m_ScrollX.m_dPos + 300;
  h.SettleX();
  const double x1 = h.m_dX;
  play.Frame();
  EXPECT_EQ(h.m_dX, x1) << "held at its limit: no drift";
}

TEST_F(HeroGatingTest, SpeedUpAndSlowDownBlocks) {
  std::map<char, Cell> t = DefaultTemplates();
  t['u'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['u'].block.cAction = 3;
  t['u'].block.cActionValue = 2;
  t['d'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['d'].block.cAction = 4;
  t['d'].block.cActionValue = 2;
  double moved[3];
  int i = 0;
  for (char floor : {'#', 'u', 'd'}) {
    play.Build(Open(floor), {.hitLevel = 1}, t);
    Player& h = play.AddHero(HeroChara(), 20, 12, PadState{});
    play.Run(4);
    const double x0 = h.m_dX;
    for (int f = 0; f < 4; ++f) {
      play.SetWord(play.frame, 1, PAD_RIGHT);
      play.Frame();
    }
    // Filled in the order of the floors: 0 plain, 1 speed-up, 2 slow-down. The input is the same
    // for all three.
    moved[i++] = h.m_dX - x0;
  }
  EXPECT_GT(moved[1], moved[0]);
  EXPECT_LT(moved[2], moved[0]);
}

}  // namespace
