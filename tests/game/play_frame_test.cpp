// The play frame: the order of its steps and sub-steps, what a dead hero still runs, the time limit,
// the recording rule and the list caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "base/scene_globals.h"
#include "game/input_log.h"
#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game/play_state.h"
#include "game_fixture.h"
#include "sub_step_hashes.h"

namespace {

class PlayFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_Pad = PadState{};
    g_PlayMode = PLAYMODE_NORMAL;
    g_InputLog = InputLog{};
  }
  void TearDown() override {
    g_PlayTrace = nullptr;
    g_CharaList.clear();
    g_InputLog = InputLog{};
    g_PrevInputLog = InputLog{};
    g_PlayMode = PLAYMODE_NORMAL;
    GameTest::TearDown();
  }
  void Start(int hitLevel = 1) {
    StageSettings s;
    s.hitLevel = hitLevel;
    play.Build({"..........", "..H.......", "##########"}, s);
    g_StageHeader.nTimeLimit = kUntimed;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nState = GAMESTATE_PLAY;
    play.scene.m_nFps = 60;
  }
  // The trace of one displayed frame.
  std::vector<std::string> Frame() {
    std::vector<const char*> trace;
    g_PlayTrace = &trace;
    play.scene.Update();
    g_PlayTrace = nullptr;
    return std::vector<std::string>(trace.begin(), trace.end());
  }
  using Steps = std::vector<std::string>;
};

TEST_F(PlayFrameTest, SubStepsRunInTheirOrderAndOnlyTheLastDraws) {
  Start(1);
  ASSERT_EQ(g_StageHeader.nSubSteps, 1);
  const Steps one = {"a", "b", "c", "d", "e", "f", "h", "j", "l", "m", "n", "o", "p"};
  Steps expected = one;
  expected.push_back("q");
  EXPECT_EQ(Frame(), expected);

  Start(12);
  ASSERT_EQ(g_StageHeader.nSubSteps, 2);
  expected = one;
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("q");
  EXPECT_EQ(Frame(), expected);
  EXPECT_EQ(play.scene.m_nSubStep, 2);
  EXPECT_EQ(play.scene.m_nFrame, 1);  // counted from the last start
}

TEST_F(PlayFrameTest, ADeadHeroLeavesOnlyInputTimersActivationCameraChargeShotsAndTheTrim) {
  Start(1);
  g_Player.m_bDead = 1;
  EXPECT_EQ(Frame(), (Steps{"a", "b", "c", "d", "e", "f", "m", "o", "q"}));
}

TEST_F(PlayFrameTest, TheTimeRunningOutKillsTheHeroBeforeAnySubStepAndNothingIsDrawn) {
  Start(1);
  play.scene.m_nTime = 1;
  for (int i = 1; i < 60; ++i) ASSERT_EQ(Frame().back(), "q") << i;
  EXPECT_EQ(Frame(), Steps{"death"});
  EXPECT_EQ(g_Player.m_bDead, 1);
  EXPECT_EQ(play.scene.m_nTime, 0);
  // Dying, the frames go on without sub-steps of the hero.
  EXPECT_EQ(Frame().back(), "q");
}

TEST_F(PlayFrameTest, AtFiveFramesASecondNothingIsRecordedButTheSubStepsRun) {
  Start(1);
  g_Pad.wDir = PAD_RIGHT;
  play.scene.m_nFps = 5;
  EXPECT_EQ(Frame().back(), "q");
  EXPECT_TRUE(g_InputLog.m_Words.empty());
  play.scene.m_nFps = 6;
  Frame();
  EXPECT_EQ(g_InputLog.m_Words, std::vector<uint32_t>{PAD_RIGHT});
}

TEST_F(PlayFrameTest, TheInputLatchClearsTheButtonsUntilAllAreReleased) {
  Start(1);
  play.scene.m_bInputLatch = 1;
  g_Pad.wButton = 1;
  Frame();
  EXPECT_EQ(g_InputLog.m_Words, std::vector<uint32_t>{0});
  EXPECT_EQ(play.scene.m_bInputLatch, 1);
  g_Pad.wButton = 0;
  Frame();
  EXPECT_EQ(play.scene.m_bInputLatch, 0);
  g_Pad.wButton = 1;
  Frame();
  EXPECT_EQ(g_InputLog.m_Words, (std::vector<uint32_t>{0, 0, 1u << 16}));
}

