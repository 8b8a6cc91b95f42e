// Charas' actions, wake-up and territory on small stages: firing times under both game switches, the
// costs, the jump, triggers that stay passed, groups, territories and the hostile bytes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio_input/sound.h"
#include "base/settings.h"
#include "chara_fixture.h"
#include "game/chara_fire.h"
#include "game/chara_moves.h"
#include "platform/audio.h"

namespace {

// Sounds stand in for firings here: the helpers build a chara with one page, and a test reads the
// growth of the played-sound log to learn in which sub-step it acted. A test that expects firings
// therefore holds a SoundCapture and checks its ok flag before it builds the stage.
class CharaActions : public CharaPlay {
 protected:
  // g_Settings is global and outlives a test, so a game switch left at 1 would shift the firing
  // times of whichever test runs next.
  void TearDown() override {
    g_Settings.nGameSwitch = 0;
    CharaPlay::TearDown();
  }
  // The sub-steps (counted from 1) in which something was played; also looks after each.
  std::vector<int> FiringsIn(int frames, const std::function<void(int)>& also = {}) {
    std::vector<int> at;
    int n = 0;
    // The count starts from the log's present size, so sounds played during the setup are not
    // taken for firings.
    size_t before = PlayedGroups().size();
    Each(frames, [&] {
      ++n;
      // The extra look comes before the log is compared, so a sound it plays itself would be
      // booked as a firing of this same sub-step.
      if (also) also(n);
      const size_t now = PlayedGroups().size();
      // A change of size is noted once, however many sounds it brought: two shots in one sub-step
      // give one entry.
      if (now != before) at.push_back(n);
      before = now;
    });
    return at;
  }
  // A chara in view with one page; its screen rectangle as a draw would leave it.
  Character& Shooter(const ActionData& page, uint8_t hp = 10) {
    // The arguments after the pattern are speed, facing and flight mode. The chara faces right and
    // flies, so it needs no ground in the empty stages used here.
    CharaData cd = Mover(MOVE_STAY, 0, 1, 1);
    cd.byHP = hp;
    cd.action[0] = page;
    Character& c = play.AddChara(cd, 6, 6);
    c.UpdateScreenPos();
    return c;
  }
  // ActionPage takes the duration before the interval, the reverse of this function's order, so
  // the two are swapped on the way through.
  static ActionData Page(int8_t kind, int8_t timing, int8_t interval, int8_t duration, uint8_t cost = 0) {
    ActionData ad = ActionPage(kind, 0, duration, interval);
    ad.cTiming = timing;
    ad.byHPCost = cost;
    return ad;
  }
};

TEST_F(CharaActions, FirstFiringComesThirtyFramesEarlyByTheGameSwitch) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  // b is the number of sub-steps in a frame, and the firings are counted in sub-steps over the
  // whole run. With interval 2 and duration 1 the shots repeat every 18 sub-steps at b = 1 (13,
  // 31, 49) and every 36 at b = 2 (25, 61, 97). With interval 10 the activations lie 60 apart
  // whether the duration is 1 or 2.
  const struct {
    const char* name;
    int gameSwitch, b;
    int8_t timing, interval, duration;
    std::vector<int> firings;
  } cases[] = {
      {"interval 2: active from the start, first shot after 12 b", 0, 1, 0, 2, 1, {13, 31, 49}},
      {"the same at b = 2", 0, 2, 0, 2, 1, {25, 61, 97}},
      {"switch 1: the next delay counts the early part", 1, 1, 0, 2, 1, {13, 42, 60}},
      {"interval 10: half a second's delay, then the lead-in", 0, 1, 0, 10, 1, {60, 120, 180}},
      {"interval 10 under switch 1 alike", 1, 1, 0, 10, 1, {60, 120, 180}},
      {"timing at the interval: the bonus shortens the second lead-in", 0, 1, 2, 2, 1, {1, 13, 31}},
      {"the same under switch 1", 1, 1, 2, 2, 1, {25, 54, 72}},
      {"duration 2: two firings an activation", 0, 1, 0, 10, 2, {60, 66, 120, 126, 180, 186}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    g_Settings.nGameSwitch = c.gameSwitch;
    play.Build({""}, Still(c.b));
    Hero(1, 1);
    Character& s = Shooter(Page(ACTION_SHOT, c.timing, c.interval, c.duration, 1));
    plat::headless::ClearAudioLog();
    // Enough whole frames to pass the last expected firing but not to reach the next one. At b = 2
    // with a last firing at 97, (97 + 1) / 2 + 1 = 50 frames run 100 sub-steps, while the next
    // shot would come at 133.
    std::vector<int> at = FiringsIn((c.firings.back() + 1) / c.b + 1);
    EXPECT_EQ(at, c.firings);
    // The cost comes with the first firing of each of the three activations.
    EXPECT_EQ(s.m_nHP, 7);
  }
}

TEST_F(CharaActions, ACostThatKillsEndsTheCharaAfterItsVolley) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build({""}, Still());
  Hero(1, 1);
  // HP 1 against a cost of 1. The returned reference is not kept, because the chara leaves the
  // list during the run and the reference would dangle.
  Shooter(Page(ACTION_SHOT, 0, 2, 1, 1), 1);
  plat::headless::ClearAudioLog();
  int goneAt = 0;
  EXPECT_EQ(FiringsIn(20, [&](int n) {
              if (g_CharaList.empty() && goneAt == 0) goneAt = n;
            }),
            std::vector<int>{13});
  // The shot and the removal fall in the same sub-step, 13: the volley is let out first although
  // its cost already kills.
  EXPECT_EQ(goneAt, 13);
  EXPECT_TRUE(g_CharaList.empty());
}

