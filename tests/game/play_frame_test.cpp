// The play frame: the order of its steps and sub-steps, what a dead hero still runs, the time limit,
// the recording rule and the list caps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "base/scene_globals.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/play_state.h"
#include "game_fixture.h"

namespace {

class PlayFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_Pad = PadState{};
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

}  // namespace