TEST_F(PlayFrameTest, AReplayPutsItsWordsIntoThePadAndCountsBothArrowsOfAnAxisAsNone) {
  Start(1);
  g_PlayMode = PLAYMODE_REPLAY;
  g_InputLog.m_Words = {PAD_LEFT | PAD_RIGHT | (2u << 16), PAD_LEFT | PAD_DOWN};
  g_InputLog.m_nCursor = 0;
  Frame();
  EXPECT_EQ(g_Pad.wDir, PAD_LEFT | PAD_RIGHT);
  EXPECT_EQ(g_Pad.wButton, 2);
  EXPECT_EQ(g_Pad.nDirNumber, 5);
  Frame();
  EXPECT_EQ(g_Pad.nDirNumber, 7);
  // The log is used up: the stage starts again after the fade-out.
  EXPECT_EQ(Frame(), (Steps{"a", "b"}));
  EXPECT_EQ(play.scene.m_nState, GAMESTATE_FADEOUT);
  EXPECT_EQ(g_NextScene, SCENE_GAME);
}

TEST_F(PlayFrameTest, TheListsAreCutToTheirCapNewestFirstAndUnregistered) {
  Start(1);
  CharaData cd = TestChara(1, static_cast<int8_t>(g_Player.m_nFaction));
  for (size_t i = 0; i <= kMaxListEntries; ++i) {
    Character c;
    c.Setup(static_cast<int>(i + 1), &cd, nullptr);
    g_CharaList.push_back(c);
    play.scene.RegisterBody(g_CharaList.back());
  }
  const Character* newest = &g_CharaList.back();
  const BodyList& bodies = play.scene.BodyListAt(g_Player.m_nFaction);
  ASSERT_EQ(bodies.size(), kMaxListEntries + 2);  // with the hero
  play.scene.TrimLists();
  EXPECT_EQ(g_CharaList.size(), kMaxListEntries);
  EXPECT_EQ(g_CharaList.back().m_nId, static_cast<int>(kMaxListEntries));
  EXPECT_EQ(bodies.size(), kMaxListEntries + 1);
  for (const Actor* a : bodies) ASSERT_NE(a, newest);
}


// An attempt on a stage of walkers, a shooter and items, recorded through the play frame, then
// played back from its log: every frame's state is the same, also with a flying hero holding both
// arrows of an axis (the live reader cancels them; the replay must not let left win).
class RecordReplayTest : public PlayFrameTest, public ::testing::WithParamInterface<int> {
 public:
  // Walkers 'w', a shooter 's', items 'i' and a flying hero 'F'.
  static std::map<char, Cell> Templates() {
    std::map<char, Cell> t = DefaultTemplates();
    Cell w;
    w.chara = TestChara(1, 1);
    w.chara.cMoveType = MOVE_GROUND_TURN;
    w.chara.cSpeed = 2;
    t['w'] = w;
    Cell s = w;
    s.chara.cMoveType = MOVE_STAY;
    ActionData& shot = s.chara.action[0];
    shot = ShotPage(SHOTMOVE_STRAIGHT, 3, 0, 1, 0, 1);
    shot.cKey = 0;
    shot.cCount = 1;
    shot.cDuration = 1;
    shot.cInterval = 8;
    t['s'] = s;
    Cell i;
    i.item = NeutralItem(3);  // points only (a zeroed item is a goal with a warp)
    i.item.cScore = 1;
    t['i'] = i;
    Cell f = t['H'];
    f.chara.cFlight = 1;
    t['F'] = f;
    return t;
  }

 protected:
  std::vector<uint64_t> Attempt(bool replay, int frames) {
    std::vector<uint64_t> hashes;
    g_PlayMode = replay ? PLAYMODE_REPLAY : PLAYMODE_USER;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.hero = &g_Player;
    // The card's last frame starts play as every start does (the hero's walk restarts).
    play.scene.m_nState = GAMESTATE_INTRO;
    play.scene.m_nCount = 79;
    play.scene.Update();
    for (int f = 0; f < frames; ++f) {
      if (!replay) {
        // Right, then a jump, then both arrows at once, then left.
        const int phase = f / 30;
        g_Pad.wDir = phase == 0 ? PAD_RIGHT : phase == 2 ? PAD_LEFT | PAD_RIGHT : phase == 3 ? PAD_LEFT : 0;
        g_Pad.wButton = phase == 1 && f % 30 < 10 ? 1 : 0;
        g_Pad.nDirNumber = 5 - !!(g_Pad.wDir & PAD_LEFT) + !!(g_Pad.wDir & PAD_RIGHT);
      } else {
        g_Pad = PadState{};
      }
      play.scene.m_nFps = 60;
      play.scene.Update();
      StateHash s;
      s.Add(play.Hash());
      s.Add(play.scene.m_nState);
      s.Add(play.scene.m_nTime);
      hashes.push_back(s.h);
    }
    return hashes;
  }
};