// The update counts a shot page down without its full run while the page's sub-step would do
// nothing else: in each state the count-only test passes, the full run changes the page's count and
// nothing more (no firing, no sound, no cost, no start); at each edge the test does not pass.
TEST_F(CharaActions, AShotPageThatOnlyCountsChangesNothingElseInAFullRun) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build({""}, Still());
  Hero(1, 1);
  // Duration 2 at b = 1: a run of 12 sub-steps, a firing each 6.
  Character& c = Shooter(Page(ACTION_SHOT, 0, 2, 2, 1));
  // A reference into the chara, not a copy: what a case writes here is what both OnlyCounts and
  // the full run read.
  ActionState& s = c.m_pActions.Items()[0];
  // The active counts in the table are chosen for a run of 12 and a period of 6. If the time rules
  // change, these two checks fail first and tell that the table must follow.
  ASSERT_EQ(s.nDurationTime, 12);
  ASSERT_EQ(s.nPeriod, 6);
  const ActionState start = s;
  const struct {
    const char* name;
    int8_t kind;
    // active counts down. Within the run a multiple of the period fires, so 12 and 6 fire while 11
    // and 1 only count. Above 12 the page is still in its lead-in, so 18 does not fire although it
    // divides by 6. At 0 the page is not running and may start.
    int32_t active, ready, triggered, duration;
    int anim;
    bool onlyCounts;
  } cases[] = {
      {"between firings", ACTION_SHOT, 11, 1, 1, 12, 2, true},
      {"the last count", ACTION_SHOT, 1, 1, 1, 12, 2, true},
      {"in the lead-in", ACTION_SHOT, 20, 1, 1, 12, 2, true},
      {"in the lead-in at a multiple of the period", ACTION_SHOT, 18, 1, 1, 12, 2, true},
      {"a firing", ACTION_SHOT, 6, 1, 1, 12, 2, false},
      {"the first firing with the cost", ACTION_SHOT, 12, 1, 1, 12, 2, false},
      {"not running: it starts", ACTION_SHOT, 0, 1, 1, 12, 2, false},
      {"not ready", ACTION_SHOT, 11, 0, 1, 12, 2, false},
      {"the trigger not yet passed", ACTION_SHOT, 11, 1, 0, 12, 2, false},
      {"no duration: the trigger is asked again", ACTION_SHOT, 11, 1, 1, 0, 2, false},
      {"the attack animation not playing", ACTION_SHOT, 11, 1, 1, 12, 0, false},
      {"a summon page", ACTION_SUMMON_ITEM, 11, 1, 1, 12, 2, false},
  };
  // Counts the cases that really went through the full run, so the comparison cannot pass by being
  // skipped.
  int counted = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The whole page state is put back before the case's values go in, so nothing carries over
    // from the case before.
    s = start;
    s.adData.cKind = k.kind;
    s.nActive = k.active;
    s.bReady = k.ready;
    s.bTriggered = k.triggered;
    s.nDurationTime = k.duration;
    c.m_Anim.Start(k.anim);
    ASSERT_EQ(chara_fire::OnlyCounts(c, s), k.onlyCounts);
    if (!k.onlyCounts) continue;
    ++counted;
    // The expected hash is made by hand: take one off the count, hash the chara, then put the
    // count back so that the full run starts from the original state. Any other hashed field the
    // run touches makes the hashes differ.
    s.nActive -= 1;
    StateHash want;
    HashCharacter(want, c);
    s.nActive += 1;
    // Shots and sounds lie outside the chara's hash, so their numbers are kept for a comparison of
    // their own.
    const size_t shots = play.scene.m_ShotList.size(), played = PlayedGroups().size();
    EXPECT_EQ(c.RunPagesFrom(g_Player, play.scene.m_ShotList, &s), 0);
    StateHash got;
    HashCharacter(got, c);
    EXPECT_EQ(got.h, want.h);
    EXPECT_EQ(s.nActive, k.active - 1);
    EXPECT_EQ(play.scene.m_ShotList.size(), shots);
    EXPECT_EQ(PlayedGroups().size(), played);
  }
  EXPECT_EQ(counted, 4);
}

