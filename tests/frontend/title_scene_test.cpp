// The title scene in the real program's frames: its menu by composition, timing, decisions and failures.
#include "frontend/title_scene.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/app_shell.h"
#include "app/scenes.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "frontend/select_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "gfx/dd_device.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "platform/file.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"
#include "platform/music.h"
#include "scene_fixture.h"
#include "stage/edit_data.h"
#include "stage/stage_file.h"
#include "stage/stage_model.h"

namespace {

using plat::kVkDown;
using plat::kVkLeft;
using plat::kVkRight;
using plat::kVkUp;

// Runs the title scene in real frames, from its fade-in to the hand-over, the replay dialog or the
// program's end. m_nState tells where it stands: 0 fades in and ignores keys, 1 is the menu, 2
// fades out and -1 is finished. Offered modes come first in the menu with replay and quit behind
// them, so tests look an item's row up in m_nItems instead of assuming it. The composition and the
// last play mode must be set before ToMenu, because they decide the rows and where the cursor
// starts.
constexpr int kFadeFrames = 16;

// Read again on each use, because the scene manager clears the pointer when the scene is
// destroyed.
TitleScene* Title() { return g_SceneManager.m_lpTitle; }
SurfaceDesc* Sheet(int row) { return &g_SurfaceTable[row]; }

class TitleTest : public SceneTest {
 protected:
  // Boots and runs the fade-in, then one menu frame without keys: the cursor is placed.
  void ToMenu() {
    Boot();
    Keys({});
    Run(kFadeFrames + 1);
    ASSERT_NE(Title(), nullptr);
    ASSERT_EQ(Title()->m_nState, 1);
    TakeSounds();
  }
  int Row() const { return g_MenuCursor.nRow; }
  // Moves the cursor onto the row of an item.
  void OnItem(int item) {
    // Rows shift when modes are missing: with just the user mode offered the items are 2, 3, 4 and
    // replay is on row 1. Five taps go round the longest menu, so an absent item ends in a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 5 && Title()->m_nItems[Row()] != item; ++i) Tap(kVkDown);
    ASSERT_EQ(Title()->m_nItems[Row()], item);
    TakeSounds();
  }
};

// The flags are worlds, hell and user; items lists the expected item number of each row from the
// top.
struct MenuCase {
  int flags[3];
  std::vector<int> items;
};

class TitleMenuTest : public TitleTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TitleMenuTest, RowsFollowTheCompositionAndTheCursorWraps) {
  const MenuCase& c = GetParam();
  WriteModes(c.flags[0], c.flags[1], c.flags[2]);
  ToMenu();
  const int count = static_cast<int>(c.items.size());
  ASSERT_EQ(Title()->m_nItemCount, count);
  EXPECT_EQ(std::vector<int>(Title()->m_nItems, Title()->m_nItems + count), c.items);
  // The title picture, the logo, each offered mode's row and then the replay-and-quit block.
  EXPECT_TRUE(Shown(0, 0, Sheet(28), 0, 0, 640, 16, false));
  EXPECT_TRUE(Shown(0, 16, Sheet(29), 0, 0, 640, 64, true, Sheet(28)));
  // The source row follows the item and the target row follows the position. With flags {0, 0, 1},
  // row 0 shows item 2, taken from y = 128 + 64 = 192 and drawn at y = 320.
  for (int i = 0; i < count - 2; ++i)
    EXPECT_TRUE(Shown(240, 320 + 32 * i, Sheet(29), 0, 128 + 32 * c.items[i], 160, 32, true, Sheet(28))) << i;
  // Replay and quit are next to each other in the sheet from y = 224 and are checked as one
  // picture 64 pixels high. In a three-row menu it starts at y = 352, and with no modes at all it
  // starts at y = 320.
  EXPECT_TRUE(Shown(240, 320 + 32 * (count - 2), Sheet(29), 0, 224, 160, 64, true, Sheet(28)));
  EXPECT_TRUE(Shown(208, 320, Sheet(26), 0, 0, 32, 32, true, Sheet(28)));

