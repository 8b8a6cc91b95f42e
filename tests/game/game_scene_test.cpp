// The game scene through the real scene manager: the program's start-up on the generated content,
// a stage made by the harness, frames run by g_SceneManager.Frame().
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/frame_timing.h"
#include "game/objects/player.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"

#include "app/scenes.h"
#include "base/scene_globals.h"
#include "frontend/scene_fixture.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "game_harness.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"

namespace {

// Length of the fade-in and of the fade-out alike, in frames.
constexpr int kFadeFrames = 16;
// Row of g_SurfaceTable that the stage card and the percentage digits are drawn from.
constexpr int kFontSpRow = 29;

// Starts each test on a small untimed stage in user mode, with the game scene chosen but not yet
// made. The first Run() lets the manager create it, so Game() is null until then, and header or
// mode changes that the start must see belong before that call.
class GameSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    Boot();
    // The palette is global and outlives a test, so it is filled only when it is still too short.
    if (g_Palette.size() < kPaletteSize) CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
    BuildStage({"....................",
                "....................",
                "..H.................",
                "####################"},
               StageSettings{});
    g_StageHeader.nTimeLimit = kUntimed;
    g_PlayMode = PLAYMODE_USER;
    g_Progress.nStage = 3;
    g_PrevScene = SCENE_SELECT;
    g_CurrentScene = g_NextScene = SCENE_GAME;
    // Empties what the set-up itself has recorded, so that a test counts only its own close
    // requests and sounds.
    TakeCloseRequests();
    TakeSounds();
  }
  void TearDown() override {
    // Mode and input log are globals that the next test would otherwise inherit, such as the ten
    // words of the replay test.
    g_PlayMode = PLAYMODE_NORMAL;
    g_InputLog = InputLog{};
  }
  static GameScene* Game() { return g_SceneManager.m_lpGame; }
  static SurfaceDesc* FontSp() { return &g_SurfaceTable[kFontSpRow]; }
  // The menu cursor is the 16 x 16 picture at (112, 0) of surface row 26; a hit at exactly this
  // place proves which row is chosen.
  static bool CursorAt(int x, int y) { return Shown(x, y, &g_SurfaceTable[26], 112, 0, 16, 16, true); }
  // Fade-in and card: the scene then plays.
  void ToPlay() {
    // The frame that makes the scene counts as the first of the 16 fade-in frames, and the card
    // takes 80 more, so play begins after 96. A failing ASSERT here leaves only this helper, and
    // the calling test goes on.
    Run(kFadeFrames + 80);
    ASSERT_EQ(Game()->m_nState, GAMESTATE_PLAY);
  }
};

TEST_F(GameSceneTest, TheManagerMakesTheSceneWhichFadesInShowsTheCardAndPlays) {
  Run();
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(g_GameScene, Game());
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEIN);
  Run(kFadeFrames - 2);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEIN);
  Run();  // the 16th fade-in frame ends it
  EXPECT_EQ(Game()->m_nState, GAMESTATE_INTRO);
  Run();
  EXPECT_EQ(Game()->m_nCount, 1);
  EXPECT_TRUE(Shown(210, 224, FontSp(), 192, 128, 112, 32, true));  // its right end lies under the next
  EXPECT_TRUE(Shown(322, 224, FontSp(), 320, 128, 64, 32, true));
  // Digits lie side by side, 32 pixels each from x = 192, so the digit 3 starts at 192 + 96 = 288.
  EXPECT_TRUE(Shown(402, 224, FontSp(), 192 + 3 * 32, 288, 32, 32, true));  // stage 3
  // One card frame has already run, so 78 more bring the count to 79, the last frame of the card.
  // The next one starts play and sets the count back to 0.
  Run(78);
  EXPECT_EQ(Game()->m_nCount, 79);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_INTRO);
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_PLAY);
  EXPECT_EQ(Game()->m_nCount, 0);
  EXPECT_EQ(TakeCloseRequests(), 0);
}


// A state to pause from, with the sub-state that must come back with it.
struct PauseCase {
  int fromState;
  int fromSubState;
};

class GamePauseTest : public GameSceneTest, public ::testing::WithParamInterface<PauseCase> {};