TEST_F(CharaActions, APagedCharaTakesTheSameSubStepByTheStandingCountersPathAndTheGeneralOne) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  // Pages of duration 2 at b = 1 (a run of 12 sub-steps, a firing each 6), both running.
  const struct {
    const char* name;
    int32_t latch;
    int8_t flight, transparent, move;
    int32_t first, second;  // the pages' active counts (0: no second page)
    int anim, row, tick;
  } cases[] = {
      {"between firings", 1, 1, 0, MOVE_STAY, 11, 0, 2, 0, 0},
      {"between firings as the attack animation ends", 1, 1, 0, MOVE_STAY, 11, 0, 2, 1, 29},
      {"a firing", 1, 1, 0, MOVE_STAY, 6, 0, 2, 0, 0},
      {"the first firing with the cost", 1, 1, 0, MOVE_STAY, 12, 0, 2, 1, 29},
      {"the first page counts, the second fires", 1, 1, 0, MOVE_STAY, 11, 6, 2, 0, 0},
      {"both count, the animation ends", 1, 1, 0, MOVE_STAY, 11, 5, 2, 1, 29},
      {"the attack animation not playing", 1, 1, 0, MOVE_STAY, 11, 0, 0, 0, 0},
      {"the territory not latched yet", 0, 1, 0, MOVE_STAY, 11, 0, 2, 0, 0},
      {"flight mode 4", 1, 4, 0, MOVE_STAY, 11, 0, 2, 0, 0},
      {"transparency 2", 1, 1, 2, MOVE_STAY, 11, 0, 2, 0, 0},
      {"a moving pattern", 1, 1, 0, MOVE_HORZ_STRAIGHT, 11, 0, 2, 0, 0},
      {"walking", 1, 0, 0, MOVE_STAY, 11, 0, 2, 0, 0},
  };
  // Plain values copied out of a run, since the next run clears the charas and rebuilds the stage
  // they came from.
  struct Outcome {
    int result;
    uint64_t chara;
    size_t shots, played;
    int32_t shotId;
  };
  // The first six cases vary the counts and the animation's position. The last six each change one
  // condition of the first case: animation, latch, flight mode, transparency, pattern or flight.
  // Both paths must agree in those too, where the chara is not simply standing and counting.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each path gets a freshly built stage and chara, because one sub-step already changes the
    // counts and may add shots.
    const auto run = [&](bool standing) {
      play.ClearCharas();
      play.Build({""}, Still());
      Hero(1, 1);
      CharaData cd = Mover(k.move, 1, 1, k.flight);
      cd.cTransparent = k.transparent;
      cd.byHP = 10;
      cd.action[0] = Page(ACTION_SHOT, 0, 2, 2, 1);
      if (k.second) cd.action[1] = Page(ACTION_SHOT, 0, 2, 2, 1);
      Character& c = play.AddChara(cd, 6, 6);
      c.UpdateScreenPos();
      c.m_bAreaLatch = k.latch;
      // What the sub-step resets.
      c.m_dVX = 0.5;
      // Values other than zero, so that if just one of the paths left out a reset, the hashes
      // would differ.
      c.m_dVY = -0.25;
      c.m_bTransparent = 1;
      for (ActionState& s : c.m_pActions.Items()) {
        // Ready and triggered are set by hand so that the single sub-step meets a page in the
        // middle of its run, without waiting for the start-up.
        s.bReady = s.bTriggered = 1;
        // The first page is told by its address; the other gets the second count.
        s.nActive = &s == &c.m_pActions.Items()[0] ? k.first : k.second;
      }
      c.m_Anim.Start(k.anim);
      // Row and tick are written after Start, which begins a sequence anew. Row 1 at tick 29 puts
      // the attack animation at its last tick, so it ends in this very sub-step.
      c.m_Anim.m_nRow = k.row;
      c.m_Anim.m_nTick = k.tick;
      plat::headless::ClearAudioLog();
      ShotList& shots = play.scene.m_ShotList;
      const int result = standing ? c.UpdateAs<true>(g_Player, shots) : c.UpdatePaged(g_Player, shots);
      StateHash h;
      HashCharacter(h, c);
      return Outcome{result, h.h, shots.size(), PlayedGroups().size(), play.scene.m_nShotId};
    };
    const Outcome fast = run(true), plain = run(false);
    EXPECT_EQ(fast.result, plain.result);
    EXPECT_EQ(fast.chara, plain.chara);
    EXPECT_EQ(fast.shots, plain.shots);
    EXPECT_EQ(fast.played, plain.played);
    EXPECT_EQ(fast.shotId, plain.shotId);
  }
}

