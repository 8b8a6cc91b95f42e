// Progress of a game: lives, the clear bonus, the stage after a clear in every play mode with real
// stage files in a temporary game directory, and the records written and read back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/scene_globals.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/play_state.h"
#include "game_fixture.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"

namespace {

// Every global these tests touch outlives a test, so the fixture resets them before each one, and
// clears the play path, the logs and armed faults again afterwards.
class ProgressTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_RecordTable = RecordTable{};
    g_CurrentFiles = CurrentFiles{};
    g_Progress = GameProgress{};
    g_PlayMode = PLAYMODE_NORMAL;
    g_TestPlay = 0;
    // These two counts are the ceilings for opening: the tests clear world 4 and hell stage 8 and
    // expect nothing beyond them to open.
    g_Construction.nWorldCount = 4;
    g_Construction.nHellCount = 8;
    play.Build({"H"});
  }
  void TearDown() override {
    g_TestPlay = 0;
    g_PlayMode = PLAYMODE_NORMAL;
    g_PlayStagePath[0] = 0;
    g_InputLog.Clear();
    g_PrevInputLog.Clear();
    plat::fault::Reset();
    GameTest::TearDown();
  }
  // A stage file of the stage in memory at a program path (CP932).
  static void SaveStage(const char* path) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test would go on
    // without its stage file.
    ASSERT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames,
                             nullptr, path),
              1);
  }
  static RecordTable ReadBack() {
    RecordTable t;
    EXPECT_EQ(ReadRecordFile(t), 1);
    return t;
  }
  // Puts words in both logs, so that a later empty log proves it was cleared and was not empty all
  // along.
  void FillLogs() {
    g_InputLog.m_Words = {1, 2};
    g_InputLog.m_nCursor = 2;
    g_PrevInputLog.m_Words = {3};
  }
  static bool RecordFileExists() { return plat::FileExists(kRecordFilePath); }
};

TEST_F(ProgressTest, LivesShowTheSpareOnesAndTestPlayNeverUsesThem) {
  g_Progress.nInitLives = 3;
  // The reset fills the lives from nInitLives, 3 here, and the first attempt already takes one.
  // Three attempts use them up and the fourth call returns 0 without going below zero.
  play.scene.ResetGame();
  EXPECT_EQ(play.scene.UseLife(&g_Progress), 1);
  EXPECT_EQ(g_Progress.nLives, 2);  // the first attempt shows 2
  EXPECT_EQ(play.scene.UseLife(&g_Progress), 1);
  EXPECT_EQ(play.scene.UseLife(&g_Progress), 1);
  EXPECT_EQ(g_Progress.nLives, 0);
  EXPECT_EQ(play.scene.UseLife(&g_Progress), 0);  // a death with none spare: game over
  EXPECT_EQ(g_Progress.nLives, 0);
  g_TestPlay = 1;
  EXPECT_EQ(play.scene.UseLife(&g_Progress), 1);
  EXPECT_EQ(g_Progress.nLives, 0);
}

TEST_F(ProgressTest, ResetGameClearsTheGameAndTheLogsOutsideReplays) {
  struct ResetCase {
    int mode, testPlay;
    bool logsKept;
    int stage;
  };
  // The user case runs in test play and goes back to stage 1, while the other two keep stage 5.
  // Only the replay case keeps the logs, since playback reads its input from them.
  const ResetCase cases[] = {{PLAYMODE_NORMAL, 0, false, 5}, {PLAYMODE_USER, 1, false, 1}, {PLAYMODE_REPLAY, 0, true, 5}};
  for (const ResetCase& c : cases) {
    // The mode times ten plus the test play flag gives one number that names the case in a
    // failure.
    SCOPED_TRACE(c.mode * 10 + c.testPlay);
    g_PlayMode = c.mode;
    g_TestPlay = c.testPlay;
    g_Progress = GameProgress{1, 5, 4, 0, 77, 1234, 0, 0};
    play.scene.m_nPointGot = 3;
    play.scene.m_dwSwitch = 5;
    play.scene.m_ScrollX.m_dPos = 99;
    play.scene.ShowText("x", 0);
    play.scene.ShowText("y", 1);
    FillLogs();
    play.scene.ResetGame();
    EXPECT_EQ(g_Progress.nLives, 4);
    EXPECT_EQ(g_Progress.nScore, 0);
    EXPECT_EQ(g_Progress.nClearPercent, 0);
    EXPECT_EQ(g_Progress.nStage, c.stage);
    EXPECT_EQ(play.scene.m_nPointGot, 0);
    EXPECT_EQ(play.scene.m_dwSwitch, 0u);
    EXPECT_EQ(play.scene.m_ScrollX.m_dPos, 0);
    EXPECT_TRUE(play.scene.m_Messages.empty());
    EXPECT_EQ(play.scene.m_szPopup[0], 0);
    EXPECT_EQ(g_InputLog.m_Words.empty(), !c.logsKept);
    EXPECT_EQ(g_PrevInputLog.m_Words.empty(), !c.logsKept);
  }
}

