// The formations: where a firing's spawns start, how fast and in which order, for the hero's and the
// charas' pages, with the hostile bytes of a file and the shot caps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "game/formations.h"
#include "game/objects/character.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

// An open stage of 64 x 30 cells: the map is 4096 x 1600 pixels, the stage area from (1024, 320).
std::vector<std::string> Open() { return std::vector<std::string>(30, std::string(64, '.')); }

// An expected shot: the top left corner of its box in map pixels, not its centre, and its velocity
// with y growing downward.
struct Spawn {
  double x, y, vx, vy;
};

// Velocity of speed v at angle a degrees, screen y downward (90 flies up).
Spawn Polar(double x, double y, double v, double a) {
  const double r = a * M_PI / 180;
  return {x, y, v * std::cos(r), -v * std::sin(r)};
}

// Faction 0 is pinned so that the shots register in attack list 0, which the tests read back
// through AttackListAt(0).
ActionData Page(int8_t formation, int8_t direction, int8_t count, int8_t value, int8_t speed) {
  ActionData ad = ShotPage(SHOTMOVE_STRAIGHT, speed);
  ad.cFormation = formation;
  ad.cDirection = direction;
  ad.cCount = count;
  ad.cFormationValue = value;
  ad.cFaction = 0;
  return ad;
}

ActionState StateOf(const ActionData& ad) {
  ActionState s;
  s.adData = ad;
  return s;
}

// Positions in the tests follow from this geometry. To the right, a shot starts one pixel past the
// sprite: 331 + 1 + 1200.5, truncated to 1532. To the left, its 16-px box ends one pixel before
// it: 300 - 1 - 16 + 1200.5 gives 1483. The fractional scroll makes the truncation show. A test
// that builds the stage again has to add its own owner and set the scroll again.
class FormationTest : public GameTest {
 protected:
  // A chara-side owner whose sprite lies at screen (300, 200)-(331, 231) (its hit box's bottom at map
  // y 631) and a target at screen (600, 300), under the camera at (1200.5, 400.25).
  void SetUp() override {
    GameTest::SetUp();
    play.Build(Open());
    owner = &play.AddActor(TestChara(), 1508, 608, 2);
    target = &play.AddActor(TestChara(), 1808, 708, 2);
    play.scene.m_ScrollX.m_dPos = 1200.5;
    play.scene.m_ScrollY.m_dPos = 400.25;
  }
  ShotList& List() { return play.scene.m_ShotList; }
  void Fire(const ActionData& ad, int facing, bool targeted) {
    owner->m_nFacing = facing;
    ActionState s = StateOf(ad);
    EmitShots(List(), *owner, s, targeted ? target : nullptr);
  }

  TestActor* owner = nullptr;
  TestActor* target = nullptr;
};

struct FormCase {
  const char* name;
  ActionData page;
  int facing;
  bool targeted;
  std::vector<Spawn> spawns;  // in spawn order
  double posTolerance = 0;    // the circle's points are truncated from irrational values
};