TEST_F(CharaActions, ATriggerOncePassedStaysPassedForPlainAndLatchedKinds) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  // The hero leaves in sub-step 3, before the first shot at 13, so the activations that fire at 31
  // and 49 begin with the hero long out of range. Plain and latched triggers must still give the
  // same times as a page without a trigger.
  const struct {
    const char* name;
    int8_t trigger;
    bool heroComes;
    std::vector<int> firings;
  } cases[] = {
      {"near, plain", 1, true, {13, 31, 49}},
      {"near, latched", 12, true, {13, 31, 49}},
      {"in front, plain", 23, true, {13, 31, 49}},
      {"never near", 1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    play.Build({""}, Still());
    // Column 6 is the shooter's own column; column 15 is outside the ranges tried here.
    Player& h = Hero(c.heroComes ? 6 : 15, 2);
    ActionData page = Page(ACTION_SHOT, 0, 2, 1);
    page.cTerritory = c.trigger;
    Shooter(page);
    plat::headless::ClearAudioLog();
    std::vector<int> at;
    int n = 0;
    size_t before = 0;
    Each(50, [&] {
      ++n;
      if (n == 3) {
        // The hero leaves the trigger range for good.
        h.m_dX = MapX(15);
        // The new position is settled and the screen rectangle renewed at once, so that no test of
        // range still sees the hero at the old place.
        h.SettleX();
        h.UpdateScreenRect();
      }
      const size_t now = PlayedGroups().size();
      if (now != before) at.push_back(n);
      before = now;
    });
    EXPECT_EQ(at, c.firings);
  }
}