TEST_F(ProgressTest, TheClearBonusGivesAtMostOneLifeAndCapsAtNinetyNine) {
  struct BonusCase {
    int score, percent, lives;
    int scoreAfter, livesAfter;
    bool popup;
  };
  // A life comes when the score passes into a new hundred: 190 + 70 = 260 does, 190 + 9 = 199 does
  // not, and 90 + 10 = 100 counts as reaching it. Going from 0 to 250 passes two hundreds and
  // still gives one life. At 99 lives the popup shows though the count stays. The last sum is held
  // at 2147483647, which is in the same hundred as 2147483600, so no life is due.
  const BonusCase cases[] = {
      {190, 70, 3, 260, 4, true},   {190, 9, 3, 199, 3, false}, {0, 250, 3, 250, 4, true},  // not two
      {90, 10, 99, 100, 99, true},  {2147483600, 100, 1, 2147483647, 1, false},  // kept within int32
  };
  g_PlayMode = PLAYMODE_HELL;
  g_TestPlay = 1;  // no records here
  for (const BonusCase& c : cases) {
    SCOPED_TRACE(c.score);
    g_Progress.nScore = c.score;
    g_Progress.nClearPercent = c.percent;
    g_Progress.nLives = c.lives;
    // The popup text stays in the scene between cases, so an old "1UP!!" would be taken for a new
    // one if it were not emptied here.
    play.scene.m_szPopup[0] = 0;
    play.scene.AddClearBonus();
    EXPECT_EQ(g_Progress.nScore, c.scoreAfter);
    EXPECT_EQ(g_Progress.nLives, c.livesAfter);
    EXPECT_EQ(std::string(play.scene.m_szPopup), c.popup ? "1UP!!" : "");
  }
}

TEST_F(ProgressTest, TheClearPercentageIsZeroWithoutPointsAndStaysDefined) {
  EXPECT_EQ(ClearPercent(5, 0), 0);
  EXPECT_EQ(ClearPercent(0, 0), 0);
  EXPECT_EQ(ClearPercent(3, 4), 75);
  EXPECT_EQ(ClearPercent(9, 4), 225);  // unlimited items collected again
  // Multiplying this count by 100 does not fit in 32 bits; the result must be held at the largest
  // int and not wrap.
  EXPECT_EQ(ClearPercent(2147483647, 1), 2147483647);
  EXPECT_EQ(ClearPercent(5, -10), -50);
}

TEST_F(ProgressTest, PointsCountCarriedAndFreeItemsAsSignedBytes) {
  // Two free items of 5 and -2 add up to 3. Read as an unsigned byte, -2 would be 254 and the sum
  // 259.
  ItemData d;
  d.cGraphic = 1;
  d.cScore = 5;
  play.AddItem(d, 0, 0);
  d.cScore = -2;
  play.AddItem(d, 0, 0);
  EXPECT_EQ(play.scene.CountPoints(), 3);
  g_CharaList.push_back(Character{});
  // A carried item counts like a free one: 3 + 100 = 103.
  g_CharaList.back().m_CarriedItem.m_Item.cScore = 100;
  g_CharaList.push_back(Character{});  // no item: 0
  EXPECT_EQ(play.scene.CountPoints(), 103);
  g_CharaList.clear();
}