  Tap(kVkUp);  // row 0 wraps to quit
  EXPECT_EQ(Row(), count - 1);
  EXPECT_EQ(g_MenuCursor.nY, 320 + 32 * (count - 1));
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CURSOR});
  EXPECT_TRUE(Shown(208, 320 + 32 * (count - 1), Sheet(26), 0, 0, 32, 32, true, Sheet(28)));
  Tap(kVkDown);  // quit wraps to row 0
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(g_MenuCursor.nY, 320);
  Tap(kVkLeft);
  Tap(kVkRight);
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(g_MenuCursor.nX, 208);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CURSOR});  // the down only
}

INSTANTIATE_TEST_SUITE_P(Compositions, TitleMenuTest,
                         ::testing::Values(MenuCase{{1, 1, 1}, {0, 1, 2, 3, 4}}, MenuCase{{0, 0, 1}, {2, 3, 4}},
                                           MenuCase{{1, 0, 0}, {0, 3, 4}}, MenuCase{{0, 0, 0}, {3, 4}}));

TEST_F(TitleTest, FadesInTakingNoInputThenFadesOutAndHandsOver) {
  Boot();
  // Copied before the first frame, so that any later growth of the log comes from the scene
  // itself.
  const std::vector<std::string> music = plat::headless::MusicLog();
  Keys({});
  Run();
  EXPECT_EQ(Title()->m_nState, 0);
  ASSERT_GT(plat::headless::MusicLog().size(), music.size());  // the title tune
  // rfind with position 0 tests whether the entry begins with "play".
  EXPECT_EQ(plat::headless::MusicLog().back().rfind("play", 0), 0u) << plat::headless::MusicLog().back();
  // Keys pressed during the fade-in do nothing.
  Tap(kVkDown);
  Tap('Z');
  // One frame and two taps of two frames make five so far. These ten bring the count to 15, the
  // last frame on which the fade-in may still be running.
  Run(kFadeFrames - 6);
  EXPECT_EQ(Title()->m_nState, 0);
  Run();  // the 16th fade-in frame ends it
  EXPECT_EQ(Title()->m_nState, 1);
  EXPECT_TRUE(TakeSounds().empty());
  Run();
  EXPECT_EQ(Row(), 0);

  Keys({'Z'});
  Run();
  EXPECT_EQ(Title()->m_nState, 2);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_NextScene, SCENE_SELECT);
  // A marker in a field the menu is not using, to show that the hand-over clears the whole cursor
  // and not just its position.
  g_MenuCursor.nSaveRow = 9;
  Keys({});
  // The decision frame does not count towards the fade-out: 15 frames later the title is still
  // current, and the 16th changes the scene number.
  Run(kFadeFrames - 1);
  EXPECT_EQ(g_CurrentScene, SCENE_TITLE);
  Run();
  EXPECT_EQ(g_CurrentScene, SCENE_SELECT);
  EXPECT_EQ(g_PrevScene, SCENE_TITLE);
  EXPECT_EQ(Title()->m_nState, -1);
  const PALETTEENTRY& c16 = g_PalBase[16];
  // Packs palette entry 16 as 0xRRGGBB, the layout BackPixel is compared in. The probes are two
  // opposite corners and a point in the menu area, where a leftover picture would show.
  const uint32_t fill = uint32_t(c16.r) << 16 | uint32_t(c16.g) << 8 | c16.b;
  EXPECT_EQ(BackPixel(0, 0), fill);
  EXPECT_EQ(BackPixel(320, 330), fill);
  EXPECT_EQ(BackPixel(639, 479), fill);
  EXPECT_EQ(g_MenuCursor.nSaveRow, 0);  // the cursor cleared, saved fields too
  EXPECT_EQ(g_MenuCursor.nY, 0);
  // The scene number changed at the end of the previous frame, but the objects are exchanged at
  // the start of this one.
  Run();
  EXPECT_EQ(Title(), nullptr);
  ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);  // made, started and one fade-in step run
  EXPECT_EQ(g_SceneManager.m_lpSelect->m_nState, 0);
  EXPECT_EQ(g_FadeInAngle[1], 6.0);
}