TEST_F(CharaActions, AJumpIsFreeTheFirstTimeAndWaitsOnTheGround) {
  for (const int8_t interval : {int8_t(0), int8_t(4)}) {
    SCOPED_TRACE(int(interval));
    play.ClearCharas();
    play.Build({"", "", "", "", "", "########"}, Still());
    Hero(12, 0);
    CharaData cd = Mover(MOVE_STAY, 0);
    ActionData page = Page(ACTION_JUMP, 0, interval, 2, 1);
    cd.action[0] = page;
    Character& c = play.AddChara(cd, 3, 4);
    // The lowest pixel above the floor row, where the bottom of a standing chara lies.
    const double floor = MapY(5) - 1;
    std::vector<int> hpAtJump;
    int wasJumping = 0;
    double bottomBefore = c.m_dBottom;
    Each(150, [&] {
      // Only the change from not jumping to jumping counts as a jump. The bottom compared is that
      // of the sub-step before, since the chara may already have risen when the flag is seen.
      if (c.m_bJumping && !wasJumping) {
        hpAtJump.push_back(c.m_nHP);
        EXPECT_EQ(static_cast<int>(bottomBefore), static_cast<int>(floor)) << "jumps only from the ground";
      }
      wasJumping = c.m_bJumping;
      bottomBefore = c.m_dBottom;
    });
    // Stops the test before the three reads below could run past the end.
    ASSERT_GE(hpAtJump.size(), 3u);
    EXPECT_EQ(hpAtJump[0], 10);
    // The first jump leaves 10 HP and each later one takes the cost of 1, so the second is seen at
    // 9 and the third at 8.
    EXPECT_EQ(hpAtJump[1], 9);
    EXPECT_EQ(hpAtJump[2], 8);
    EXPECT_EQ(c.m_bJumped, 1);
  }
}