TEST_P(RecordReplayTest, AReplayRepeatsTheAttemptFrameForFrame) {
  StageSettings s;
  s.hitLevel = GetParam();
  play.Build({"......................", "..i....s.......i......", "......www.............",
              "..X.......i....w......", "######################"},
             s, Templates());
  CellAt(g_StageGrid, g_StageHeader, 1, 1).chara = Templates()['F'].chara;
  g_StageHeader.nTimeLimit = 100;
  const std::vector<uint64_t> recorded = Attempt(false, 120);
  ASSERT_EQ(g_InputLog.m_Words.size(), 120u * g_StageHeader.nSubSteps);
  EXPECT_EQ(g_InputLog.m_Words[70 * g_StageHeader.nSubSteps], uint32_t(PAD_LEFT | PAD_RIGHT));
  const std::vector<uint64_t> replayed = Attempt(true, 120);
  ASSERT_EQ(replayed.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(HitLevels, RecordReplayTest, ::testing::Values(1, 13));

// A busier attempt, recorded then played back, compared after every sub-step: walkers, a shooter,
// a lift with a rider, items, a summoner whose charas the hero's piercing shots kill while the shots
// fly on (their hit lists keep the ids of charas that were erased, and new charas come in their
// place), a flying hero holding both arrows and a key-lock action of the hero's.
class MixedReplayTest : public PlayFrameTest, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr int kSummoned = 13;  // the palette entry the summoner makes
  void TearDown() override {
    CellAt(g_Palette, kSummoned) = saved_;
    PlayFrameTest::TearDown();
  }
  static std::map<char, Cell> Templates() {
    std::map<char, Cell> t = RecordReplayTest::Templates();
    t['r'] = t['w'];
    Cell lift;
    lift.chara = TestChara(1, 2, 1);
    lift.chara.cSolid = 1;
    lift.chara.cMoveType = MOVE_VERT_SHUTTLE_A;
    lift.chara.cSpeed = 1;
    lift.chara.cMoveRange = 2;
    lift.chara.byHP = 255;
    t['L'] = lift;
    Cell c;
    c.chara = TestChara(1, 1);
    c.chara.cMoveType = MOVE_STAY;
    c.chara.byHP = 255;
    c.chara.action[0] = ActionPage(ACTION_SUMMON_CHARA, 0, 1, 1);
    c.chara.action[0].cGraphic = kSummoned;
    c.chara.action[0].cDirection = DIR_FRONT;
    c.chara.action[0].cCount = 1;
    c.chara.action[0].cSpeed = 4;
    t['C'] = c;
    Cell h = t['F'];
    h.chara.byHP = 255;
    h.chara.cFaction = 0;
    for (ActionData& a : h.chara.action) a = ActionData{};
    h.chara.action[0] = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, 0, 1);
    h.chara.action[0].cCharaPierce = 1;
    h.chara.action[0].byDamage = 5;
    h.chara.action[0].cDuration = 1;
    h.chara.action[0].cCount = 1;
    h.chara.action[1] = ActionPage(ACTION_LOCK_MOVE_KEYS, 2, 3);
    t['F'] = h;
    return t;
  }
  // Frame f's pad: right, then both arrows, then a key lock with right held, right again, then left
  // and up; button 1 fires in bursts.
  static void Input(int f) {
    uint16_t dir = 0, buttons = 0;
    if (f < 40 || (f >= 80 && f < 160)) dir = PAD_RIGHT;
    else if (f < 80) dir = PAD_LEFT | PAD_RIGHT;
    else dir = f % 40 < 20 ? PAD_LEFT : PAD_LEFT | PAD_UP;
    if (f % 6 < 2) buttons |= 1;
    if (f == 90 || f == 91) buttons |= 2;
    g_Pad.wDir = dir;
    g_Pad.wButton = buttons;
    g_Pad.nDirNumber = 5 - !!(dir & PAD_LEFT) + !!(dir & PAD_RIGHT) - 3 * !!(dir & PAD_UP);
  }
  struct Seen {
    bool keysLocked = false, riding = false, erasedTarget = false;
    int32_t firstErased = -1;  // a chara id a live shot holds after the chara was erased
    int32_t idsAfter = 0;       // charas made after that
  };
  std::vector<uint64_t> Attempt(bool replay, int frames, Seen& seen) {
    SubStepHashes subSteps;
    g_PlayMode = replay ? PLAYMODE_REPLAY : PLAYMODE_USER;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nState = GAMESTATE_INTRO;
    play.scene.m_nCount = 79;
    play.scene.Update();
    subSteps.Take();
    for (int f = 0; f < frames && play.scene.m_nState == GAMESTATE_PLAY; ++f) {
      if (replay) g_Pad = PadState{};
      else Input(f);
      play.scene.m_nFps = 60;
      play.scene.Update();
      seen.keysLocked |= g_Player.m_bMoveKeysOff != 0;
      for (const Character& c : g_CharaList) seen.riding |= c.m_bRiding && c.m_Chara.cSolid != 1;
      for (const Shot& s : g_Player.m_Shots)
        for (int32_t id : s.m_pHitList.Items()) {
          bool listed = false;
          for (const Character& c : g_CharaList) listed |= c.m_nId == id;
          if (!listed && seen.firstErased < 0) {
            seen.firstErased = id;
            seen.idsAfter = play.scene.m_nCharaId;
          }
        }
    }
    if (seen.firstErased >= 0) seen.erasedTarget = play.scene.m_nCharaId > seen.idsAfter;
    return subSteps.Take();
  }
  Cell saved_;
};

