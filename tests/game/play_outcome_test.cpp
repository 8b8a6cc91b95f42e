// What the play frame does with a chara that falls below the stage and with one that leaves the map
// (the first stays in the list, dead, for its death animation; the second vanishes at once), with
// one that its own action's cost kills, and with a hero or a chara that a solid chara crushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_input/sound.h"

#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game/play_state.h"
#include "game_fixture.h"

namespace {

class PlayOutcomeTest : public GameTest {
 protected:
  void TearDown() override {
    g_PlayTrace = nullptr;
    g_CharaList.clear();
    g_PlayMode = PLAYMODE_NORMAL;
    GameTest::TearDown();
  }
  static std::map<char, Cell> Templates(int8_t moveType, int8_t flight) {
    std::map<char, Cell> t = DefaultTemplates();
    Cell w;
    w.chara = TestChara(1, 1, flight);
    w.chara.cMoveType = moveType;
    w.chara.cSpeed = 4;
    w.chara.cFacing = 1;
    t['w'] = w;
    return t;
  }
  // A solid chara that nothing stops, moving at 6 a sub-step.
  static Cell Shover(int8_t moveType, int8_t facing) {
    Cell s;
    s.chara = TestChara(1, 3, 1);
    s.chara.cSolid = 1;
    s.chara.cMoveType = moveType;
    s.chara.cFacing = facing;
    s.chara.cSpeed = 6;
    s.chara.byHP = 255;
    return s;
  }
  void Play(const std::vector<std::string>& rows, int8_t moveType, int8_t flight) {
    Play(rows, Templates(moveType, flight));
  }
  void Play(const std::vector<std::string>& rows, const std::map<char, Cell>& templates) {
    StageSettings s;
    s.scrollMinX = s.scrollMaxX = 0;  // the camera stays on the stage's left part
    play.Build(rows, s, templates);
    g_Pad = PadState{};
    g_StageHeader.nTimeLimit = kUntimed;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nState = GAMESTATE_PLAY;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      play.scene.m_nFps = 60;
      play.scene.Update();
    }
  }
};

TEST_F(PlayOutcomeTest, ACharaKilledByTheMapStaysDeadUntilItsDeathAnimationIsOver) {
  // It walks off the floor's edge and falls below the stage.
  Play({"..........", "H..w......", "#####....."}, MOVE_HORZ_STRAIGHT, 0);
  ASSERT_EQ(g_CharaList.size(), 1u);
  int frames = 0;
  while (!g_CharaList.front().m_bDead && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 200);
  // It stays in the list, dead, for the drawing's death animation (which erases it).
  Frames(5);
  ASSERT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(g_CharaList.front().m_bDead, 1);
}

TEST_F(PlayOutcomeTest, AFlyerLeavingTheMapAtItsSideVanishesAtOnceWithoutSoundOrItem) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  std::vector<std::string> rows(15, std::string(32, '.'));
  rows[5][0] = 'H';
  rows[8][30] = 'w';
  rows[14] = std::string(32, '#');
  std::map<char, Cell> t = Templates(MOVE_HORZ_STRAIGHT, 1);
  t['w'].item = NeutralItem(3);  // carried: points it never gives
  t['w'].item.cScore = 5;
  Play(rows, t);
  play.scene.m_ScrollX.m_nMin = 0;  // the view may follow it into the margin
  play.scene.m_ScrollX.m_nMax = 64 * 32;
  ASSERT_EQ(g_CharaList.size(), 1u);
  const BodyList& bodies = play.scene.BodyListAt(1);
  const size_t registered = bodies.size();
  for (int i = 0; i < 400 && !g_CharaList.empty(); ++i) {
    play.scene.m_ScrollX.m_dPos = g_CharaList.front().m_dX - 320;
    Frames(1);
  }
  EXPECT_TRUE(g_CharaList.empty());
  EXPECT_EQ(bodies.size(), registered - 1);
  EXPECT_EQ(play.scene.m_nPointGot, 0);
  const std::vector<int> played = PlayedGroups();
  EXPECT_EQ(std::count(played.begin(), played.end(), SOUND_DEATH), 0);
}