// A direction held from one frame and button 1 pressed j frames later: the decision waits for a frame
// on which the key repeat lets no direction pass, and a press spent on a blocked frame stays spent.
struct HeldCase {
  // j is how many frames the direction is held alone. Counting from 0, button 1 joins on frame j,
  // so j = 0 presses both together.
  int j;
  bool decides;
};
class TitleHeldDirectionTest : public TitleTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(TitleHeldDirectionTest, DecidesOnlyWhereTheRepeatLetsNothingPass) {
  ToMenu();
  const HeldCase& c = GetParam();
  Keys({kVkLeft});
  Run(c.j);
  Keys({kVkLeft, 'Z'});
  Run();
  EXPECT_EQ(Title()->m_nState, c.decides ? 2 : 1);
  const std::vector<int> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SOUND_DECIDE), c.decides ? 1 : 0);
  if (c.decides) return;
  // Long enough to include many frames on which no direction passes, so a held button that still
  // counted would have decided by now.
  Run(40);  // Z still held: no second chance without a new press
  EXPECT_EQ(Title()->m_nState, 1);
  Keys({});
  Run();
  Keys({'Z'});
  Run();
  EXPECT_EQ(Title()->m_nState, 2);
}

// The held direction passes on frame 0, again on frame 24 and then on frame 32. A press on one of
// those is blocked, while 5 and 25 fall between them and decide.
INSTANTIATE_TEST_SUITE_P(Frames, TitleHeldDirectionTest,
                         ::testing::Values(HeldCase{0, false}, HeldCase{5, true}, HeldCase{24, false},
                                           HeldCase{25, true}, HeldCase{32, false}),
                         [](const auto& info) { return "j" + std::to_string(info.param.j); });

TEST_F(TitleTest, ReplayRowLoadsTheReplayAndStartsTheGameInReplayMode) {
  const std::vector<uint32_t> words = {0x10000u, 2u, 0x30008u};
  ToMenu();
  WriteStage("user_data\\rplx\\good.rplxk411", 123, &words);
  // These values are set after the menu is up and differ from what a replay needs. The decision
  // must take the 5 lives from here, put world 0 and stage 1 in place of 7 and 9, and clear both
  // remembered rows.
  g_Construction.nLives[0] = 5;
  g_Progress.nWorld = 7;
  g_Progress.nStage = 9;
  g_SceneRows = SceneRows{4, 6};
  OnItem(TitleScene::ITEM_REPLAY);
  // The answer has to be waiting before the key is pressed, because the dialog opens and returns
  // within the frame of the decision.
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\good.rplxk411");
  Tap('Z');
  const auto dialogs = plat::headless::TakeFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].request.titleCp932, "読み込むファイルの選択");
  EXPECT_EQ(dialogs[0].request.initialDirCp932, "user_data\\rplx");
  EXPECT_EQ(dialogs[0].request.filters,
            (std::vector<std::string>{"ReplayFile ( *.rplxk*;*.rplx_* )", "*.rplxk*;*.rplx_*"}));
  EXPECT_EQ(dialogs[0].request.owner, g_hWnd);
  EXPECT_EQ(g_PlayMode, PLAYMODE_REPLAY);
  EXPECT_EQ(g_InputLog.m_Words, words);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 123);
  EXPECT_EQ(g_Progress.nWorld, 0);
  EXPECT_EQ(g_Progress.nStage, 1);
  EXPECT_EQ(g_Progress.nInitLives, 5);
  EXPECT_EQ(g_SceneRows.m_nStageListRow, 0);
  EXPECT_EQ(g_SceneRows.m_nUserMenuRow, 0);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  Run(kFadeFrames);
  EXPECT_EQ(g_CurrentScene, SCENE_GAME);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(TitleTest, AReplayThatIsNotChosenOrDoesNotLoadLeavesTheTitleAsItWas) {
  ToMenu();
  WriteStage("user_data\\rplx\\notail.rplxk411", 55, nullptr);  // a stage: no input words
  // The eight bytes are the seven characters written in the literal and its closing zero.
  dir.Write("user_data/rplx/damaged.rplxk411", std::string("411\0\1\2\3", 8));
  WriteStage("user_data\\stgx\\kept.stgxk411", 77, nullptr);
  // Puts a known stage and, on the next line, a known input log in place. Neither the stage
  // without input words (55) nor the damaged file may replace them.
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "user_data\\stgx\\kept.stgxk411", false), 1);
  g_InputLog.m_Words = {9};
  OnItem(TitleScene::ITEM_REPLAY);
  const int cursorCount = DDCursorCount();
  // The null entry scripts no answer, so the dialog counts as cancelled. The second file is a
  // readable stage but has no input words, so it cannot be taken as a replay.
  const char* answers[] = {nullptr, "user_data\\rplx\\notail.rplxk411", "user_data\\rplx\\damaged.rplxk411"};
  for (const char* answer : answers) {
    SCOPED_TRACE(answer ? answer : "cancelled");
    if (answer) plat::headless::ScriptFileDialog(true, answer);
    Tap('Z');
    EXPECT_EQ(plat::headless::TakeFileDialogs().size(), 1u);
    EXPECT_EQ(Title()->m_nState, 1);
    // No error sound follows a failed replay here, unlike a user stage that fails to load in the
    // select scene.
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
    EXPECT_EQ(g_StageHeader.nTimeLimit, 77);
    EXPECT_EQ(g_InputLog.m_Words, std::vector<uint32_t>{9});
    EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
    EXPECT_EQ(DDCursorCount(), cursorCount);
  }
  Run(kFadeFrames + 5);
  EXPECT_EQ(g_CurrentScene, SCENE_TITLE);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(TitleTest, QuitAsksOnceForTheCloseAndTheProgramShutsDown) {
  ToMenu();
  OnItem(TitleScene::ITEM_QUIT);
  Tap('Z');
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  Drain();
  EXPECT_EQ(closes, 1);
  // closes is a running total, so it must still be 1 after more frames: the title stays in its
  // menu state but must not ask again.
  Run(3);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Title()->m_nState, 1);
  // The close request has been held back until now, which is why the title could be examined while
  // the program was still running.
  CloseProgram();
  EXPECT_EQ(g_hWndLive, nullptr);
  EXPECT_EQ(Title(), nullptr);  // the shutdown destroyed the scenes
}

