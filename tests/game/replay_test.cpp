// The replay's promise: an attempt recorded from scripted input, saved with F1 through the save
// dialog and the stage writer, loaded as the title loads it and played back in replay mode, gives the
// same state of every object after every sub-step.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "base/scene_globals.h"
#include "game/chara_moves.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/play_state.h"
#include "game_fixture.h"
#include "platform/host/headless/headless.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"
#include "sub_step_hashes.h"

namespace {

// Walkers, a moving solid platform, a shooter, a summoner, a switch and items on a floor.
std::map<char, Cell> ReplayTemplates(int8_t heroFlight) {
  std::map<char, Cell> t = DefaultTemplates();
  t['H'].chara.cFlight = heroFlight;
  auto chara = [](int8_t move, int8_t speed) {
    CharaData cd = TestChara(1, 1);
    cd.cGraphic = 2;
    cd.cMoveType = move;
    cd.cSpeed = speed;
    cd.cFacing = 0;
    return cd;
  };
  t['W'].chara = chara(MOVE_GROUND_TURN, 2);
  t['P'].chara = chara(MOVE_HORZ_SHUTTLE_A, 1);
  t['P'].chara.cSolid = 1;
  t['P'].chara.cFlight = 1;
  t['P'].chara.cMoveRange = 3;
  t['S'].chara = chara(MOVE_STAY, 0);
  t['S'].chara.action[0] = ShotPage(SHOTMOVE_AIM_HERO, 3, 0, 1);
  t['S'].chara.action[0].cKey = -1;
  t['S'].chara.action[0].cInterval = 2;
  t['S'].chara.action[0].cDuration = 1;
  t['C'].chara = chara(MOVE_STAY, 0);
  t['C'].chara.action[0] = ActionPage(ACTION_SUMMON_CHARA, -1, 1, 4);
  // Items that only give points or turn a switch on (a zeroed item is a goal with a warp).
  t['i'].item = NeutralItem(3);
  t['i'].item.cScore = 5;
  t['s'].item = NeutralItem(4);
  t['s'].item.cSwitchOp = 1;
  t['s'].item.cSwitchNumber = 2;
  t['2'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['2'].block.cSwitch = 2;
  return t;
}

const std::vector<std::string> kStage = {
    "................................",
    "................................",
    "........S.............C.........",
    "........#.............#.........",
    "..............P.................",
    "................................",
    "..H...i...W.....s....W....i.....",
    "##########.....######222#########",
    "################################",
};

// The hero walking, or flying (the only user of the direction number: both arrows of an axis held
// must cancel in the replay as they do live).
class ReplayTest : public GameTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_Pad = PadState{};
    g_PlayMode = PLAYMODE_NORMAL;
    std::strcpy(g_PlayStagePath, "data\\通常1-1.stgxk411");
    SaveReplayOnKey();  // the keys up
  }
  void TearDown() override {
    plat::headless::SetKey(plat::kVkF1, false);
    g_CharaList.clear();
    g_InputLog = InputLog{};
    g_PrevInputLog = InputLog{};
    g_PlayMode = PLAYMODE_NORMAL;
    g_PlayStagePath[0] = 0;
    GameTest::TearDown();
  }
  // The stage set up and its card shown, as every start and restart of the game does.
  void StartPlay() {
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nFps = 60;
    play.scene.m_nState = GAMESTATE_INTRO;
    play.scene.m_nSubState = 0;
    g_Pad = PadState{};
    for (int i = 0; i < 200 && play.scene.m_nState != GAMESTATE_PLAY; ++i) play.scene.Update();
    ASSERT_EQ(play.scene.m_nState, GAMESTATE_PLAY);
  }
  // The scripted input of frame f: walk right, jumps, a stretch of left, both arrows.
  static void Input(int f) {
    uint16_t dir = 0, buttons = 0;
    if (f < 120 || (f >= 200 && f < 260)) dir |= PAD_RIGHT;
    if (f >= 120 && f < 160) dir |= PAD_LEFT;
    if (f >= 160 && f < 180) dir |= PAD_LEFT | PAD_RIGHT;
    if (f % 37 < 6) buttons |= 1;
    if (f % 23 < 2) buttons |= 2;
    g_Pad.wDir = dir;
    g_Pad.wButton = buttons;
    g_Pad.nDirNumber = 5 - !!(dir & PAD_LEFT) + !!(dir & PAD_RIGHT);
  }
  // The state of the scene after each sub-step of the frames played.
  std::vector<uint64_t> Record(int frames) {
    subSteps.Take();
    for (int f = 0; f < frames && play.scene.m_nState == GAMESTATE_PLAY; ++f) {
      Input(f);
      play.scene.Update();
    }
    return subSteps.Take();
  }
  std::vector<uint64_t> Replay(int frames) {
    subSteps.Take();
    for (int f = 0; f < frames && play.scene.m_nState == GAMESTATE_PLAY; ++f) {
      g_Pad.wDir = 0;
      g_Pad.wButton = 0;
      play.scene.Update();
    }
    return subSteps.Take();
  }
  SubStepHashes subSteps;
};