TEST_F(ProgressTest, WorldsGoOnToTheNextStageOrCompleteTheWorld) {
  // Only stage 2 of world 2 has a file. The goal to stage 2 therefore finds its stage, and the
  // later goal to stage 3 finds none, which is what ends a world.
  SaveStage("data\\通常2-2.stgxk411");
  g_Progress.nWorld = 2;
  g_Progress.nStage = 1;
  play.scene.m_nGoalStage = 2;
  FillLogs();
  EXPECT_EQ(play.scene.NextStage(), SCENE_GAME);
  EXPECT_STREQ(g_PlayStagePath, "data\\通常2-2.stgxk");
  EXPECT_EQ(g_Progress.nStage, 2);
  EXPECT_TRUE(g_InputLog.m_Words.empty());
  EXPECT_TRUE(g_PrevInputLog.m_Words.empty());
  EXPECT_FALSE(RecordFileExists());

  // No stage 3: the world is complete and world 3 opens.
  play.scene.m_nGoalStage = 3;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  EXPECT_EQ(g_Progress.nStage, 2);  // set back to the cleared stage
  RecordTable t = ReadBack();
  EXPECT_EQ(t.nWorldCleared[1], 1);
  EXPECT_EQ(t.nWorldsOpen, 3);
  // The table in memory and the one in the file must agree after the write, not just the two
  // fields checked above.
  EXPECT_TRUE(t == g_RecordTable);

  // Opening stops at the composition's count, and an open count above the world stays.
  struct OpenCase {
    int world, open, count, openAfter;
  };
  // The goal is still stage 3, which has no file in any of these worlds, so each case completes
  // its world. World 4 would open a fifth but stops at the count of 4. World 1 would open 2, and
  // the 3 already open stay. World 3 opens 4 even though just 1 was open before.
  for (const OpenCase& c : {OpenCase{4, 4, 4, 4}, OpenCase{1, 3, 4, 3}, OpenCase{3, 1, 4, 4}}) {
    SCOPED_TRACE(c.world);
    g_Progress.nWorld = c.world;
    g_RecordTable.nWorldsOpen = c.open;
    g_Construction.nWorldCount = c.count;
    EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
    EXPECT_EQ(ReadBack().nWorldsOpen, c.openAfter);
    EXPECT_EQ(g_RecordTable.nWorldCleared[c.world - 1], 1);
  }
  TakeBoxTexts();
}

TEST_F(ProgressTest, HellStagesAreMarkedClearedAndOpenTheNext) {
  g_PlayMode = PLAYMODE_HELL;
  struct HellCase {
    int stage, open, openAfter;
  };
  // The open count becomes the larger of the old count and the stage after the cleared one, held
  // at 8. Stage 3 opens 4 but leaves an open 5 alone, stage 8 stays at 8, and stage 2 lifts a
  // count of 1 straight to 3.
  for (const HellCase& c : {HellCase{3, 3, 4}, HellCase{3, 5, 5}, HellCase{8, 8, 8}, HellCase{2, 1, 3}}) {
    SCOPED_TRACE(c.stage);
    g_Progress.nStage = c.stage;
    g_RecordTable.nHellOpen = c.open;
    EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
    const RecordTable t = ReadBack();
    EXPECT_EQ(t.nHellOpen, c.openAfter);
    EXPECT_EQ(t.nHellCleared[c.stage - 1], 1);
  }
}