// Space pauses play, a message, the clear screen and game over; the frame of the key draws nothing.
TEST_P(GamePauseTest, SpacePausesAndContinueRestoresStateAndSubState) {
  const PauseCase& p = GetParam();
  ToPlay();
  Game()->m_nState = p.fromState;
  Game()->m_nSubState = p.fromSubState;
  // Puts the clear screen in the middle of its count.
  if (p.fromState == GAMESTATE_CLEAR) Game()->m_nCount = 150;
  TakeSounds();
  plat::headless::SetKey(plat::kVkSpace, true);
  // Space is down for this single frame. The pause saves state and sub-state and starts at its own
  // sub-state 0; the menu is set up and drawn by the next frame, which moves it to 1.
  Run();
  plat::headless::SetKey(plat::kVkSpace, false);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_PAUSE);
  EXPECT_EQ(Game()->m_nSubState, 0);
  EXPECT_EQ(Game()->m_nPauseState, p.fromState);
  EXPECT_EQ(Game()->m_nPauseSubState, p.fromSubState);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  Run();
  EXPECT_EQ(Game()->m_nSubState, 1);
  EXPECT_EQ(g_MenuCursor.nRow, 2);  // user mode: the last of three rows
  EXPECT_TRUE(CursorAt(240, 216 + 2 * 16));
  Keys({'Z'});
  Run();  // continue
  Keys({});
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(Game()->m_nState, p.fromState);
  EXPECT_EQ(Game()->m_nSubState, p.fromSubState);
  // The latch holds back the Z that chose the row, so that it does not act in the game as well. It
  // opens once the buttons are released.
  EXPECT_EQ(Game()->m_bInputLatch, 1);
}

// Two of the cases have sub-state 1, so a return that simply started the state again at 0 would be
// noticed.
INSTANTIATE_TEST_SUITE_P(States, GamePauseTest,
                         ::testing::Values(PauseCase{GAMESTATE_PLAY, 0}, PauseCase{GAMESTATE_MESSAGE, 1},
                                           PauseCase{GAMESTATE_CLEAR, 1}, PauseCase{GAMESTATE_GAMEOVER, 0}));

// The origin is the cursor's place on row 0, and lastRow is both the bottom row and the one chosen
// when the menu opens.
struct MenuCase {
  int mode;
  int testPlay;
  int originX, originY, lastRow;
};

class GamePauseMenuTest : public GameSceneTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(GamePauseMenuTest, TheMenuHasTheRowsAndTheCursorOfItsMode) {
  const MenuCase& p = GetParam();
  g_PlayMode = p.mode;
  g_TestPlay = p.testPlay;
  ToPlay();
  // Entering the pause by hand skips the Space key; sub-state 0 makes the next frame set up the
  // menu as a real pause would.
  Game()->m_nState = GAMESTATE_PAUSE;
  Game()->m_nSubState = 0;
  Run();
  EXPECT_EQ(g_MenuCursor.nRow, p.lastRow);
  EXPECT_TRUE(CursorAt(p.originX, p.originY + 16 * p.lastRow));
  Keys({plat::kVkUp});
  Run();
  Keys({});
  Run();
  EXPECT_EQ(g_MenuCursor.nRow, p.lastRow - 1);
  EXPECT_TRUE(CursorAt(p.originX, p.originY + 16 * (p.lastRow - 1)));
  // TearDown does not reset this global, so the test does it.
  g_TestPlay = 0;
}

// User mode has three rows and the others two. Rows are 16 pixels high, so starting at 216 or at
// 224 puts the middle of either menu at y = 240. Test play moves the cursor left from 240 to 224.
INSTANTIATE_TEST_SUITE_P(Modes, GamePauseMenuTest,
                         ::testing::Values(MenuCase{PLAYMODE_USER, 1, 224, 216, 2}, MenuCase{PLAYMODE_USER, 0, 240, 216, 2},
                                           MenuCase{PLAYMODE_NORMAL, 1, 224, 224, 1},
                                           MenuCase{PLAYMODE_HELL, 0, 240, 224, 1}));

struct CancelCase {
  int mode;
  int expectedSubState;
};