// While the hero dies the charas' shots fly on and leave the screen, but they hit nothing: neither
// the hero nor a chara in their way.
TEST_F(PlayOutcomeTest, WhileTheHeroDiesTheCharasShotsFlyOffTheScreenAndHitNothing) {
  std::map<char, Cell> t = DefaultTemplates();
  Cell c;
  c.chara = TestChara(1, 3, 1);
  c.chara.cMoveType = MOVE_STAY;
  t['c'] = c;
  Cell v = c;
  v.chara.cFaction = 0;
  t['v'] = v;
  Play({"..........", ".vH....c..", "##########"}, t);
  ASSERT_EQ(g_CharaList.size(), 2u);
  const Character& victim = g_CharaList.front();
  Character& shooter = g_CharaList.back();
  const int heroHP = g_Player.m_nHP, victimHP = victim.m_nHP;
  ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 4);
  page.byDamage = 3;
  page.cCharaPierce = 1;
  // One through the hero and the chara, one about to leave the map at its left.
  play.Fire(shooter, page, g_Player.m_dRight + 20, g_Player.m_dY + 4, -4, 0);
  play.Fire(shooter, page, 40, g_Player.m_dY + 4, -4, 0);
  ASSERT_EQ(play.scene.m_ShotList.size(), 2u);
  g_Player.m_bDead = 1;
  bool passed = false;
  size_t fewest = 2;
  for (int frames = 1; frames <= 70; ++frames) {
    Frames(1);
    fewest = std::min(fewest, play.scene.m_ShotList.size());
    for (const Shot& s : play.scene.m_ShotList) {
      passed |= s.m_dRight < victim.m_dX;
      EXPECT_TRUE(s.m_pHitList.Items().empty()) << "frame " << frames;
    }
  }
  EXPECT_TRUE(passed) << "the first shot went past the hero and the chara";
  EXPECT_EQ(fewest, 1u) << "the second left";
  EXPECT_EQ(g_Player.m_bDead, 1);  // still dying: the restart comes later
  EXPECT_EQ(g_Player.m_nHP, heroHP);
  EXPECT_EQ(victim.m_nHP, victimHP);
}

// A shooter whose one page costs the last of its HP, carrying an item: the frame it fires it is
// gone from the list and its faction at once, whatever the item gave, and the item was applied.
struct CostCase {
  const char* name;
  void (*item)(ItemData&);
  int state;       // the scene's state after that frame
  bool heroDies;
};

