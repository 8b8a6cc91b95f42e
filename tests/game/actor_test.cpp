/*
 * Checks the rules of a single actor: hit points, action timing, knock-back, contact timers,
 * pushes and action sounds. Most tests run a table of cases, building a new actor for each,
 * setting its fields directly, calling one method and reading the fields back. The sub-step level
 * lives in the global g_StageHeader, so a test that depends on it sets the level before calling
 * the actor. Doubles are compared exactly, which makes the order of the arithmetic in an expected
 * value matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_input/sound.h"
#include "game/play_map.h"
#include "game_fixture.h"

namespace {

class ActorTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    play.Build({"....", "....", "####"});
  }
  // Every call puts one more actor into the same play, so a case starts from fresh fields although
  // the earlier actors remain.
  TestActor& Add(uint8_t hp = 10) {
    CharaData cd = TestChara();
    cd.byHP = hp;
    return play.AddActor(cd, MapX(1), MapY(1) - 24, 2);
  }
};

TEST_F(ActorTest, HitPointsAndTheirBar) {
  // The bar is 50 long and shows the change that really took place. Healing 7 of 10 by 5 stops at
  // 10, so the change is 3 * 50 / 10 = 15, not 25. Damage of 7 from 30 leaves 23 * 50 / 30 = 38 in
  // whole numbers, while the change keeps its fraction. A result of 1 means HP ended at 0, and
  // then the bar stays untouched.
  const struct {
    const char* name;
    uint8_t max;
    int hp, delta;
    int result, hpAfter, barTime, barLen;
    double change;
  } cases[] = {
      {"invulnerable", 255, 255, -50, 0, 255, 0, 0, 0},
      {"healing a full actor", 10, 10, 5, 0, 10, 0, 0, 0},
      {"healing is cut to the maximum", 10, 7, 5, 0, 10, 120, 50, 3 * 50.0 / 10},
      {"damage to exactly 0", 10, 4, -4, 1, 0, 0, 0, 0},
      {"damage past 0", 10, 4, -9, 1, 0, 0, 0, 0},
      {"partial damage", 30, 30, -7, 0, 23, 120, 23 * 50 / 30, -7 * 50.0 / 30},
      {"HP byte 0 dies before any division", 0, 0, -1, 1, 0, 0, 0, 0},
      {"HP byte 0 healed", 0, 0, 3, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestActor& a = Add(c.max);
    a.m_nHP = c.hp;
    EXPECT_EQ(a.ChangeHP(c.delta), c.result);
    EXPECT_EQ(a.m_nHP, c.hpAfter);
    EXPECT_EQ(a.m_nHPBarTime, c.barTime);
    EXPECT_EQ(a.m_nHPBarLen, c.barLen);
    EXPECT_EQ(a.m_dHPBarChange, c.change);
    // Multiplying by the rounded 1/60 can differ from dividing by 60 in the last bit, and this
    // comparison is exact.
    EXPECT_EQ(a.m_dHPBarStep, c.change * 0.016666666666666666);
  }
}

TEST_F(ActorTest, ActionTimesInSubSteps) {
  // Times are the data's units times 6 * b: at b 5, interval 5 gives 150, and timing 2 leaves a
  // delay of (5 - 2) * 30 = 90, never below 0. Warp and accelerated moves follow the same scale.
  // Speeds are divided by b once and accelerations twice, so motion stays alike at every level.
  // Impact 3 means 48 in total: at b 5, 0.8 over 60 sub-steps.
  const struct {
    int b;
    int8_t kind, timing, interval, duration, speed, maxSpeed, impact;
    int intervalT, delay, durationT, period;
    double value, maxV, distance;
  } cases[] = {
      {1, ACTION_SHOT, 2, 5, 3, 6, 4, 0, 30, 18, 18, 6, 6, 4, 0},
      {5, ACTION_SHOT, 2, 5, 3, 6, 4, 0, 150, 90, 90, 30, 6 / 5.0, 4 / 5.0, 0},
      {10, ACTION_MOVE_B, 9, 5, 1, 7, 0, 0, 300, 0, 60, 60, 0.7, 0, 0},  // timing past the interval
      {1, ACTION_MOVE_A, 0, 0, 2, 0, 0, 3, 0, 0, 12, 6, 3 * 16 / 12.0 / 1, 0, 0},
      {5, ACTION_MOVE_A, 0, 0, 2, 0, 0, 3, 0, 0, 60, 30, 48.0 / 12 / 5, 0, 0},
      {5, ACTION_MOVE_A, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},  // duration 0: no push, no period
      {5, ACTION_ACCEL_MOVE, 0, 0, 1, 9, 3, 0, 0, 0, 30, 30, 9 / 5.0 / 5.0 * 0.016666666666666666, 3 / 5.0, 0},
      {10, ACTION_WARP, 0, 0, 4, 0, 0, 0, 0, 0, 240, 60, 0, 0, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "b " << c.b << " kind " << int(c.kind));
    SetHitCheckLevel(g_StageHeader, c.b);
    TestActor& a = Add();
    ActionData ad;
    ad.cKind = c.kind;
    ad.cTiming = c.timing;
    ad.cInterval = c.interval;
    ad.cDuration = c.duration;
    ad.cSpeed = c.speed;
    ad.cMaxSpeed = c.maxSpeed;
    ad.cImpact = c.impact;
    ActionState st;
    // Both start non-zero so that the checks below prove they are reset.
    st.bReady = st.nBonusTime = 5;
    a.CalcActionTimes(st, ad);
    EXPECT_EQ(st.bReady, 0);
    EXPECT_EQ(st.nBonusTime, 0);
    EXPECT_EQ(st.nIntervalTime, c.intervalT);
    EXPECT_EQ(st.nDelay, c.delay);
    EXPECT_EQ(st.nDurationTime, c.durationT);
    EXPECT_EQ(st.nPeriod, c.period);
    EXPECT_EQ(st.dValue, c.value);
    EXPECT_EQ(st.dMaxSpeed, c.maxV);
    EXPECT_EQ(st.dDistance, c.distance);
  }
  // The jump kind's value is the jump speed; a negative power counts as 0.
  SetHitCheckLevel(g_StageHeader, 2);
  TestActor& a = Add();
  ActionData jump;
  jump.cKind = ACTION_JUMP;
  jump.cDuration = 4;
  ActionState st;
  a.CalcActionTimes(st, jump);
  EXPECT_EQ(st.dValue, a.CalcJumpSpeed(4));
  EXPECT_EQ(a.CalcJumpSpeed(-3), a.CalcJumpSpeed(0));
  EXPECT_EQ(a.CalcJumpSpeed(0), -g_StageHeader.dGravityStep);
  a.m_nKind = 1;  // the hero's side jumps a little lower with more gravity
  EXPECT_EQ(a.CalcJumpSpeed(4), st.dValue * (0.99 - 0.4 * 0.025));
  // 0.4 / 4 is 0.1, so the result is 2 + 10 = 12.
  EXPECT_EQ(CalcApexTime(-1.0), int(2 - -1.0 / (0.4 / 4)));
}

TEST_F(ActorTest, KnockbackCancelsOpposingPushesBeyondEpsilon) {
  // Each axis is judged alone: a force is cleared only if it opposes the knock by more than a tiny
  // margin, so -1 goes and -5e-9 stays.
  const struct {
    const char* name;
    int8_t strength;
    double dx, dy, forceX, forceY, vy;
    double forceXAfter, forceYAfter, vyAfter;
    int knocked;
  } cases[] = {
      {"strength 0 changes nothing", 0, 1, 0, -1, 1, 1, -1, 1, 1, 0},
      {"a push against the knock is cleared", 3, 1, 0, -1, 0, 0, 0, 0, 0, 1},
      {"a push along it stays", 3, 1, 0, 2, 0, 0, 2, 0, 0, 1},
      {"within epsilon stays", 3, 1, 0, -5e-9, 0, 0, -5e-9, 0, 0, 1},
      {"upward knock clears a falling speed", 3, 0, -1, 0, 0.5, 2, 0, 0, 0, 1},
      {"and a downward push, not a rise", 3, 0, -1, 0, 0.5, -2, 0, 0, -2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestActor& a = Add();
    a.m_dForceX = c.forceX;
    a.m_dForceY = c.forceY;
    a.m_dVY = c.vy;
    a.Knockback(c.strength, c.dx, c.dy);
    EXPECT_EQ(a.m_dForceX, c.forceXAfter);
    EXPECT_EQ(a.m_dForceY, c.forceYAfter);
    EXPECT_EQ(a.m_dVY, c.vyAfter);
    EXPECT_EQ(a.m_bKnocked, c.knocked);
  }
  // A downward knock on an actor standing on a solid cell is dropped at once.
  TestActor& a = play.AddActor(TestChara(), MapX(1), MapY(2) - 24, 2);
  // The actor has to move down into the floor and then collide with it, in this order, to count as
  // standing.
  a.m_dVY = 1;
  a.MoveY();
  play.scene.CollideMapY(a);
  ASSERT_TRUE(a.IsOnGround());
  a.Knockback(4, 0, 1);
  // Without this check, the zero expected after ApplyKnockY could also mean that no knock was ever
  // set.
  ASSERT_GT(a.m_dKnockVY, 0);
  a.ApplyKnockY();
  EXPECT_EQ(a.m_dKnockVY, 0);
  EXPECT_EQ(a.m_dVY, 0);
  // A sword pushes along its facing.
  Shot sword;
  ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 0);
  page.cImpact = 2;
  sword.Setup(0, a, ACTION_SWORD, page, MapX(0), MapY(0), 0, 0);
  // The sword is set up to the actor's left, so a push away from it would go right; the negative
  // speed shows that facing 0 decides.
  sword.m_nFacing = 0;
  a.KnockbackFromShot(sword);
  EXPECT_LT(a.m_dKnockVX, 0);
  EXPECT_EQ(a.m_dKnockVY, 0);
}

// The one test the moves and the knock-back decay put before their speed steps: only two zeros (of
// either sign) skip them.
TEST(BothZero, OnlyZerosOfEitherSignPass) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The smallest positive double catches a test that uses an epsilon instead of exact zero.
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    double a, b;
    bool zero;
  } cases[] = {
      {0.0, 0.0, true},   {-0.0, 0.0, true},   {0.0, -0.0, true}, {-0.0, -0.0, true}, {tiny, 0.0, false},
      {-0.0, -tiny, false}, {nan, 0.0, false}, {0.0, -nan, false}, {-inf, -0.0, false}, {0.0, 1.0, false},
      {-2.0, 0.0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BothZero(c.a, c.b), c.zero) << c.a << " " << c.b;
    // The decay leaves both speeds as the two single steps would.
    Actor a;
    a.m_dKnockVX = c.a;
    a.m_dKnockVY = c.b;
    double x = c.a, y = c.b;
    Actor::DecayKnock(x);
    Actor::DecayKnock(y);
    a.DecayKnocks();
    // 0.0 and -0.0 compare equal, so the sign needs its own check.
    EXPECT_EQ(std::signbit(a.m_dKnockVX), std::signbit(x));
    // NaN is unequal even to itself, hence the second branch.
    EXPECT_TRUE(a.m_dKnockVX == x || (std::isnan(x) && std::isnan(a.m_dKnockVX)));
    EXPECT_TRUE(a.m_dKnockVY == y || (std::isnan(y) && std::isnan(a.m_dKnockVY)));
  }
}

TEST_F(ActorTest, ContactEntriesVanishAfterThirtyBTicks) {
  for (int b : {1, 4}) {
    SetHitCheckLevel(g_StageHeader, b);
    TestActor& a = Add();
    a.m_pContacts.Add({7, g_StageHeader.nSubSteps30});
    // Added last but expiring first: it is gone on tick 3, while the other entry lasts until tick
    // 30 * b.
    a.m_pContacts.Add({9, 3});
    for (int t = 1; t <= 30 * b; ++t) {
      a.TickContactTimers();
      EXPECT_EQ(a.m_pContacts.Items().size(), t < 3 ? 2u : t < 30 * b ? 1u : 0u) << t;
    }
    Actor copy;
    // The loop emptied the list, so it needs an entry again for the copy's empty list to prove
    // anything.
    a.m_pContacts.Add({1, 5});
    copy.CopyActor(a);
    EXPECT_TRUE(copy.m_pContacts.Items().empty()) << "a copy gets an empty list";
    EXPECT_EQ(copy.m_dX, a.m_dX);
  }
}

TEST_F(ActorTest, PushesAndAccelerationsByDirection) {
  TestActor& a = Add();
  ActionState st;
  st.dValue = 0.5;
  st.dMaxSpeed = 1.2;
  a.m_nFacing = 1;
  st.adData.cDirection = DIR_FRONT;
  a.ApplyPush(st);
  EXPECT_EQ(a.m_dVX, 0.5);
  st.adData.cDirection = DIR_BACK;
  a.ApplyPush(st);
  EXPECT_EQ(a.m_dVX, 0);
  st.adData.cDirection = DIR_UP;
  a.ApplyPush(st);
  EXPECT_EQ(a.m_dVY, -0.5);
  st.adData.cDirection = 42;  // no such code
  a.ApplyPush(st);
  EXPECT_EQ(a.m_dVY, -0.5);
  // A value of 0 stops the actor even though the direction is still the unknown code.
  st.dValue = 0;
  a.ApplyPush(st);
  EXPECT_EQ(a.m_dVY, 0);
  st.dValue = 0.5;
  st.adData.cDirection = DIR_LEFT;
  // The third step would reach -1.5 and is held at dMaxSpeed, 1.2; the fourth stays there.
  for (double want : {-0.5, -1.0, -1.2, -1.2}) {
    a.ApplyAccel(st);
    EXPECT_EQ(a.m_dForceX, want);
  }
}

TEST_F(ActorTest, EveryActionGraphicPlaysItsSound) {
  SoundCapture sounds;
  // With no working capture, the silent cases would pass without testing anything.
  ASSERT_TRUE(sounds.ok);
  const int want[27] = {11, 11, 12, 13, 14, 12, 13, 14, 12, 13, 14, 15, 14, 14,
                        12, 13, 16, 16, 16, 16, 11, 13, 7,  7,  7,  7,  -1};
  // The range runs past both ends of the graphics with sounds, 0 to 25, to show that other numbers
  // play nothing.
  for (int g = -2; g <= 28; ++g) {
    plat::headless::ClearAudioLog();
    PlayActionSound(g);
    const std::vector<int> played = PlayedGroups();
    if (g >= 0 && g <= 25) {
      EXPECT_EQ(played, std::vector<int>{want[g]}) << g;
    } else {
      EXPECT_TRUE(played.empty()) << g;
    }
  }
}

}  // namespace