class GamePauseCancelTest : public GameSceneTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancel restarts a paused clear screen's zoom in the worlds and hell stages, and continues it in user mode.
TEST_P(GamePauseCancelTest, CancelReturnsToTheSavedState) {
  const CancelCase& p = GetParam();
  g_PlayMode = p.mode;
  ToPlay();
  Game()->m_nState = GAMESTATE_CLEAR;
  Game()->m_nSubState = 1;
  Game()->m_nCount = 150;
  plat::headless::SetKey(plat::kVkSpace, true);
  // The first frame takes the pause and the second, with Space up again, opens the menu that
  // Cancel is pressed in.
  Run();
  plat::headless::SetKey(plat::kVkSpace, false);
  Run();
  TakeSounds();
  Keys({'X'});
  Run();
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CANCEL});
  EXPECT_EQ(Game()->m_nState, GAMESTATE_CLEAR);
  EXPECT_EQ(Game()->m_nSubState, p.expectedSubState);
  EXPECT_EQ(Game()->m_bInputLatch, 1);
  Keys({});
  Run();
  // The pause must not advance the count: continuing goes from 150 to 151 in this one frame,
  // although three frames passed in between. From sub-state 0 the count begins again and stands at
  // 1.
  EXPECT_EQ(Game()->m_nCount, p.expectedSubState == 0 ? 1 : 151);
}

INSTANTIATE_TEST_SUITE_P(Modes, GamePauseCancelTest,
                         ::testing::Values(CancelCase{PLAYMODE_NORMAL, 0}, CancelCase{PLAYMODE_HELL, 0},
                                           CancelCase{PLAYMODE_USER, 1}));

TEST_F(GameSceneTest, RetryRestoresLivesAndScoreOfTheStageStartAndShowsTheCardAgain) {
  ToPlay();
  // The start values differ from the current ones, so the checks can tell a restored value from
  // one left alone.
  g_Progress.nStartLives = 3;
  g_Progress.nStartScore = 40;
  g_Progress.nLives = 1;
  g_Progress.nScore = 900;
  g_Player.m_dX += 64;
  Game()->m_nState = GAMESTATE_PAUSE;
  Game()->m_nSubState = 0;
  Run();
  // The menu opens on row 2, so one step up reaches the retry row.
  Keys({plat::kVkUp});
  Run();
  Keys({});
  Run();
  ASSERT_EQ(g_MenuCursor.nRow, 1);
  Tap('Z');
  EXPECT_EQ(g_Progress.nLives, 3);
  EXPECT_EQ(g_Progress.nScore, 40);
  // Retry goes straight to the card, without a fade-in.
  EXPECT_EQ(Game()->m_nState, GAMESTATE_INTRO);
  EXPECT_EQ(Game()->m_nCount, 1);  // the card's first frame came with the release
}

TEST_F(GameSceneTest, TitleRowFadesOutToTheTitleWithItsCursorOnTheMode) {
  ToPlay();
  Game()->m_nState = GAMESTATE_PAUSE;
  Game()->m_nSubState = 0;
  Run();
  Keys({plat::kVkUp});
  Run();
  Run();  // the repeat passes one step only
  Keys({});
  Run();
  // The row is set directly, since holding Up for two frames has moved the cursor only one step.
  g_MenuCursor.nRow = 0;
  Keys({'Z'});
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEOUT);
  EXPECT_EQ(g_NextScene, SCENE_TITLE);
  // The cursor is shared between menus and already changes when the fade-out begins. Its row then
  // stands for the play mode and no longer for a pause row.
  EXPECT_EQ(g_MenuCursor.nRow, PLAYMODE_USER);
}

TEST_F(GameSceneTest, GameOverTakesButtonOneHeldAndFadesOutToTheTitleAtSixtyFrames) {
  // Set before the first frame, because the scene takes its frame rate from the header when it
  // starts.
  g_StageHeader.nFrameRate = 90;
  ToPlay();
  EXPECT_EQ(g_TargetFps, 90);
  Game()->m_nState = GAMESTATE_GAMEOVER;
  Keys({'Z'});
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEOUT);
  EXPECT_EQ(g_NextScene, SCENE_TITLE);
  Keys({});
  // The scene changes on the 16th fade-out frame, so after 15 it must still be the game. The
  // change also brings the rate back to 60.
  Run(kFadeFrames - 1);
  EXPECT_EQ(g_CurrentScene, SCENE_GAME);
  Run();
  EXPECT_EQ(g_CurrentScene, SCENE_TITLE);
  EXPECT_EQ(g_PrevScene, SCENE_GAME);
  EXPECT_EQ(g_TargetFps, 60);
  // The old scene object goes one frame after the change, and both pointers to it are cleared
  // together.
  Run();
  EXPECT_EQ(Game(), nullptr);
  EXPECT_EQ(g_GameScene, nullptr);
}