TEST_F(ProgressTest, AUserSeriesGoesToItsNextStageOrEndsWithItsRecord) {
  g_PlayMode = PLAYMODE_USER;
  SaveStage("user_data\\stgx\\my-4.stgxk411");
  std::strcpy(g_CurrentFiles.szRecordName, "user_data\\stgx\\my-1.stgxk411");
  // The series flag is worked out from the record name, so the name has to be copied in first.
  // NextStage looks for a following stage only if the flag is set.
  SetStageRecordName(g_CurrentFiles);
  ASSERT_EQ(g_CurrentFiles.bSeries, 1);
  g_Progress.nStage = 3;
  g_Progress.nScore = 500;
  play.scene.m_nGoalStage = 4;
  FillLogs();
  EXPECT_EQ(play.scene.NextStage(), SCENE_GAME);
  EXPECT_STREQ(g_PlayStagePath, "user_data\\stgx\\my-4.stgxk");
  EXPECT_TRUE(g_InputLog.m_Words.empty());
  char record[260];
  // Going on within a series must not write the record yet; it is due when the series ends.
  StageRecordPath(g_CurrentFiles, record);
  EXPECT_FALSE(plat::FileExists(record));

  // No stage 5: the series ends with its record.
  play.scene.m_nGoalStage = 5;
  g_Progress.nStage = 4;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  EXPECT_EQ(g_Progress.nStage, 4);
  // The best score is zeroed in a copy, so the 500 read below can only come from the file and not
  // from memory.
  CurrentFiles back = g_CurrentFiles;
  back.nBestScore = 0;
  ASSERT_EQ(ReadStageRecord(back), 1);
  EXPECT_EQ(back.nBestScore, 500);

  // A goal beyond stage 9 ends the series too.
  g_Progress.nScore = 600;
  play.scene.m_nGoalStage = 10;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  ASSERT_EQ(ReadStageRecord(back), 1);
  EXPECT_EQ(back.nBestScore, 600);

  // Not a series; test play; a replay; a mode of no course.
  g_CurrentFiles.bSeries = 0;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  g_TestPlay = 1;
  g_CurrentFiles.bSeries = 1;
  // 900 beats the stored 600, so a record wrongly written during test play would show up in the
  // read below.
  g_Progress.nScore = 900;
  EXPECT_EQ(play.scene.NextStage(), SCENE_EDIT);
  ASSERT_EQ(ReadStageRecord(back), 1);
  EXPECT_EQ(back.nBestScore, 600) << "test play writes nothing";
  g_TestPlay = 0;
  g_PlayMode = PLAYMODE_REPLAY;
  EXPECT_EQ(play.scene.NextStage(), SCENE_GAME);
  g_PlayMode = 7;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  // A user series keeps its best score in a record of its own, and none of the steps above may
  // create the shared record file.
  EXPECT_FALSE(RecordFileExists());
}

TEST_F(ProgressTest, SaveRecordsKeepsTheBestPerModeAndWritesEqualValuesAgain) {
  struct RecordCase {
    int mode, testPlay, score, percent;
    int worldBest, hellBest, stageBest;  // after
  };
  // World 2 and stage 3 are counted from one, so their records are at indexes 1 and 2 in the
  // checks below.
  g_Progress.nWorld = 2;
  g_Progress.nStage = 3;
  std::strcpy(g_CurrentFiles.szRecordName, "user_data\\stgx\\one.stgxk411");
  SetStageRecordName(g_CurrentFiles);
  // The cases run in order on the same tables, and each row lists all three bests as they stand
  // afterwards. A lower value, 50 after 100 or 79 after 80, changes nothing. The high values in
  // test play and replay must leave every best as it was.
  const RecordCase cases[] = {
      {PLAYMODE_NORMAL, 0, 100, 0, 100, 0, 0}, {PLAYMODE_NORMAL, 0, 50, 0, 100, 0, 0},
      {PLAYMODE_HELL, 0, 0, 80, 100, 80, 0},   {PLAYMODE_HELL, 0, 0, 79, 100, 80, 0},
      {PLAYMODE_USER, 0, 300, 0, 100, 80, 300}, {PLAYMODE_USER, 1, 999, 99, 100, 80, 300},
      {PLAYMODE_REPLAY, 0, 999, 99, 100, 80, 300}, {PLAYMODE_NORMAL, 1, 999, 0, 100, 80, 300},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.testPlay << " " << c.score << " " << c.percent);
    g_PlayMode = c.mode;
    g_TestPlay = c.testPlay;
    g_Progress.nScore = c.score;
    g_Progress.nClearPercent = c.percent;
    play.scene.SaveRecords();
    EXPECT_EQ(g_RecordTable.nWorldBest[1], c.worldBest);
    EXPECT_EQ(g_RecordTable.nHellBest[2], c.hellBest);
    EXPECT_EQ(g_CurrentFiles.nBestScore, c.stageBest);
  }
  EXPECT_TRUE(ReadBack() == g_RecordTable);
  // An equal score is written again: a deleted record file comes back.
  g_TestPlay = 0;
  g_PlayMode = PLAYMODE_NORMAL;
  // 100 equals the best already held, so a save that wrote only on improvement would leave the
  // deleted file missing.
  g_Progress.nScore = 100;
  std::remove(plat::HostPath(kRecordFilePath).c_str());
  play.scene.SaveRecords();
  EXPECT_TRUE(RecordFileExists());
}