TEST_F(CharaActions, GroupsWakeCharasOutOfView) {
  // A partner group of -1 means no partner. The hero stays in the top left corner, so the view
  // spans 20 by 15 blocks of 32 pixels: column 30 (x 960) lies right of it and row 24 (y 768)
  // below it.
  const struct {
    const char* name;
    int8_t group, partnerGroup;
    int column, row;
    bool moves;
  } cases[] = {
      {"group A asleep out of view", 0, -1, 30, 13, false},
      {"group 7 woken by a partner in view", 7, 7, 30, 13, true},
      {"group 7 alone out of view", 7, -1, 30, 13, false},
      {"group 7 tests x only: below the view it is in view", 7, -1, 5, 24, true},
      {"group 6 tests both axes", 6, -1, 5, 24, false},
      {"group 126 is always in view", 126, -1, 30, 13, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    std::vector<std::string> rows(30, "");
    // Floors under rows 13 and 24, the two rows charas are placed in, so a walking chara has
    // ground wherever its case puts it.
    rows[14] = rows[25] = std::string(40, '#');
    play.Build(rows, Still());
    Hero(1, 1);
    CharaData cd = Mover(MOVE_HORZ_STRAIGHT, 1);
    cd.cGroup = c.group;
    // The reference is used again after the partner is added, so adding a chara must not move
    // those already in the list.
    Character& far = play.AddChara(cd, c.column, c.row);
    if (c.partnerGroup >= 0) {
      CharaData partner = Mover(MOVE_STAY, 0);
      partner.cGroup = c.partnerGroup;
      play.AddChara(partner, 5, 13);
    }
    // One frame passes before x is read, so that the wake-up is decided and the ten frames after
    // it show movement or rest alone.
    Each(1, [] {});
    const double x = far.m_dX;
    Each(10, [] {});
    EXPECT_EQ(far.m_dX != x, c.moves);
  }
}

TEST_F(CharaActions, AGroupBCharaStaysAwakeAfterLeavingTheView) {
  for (const int8_t group : {int8_t(0), int8_t(3)}) {
    SCOPED_TRACE(int(group));
    play.ClearCharas();
    play.Build({"", "", "", "", std::string(60, '#')}, Still());
    Hero(1, 0);
    CharaData cd = Mover(MOVE_HORZ_STRAIGHT, 4);
    cd.cGroup = group;
    Character& c = play.AddChara(cd, 16, 3);
    Each(100, [] {});
    // The view ends at column 20. The group 0 chara walks out of it and falls asleep before column
    // 21, while the group 3 chara, once awake, walks on past column 24.
    if (group == 3) EXPECT_GT(c.m_dX, MapX(24));
    else EXPECT_LT(c.m_dX, MapX(21));
  }
}

TEST_F(CharaActions, TerritoriesMoveCharasWhileTheHeroIsInThem) {
  const struct {
    const char* name;
    int8_t territory;
    bool ride;
    std::vector<bool> moves;  // hero away, in, away again
  } cases[] = {
      {"always", 0, false, {true, true, true}},
      {"columns overlap", 1, false, {false, true, false}},
      {"columns overlap, for good", 12, false, {false, true, true}},
      {"within 2 blocks in front", 25, false, {false, true, false}},
      {"riding it", -1, true, {false, true, false}},
      {"once ridden", -2, true, {false, true, true}},
      {"bytes below -2 always", -3, false, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    play.Build({""}, Still());
    Player& h = Hero(15, 2);
    CharaData cd = Mover(MOVE_VERT_STRAIGHT, 1, 1, 1);
    cd.cTerritory = c.territory;
    Character& ch = play.AddChara(cd, 5, 6);
    // Riding needs both the flag and the carrier's id; off the chara the id goes back to 0.
    auto heroTo = [&](int column, bool riding) {
      h.m_dX = MapX(column) + 8.5;
      h.SettleX();
      h.UpdateScreenRect();
      h.m_bRiding = riding;
      h.m_nCarrierId = riding ? ch.m_nId : 0;
    };
    const int columns[3] = {15, 5, 15};
    // The three phases use one chara without a rebuild, so that a latched territory (12 or -2) set
    // off in phase 1 can show in phase 2, where the plain ones stop again.
    for (int phase = 0; phase < 3; ++phase) {
      heroTo(columns[phase], c.ride && phase == 1);
      Each(1, [] {});  // both screen rectangles current
      // Read after the settling frame, so a move still made under the hero's old position does not
      // count.
      const double y = ch.m_dY;
      Each(4, [] {});
      EXPECT_EQ(ch.m_dY != y, c.moves[phase]) << "phase " << phase;
    }
  }
}

TEST_F(CharaActions, FlightModeFourFallsInItsTerritoryAndTransparencyTwoShowsThere) {
  play.Build({"", "", "", "", "", "", "", "", "", "", "##########"}, Still());
  Player& h = Hero(15, 2);
  // Flight mode 4: floating while the hero is away, under gravity while the hero is in the
  // territory.
  CharaData cd = Mover(MOVE_STAY, 0, 1, 4);
  cd.cTerritory = 3;  // within 2 blocks either side
  cd.cTransparent = 2;
  Character& c = play.AddChara(cd, 5, 3);
  Each(5, [] {});
  const double floating = c.m_dY;
  EXPECT_EQ(c.m_bFlying, 1);
  EXPECT_EQ(c.m_bHidden, 1);
  // One column from the chara's column 5 and so inside the 2 blocks. The 60 frames after it leave
  // time to drop from row 3 to the floor at row 10.
  h.m_dX = MapX(6);
  h.SettleX();
  Each(60, [] {});
  EXPECT_EQ(c.m_bFlying, 0);
  EXPECT_EQ(c.m_bHidden, 0);
  EXPECT_EQ(static_cast<int>(c.m_dBottom), MapY(10) - 1);
  // y grows downwards, so a greater value means the chara fell.
  EXPECT_GT(c.m_dY, floating);
  h.m_dX = MapX(15);
  h.SettleX();
  Each(5, [] {});
  EXPECT_EQ(c.m_bFlying, 1);
  EXPECT_EQ(c.m_bHidden, 1);
  EXPECT_EQ(static_cast<int>(c.m_dBottom), MapY(10) - 1);  // floats where it landed
}

TEST_F(CharaActions, HostileKindsAndDurationsDoTheDecidedThing) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build({""}, Still());
  Hero(1, 1);
  // Kinds without a chara handler: the cost of each activation only.
  for (const int8_t kind : {int8_t(12), int8_t(13), int8_t(14), int8_t(-1), int8_t(127)}) {
    SCOPED_TRACE(int(kind));
    play.ClearCharas();
    Character& c = Shooter(Page(kind, 0, 1, 1, 1));
    const double x = c.m_dX;
    plat::headless::ClearAudioLog();
    // No sound, no move and no turn, yet HP is lost: a page of such a kind still runs through its
    // activations and pays for them.
    EXPECT_TRUE(FiringsIn(30).empty());
    EXPECT_EQ(c.m_dX, x);
    EXPECT_EQ(c.m_nFacing, 1);
    EXPECT_LT(c.m_nHP, 10);
  }
  // Duration 0: a shot page never fires and a turn never turns.
  for (const int8_t kind : {ACTION_SHOT, ACTION_TURN, ACTION_SUMMON_CHARA}) {
    SCOPED_TRACE(int(kind));
    play.ClearCharas();
    // No cost is given here, so the page could show itself only by a sound or a turn.
    Character& c = Shooter(Page(kind, 0, 1, 0));
    plat::headless::ClearAudioLog();
    EXPECT_TRUE(FiringsIn(60).empty());
    EXPECT_EQ(c.m_nFacing, 1);
  }
}

TEST_F(CharaActions, PushesWarpsAndTransparencyActAsTheHerosDo) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  // The wall at column 6 stands beside column 5: a warp of one block from column 3 ends in free
  // space, one from column 5 would end in the wall and leaves the chara where it is.
  play.Build({"", "", "", "", "", "", "......#", "#######"}, Still());
  Player& h = Hero(12, 0);
  const struct {
    const char* name;
    int8_t kind, direction, flight;
    int column;
    double dx, forceX;  // the change of position and force after one handler call
    bool vanish, ends, transparent;
  } cases[] = {
      {"push to the front, facing left", ACTION_MOVE_A, DIR_FRONT, 1, 3, -1, 0, false, false, false},
      {"push up under gravity ends the activation", ACTION_MOVE_B, DIR_UP, 0, 3, 0, 0, false, true, false},
      {"accelerate to the back", ACTION_ACCEL_MOVE, DIR_BACK, 1, 3, 0, 1, false, false, false},
      {"warp right into free space", ACTION_WARP, DIR_RIGHT, 0, 3, 32, 0, true, true, false},
      {"warp right into a wall", ACTION_WARP, DIR_RIGHT, 0, 5, 0, 0, false, true, false},
      {"transparent", ACTION_TRANSPARENT, 0, 0, 3, 0, 0, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    Character& ch = play.AddChara(Mover(MOVE_STAY, 0, 0, c.flight), c.column, 6);
    ActionData ad = ActionPage(c.kind, 0, 2, 0);
    ad.cDirection = c.direction;
    ad.cSpeed = 3;
    ad.cMaxSpeed = 5;
    ad.cImpact = 1;
    // The state is built by hand and the handler called directly, without the update around it.
    // CalcActionTimes must come first, as it fills in the duration; setting nActive to the full
    // duration then makes the call the first sub-step of an activation.
    ActionState s;
    s.adData = ad;
    ch.CalcActionTimes(s, ad);
    s.nActive = s.nDurationTime;
    ch.m_dVX = ch.m_dForceX = 0;
    const double x = ch.m_dX;
    plat::headless::ClearAudioLog();
    EXPECT_EQ(g_CharaActionHandlers[c.kind](ch, s, h, play.scene.m_ShotList), 0);
    const std::vector<int> played = PlayedGroups();
    EXPECT_EQ(played == std::vector<int>{SOUND_VANISH}, c.vanish);
    // A handler may move the chara at once or leave the move in its velocity, so the two changes
    // are added. A warp is given in pixels (32), the other kinds in multiples of the page's
    // dValue: a push to the front facing left is -1 * dValue.
    EXPECT_EQ(ch.m_dX - x + ch.m_dVX, c.dx * (c.kind == ACTION_WARP ? 1 : s.dValue));
    EXPECT_EQ(ch.m_dForceX, c.forceX * s.dValue);
    // A handler ends its activation early by setting the count to 0.
    EXPECT_EQ(s.nActive == 0, c.ends);
    EXPECT_EQ(ch.m_bTransparent, c.transparent ? 1 : 0);
    if (c.kind == ACTION_TRANSPARENT) {
      plat::headless::ClearAudioLog();
      g_CharaActionHandlers[c.kind](ch, s, h, play.scene.m_ShotList);
      EXPECT_TRUE(PlayedGroups().empty()) << "the sound comes with the first sub-step only";
    }
  }
}

TEST_F(CharaActions, ASleepingCharaIsHeardWithinTwoScreensInFront) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  play.Build({""}, Still());
  Player& h = Hero(1, 1);
  Character& c = play.AddChara(Mover(MOVE_STAY, 0), 5, 5);
  c.m_bActive = 0;
  c.m_rcScreen[0] = 2000;
  // The chara's left edge is at 2000 and two screens are 1280 pixels. Facing left in mode 1, a
  // hero at 800 (1200 away) hears it, one at 600 (1400 away) does not, nor does one at 2100 behind
  // it. Mode 0 is heard at any of these distances; mode 2 is silent even at 1200.
  const struct {
    int facing, heroLeft, mode;
    bool heard;
  } cases[] = {
      {0, 2000 - 1200, 1, true},  {0, 2000 - 1400, 1, false}, {0, 2100, 1, false},
      {1, 2000 + 1200, 1, true},  {1, 2000 - 100, 1, false},  {0, -5000, 0, true},
      {0, 2000 - 1200, 2, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.facing << " " << k.heroLeft << " mode " << k.mode);
    c.m_nFacing = k.facing;
    h.m_rcScreen[0] = k.heroLeft;
    // Both edges belong to the rectangle, so 32 pixels of width end at left + 31. No frame runs in
    // this loop, so the rectangles stay as written.
    h.m_rcScreen[2] = k.heroLeft + 31;
    plat::headless::ClearAudioLog();
    c.PlaySoundNear(h, 0, k.mode);
    EXPECT_EQ(!PlayedGroups().empty(), k.heard);
  }
}