TEST_F(FormationTest, EachFormationPlacesAndSpeedsItsSpawnsInOrder) {
  const int8_t A = FORMATION_STRAIGHT_A, B = FORMATION_STRAIGHT_B, S = FORMATION_SPREAD, T = FORMATION_THUNDER,
               U = FORMATION_BURST, R = FORMATION_SURROUND;
  std::vector<Spawn> surround;
  for (int i = 0; i < 8; ++i) {
    const double a = 45.0 * i, r = a * M_PI / 180;
    // Value 10 gives a radius of 10 * 16 = 160 px, and 8 shots stand 360 / 8 = 45 degrees apart.
    // The velocity is the outward direction negated, so the shot at angle 0 starts right of the
    // target and flies left.
    surround.push_back({1808 + 160 * std::cos(r), 708 - 160 * std::sin(r), -4 * std::cos(r), 4 * std::sin(r)});
  }
  // Straight A with three 16-px boxes and gap 16 spans 80 px, so it starts at 616 - 40 = 576 and
  // steps by 32. A spread to the right and one to the left both begin with their lowest shot. Four
  // thunder tracks lie 64 and then 192 px either side of the centre, the nearer pair first, and
  // the second row starts 16 px further along the flight. Track counts of zero or below fall back
  // to the pair if even and to the single centre track if odd.
  const std::vector<FormCase> cases = {
      // Straight A: across the direction, centred on the owner's sprite centre (map y 616), gap 16 f.
      {"A front, facing right", Page(A, 0, 3, 1, 4), 1, false, {{1532, 576, 4, 0}, {1532, 608, 4, 0}, {1532, 640, 4, 0}}},
      {"A back, facing right", Page(A, 1, 2, 0, 4), 1, false, {{1483, 600, -4, 0}, {1483, 616, -4, 0}}},
      {"A up", Page(A, 4, 2, 0, 4), 0, false, {{1500, 583, 0, -4}, {1516, 583, 0, -4}}},
      {"A down, gap 32", Page(A, 5, 3, 2, 3), 0, false, {{1460, 632, 0, 3}, {1508, 632, 0, 3}, {1556, 632, 0, 3}}},
      // Straight B: stacked upward from the owner's floor line; up and down in front by the facing.
      {"B up, facing right", Page(B, 4, 3, 0, 4), 1, false, {{1532, 616, 0, -4}, {1532, 600, 0, -4}, {1532, 584, 0, -4}}},
      {"B down, facing left", Page(B, 5, 1, 0, 4), 0, false, {{1483, 616, 0, 4}}},
      {"B left, gap 16", Page(B, 2, 2, 1, 4), 1, false, {{1483, 616, -4, 0}, {1483, 584, -4, 0}}},
      // Spread: fanned f degrees apart around the direction from one point.
      {"spread of 5 right",
       Page(S, 3, 5, 30, 4),
       1,
       false,
       {Polar(1532, 608, 4, -60), Polar(1532, 608, 4, -30), Polar(1532, 608, 4, 0), Polar(1532, 608, 4, 30),
        Polar(1532, 608, 4, 60)}},
      {"spread of 4 left",
       Page(S, 2, 4, 30, 4),
       0,
       false,
       {Polar(1483, 608, 4, 225), Polar(1483, 608, 4, 195), Polar(1483, 608, 4, 165), Polar(1483, 608, 4, 135)}},
      {"spread of 3 up",
       Page(S, 4, 3, 30, 4),
       0,
       false,
       {Polar(1508, 583, 4, 60), Polar(1508, 583, 4, 90), Polar(1508, 583, 4, 120)}},
      {"spread, negative speed flies back", Page(S, 5, 1, 30, -4), 0, false, {{1508, 632, 0, -4}}},
      // Thunder: rows from the view's far edge on tracks 128 px apart around the target.
      {"thunder 2 x 4 left",
       Page(T, 2, 2, 4, 4),
       0,
       true,
       {{1824, 644, -4, 0}, {1824, 772, -4, 0}, {1824, 516, -4, 0}, {1824, 900, -4, 0},
        {1808, 644, -4, 0}, {1808, 772, -4, 0}, {1808, 516, -4, 0}, {1808, 900, -4, 0}}},
      {"thunder, no tracks: the pair", Page(T, 3, 1, 0, 4), 1, true, {{1200, 644, 4, 0}, {1200, 772, 4, 0}}},
      {"thunder 3 tracks down", Page(T, 5, 1, 3, 4), 1, true, {{1808, 400, 0, 4}, {1680, 400, 0, 4}, {1936, 400, 0, 4}}},
      {"thunder up around the owner", Page(T, 4, 2, 1, 4), 1, false, {{1508, 864, 0, -4}, {1508, 848, 0, -4}}},
      {"thunder, odd negative tracks", Page(T, 3, 1, -3, 4), 1, true, {{1200, 708, 4, 0}}},
      {"thunder, even negative tracks", Page(T, 3, 1, -4, 4), 1, true, {{1200, 644, 4, 0}, {1200, 772, 4, 0}}},
      // Burst: from the owner's centre all round, starting at the direction.
      {"burst of 4 up", Page(U, 4, 4, 0, 4), 1, false,
       {Polar(1508, 608, 4, 90), Polar(1508, 608, 4, 180), Polar(1508, 608, 4, 270), Polar(1508, 608, 4, 0)}},
      {"burst of 3 right", Page(U, 3, 3, 0, 2), 1, false,
       {Polar(1508, 608, 2, 0), Polar(1508, 608, 2, 120), Polar(1508, 608, 2, 240)}},
      // Surround: 160 px around the target's centre, flying inward.
      {"surround of 8", Page(R, 3, 8, 10, 4), 1, true, surround, 1.0},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    List().clear();
    // The attack lists hold pointers to shots, so they are reset together with the shot list. The
    // size check at the end then counts the shots of this case alone.
    play.scene.ResetFactionLists();
    play.scene.m_nShotId = 100;
    Fire(c.page, c.facing, c.targeted);
    ASSERT_EQ(List().size(), c.spawns.size());
    // The spread takes one id for a probe shot before its real ones. A spread of 5 starting at id
    // 100 gives the probe 100 and the shots 101 to 105, and leaves the counter at 106.
    const int spent = c.page.cFormation == S ? 1 : 0;  // the spread's probe
    EXPECT_EQ(play.scene.m_nShotId, 100 + spent + int(c.spawns.size()));
    size_t i = 0;
    for (const Shot& s : List()) {
      const Spawn& e = c.spawns[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(s.m_nId, 100 + spent + int(i));
      EXPECT_NEAR(s.m_dX, e.x, c.posTolerance);
      EXPECT_NEAR(s.m_dY, e.y, c.posTolerance);
      // The velocities come from sines and cosines that are not exact, such as the cosine of 90
      // degrees, so they are compared within a tiny margin even where the positions must match
      // exactly.
      EXPECT_NEAR(s.m_dVX, e.vx, 1e-9);
      EXPECT_NEAR(s.m_dVY, e.vy, 1e-9);
      ++i;
    }
    EXPECT_EQ(play.scene.AttackListAt(0).size(), List().size()) << "every shot registered, the probe gone";
    if (spent) {
      for (Shot* s : play.scene.AttackListAt(0)) EXPECT_NE(s->m_nId, 100) << "the probe stays registered";
    }
  }
}

TEST_F(FormationTest, AnAimedSpreadCentresOnTheHero) {
  Player& h = play.AddHero(HeroChara(), 2, 2, PadState{});
  // The probe's centre is (1540, 616); the hero's hit-box centre 300 px right and down of it.
  h.m_dX = 1840 - (h.m_nHitW >> 1);
  h.m_dY = 916 - (h.m_nHitH >> 1);
  ActionData ad = Page(FORMATION_SPREAD, 3, 3, 30, 4);
  ad.cShotMove = SHOTMOVE_AIM_HERO;
  play.scene.m_nShotId = 0;
  Fire(ad, 1, true);
  ASSERT_EQ(List().size(), 3u);
  // From the probe's centre the hero lies 300 px right and 300 px down, which is -45 degrees. That
  // replaces the page's direction 3 (0 degrees) as the middle of the fan, with 30 degrees to
  // either side. The target passed to Fire lies at another angle, so the result shows that the aim
  // goes to the hero.
  const double angles[3] = {-75, -45, -15};
  int i = 0;
  for (const Shot& s : List()) {
    const Spawn e = Polar(1532, 608, 4, angles[i]);
    // Id 0 went to the probe, so the shots start at 1.
    EXPECT_EQ(s.m_nId, 1 + i);
    EXPECT_NEAR(s.m_dVX, e.vx, 1e-9) << i;
    EXPECT_NEAR(s.m_dVY, e.vy, 1e-9) << i;
    ++i;
  }
}

TEST_F(FormationTest, VolleysStepTheSpeedUpToTheLimitFromTheSamePlaces) {
  struct Case {
    int hitLevel;
    std::vector<double> speeds;  // px a frame
  };
  // Clone count 2 means three volleys, each 2 faster than the one before: 3, 5 and 7. At hit level
  // 1 the last is held at 6, while at hit level 2 the 7 stands.
  for (const Case& c : {Case{1, {3, 5, 6}}, Case{2, {3, 5, 7}}}) {
    SCOPED_TRACE(c.hitLevel);
    play.Build(Open(), {.hitLevel = c.hitLevel});
    // Build starts a new stage, so the owner and the camera are set up again; the expected 1532
    // and 608 depend on both.
    owner = &play.AddActor(TestChara(), 1508, 608, 2);
    play.scene.m_ScrollX.m_dPos = 1200.5;
    play.scene.m_ScrollY.m_dPos = 400.25;
    ActionData ad = Page(FORMATION_STRAIGHT_A, 3, 1, 0, 3);
    ad.cCloneCount = 2;
    ad.cCloneSpeed = 2;
    ActionState s = StateOf(ad);
    EmitShots(List(), *owner, s, nullptr);
    EXPECT_EQ(s.adData.cSpeed, 3) << "the stored page never changes";
    ASSERT_EQ(List().size(), 3u);
    // Shot velocities are per sub-step while page speeds are per frame, hence the division. The
    // value is read after Build, which is given the hit level.
    const double b = g_StageHeader.dSubSteps;
    size_t i = 0;
    for (const Shot& shot : List()) {
      EXPECT_EQ(shot.m_dX, 1532);
      EXPECT_EQ(shot.m_dY, 616 - 8);
      EXPECT_EQ(shot.m_dVX, c.speeds[i] / b);
      ++i;
    }
    List().clear();
  }
}

TEST_F(FormationTest, HostileBytesMakeNothing) {
  struct Case {
    const char* name;
    int8_t formation, direction, count, clones;
  };
  // Each case spoils a single byte and leaves the others usable, so that byte alone must stop the
  // firing. Directions 0 to 5 are valid. A clone count of -1 asks for 1 - 1 = 0 volleys.
  const Case cases[] = {
      {"formation 6 (the sword's follow)", 6, 3, 3, 0}, {"formation 7", 7, 3, 3, 0},
      {"formation -1", -1, 3, 3, 0},                    {"formation 127", 127, 3, 3, 0},
      {"direction 6", FORMATION_BURST, 6, 3, 0},        {"direction 11", FORMATION_SURROUND, 11, 3, 0},
      {"direction -1", FORMATION_STRAIGHT_A, -1, 3, 0}, {"count 0", FORMATION_SPREAD, 3, 0, 0},
      {"count -5", FORMATION_THUNDER, 3, -5, 0},        {"clone count -1", FORMATION_BURST, 3, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActionData ad = Page(c.formation, c.direction, c.count, 2, 4);
    ad.cCloneCount = c.clones;
    play.scene.m_nShotId = 7;
    Fire(ad, 1, true);
    EXPECT_TRUE(List().empty());
    // An unchanged counter shows that the firing is turned down before an id is spent, including
    // the one a spread would give its probe.
    EXPECT_EQ(play.scene.m_nShotId, 7);
  }
}

TEST_F(FormationTest, SpawnBoxesFollowTheShotSize) {
  // Size 2: 32-px boxes touching; sizes outside 1..10 from a file space as the clamped shots.
  struct Case {
    int8_t size;
    int box;
  };
  // The box is 16 px times the size after clamping: 0 and -3 become 1, and 100 becomes 10, or 160
  // px.
  for (const Case& c : {Case{2, 32}, Case{0, 16}, Case{-3, 16}, Case{100, 160}}) {
    SCOPED_TRACE(int(c.size));
    List().clear();
    ActionData ad = Page(FORMATION_STRAIGHT_A, 3, 2, 0, 4);
    ad.cSize = c.size;
    Fire(ad, 1, false);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List().front().m_nHitW, c.box);
    EXPECT_EQ(List().back().m_dY - List().front().m_dY, c.box);
    // With no gap, two boxes centred on map y 616 meet exactly there. At size 2 the first runs
    // from 584 to 616, at the clamped size 10 from 456 to 616.
    EXPECT_EQ(List().front().m_dY + c.box, 616) << "the pair centred on the owner";
  }
}

TEST_F(FormationTest, FrontAndBackFollowTheFacing) {
  struct Case {
    int8_t direction;
    int facing, absolute;
  };
  // Facing 0 is left and 1 is right. Front (0) and back (1) turn into left (2) or right (3); the
  // values from 2 up are absolute already. Values outside 0 to 5 come back unchanged, so a caller
  // has to reject them itself, as EmitShots does.
  const Case cases[] = {{0, 0, 2}, {0, 1, 3}, {1, 0, 3}, {1, 1, 2}, {2, 1, 2}, {3, 0, 3},
                        {4, 1, 4}, {5, 0, 5}, {6, 0, 6}, {-1, 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(AbsoluteDirection(c.direction, c.facing), c.absolute) << int(c.direction);
}

TEST_F(FormationTest, NoShotsAtFiveFramesASecondOrPastFiftyThousand) {
  const ActionData ad = Page(FORMATION_STRAIGHT_A, 3, 1, 0, 4);
  play.scene.m_nFps = 5;
  Fire(ad, 1, false);
  EXPECT_TRUE(List().empty());
  play.scene.m_nFps = 6;
  Fire(ad, 1, false);
  EXPECT_EQ(List().size(), 1u);
  // A copy, so that the list can be filled up with it without another firing.
  const Shot filler = List().front();
  while (List().size() < 50000) PushShot(List(), filler);
  Fire(ad, 1, false);
  // The limit is tested against the list's size before the firing: at exactly 50,000 the shot is
  // still made, and the 50,001 it leaves stop the next one.
  EXPECT_EQ(List().size(), 50001u) << "50,000 fire";
  Fire(ad, 1, false);
  EXPECT_EQ(List().size(), 50001u) << "more than 50,000 do not";
}

TEST_F(FormationTest, ACraftedFiringStopsAtTheCapButSpendsEveryId) {
  // 127 rows of 127 tracks in 128 volleys: over two million shots asked for.
  ActionData ad = Page(FORMATION_THUNDER, 3, 127, 127, 4);
  ad.cCloneCount = 127;
  play.scene.m_nShotId = 0;
  Fire(ad, 1, true);
  EXPECT_EQ(List().size(), kShotListCap);
  // The ids of dropped shots are counted too: 127 * 127 * 128 = 2,064,512. Shots fired later
  // therefore get the same ids as they would without the cap. The dropped shots must not appear in
  // the attack list either.
  EXPECT_EQ(play.scene.m_nShotId, 127 * 127 * 128);
  EXPECT_EQ(play.scene.AttackListAt(0).size(), kShotListCap);
}

TEST_F(FormationTest, TheEditorsLargestThunderIsUntouchedByTheCap) {
  ActionData ad = Page(FORMATION_THUNDER, 3, 127, 7, 4);
  ad.cCloneCount = 20;
  // One real shot serves as the filler. The list is then brought to 49,999, which still passes the
  // 50,000 check made before a firing.
  Fire(Page(FORMATION_STRAIGHT_A, 3, 1, 0, 4), 1, false);
  const Shot filler = List().front();
  while (List().size() < 49999) PushShot(List(), filler);
  play.scene.m_nShotId = 0;
  Fire(ad, 1, true);
  // 127 rows of 7 tracks in 21 volleys make 18,669 shots, for a list of 68,668. kShotListCap has
  // to stay at or above that number, or this firing would lose its tail.
  EXPECT_EQ(List().size(), 49999u + 127 * 7 * 21);
  EXPECT_EQ(play.scene.m_nShotId, 127 * 7 * 21);
  EXPECT_EQ(List().back().m_nId, 127 * 7 * 21 - 1);
}

TEST_F(FormationTest, TheShotIdWrapsInsteadOfOverflowing) {
  // Signed overflow is undefined in C++, so the counter cannot simply be incremented as an int at
  // this point. The first shot takes the largest id and the second continues at the smallest.
  play.scene.m_nShotId = INT32_MAX;
  Fire(Page(FORMATION_STRAIGHT_A, 3, 2, 0, 4), 1, false);
  ASSERT_EQ(List().size(), 2u);
  EXPECT_EQ(List().front().m_nId, INT32_MAX);
  EXPECT_EQ(List().back().m_nId, INT32_MIN);
}

TEST_F(FormationTest, ASpreadsProbeOfAFactionOutsideTheListsGoesFromListZero) {
  ActionData ad = Page(FORMATION_SPREAD, 3, 2, 30, 4);
  ad.cFaction = 9;
  // Remembers where the debug text ends, so that the check looks at the lines added by this firing
  // alone.
  const size_t before = DebugText().size();
  Fire(ad, 1, false);
  EXPECT_TRUE(HasOutOfRangeLine(DebugText().substr(before)));
  ASSERT_EQ(List().size(), 2u);
  // Faction 9 has no list, so registering falls back to list 0. Removing the probe has to fall
  // back the same way; otherwise three entries would remain, one of them for a shot that is no
  // longer in the shot list.
  EXPECT_EQ(play.scene.AttackListAt(0).size(), 2u) << "the shots in list 0, the probe out of it";
  for (Shot* s : play.scene.AttackListAt(0)) EXPECT_NE(s->m_nId, 0);
}

// For items the third number of a placed entry is a filler of -1 and is not checked.
struct SummonCase {
  const char* name;
  int8_t kind, formation, direction, count, value, speed, size;
  int facing;
  std::vector<std::array<int, 3>> placed;  // x, y of the box and (charas) the facing
};

// Summons through the spawners: the chara or item box (32 x the entry's size for charas) laid out
// like shots, the spawner adding the draw offsets; the facing from the direction byte, inverted when
// the spawn flies against the owner's facing.
TEST_F(FormationTest, SummonsLayTheirFormationsThroughTheSpawners) {
  const int8_t C = ACTION_SUMMON_CHARA, I = ACTION_SUMMON_ITEM;
  // Two 32-px chara boxes centred on 616 start at 584 and 616, and the spawner adds 8 across and 2
  // down, giving 1540 with 586 and 618. At size 2 the box is 64 px and the offsets double to 16
  // and 4. Items also use a 32-px box, with 7 and 8 added: the pair with gap 16 starts at 1476 and
  // 1524 and ends up at 1483 and 1531.
  const std::vector<SummonCase> cases = {
      {"charas right", C, FORMATION_STRAIGHT_A, 3, 2, 0, 4, 1, 1, {{1540, 586, 1}, {1540, 618, 1}}},
      {"a chara in front, facing left", C, FORMATION_STRAIGHT_A, 0, 1, 0, 4, 1, 0, {{1475, 602, 0}}},
      {"left against the facing: flipped", C, FORMATION_STRAIGHT_A, 2, 1, 0, 4, 1, 1, {{1475, 602, 1}}},
      {"front at a negative speed: flipped", C, FORMATION_STRAIGHT_A, 0, 1, 0, -4, 1, 1, {{1540, 602, 0}}},
      {"a spread of 3 at one point", C, FORMATION_SPREAD, 3, 3, 30, 4, 1, 1,
       {{1540, 602, 1}, {1540, 602, 1}, {1540, 602, 1}}},
      {"a size-2 chara: a 64-px box", C, FORMATION_STRAIGHT_A, 3, 1, 0, 4, 2, 1, {{1548, 588, 1}}},
      {"items down, gap 16", I, FORMATION_STRAIGHT_A, 5, 2, 1, 4, 1, 1, {{1483, 640, -1}, {1531, 640, -1}}},
      {"a spread of 2 items", I, FORMATION_SPREAD, 0, 2, 30, 4, 1, 0, {{1474, 608, -1}, {1474, 608, -1}}},
  };
  // For summons the page's cGraphic picks a palette entry: 10 holds the chara and 11 the item. The
  // item's own graphic, 3, is what the spawned items must carry.
  g_Palette[10].chara = TestChara(1, 0, 1);
  g_Palette[11].item.cGraphic = 3;
  for (const SummonCase& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    g_Items.clear();
    play.scene.ResetFactionLists();
    play.scene.m_nCharaId = 50;
    play.scene.m_nItemId = 70;
    g_Palette[10].chara.cSize = c.size;
    ActionData ad = Page(c.formation, c.direction, c.count, c.value, c.speed);
    ad.cKind = c.kind;
    ad.cGraphic = c.kind == C ? 10 : 11;
    ActionState s = StateOf(ad);
    owner->m_nFacing = c.facing;
    if (c.kind == C) EmitCharas(*owner, s, target);
    else EmitItems(*owner, s, target);
    // A summon leaves no shot behind, not even the probe of a spread.
    EXPECT_TRUE(List().empty());
    if (c.kind == C) {
      ASSERT_EQ(g_CharaList.size(), c.placed.size());
      // The counter moves by the number of charas placed, so a spread's probe costs no chara id:
      // the spread of 3 goes from 50 to 53.
      EXPECT_EQ(play.scene.m_nCharaId, 50 + int(c.placed.size()));
      size_t i = 0;
      for (const Character& ch : g_CharaList) {
        EXPECT_EQ(ch.m_nId, 50 + int(i));
        EXPECT_EQ(ch.m_dX, c.placed[i][0]) << i;
        EXPECT_EQ(ch.m_dY, c.placed[i][1]) << i;
        EXPECT_EQ(ch.m_nFacing, c.placed[i][2]) << i;
        ++i;
      }
    } else {
      ASSERT_EQ(g_Items.size(), c.placed.size());
      EXPECT_EQ(play.scene.m_nItemId, 70 + int(c.placed.size()));
      for (size_t i = 0; i < g_Items.size(); ++i) {
        EXPECT_EQ(g_Items[i].m_dX, c.placed[i][0]) << i;
        EXPECT_EQ(g_Items[i].m_dY, c.placed[i][1]) << i;
        EXPECT_EQ(g_Items[i].m_nGraphic, 3);
      }
    }
  }
  // The chara list is global and outlives the fixture, so it is emptied for the tests that follow.
  play.ClearCharas();
}

TEST_F(FormationTest, ASummonLooksUpItsPaletteEntryInRange) {
  // Entry 64 is the last valid one; 65 and -1 lie just outside the range on either side.
  for (int8_t entry : {int8_t(64), int8_t(65), int8_t(-1)}) {
    SCOPED_TRACE(int(entry));
    ActionData ad = Page(FORMATION_STRAIGHT_A, 3, 1, 0, 4);
    ad.cKind = ACTION_SUMMON_CHARA;
    ad.cGraphic = entry;
    ActionState s = StateOf(ad);
    const size_t before = DebugText().size();
    EmitCharas(*owner, s, nullptr);
    ad.cKind = ACTION_SUMMON_ITEM;
    s = StateOf(ad);
    EmitItems(*owner, s, nullptr);
    const std::string added = DebugText().substr(before);
    // The text covers both summons together, so for entry 64 neither the chara nor the item lookup
    // may report anything.
    EXPECT_EQ(HasOutOfRangeLine(added), entry != 64);
  }
}

// A chara's shot pages through the play driver: its formation is laid out around the hero, into the
// game's shot list, on the chara's side.
TEST_F(FormationTest, ACharasShotPagesFireAtTheHero) {
  struct Case {
    const char* name;
    ActionData page;
    size_t shots;
  };
  ActionData aimed = Page(FORMATION_SPREAD, 0, 3, 20, 5);
  aimed.cShotMove = SHOTMOVE_AIM_HERO;
  const Case cases[] = {
      {"a thunder of 3 tracks left", Page(FORMATION_THUNDER, 0, 1, 3, 4), 3},
      {"a spread of 3 aimed at the hero", aimed, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play.ClearCharas();
    List().clear();
    play.Build(Open(), {.hitLevel = 2});
    play.drawing = false;
    // The hero stands left of the chara, which faces left, so a page with direction 0 (front)
    // fires toward the hero.
    Player& h = play.AddHero(HeroChara(1, 1), 6, 4, PadState{});
    CharaData cd = TestChara(1, 1, 1);
    cd.cFacing = 0;
    ActionData ad = c.page;
    ad.cKind = ACTION_SHOT;
    ad.cKey = 0;
    ad.cDuration = 1;
    ad.cInterval = 2;
    // Faction -1 in the page leaves the choice to the shooter, which is why the shots are expected
    // to carry the chara's faction 1.
    ad.cFaction = -1;
    cd.action[0] = ad;
    Character& ch = play.AddChara(cd, 12, 7);
    // Both screen positions are brought up to date before the first sub-step, because the
    // formations are laid out in screen coordinates.
    ch.UpdateScreenPos();
    h.UpdateScreenRect();
    // Hit level 2 has two sub-steps a frame, so the calls alternate between 1 and 2. The bound of
    // 200 ends the loop if the page does not fire, and the size check below then fails.
    int steps = 0;
    while (play.scene.m_ShotList.empty() && steps < 200) play.SubStep(1 + steps++ % 2);
    ASSERT_EQ(play.scene.m_ShotList.size(), c.shots);
    const double cx = play.scene.m_ScrollX.m_dPos, cy = play.scene.m_ScrollY.m_dPos;
    const double b = g_StageHeader.dSubSteps;
    std::vector<const Shot*> shots;
    for (const Shot& s : play.scene.m_ShotList) {
      EXPECT_EQ(s.m_nKind, 2);
      EXPECT_EQ(s.m_nFaction, 1) << "the chara's faction";
      shots.push_back(&s);
    }
    // This is the first shot in spawn order. In the thunder it flies on the centre track; in the
    // spread it is an outer one, and the middle shot is shots[1].
    const Shot& mid = *shots[0];
    if (c.page.cFormation == FORMATION_THUNDER) {
      // Tracks at the hero's sprite centre and 128 px either side, entering at the view's right edge.
      const int yc = TruncToInt(cy) - 8 + (h.m_nSpriteH >> 1) + h.m_rcScreen[1];
      for (int i = 0; i < 3; ++i) {
        // The shots have already moved once to the left when they are seen, hence the 4 / b taken
        // off the starting place.
        EXPECT_EQ(shots[i]->m_dX, TruncToInt(cx + 640 - 16) - 4 / b);
        EXPECT_EQ(shots[i]->m_dY, yc + (i == 0 ? 0 : i == 1 ? -128 : 128));
      }
    } else {
      // The middle shot flies from its spawn point (one move back) at the hero's hit-box centre.
      const Shot& m = *shots[1];
      const double sx = m.m_dX - m.m_dVX + 8, sy = m.m_dY - m.m_dVY + 8;
      const double tx = h.m_dX + (h.m_nHitW >> 1) - sx, ty = h.m_dY + (h.m_nHitH >> 1) - sy;
      // A cross product of zero means that the flight and the line to the hero are parallel. That
      // also holds for a shot flying straight away from him, so the dot product below has to be
      // positive as well.
      EXPECT_NEAR(m.m_dVX * ty - m.m_dVY * tx, 0, 1e-9);
      EXPECT_GT(m.m_dVX * tx + m.m_dVY * ty, 0) << "toward the hero";
      EXPECT_NEAR(std::hypot(m.m_dVX, m.m_dVY), 5 / b, 1e-12);
      EXPECT_EQ(mid.m_nId + 1, m.m_nId);
      EXPECT_EQ(play.scene.m_nShotId, mid.m_nId + 3) << "ids after the probe's";
    }
  }
  play.ClearCharas();
}

// The hero's pages through the play driver: the firing sub-step lays the formation out of the hero's
// own screen rectangle into its own list, and the shots then fly.
TEST_F(FormationTest, TheHerosShotPagesFireRealFormations) {
  play.Build(Open(), {.hitLevel = 2});
  CharaData cd = HeroChara();
  ActionData ad = Page(FORMATION_STRAIGHT_A, 0, 3, 1, 6);
  ad.cKey = 1;
  ad.cDuration = 1;
  ad.cFaction = -1;
  cd.action[0] = ad;
  Player& h = play.AddHero(cd, 20, 12, PadState{});
  play.drawing = false;
  // The scroll and the hero's rectangle are read before the sub-step, since the firing uses them
  // as they stand then and the step may change them.
  const double cx = play.scene.m_ScrollX.m_dPos, cy = play.scene.m_ScrollY.m_dPos;
  const int right = h.m_rcScreen[2], midY = h.m_rcScreen[1] + (h.m_nSpriteH >> 1);
  // Bit 16 of the input word presses key 1, the key set in the page.
  play.SetWord(0, 1, 1u << 16);
  play.SubStep(1);
  ASSERT_EQ(h.m_Shots.size(), 3u);
  std::vector<double> ys;
  for (const Shot& s : h.m_Shots) {
    EXPECT_EQ(s.m_nKind, 1);
    EXPECT_EQ(s.m_nFaction, h.m_Chara.cFaction);
    ys.push_back(s.m_dY);
    // Made at the hero's right edge, then moved once in the same sub-step.
    EXPECT_EQ(s.m_dX, std::trunc(right + cx + 1) + 3);
    // Page speed 6 over the two sub-steps of hit level 2 is 3 px per sub-step.
    EXPECT_EQ(s.m_dVX, 3);
  }
  EXPECT_EQ(ys[1] + 8, std::trunc(cy) + midY) << "the middle shot level with the hero's sprite centre";
  // A 16-px box and the gap of 16 from formation value 1 make the step 32.
  EXPECT_EQ(ys[2] - ys[1], 32);
  EXPECT_EQ(ys[1] - ys[0], 32);
}

TEST_F(FormationTest, AFiringPlayedTwiceHashesAlike) {
  auto run = [&] {
    play.Build(Open(), {.hitLevel = 3});
    // Leaves the hero as the sole shooter, without the owner and target added by SetUp.
    play.actors.clear();
    CharaData cd = HeroChara();
    ActionData spread = Page(FORMATION_SPREAD, 0, 5, 20, 5);
    spread.cShotMove = SHOTMOVE_AIM_HERO;
    ActionData thunder = Page(FORMATION_THUNDER, 0, 2, 3, 4);
    ActionData burst = Page(FORMATION_BURST, 4, 6, 0, 3);
    ActionData surround = Page(FORMATION_SURROUND, 3, 5, 6, -2);
    // One key for each page in the array below, matched by index. Keys 1, 2 and 3 are bits 16, 17
    // and 18 of the input word.
    const int8_t keys[4] = {1, 2, 3, -1};
    ActionData* pages[4] = {&spread, &thunder, &burst, &surround};
    for (int i = 0; i < 4; ++i) {
      pages[i]->cKey = keys[i];
      pages[i]->cDuration = 2;
      pages[i]->cInterval = 3;
      pages[i]->cFaction = -1;
      pages[i]->cCloneCount = 1;
      pages[i]->cCloneSpeed = 1;
      cd.action[i] = *pages[i];
    }
    play.AddHero(cd, 20, 12, PadState{});
    // The hashes, the frame number and the script are carried by the harness from run to run.
    // Without the reset, the second run would add to the first one's hashes and start at a later
    // frame.
    play.hashes.clear();
    play.drawing = true;
    play.frame = 0;
    play.script.clear();
    // Presses keys 1, 2 and 3 in turn, one a frame, with right held throughout, so that firings
    // overlap while the hero moves.
    for (int f = 0; f < 40; ++f) play.SetWord(f, 1, (f % 3 == 0 ? 1u : f % 3 == 1 ? 2u : 4u) << 16 | PAD_RIGHT);
    play.Run(40);
    return play.hashes;
  };
  const std::vector<uint64_t> first = run();
  // Two runs without shots would hash alike as well, so the first run must end with some still in
  // flight.
  EXPECT_GT(g_Player.m_Shots.size(), 0u);
  EXPECT_EQ(run(), first);
}

}  // namespace