class OwnCostTest : public PlayOutcomeTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(OwnCostTest, ACharaKilledByItsOwnCostVanishesAtOnceAfterItsItemWasApplied) {
  const CostCase& p = GetParam();
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  std::map<char, Cell> t = DefaultTemplates();
  Cell c;
  c.chara = TestChara(1, 3, 1);
  c.chara.cMoveType = MOVE_STAY;
  c.chara.byHP = 1;
  c.chara.action[0] = ActionPage(ACTION_SHOT, 0, 1, 2);
  c.chara.action[0].byHPCost = 1;
  c.item = NeutralItem(3);
  c.item.cScore = 5;
  p.item(c.item);
  t['c'] = c;
  Play({"..........", "H.....c...", "##########"}, t);
  ASSERT_EQ(g_CharaList.size(), 1u);
  ASSERT_EQ(g_Items.size(), 0u);  // the item is carried
  const BodyList& bodies = play.scene.BodyListAt(3);
  ASSERT_EQ(bodies.size(), 1u);
  int frames = 0;
  while (!g_CharaList.empty() && frames < 60) {
    ASSERT_EQ(play.scene.m_nPointGot, 0) << "frame " << frames;
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 60);
  EXPECT_TRUE(bodies.empty());
  EXPECT_EQ(play.scene.m_nPointGot, 5);
  EXPECT_EQ(play.scene.m_nState, p.state);
  EXPECT_EQ(g_Player.m_bDead, p.heroDies ? 1 : 0);
  // It died of its cost, not of the map: no death sound.
  const std::vector<int> played = PlayedGroups();
  EXPECT_EQ(std::count(played.begin(), played.end(), SOUND_DEATH), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Items, OwnCostTest,
    ::testing::Values(CostCase{"points", [](ItemData&) {}, GAMESTATE_PLAY, false},
                      CostCase{"a pause", [](ItemData& d) { d.cPause = 1; }, GAMESTATE_MESSAGE, false},
                      CostCase{"a goal", [](ItemData& d) { d.cStageClear = 0; }, GAMESTATE_CLEARBONUS, false},
                      CostCase{"the hero's last HP", [](ItemData& d) { d.cHPChange = -100; }, GAMESTATE_PLAY,
                               true}),
    [](const ::testing::TestParamInfo<CostCase>& i) {
      std::string n = i.param.name;
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

// A solid chara shoving the hero along the floor into a wall: the sub-step that leaves the hero
// touching both sides puts it back where it was at the sub-step's start, then it dies.
struct CrushCase {
  const char* name;
  std::vector<std::string> rows;
  int8_t moveType, facing;
  const char* flags;  // the line of the four touch flags
};

class CrushTest : public PlayOutcomeTest, public ::testing::WithParamInterface<CrushCase> {};

TEST_P(CrushTest, ACrushedHeroIsPutBackToWhereTheSubStepStartedThenDies) {
  const CrushCase& p = GetParam();
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  std::map<char, Cell> t = DefaultTemplates();
  t['S'] = Shover(p.moveType, p.facing);
  Play(p.rows, t);
  ASSERT_EQ(g_CharaList.size(), 1u);
  const Player& h = g_Player;
  double x = h.m_dX, y = h.m_dY;
  int frames = 0;
  std::vector<const char*> trace;
  while (!h.m_bDead && frames < 200) {
    x = h.m_dX;
    y = h.m_dY;
    trace.clear();
    g_PlayTrace = &trace;
    Frames(1);  // one sub-step a frame: its start is the end of the frame before
    g_PlayTrace = nullptr;
    ++frames;
  }
  ASSERT_LT(frames, 200);
  // The death ends the frame undrawn.
  ASSERT_FALSE(trace.empty());
  EXPECT_STREQ(trace.back(), "death");
  EXPECT_EQ(h.m_dX, x);
  EXPECT_EQ(h.m_dY, y);
  const std::string log = DebugText();
  const size_t line = log.find(std::string("Tavik.LRUD = ") + p.flags);
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_NE(log.find("Dead4", line), std::string::npos);
  EXPECT_EQ(log.find("Dead1"), std::string::npos);
  const std::vector<int> played = PlayedGroups();
  EXPECT_EQ(std::count(played.begin(), played.end(), SOUND_SCREAM), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CrushTest,
    ::testing::Values(CrushCase{"FromTheRight", {"..........", "#H....S...", "##########"}, MOVE_HORZ_STRAIGHT, 0,
                                "1,1,0,1"},
                      CrushCase{"FromTheLeft", {"..........", "..S....H#.", "##########"}, MOVE_HORZ_STRAIGHT, 1,
                                "1,1,1,1"}),
    [](const ::testing::TestParamInfo<CrushCase>& i) { return std::string(i.param.name); });

// A solid chara shoving a standing chara into a wall: the rechecks after the solid collision take
// it back out of the wall in the same sub-step, onto the solid chara, and touching both sides it
// dies there. At no sub-step's end is it left inside the wall.
TEST_F(PlayOutcomeTest, ACharaShovedIntoAWallIsTakenOutOfItAndCrushedInTheSameSubStep) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  std::map<char, Cell> t = Templates(0, 0);
  t['S'] = Shover(MOVE_HORZ_STRAIGHT, 0);
  Play({"..........", "#w....S..H", "##########"}, t);
  ASSERT_EQ(g_CharaList.size(), 2u);
  Character* w = nullptr;
  for (Character& c : g_CharaList)
    if (c.m_Chara.cSolid != 1) w = &c;
  ASSERT_NE(w, nullptr);
  // The wall's right edge: the left edge of the chara's cell.
  const double wall = std::floor(w->m_dX / 32) * 32;
  int frames = 0;
  while (!w->m_bDead && frames < 200) {
    Frames(1);  // one sub-step a frame
    ++frames;
    ASSERT_GE(w->m_dX, wall) << "left inside the wall after sub-step " << frames;
  }
  ASSERT_LT(frames, 200);
  EXPECT_LT(w->m_dX, wall + 1);
  EXPECT_TRUE(w->m_bTouchL && w->m_bTouchR);
  const std::vector<int> played = PlayedGroups();
  EXPECT_EQ(std::count(played.begin(), played.end(), SOUND_DEATH), 1);
}

}  // namespace