TEST_F(CharaActions, TheSameStageAndScriptGiveTheSameHashes) {
  std::vector<uint64_t> runs[2];
  for (auto& hashes : runs) {
    g_Player = Player();  // the hero of an earlier test keeps its walking flag
    // A harness of its own for each run, so the second cannot inherit state kept in the first.
    PlayHarness p;
    p.Build({"", "", "", "..###....#", "", "#........#", "##########"}, {.hitLevel = 3});
    CharaData hero = HeroChara();
    p.AddHero(hero, 1, 4, PadState{});
    const int8_t types[] = {MOVE_GROUND_TURN, MOVE_HORZ_SHUTTLE_A, MOVE_HORZ_SHUTTLE_B, MOVE_CIRCLE,
                            MOVE_CHARGE,      MOVE_HOMING,         MOVE_BOSS,           MOVE_VERT_SHUTTLE_B};
    int column = 2;
    for (int8_t t : types) {
      // The facing alternates with the column: 2 looks left, 3 right. Flight is chosen by the
      // order of the pattern constants, so a constant moved across MOVE_CIRCLE changes what this
      // test covers.
      CharaData cd = Mover(t, 3, int8_t(column % 2), static_cast<int8_t>(t >= MOVE_CIRCLE ? 1 : 0), 2);
      cd.cSubSpeed = 1;
      cd.action[0] = Page(ACTION_JUMP, 0, 3, 2);
      cd.action[1] = Page(ACTION_TURN, 1, 4, 1);
      p.AddChara(cd, column++, 2);
    }
    // The script depends on the frame number alone, which gives both runs the same input: right
    // for 60 frames, then left.
    for (int f = 0; f < 120; ++f) p.SetWord(f, 1 + f % 3, f < 60 ? uint32_t(PAD_RIGHT) : uint32_t(PAD_LEFT | (1u << 16)));
    p.Run(120);
    hashes = p.hashes;
    // The charas live in a global list that outlasts the harness, so it is emptied before the next
    // run begins.
    play.ClearCharas();
  }
  // 120 frames with 3 hashes each. The check also keeps two empty runs from passing as equal.
  ASSERT_EQ(runs[0].size(), 360u);
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