TEST_F(ProgressTest, AFailedRecordWriteShowsItsBoxOnceAndPlayGoesOn) {
  g_Progress.nWorld = 1;
  g_Progress.nScore = 10;
  // The fault hits the rename step of the file write, so the save fails after the new best is
  // already in memory. The checks below expect one message, no request to close and the best of 10
  // kept for the session.
  plat::fault::Arm("file.rename", -1);
  play.scene.SaveRecords();
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\Record.rec の書き込みに失敗！"});
  EXPECT_EQ(TakeCloseRequests(), 0);
  EXPECT_EQ(g_RecordTable.nWorldBest[0], 10);
}

TEST_F(ProgressTest, RecordIndexesOutsideTheTablesRecordNothing) {
  // With records stored at number - 1, these would reach indexes -1, -2 and 100. Both the world
  // and the hell tables must be left alone, by SaveRecords as well as by NextStage, which still
  // returns to the selection.
  for (int number : {0, -1, 101}) {
    SCOPED_TRACE(number);
    g_PlayMode = PLAYMODE_NORMAL;
    g_Progress.nWorld = number;
    g_Progress.nScore = 5;
    play.scene.SaveRecords();
    EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
    g_PlayMode = PLAYMODE_HELL;
    g_Progress.nStage = number;
    g_Progress.nClearPercent = 5;
    play.scene.SaveRecords();
    EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  }
  EXPECT_TRUE(g_RecordTable == RecordTable{});
  EXPECT_FALSE(RecordFileExists());
}

// A loader whose clock runs past its ten seconds while the worker is held.
std::atomic<bool> s_holdWorker{false};
uint32_t s_now = 0;
// Every reading moves the time on by 4000, so three steps add 12000 milliseconds and pass the
// limit without any real waiting.
uint32_t FastClock() { return s_now += 4000; }
// Spins until the test clears the flag, which keeps the load from finishing before the clock runs
// out.
void HoldWorker() {
  while (s_holdWorker) std::this_thread::yield();
}
// The message functions of the pump are replaced with ones that do nothing, so the wait depends on
// the clock and the worker alone.
bool NoMessage(plat::Msg*) { return false; }
void NoDispatch(const plat::Msg&) {}
void NoQuit(int) {}
void Yield() { std::this_thread::yield(); }

// The next stage has a file here, so the load fails through time and not through absence.
// NextStage must tell the two apart: both return to the selection, but only a missing stage may
// mark the world cleared.
TEST_F(ProgressTest, AnAbandonedLoadIsNotTheEndOfTheWorld) {
  SaveStage("data\\通常1-2.stgxk411");
  StageLoaderPump pump;
  pump.peek = NoMessage;
  pump.dispatch = NoDispatch;
  pump.postQuit = NoQuit;
  pump.serve = plat::ServeMainThreadRequests;
  pump.clock = FastClock;
  pump.idle = Yield;
  pump.workerStarted = HoldWorker;
  SetStageLoaderPump(pump);
  // The flag must be up before NextStage starts the load; otherwise the worker could read the file
  // in time and the load would succeed.
  s_holdWorker = true;
  g_Progress.nWorld = 1;
  g_Progress.nStage = 1;
  play.scene.m_nGoalStage = 2;
  EXPECT_EQ(play.scene.NextStage(), SCENE_SELECT);
  EXPECT_TRUE(g_StageLoader.Abandoned());
  // Release the worker before stopping its thread: while the flag is up it never leaves its loop,
  // and a stop that waits for it would hang.
  s_holdWorker = false;
  g_StageLoader.m_Thread.Stop();
  // The pump is shared by later loads, so the usual one goes back in once the held worker has been
  // stopped.
  SetStageLoaderPump(DefaultStageLoaderPump());
  EXPECT_EQ(g_RecordTable.nWorldCleared[0], 0);
  EXPECT_EQ(g_RecordTable.nWorldsOpen, 1);
  EXPECT_FALSE(RecordFileExists());
  TakeBoxTexts();
  TakeCloseRequests();
}

}  // namespace