TEST_P(MixedReplayTest, EverySubStepOfTheAttemptComesBackInItsReplay) {
  StageSettings s;
  s.hitLevel = GetParam();
  play.Build({"................................", "..i....s.......i................",
              "................................", ".........r......................",
              ".........L......................", "......www.......s...............",
              ".F..i.........w..C..............", "################################"},
             s, Templates());
  saved_ = CellAt(g_Palette, kSummoned);
  CharaData summoned = TestChara(1, 1);
  summoned.cMoveType = MOVE_GROUND_TURN;
  summoned.cSpeed = 1;
  summoned.byHP = 1;
  CellAt(g_Palette, kSummoned).chara = summoned;
  g_StageHeader.nTimeLimit = kUntimed;
  Seen live, again;
  const std::vector<uint64_t> recorded = Attempt(false, 240, live);
  ASSERT_EQ(recorded.size(), 240u * g_StageHeader.nSubSteps);
  EXPECT_TRUE(live.keysLocked);
  EXPECT_TRUE(live.riding);
  EXPECT_TRUE(live.erasedTarget) << "no shot outlived a target that was replaced";
  const std::vector<uint32_t>& words = g_InputLog.m_Words;
  EXPECT_NE(std::find(words.begin(), words.end(), uint32_t(PAD_LEFT | PAD_RIGHT | (1u << 16))), words.end());
  const std::vector<uint64_t> replayed = Attempt(true, 240, again);
  EXPECT_EQ(FirstDifference(recorded, replayed), "");
}

INSTANTIATE_TEST_SUITE_P(HitLevels, MixedReplayTest, ::testing::Values(1, 13));

// Header values no editor writes: the time limit at INT_MIN, scroll limits at the int32 edge and the
// extreme scroll speed codes; play goes on (the sanitizer builds report any overflow).
TEST_F(PlayFrameTest, AStageOfHostileHeaderValuesPlays) {
  StageSettings s;
  s.scrollMinX = INT_MAX - 5;
  s.scrollMaxX = INT_MIN;
  s.scrollMinY = INT_MIN + 3;
  s.scrollMaxY = INT_MAX;
  s.autoScrollX = 127;
  s.autoScrollY = -128;
  play.Build({"..........", "..H.......", "##########"}, s);
  g_StageHeader.nTimeLimit = INT_MIN;
  play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
  play.scene.m_nState = GAMESTATE_PLAY;
  for (int i = 0; i < 150; ++i) {
    play.scene.m_nFps = 60;
    play.scene.Update();
  }
  EXPECT_EQ(play.scene.m_nTime, 0);
  EXPECT_EQ(g_Player.m_bDead, 1);  // the time ran out at the first second
}

}  // namespace