TEST_F(GameSceneTest, TheClearScreenTakesButtonOneOnlyOnceThePercentageShows) {
  ToPlay();
  Game()->m_nPointAll = 8;
  Game()->m_nPointGot = 6;
  Game()->m_nState = GAMESTATE_CLEARBONUS;
  Run();
  // 6 of 8 points give 600 / 8 = 75 percent.
  EXPECT_EQ(g_Progress.nClearPercent, 75);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_CLEAR);
  // Z is held for 199 frames without effect. It is let go for frame 200, the one that shows the
  // number, so the press after that is a new one.
  Keys({'Z'});
  Run(199);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_CLEAR);
  EXPECT_EQ(Game()->m_nCount, 199);
  Keys({});
  Run();
  EXPECT_EQ(Game()->m_nCount, 200);
  // Three digits wide, right-aligned.
  EXPECT_TRUE(Shown(368 + 32, 256, FontSp(), 192 + 7 * 32, 320, 32, 32, true));
  // The places start at x = 368 and are 32 wide. 75 leaves the hundreds place free, so 7 stands at
  // 400 and 5 at 432.
  EXPECT_TRUE(Shown(368 + 64, 256, FontSp(), 192 + 5 * 32, 320, 32, 32, true));
  Keys({'Z'});
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEOUT);
  EXPECT_EQ(g_NextScene, SCENE_SELECT);
}

TEST_F(GameSceneTest, AMessageShowsItsBoxAndAFreshPressClosesItWithTheLatchSet) {
  ToPlay();
  ModalMessage m{};
  std::snprintf(m.text, sizeof m.text, "%s", "HELLO");
  m.nWidth = 100;
  m.nHeight = 40;
  Game()->m_Messages.push_back(m);
  // The message has to be in the queue before the state is entered; sub-state 0 then opens the
  // box, and sub-state 1 waits for the button.
  Game()->m_nState = GAMESTATE_MESSAGE;
  Game()->m_nSubState = 0;
  Run();
  EXPECT_EQ(Game()->m_nSubState, 1);
  // A box of 100 x 40 centred on (320, 240) has its corner at (270, 220). Either the expected
  // picture there or a pixel that differs from the screen corner counts as a visible box.
  EXPECT_TRUE(Shown(270, 220, &g_SurfaceTable[27], 0, 0, 1, 1, false) || BackPixel(270, 220) != BackPixel(0, 0));
  TakeSounds();
  Keys({'Z'});
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_PLAY);
  EXPECT_EQ(Game()->m_bInputLatch, 1);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  // Held through the close: play gets no buttons until all are released.
  Run();
  EXPECT_EQ(g_Pad.wButton, 0);
  EXPECT_EQ(Game()->m_bInputLatch, 1);
  Keys({});
  Run();
  EXPECT_EQ(Game()->m_bInputLatch, 0);
}

TEST_F(GameSceneTest, AnEmptyQueueWithOnlyAPauseFlagLeavesOnAFreshPressToTheClearWhenAGoalWaits) {
  ToPlay();
  // With a goal stage set, closing leads to the clear bonus, where the message test above returns
  // to play.
  Game()->m_nGoalStage = 2;
  Game()->m_nState = GAMESTATE_MESSAGE;
  Game()->m_nSubState = 0;
  // The key is already down when the state begins, so it must be let go and pressed again before
  // it counts.
  Keys({'Z'});
  Run();  // held from before: no fresh press yet
  EXPECT_EQ(Game()->m_nState, GAMESTATE_MESSAGE);
  Keys({});
  Run();
  Keys({'Z'});
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_CLEARBONUS);
}

// A start value, a number of calls, and the time and return value expected after the last of them.
struct TimeCase {
  int32_t start;
  int frames;
  int32_t after;
  int result;  // of the last call
};

class CountDownTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(CountDownTest, TheLimitCountsEverySixtyCalls) {
  const TimeCase& p = GetParam();
  // A bare scene is enough, since the count needs neither the manager nor a stage.
  GameScene scene;
  scene.m_nTime = p.start;
  CountEvery(0, 60);
  int r = 0;
  for (int i = 0; i < p.frames; ++i) r = scene.CountDownTime(-1);
  EXPECT_EQ(scene.m_nTime, p.after);
  EXPECT_EQ(r, p.result);
}

// 59 calls change nothing and the 60th takes one off: from 10, 120 calls leave 8. A start of 5000
// is cut to 600 at the first step. Reaching 0 returns 1, and so does a time that was already 0 or
// below; a negative one is set to 0. The untimed value never runs down.
INSTANTIATE_TEST_SUITE_P(Limits, CountDownTest,
                         ::testing::Values(TimeCase{kUntimed, 600, kUntimed, 0}, TimeCase{1, 59, 1, 0},
                                           TimeCase{1, 60, 0, 1}, TimeCase{10, 120, 8, 0},
                                           TimeCase{5000, 60, 600, 0}, TimeCase{INT_MIN, 60, 0, 1},
                                           TimeCase{0, 60, 0, 1}));

TEST_F(GameSceneTest, ANextStageInTheSameSceneLoadsNoBitmapsAndKeepsTheGame) {
  ToPlay();
  GameScene* scene = Game();
  g_Progress.nLives = 2;
  g_Progress.nScore = 77;
  // The surface pointer is the evidence: if it is the same after the change of stage, the bitmap
  // was not loaded again.
  const void* surface = g_SurfaceTable[kFontSpRow].lpDDS;
  // Naming the game as the next scene makes the fade-out end in the same object at GAMESTATE_INIT,
  // with nothing deleted in between.
  g_NextScene = SCENE_GAME;
  scene->m_nState = GAMESTATE_FADEOUT;
  Run(kFadeFrames);
  EXPECT_EQ(g_PrevScene, SCENE_GAME);
  EXPECT_EQ(scene->m_nState, GAMESTATE_INIT);
  Run();
  EXPECT_EQ(Game(), scene);
  EXPECT_EQ(scene->m_nState, GAMESTATE_FADEIN);
  EXPECT_EQ(static_cast<const void*>(g_SurfaceTable[kFontSpRow].lpDDS), surface);
  EXPECT_EQ(g_Progress.nLives, 2);
  EXPECT_EQ(g_Progress.nScore, 77);
}


TEST_F(GameSceneTest, AStageWhoseBackgroundPicturesAreBothMissingAsksForTheCloseAndGoesOn) {
  g_StageHeader.nBackground = 3;  // neither of its names is in the test's game directory
  // Three frames and still one request: a missing background is reported once, not each frame.
  Run(3);
  EXPECT_EQ(TakeCloseRequests(), 1);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEIN);
}


TEST_F(GameSceneTest, AReplayWhoseLogEndsFadesOutAndPlaysTheStageAgainEndlessly) {
  g_PlayMode = PLAYMODE_REPLAY;
  // One word is used for each frame of play, so the log lasts ten frames and the eleventh finds it
  // empty.
  g_InputLog.m_Words.assign(10, PAD_RIGHT);
  ToPlay();
  GameScene* scene = Game();
  // Two rounds are needed to show that the second start finds the log as the first did.
  for (int loop = 0; loop < 2; ++loop) {
    Run(10);  // the ten words
    ASSERT_EQ(scene->m_nState, GAMESTATE_PLAY) << loop;
    Run();  // the log is used up
    ASSERT_EQ(scene->m_nState, GAMESTATE_FADEOUT) << loop;
    Run(kFadeFrames);
    ASSERT_EQ(g_CurrentScene, SCENE_GAME);
    Run(kFadeFrames + 80);  // the same object starts again: fade-in and card
    ASSERT_EQ(Game(), scene);
    ASSERT_EQ(scene->m_nState, GAMESTATE_PLAY) << loop;
    EXPECT_EQ(g_InputLog.m_Words.size(), 10u);
    // The words are kept and the reading position returns to 0, which is what lets the next round
    // play them again.
    EXPECT_EQ(g_InputLog.m_nCursor, 0);
  }
  EXPECT_EQ(TakeCloseRequests(), 0);
}

}  // namespace