struct CursorCase {
  const char* name;
  int flags[3];
  int playMode;
  int row;
};
class TitleCursorTest : public TitleTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(TitleCursorTest, StartsOnTheRowOfTheModePlayedLast) {
  const CursorCase& c = GetParam();
  WriteModes(c.flags[0], c.flags[1], c.flags[2]);
  // Set before ToMenu, because the cursor is placed on the first menu frame. Without hell, replay
  // moves up from row 3 to row 2.
  g_PlayMode = c.playMode;
  ToMenu();
  EXPECT_EQ(Row(), c.row);
  EXPECT_EQ(g_MenuCursor.nY, 320 + 32 * c.row);
}

INSTANTIATE_TEST_SUITE_P(Modes, TitleCursorTest,
                         ::testing::Values(CursorCase{"HellRow", {1, 1, 1}, PLAYMODE_HELL, 1},
                                           CursorCase{"ReplayRow", {1, 1, 1}, PLAYMODE_REPLAY, 3},
                                           CursorCase{"ReplayRowWithoutHell", {1, 0, 1}, PLAYMODE_REPLAY, 2},
                                           CursorCase{"WorldsNotOffered", {0, 1, 1}, PLAYMODE_NORMAL, 0},
                                           CursorCase{"NoModeOffered", {0, 0, 0}, PLAYMODE_NORMAL, 0},
                                           CursorCase{"ModeGoneKeepsItsNumber", {1, 0, 0}, PLAYMODE_USER, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, AMissingTitlePictureShowsTheLoadBoxAndClosesTheProgram) {
  std::remove((dir / "bmp/Title.bmp").c_str());
  // WinMain is called directly instead of through Boot, so the display settings are written here.
  // They match kWindowed32.
  dir.Write("System.ini", "Direct3D=0\r\nWindow=1\r\nBpp=32\r\nVsync=0\r\nFifth=0\r\nFPS=0\r\nSwitch=0\r\n");
  // Returns once the program has ended, so the checks below see the state after the shutdown.
  WinMain();
  const auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Title.bmp"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(g_SceneManager.m_lpTitle, nullptr);
  EXPECT_EQ(g_hWndLive, nullptr);
  EXPECT_NE(dir.Read("Report.txt").find("App : ver 411"), std::string::npos);
}

}  // namespace