TEST_P(ReplayTest, AnAttemptSavedWithF1PlaysBackTheSame) {
  StageSettings settings;
  settings.hitLevel = 12;  // two sub-steps a frame
  play.Build(kStage, settings, ReplayTemplates(int8_t(GetParam())));
  // Played as a stage read from its file, as every attempt is.
  ASSERT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                           "data\\通常1-1.stgxk411"),
            1);
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "data\\通常1-1.stgxk411", false), 1);
  StartPlay();
  ASSERT_FALSE(g_CharaList.empty());
  const std::vector<uint64_t> recorded = Record(300);
  ASSERT_EQ(recorded.size(), 300u * g_StageHeader.nSubSteps);
  ASSERT_EQ(g_InputLog.m_Words.size(), recorded.size());

  // F1 and the real writer, the clock jumping meanwhile (m_nFps is set here: the frame count after a
  // stall is held in the built-in replay test, through the scene manager).
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\attempt.rplxk411");
  plat::headless::SetKey(plat::kVkF1, true);
  plat::headless::AdvanceMs(3000);
  play.scene.Update();
  plat::headless::SetKey(plat::kVkF1, false);
  ASSERT_EQ(plat::headless::TakeFileDialogs().size(), 1u);

  // Loaded as the title loads it.
  const StageHeader header = g_StageHeader;
  const CellGrid grid = g_StageGrid;
  const std::vector<uint32_t> words = g_InputLog.m_Words;
  g_InputLog = InputLog{};
  char path[260];
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\attempt.rplxk411");
  ASSERT_EQ(SelectReplayFile(path), 1);
  ASSERT_TRUE(g_StageLoader.Load(StageGlobals(&g_InputLog.m_Words), path, false));
  EXPECT_TRUE(g_StageHeader == header);
  EXPECT_EQ(g_StageGrid.size(), grid.size());
  for (size_t i = 0; i < grid.size() && i < g_StageGrid.size(); ++i) {
    EXPECT_TRUE(g_StageGrid[i].block == grid[i].block) << i;
    EXPECT_TRUE(g_StageGrid[i].chara == grid[i].chara) << i;
  }
  EXPECT_EQ(g_InputLog.m_Words, words);
  g_PlayMode = PLAYMODE_REPLAY;
  StartPlay();
  const std::vector<uint64_t> replayed = Replay(400);
  EXPECT_EQ(FirstDifference(recorded, replayed), "");
  EXPECT_EQ(play.scene.m_nState, GAMESTATE_FADEOUT) << "the end of the log";
  // The second run after the log ran out is the same again.
  StartPlay();
  EXPECT_EQ(FirstDifference(recorded, Replay(400)), "");
}

// Dying and starting again slides the lost attempt into the previous log; F2 saves it, and its replay
// repeats the attempt up to the death.
class ReplayDeathTest : public ReplayTest {};

TEST_F(ReplayDeathTest, F2AfterADeathSavesTheAttemptJustLost) {
  StageSettings settings;
  settings.hitLevel = 12;
  g_Progress.nLives = 3;
  play.Build({"....................", "..H.....W....X......", "####################", "####################"},
             settings, ReplayTemplates(0));
  ASSERT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                           "data\\通常1-1.stgxk411"),
            1);
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "data\\通常1-1.stgxk411", false), 1);
  StartPlay();
  const std::vector<uint64_t> lost = Record(600);
  ASSERT_GT(lost.size(), 80u * g_StageHeader.nSubSteps) << "the walk and the death animation";
  ASSERT_NE(play.scene.m_nState, GAMESTATE_PLAY) << "the hero died and the stage was set up again";
  ASSERT_EQ(play.scene.m_nState, GAMESTATE_INTRO);
  const std::vector<uint32_t> words = g_PrevInputLog.m_Words;
  ASSERT_FALSE(words.empty());
  for (int i = 0; i < 200 && play.scene.m_nState != GAMESTATE_PLAY; ++i) play.scene.Update();
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\lost.rplxk411");
  plat::headless::SetKey(plat::kVkF1 + 1, true);
  play.scene.Update();
  plat::headless::SetKey(plat::kVkF1 + 1, false);
  ASSERT_EQ(plat::headless::TakeFileDialogs().size(), 1u);

  g_InputLog = InputLog{};
  ASSERT_TRUE(g_StageLoader.Load(StageGlobals(&g_InputLog.m_Words), "user_data\\rplx\\lost.rplxk411", false));
  EXPECT_EQ(g_InputLog.m_Words, words);
  g_PlayMode = PLAYMODE_REPLAY;
  StartPlay();
  const std::vector<uint64_t> replayed = Replay(600);
  EXPECT_EQ(FirstDifference(lost, replayed), "");
  EXPECT_EQ(replayed.size(), words.size()) << "a hash for every word";
}

INSTANTIATE_TEST_SUITE_P(Hero, ReplayTest, ::testing::Values(0, 1));

}  // namespace
