// The select scene in the real program's frames: the lists, the decisions, the user menu and the way back.
#include "frontend/select_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/app_shell.h"
#include "app/scenes.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "frontend/title_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "gfx/dd_device.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "platform/dd/dd.h"
#include "platform/file.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"
#include "scene_fixture.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_model.h"

namespace {

using plat::kVkDown;
using plat::kVkLeft;
using plat::kVkRight;
using plat::kVkUp;

// Drives the select scene through real program frames and checks what the player would see and
// hear, along with the globals the next scene will read. A test first prepares the composition,
// records or files, then calls Open, which boots into a play mode and stops on the first frame
// that takes input. Taps then move the cursor or decide, and the scene answers through
// g_MenuCursor, the played sounds, the back buffer and m_nState, where 1 accepts input and 2 fades
// out. Set-up that shapes the lists has to come before Open.
constexpr int kFadeFrames = 16;

SelectScene* Select() { return g_SceneManager.m_lpSelect; }

class SelectTest : public SceneTest {
 protected:
  SelectTest() { std::filesystem::remove_all(dir / "data"); }  // each test writes the stages it needs

  // Starts the program on the select scene in a play mode, through its fade-in and one frame without keys.
  void Open(int mode, DisplayMode display = kWindowed32) {
    // Both globals must be set before Boot, because the first frame creates the scene object named
    // by g_CurrentScene. The 17 frames that follow are 16 of fade-in and one idle menu frame.
    // Clearing the sounds at the end lets a test compare exact lists.
    g_PlayMode = mode;
    g_CurrentScene = SCENE_SELECT;
    Boot(display);
    Keys({});
    Run(kFadeFrames + 1);
    ASSERT_NE(Select(), nullptr);
    ASSERT_EQ(Select()->m_nState, 1);
    TakeSounds();
  }
  static int Row() { return g_MenuCursor.nRow; }
  static int Top() { return Select()->m_nListTop; }
  // Each step is a separate press and release, two frames long, so n steps give n moves and the
  // key repeat for held directions plays no part.
  void Down(int n) {
    for (int i = 0; i < n; ++i) Tap(kVkDown);
  }
  // The select scene fades out and hands over.
  void ExpectHandOverTo(int scene) {
    // The callers decide with Tap, whose release frame has already run after the decision. The 16
    // frames here come on top of that one, so the scene number must have changed by their end.
    EXPECT_EQ(Select()->m_nState, 2);
    Run(kFadeFrames);
    EXPECT_EQ(g_CurrentScene, scene);
    EXPECT_EQ(g_PrevScene, SCENE_SELECT);
  }
};

TEST_F(SelectTest, WorldListShowsTheOpenWorldsWithTheirBestsAndClearMarks) {
  g_RecordTable.nWorldsOpen = 4;
  const int best[4] = {120, 0, 7, 45};
  // The four bests differ in width so that the "%3d P" padding is tested too: 7 is drawn with two
  // leading blanks and 120 with none.
  std::copy(best, best + 4, g_RecordTable.nWorldBest);
  g_RecordTable.nWorldCleared[1] = 1;
  Open(PLAYMODE_NORMAL);
  EXPECT_TRUE(TextShown(128, 32, "^ﾜｰﾙﾄﾞｾﾚｸﾄ@"));
  EXPECT_TRUE(TextShown(352, 96, "^ﾊｲｽｺｱ@"));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // List entries are 32 pixels apart starting at y = 128, so the fourth one (i = 3) is at y =
    // 224.
    const int y = 128 + 32 * i;
    char text[32];
    std::snprintf(text, sizeof text, "^ﾜｰﾙﾄﾞ@%d", i + 1);
    EXPECT_TRUE(TextShown(64, y, text));
    std::snprintf(text, sizeof text, "%3d P", best[i]);
    EXPECT_TRUE(TextShown(352, y, text));
    // Comparing with i == 1 tests both directions: the mark has to be drawn at y = 160 and has to
    // be missing from the other three rows.
    EXPECT_EQ(TextShown(544, y, "#"), i == 1);
  }
  // The line below the last open world must be empty, which shows that the list ends at
  // nWorldsOpen.
  EXPECT_FALSE(TextShown(64, 128 + 32 * 4, "^ﾜｰﾙﾄﾞ@5"));
  EXPECT_TRUE(CursorShown(32, 128));
  Down(3);
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(TakeSounds(), std::vector<int>(3, SOUND_CURSOR));
  Down(1);  // the list clamps; the cursor sound still plays
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CURSOR});
  EXPECT_TRUE(CursorShown(32, 128 + 32 * 3));
}

TEST_F(SelectTest, HellListOfTwentyFiveScrollsAndJumpsByPages) {
  WriteConstruction({1, 1, 1, 1, 4, 25, 3, 3, 3, 0, 0, 1});  // every hell stage open
  Open(PLAYMODE_HELL);
  EXPECT_TRUE(TextShown(128, 32, "^ｽﾃｰｼﾞｾﾚｸﾄ@"));
  EXPECT_TRUE(TextShown(64, 128 + 32 * 9, "^ｽﾃｰｼﾞ@10"));
  EXPECT_FALSE(TextShown(64, 128 + 32 * 10, "^ｽﾃｰｼﾞ@11"));
  struct Step {
    int key, row, top;
  };
  // Left and right shift the cursor and the list top by nine, each limited to its own range. From
  // row 10 and top 1, right gives 19 and 10. The next gives 28 and 19, cut to 24 (the last of 25
  // rows) and 15 (25 minus the ten visible lines). The third changes nothing. Going left, 24 and
  // 15 become 15 and 6, then 6 and 0, then 0 and 0.
  const Step steps[] = {{kVkRight, 19, 10}, {kVkRight, 24, 15}, {kVkRight, 24, 15},
                        {kVkLeft, 15, 6},   {kVkLeft, 6, 0},    {kVkLeft, 0, 0}};
  Down(10);  // past the tenth row: the list scrolls by one
  EXPECT_EQ(Row(), 10);
  EXPECT_EQ(Top(), 1);
  // With the top at 1 the first visible line belongs to index 1, whose label is one higher, 2.
  EXPECT_TRUE(TextShown(64, 128, "^ｽﾃｰｼﾞ@2"));
  for (const Step& s : steps) {
    Tap(s.key);
    SCOPED_TRACE(testing::Message() << "row " << s.row);
    EXPECT_EQ(Row(), s.row);
    EXPECT_EQ(Top(), s.top);
    // The cursor is drawn relative to the list top: row 19 with top 10 is on the tenth line, y =
    // 128 + 32 * 9 = 416, while row 6 with top 0 is at y = 320.
    EXPECT_TRUE(CursorShown(32, 128 + 32 * (s.row - s.top)));
  }
}

struct ListTopCase {
  int remembered, top;
};
class SelectListTopTest : public SelectTest, public ::testing::WithParamInterface<ListTopCase> {};

TEST_P(SelectListTopTest, TheRememberedRowOpensOnAPageThatShowsIt) {
  WriteConstruction({1, 1, 1, 1, 4, 25, 3, 3, 3, 0, 0, 1});
  // Set ahead of Open because the scene places its cursor from this value by the time it takes
  // input.
  g_SceneRows.m_nStageListRow = GetParam().remembered;
  Open(PLAYMODE_HELL);
  EXPECT_EQ(Row(), GetParam().remembered);
  EXPECT_EQ(Top(), GetParam().top);
  EXPECT_TRUE(CursorShown(32, 128 + 32 * (GetParam().remembered - GetParam().top)));
}

// The top is the remembered row minus nine, but not below zero: 12 opens with top 3 and the cursor
// on the tenth line, while 9 still fits with top 0. Row 24 gives 15, the last possible top for 25
// entries.
INSTANTIATE_TEST_SUITE_P(Rows, SelectListTopTest,
                         ::testing::Values(ListTopCase{0, 0}, ListTopCase{9, 0}, ListTopCase{12, 3},
                                           ListTopCase{24, 15}));

// The stored count goes into both the world and the hell field, and mode picks which of them is
// looked at. The rows value is the list length expected after the range is enforced.
struct OpenCountCase {
  int mode, stored, rows;
};
class SelectOpenCountTest : public SelectTest, public ::testing::WithParamInterface<OpenCountCase> {};

TEST_P(SelectOpenCountTest, OpenCountsOutOfRangeInTheRecordFileGiveOneToAHundredEntries) {
  const OpenCountCase& c = GetParam();
  RecordTable stored;
  stored.nWorldsOpen = stored.nHellOpen = c.stored;
  // The count travels through the record file rather than straight into g_RecordTable, so the
  // range has to hold for values that come in with the start-up load.
  ASSERT_TRUE(WriteDataFile(kRecordFilePath, SerializeRecordTable(stored)));
  Open(c.mode);
  const char* label = c.mode == PLAYMODE_HELL ? "^ｽﾃｰｼﾞ@" : "^ﾜｰﾙﾄﾞ@";
  // Twelve jumps of nine rows cover 108, enough to reach the last row even when the list has 100
  // entries.
  for (int i = 0; i < 12; ++i) Tap(kVkRight);
  EXPECT_EQ(Row(), c.rows - 1);
  // At most ten lines are visible, so the last entry is on line min(rows, 10). With 100 entries
  // label 100 is at y = 416 and 101 must be absent at y = 448; with one entry label 1 is at y =
  // 128 and 2 must be absent at y = 160.
  const int shown = std::min(c.rows, 10);
  char text[32];
  std::snprintf(text, sizeof text, "%s%d", label, c.rows);
  EXPECT_TRUE(TextShown(64, 128 + 32 * (shown - 1), text));
  std::snprintf(text, sizeof text, "%s%d", label, c.rows + 1);
  EXPECT_FALSE(TextShown(64, 128 + 32 * shown, text));
}

INSTANTIATE_TEST_SUITE_P(Counts, SelectOpenCountTest,
                         ::testing::Values(OpenCountCase{PLAYMODE_NORMAL, 0, 1}, OpenCountCase{PLAYMODE_HELL, 500, 100}));

// The path is expected even when no file exists, and it carries no version digits although the
// files on disk end in 410 and 411. The progress triple is world, stage and lives, with -1 as the
// world of a hell stage.
struct StageCase {
  const char* name;
  int mode;
  int row;
  const char* file;  // written into data/ (nullptr: none)
  const char* path;  // g_PlayStagePath
  GameProgress progress;
};
class SelectStageTest : public SelectTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(SelectStageTest, ADecisionLoadsTheNewestBuiltInFileOfTheEntry) {
  const StageCase& c = GetParam();
  // The three life counts differ so that a mix-up shows: worlds start with 5, hell stages with 6,
  // and user stages, which have their own test, with 7.
  WriteConstruction({1, 1, 1, 1, 4, 8, 5, 6, 7});
  g_RecordTable.nWorldsOpen = g_RecordTable.nHellOpen = 4;
  if (c.file) {
    std::filesystem::create_directories(dir / "data");
    // The time limit tells the two versions apart once loaded: 10 is the older file and 11 the
    // newer.
    WriteStage((std::string(c.file) + "410").c_str(), 10);
    WriteStage((std::string(c.file) + "411").c_str(), 11);
  }
  Open(c.mode);
  Down(c.row);
  TakeSounds();
  Tap('Z');
  // Path and progress are compared before the branch on c.file because the scene fills them in
  // even if the load then fails.
  EXPECT_STREQ(g_PlayStagePath, c.path);
  EXPECT_EQ(g_Progress.nWorld, c.progress.nWorld);
  EXPECT_EQ(g_Progress.nStage, c.progress.nStage);
  EXPECT_EQ(g_Progress.nInitLives, c.progress.nInitLives);
  if (!c.file) {
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_ERROR});
    EXPECT_EQ(Select()->m_nState, 1);
    // A failed load must not remember the row: the cursor stands on row 1 or 3 here, yet the
    // stored row is still 0.
    EXPECT_EQ(g_SceneManager.m_nStageListRow, 0);
    // Longer than a complete fade-out, so a hand-over started by mistake would have changed the
    // scene by now.
    Run(kFadeFrames + 2);
    EXPECT_EQ(g_CurrentScene, SCENE_SELECT);
    return;
  }
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_SceneManager.m_nStageListRow, c.row);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 11);  // the newest version
  ExpectHandOverTo(SCENE_GAME);
  Run();  // the game scene has no object yet: nothing runs on its number
  EXPECT_EQ(Select(), nullptr);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 11);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SelectStageTest,
    ::testing::Values(StageCase{"World2", PLAYMODE_NORMAL, 1, "data\\通常2-1.stgxk", "data\\通常2-1.stgxk", {2, 1, 5}},
                      StageCase{"Hell3", PLAYMODE_HELL, 2, "data\\地獄3.stgxk", "data\\地獄3.stgxk", {-1, 3, 6}},
                      StageCase{"NoWorldFile", PLAYMODE_NORMAL, 1, nullptr, "data\\通常2-1.stgxk", {2, 1, 5}},
                      StageCase{"NoHellFile", PLAYMODE_HELL, 3, nullptr, "data\\地獄4.stgxk", {-1, 4, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectTest, StartEndsTestPlayAndSetsTheUpperEntriesOfTheHardwarePalette) {
  g_CurrentScene = -1;  // no scene yet
  Boot(kFullScreen8);
  ASSERT_NE(lpDDPalette, nullptr);
  // These 62 entries (192 to 253) are blacked out first, so finding the g_PalBase colours there
  // afterwards proves that Start wrote them.
  std::vector<plat::pix::PaletteEntry> black(62);
  lpDDPalette->SetEntries(192, 62, black.data());
  g_TestPlay = 1;
  g_PlayMode = PLAYMODE_NORMAL;
  {
    SelectScene scene;
    scene.Start();
    EXPECT_EQ(g_TestPlay, 0);
    std::vector<plat::pix::PaletteEntry> shown(62);
    lpDDPalette->GetEntries(192, 62, shown.data());
    for (int i = 0; i < 62; ++i) {
      EXPECT_EQ(shown[i].r, g_PalBase[192 + i].r) << i;
      EXPECT_EQ(shown[i].g, g_PalBase[192 + i].g) << i;
      EXPECT_EQ(shown[i].b, g_PalBase[192 + i].b) << i;
    }
  }
}

TEST_F(SelectTest, UserMenuDrawsItsThreeRowsAndWraps) {
  Open(PLAYMODE_USER);
  EXPECT_TRUE(TextShown(128, 32, "^ｴﾃﾞｨｯﾄ@"));
  EXPECT_TRUE(TextShown(64, 128, "ｱｿﾌﾞ"));
  EXPECT_TRUE(TextShown(64, 160, "^ｴﾃﾞｨｯﾄ@"));
  EXPECT_TRUE(TextShown(64, 192, "ﾓﾄﾞﾙ"));
  // Unlike the world and stage lists, which stop at their ends, this menu goes round: up from row
  // 0 lands on row 2 and down from there returns to row 0.
  Tap(kVkUp);
  EXPECT_EQ(Row(), 2);
  EXPECT_TRUE(CursorShown(32, 192));
  Tap(kVkDown);
  EXPECT_EQ(Row(), 0);
}

TEST_F(SelectTest, PlayCancelledStaysAndLeavesTheDialogMode) {
  Open(PLAYMODE_USER, kFullScreen8);
  const int cursorCount = DDCursorCount();
  // No answer has been scripted, which the headless host treats as a cancelled dialog.
  Tap('Z');
  const auto dialogs = plat::headless::TakeFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].request.titleCp932, "読み込むファイルの選択");
  EXPECT_EQ(dialogs[0].request.initialDirCp932, "user_data\\stgx\\");
  EXPECT_EQ(dialogs[0].request.filters,
            (std::vector<std::string>{"StageFile ( *.stgxk*;*.rplxk*;*.stgx_*;*.rplx_* )",
                                      "*.stgxk*;*.rplxk*;*.stgx_*;*.rplx_*"}));
  EXPECT_EQ(dialogs[0].request.defExtCp932, "stgxk*;rplxk*;stgx_*;rplx_*");
  EXPECT_EQ(Select()->m_nState, 1);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(DDCursorCount(), cursorCount);
  // The user-stage world number is already set although nothing was chosen, so it is assigned
  // before the dialog's answer counts.
  EXPECT_EQ(g_Progress.nWorld, -2);
}

// The file uses the program's backslash path and the record the host's slashes, because one goes
// to the program's writer and the other to the temporary directory. A name such as my-1 belongs to
// a series and shares the record "my.", while solo has a record of its own.
struct UserFileCase {
  const char* name;
  const char* file;       // program path under the game directory
  const char* record;     // host path of its record file (nullptr: none)
  bool replay;            // written with input words
  const char* recordEnd;  // how the record name ends
  int series, best;
};
class SelectUserFileTest : public SelectTest, public ::testing::WithParamInterface<UserFileCase> {};

TEST_P(SelectUserFileTest, PlayLoadsTheChosenFileWithItsRecord) {
  const UserFileCase& c = GetParam();
  WriteConstruction({1, 1, 1, 1, 4, 8, 5, 6, 7});
  const std::vector<uint32_t> words = {1, 2, 3};
  WriteStage(c.file, 31, c.replay ? &words : nullptr);
  // The length is passed explicitly because the bytes end in zeros, where a plain C string would
  // stop. Read as a little-endian 32-bit number they are 0x3039.
  if (c.record) dir.Write(c.record, std::string("\x39\x30\x00\x00", 4));  // 12345
  g_InputLog.m_Words = {9};
  // A leftover score: a stage without a record file must bring it to 0 rather than keep it.
  g_CurrentFiles.nBestScore = 55;
  Open(PLAYMODE_USER);
  plat::headless::ScriptFileDialog(true, c.file);
  Tap('Z');
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_StageHeader.nTimeLimit, 31);
  EXPECT_EQ(g_InputLog.m_Words, std::vector<uint32_t>{9});  // a replay chosen here is played as a stage
  EXPECT_EQ(std::string(g_PlayStagePath), std::string(".\\") + c.file);
  const std::string record = g_CurrentFiles.szRecordName;
  // Just the tail of the record name is compared, so the directory in front of it is left open.
  EXPECT_EQ(record.substr(record.size() - std::strlen(c.recordEnd)), c.recordEnd) << record;
  EXPECT_EQ(g_CurrentFiles.bSeries, c.series);
  EXPECT_EQ(g_CurrentFiles.nBestScore, c.best);
  EXPECT_EQ(g_Progress.nWorld, -2);
  EXPECT_EQ(g_Progress.nStage, 1);
  EXPECT_EQ(g_Progress.nInitLives, 7);
  EXPECT_EQ(g_SceneManager.m_nUserMenuRow, 0);
  ExpectHandOverTo(SCENE_GAME);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SelectUserFileTest,
    ::testing::Values(
        UserFileCase{"SeriesWithRecord", "user_data\\stgx\\my-1.stgxk411", "user_data/stgx/my.erc", false, "\\my.", 1,
                     12345},
        UserFileCase{"NoRecordFile", "user_data\\stgx\\solo.stgxk411", nullptr, false, "\\solo.", 0, 0},
        UserFileCase{"ReplayAsStage", "user_data\\rplx\\run.rplxk411", nullptr, true, "\\run.", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectTest, AUserFileThatDoesNotLoadGivesTheErrorSoundAndStays) {
  // The length 6 keeps the zero byte and the two bytes after it in the file.
  dir.Write("user_data/stgx/bad.stgxk411", std::string("411\0\7\7", 6));
  WriteStage("user_data\\stgx\\kept.stgxk411", 77);
  Open(PLAYMODE_USER);
  // Loaded after Open so that the globals hold a known stage. A failed load has to leave its time
  // limit of 77 alone.
  ASSERT_EQ(ReadStageFile(StageGlobals(nullptr), "user_data\\stgx\\kept.stgxk411", false), 1);
  plat::headless::ScriptFileDialog(true, "user_data\\stgx\\bad.stgxk411");
  Tap('Z');
  EXPECT_EQ(TakeSounds(), (std::vector<int>{SOUND_DECIDE, SOUND_ERROR}));
  EXPECT_EQ(Select()->m_nState, 1);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 77);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  Run(kFadeFrames + 2);
  EXPECT_EQ(TakeCloseRequests(), 0);
  EXPECT_EQ(g_CurrentScene, SCENE_SELECT);
  // The next choice works as before.
  plat::headless::ScriptFileDialog(true, "user_data\\stgx\\kept.stgxk411");
  Tap('Z');
  EXPECT_EQ(Select()->m_nState, 2);
}

// A file on another drive: the message, the scene stays, and the pointer's count comes back where it
// was (the box inside the dialog mode left it one lower: the next full-screen dialog had no pointer).
TEST_F(SelectTest, AUserFileOnAnotherDriveIsRefusedAndThePointerComesBack) {
  Open(PLAYMODE_USER, kFullScreen8);
  const int cursorCount = DDCursorCount();
  // Both rounds compare with the count taken before the first, so a loss of one per message box
  // could not go unnoticed.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    plat::headless::ScriptFileDialog(true, "D:\\a.stgxk411");
    Tap('Z');
    const std::vector<plat::headless::BoxRecord> boxes = plat::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOtherDriveText);
    EXPECT_EQ(Select()->m_nState, 1);
    EXPECT_EQ(DDCursorCount(), cursorCount);
  }
}

TEST_F(SelectTest, EditMakesAFreshStageAndHandsOverToTheEditor) {
  ASSERT_FALSE(std::filesystem::exists(dir / "user_data/EditConfig.edtxk"));
  Open(PLAYMODE_USER);
  // A width the fresh stage does not have, so the 32 found later must come from the decision. The
  // grid then holds 32 * 15 = 480 cells.
  g_StageHeader.nWidth = 64;
  Tap(kVkDown);
  TakeSounds();
  Tap('Z');
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_StageHeader.nWidth, 32);
  EXPECT_EQ(g_StageHeader.nHeight, 15);
  EXPECT_EQ(g_StageGrid.size(), 32u * 15u);
  EXPECT_TRUE(std::filesystem::exists(dir / "user_data/EditConfig.edtxk"));
  EXPECT_EQ(g_SceneManager.m_nUserMenuRow, 1);
  ExpectHandOverTo(SCENE_EDIT);
}

// The flags are worlds, hell and user. The title row expected is the number of offered modes ahead
// of the one being left: hell is row 1 when worlds are offered and row 0 when they are not.
struct BackCase {
  const char* name;
  int flags[3];
  int mode;
  int row;   // where the cursor stands when the key comes
  int key;   // 'X' cancel, or 'Z' on the back row
  int titleRow;
};
class SelectBackTest : public SelectTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(SelectBackTest, GoesBackToTheTitleWithItsCursorOnTheModeLeft) {
  const BackCase& c = GetParam();
  WriteModes(c.flags[0], c.flags[1], c.flags[2]);
  // Five open entries make row 4, used by one hell case, reachable.
  g_RecordTable.nWorldsOpen = g_RecordTable.nHellOpen = 5;
  Open(c.mode);
  Down(c.row);
  TakeSounds();
  Tap(c.key);
  EXPECT_EQ(TakeSounds(), std::vector<int>{c.key == 'X' ? SOUND_CANCEL : SOUND_DECIDE});
  ExpectHandOverTo(SCENE_TITLE);
  // Covers the title's whole fade-in and the menu frame that places its cursor, without which nRow
  // would not yet mean anything.
  Run(kFadeFrames + 2);
  ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
  EXPECT_EQ(g_SceneManager.m_lpTitle->m_nState, 1);
  EXPECT_EQ(g_MenuCursor.nRow, c.titleRow);
}

INSTANTIATE_TEST_SUITE_P(Ways, SelectBackTest,
                         ::testing::Values(BackCase{"WorldsCancel", {1, 1, 1}, PLAYMODE_NORMAL, 2, 'X', 0},
                                           BackCase{"HellCancel", {0, 1, 1}, PLAYMODE_HELL, 4, 'X', 0},
                                           BackCase{"HellCancelAllModes", {1, 1, 1}, PLAYMODE_HELL, 0, 'X', 1},
                                           BackCase{"UserCancelOnPlay", {0, 1, 1}, PLAYMODE_USER, 0, 'X', 1},
                                           BackCase{"UserCancelOnEdit", {1, 0, 1}, PLAYMODE_USER, 1, 'X', 1},
                                           BackCase{"UserCancelOnBack", {1, 1, 1}, PLAYMODE_USER, 2, 'X', 2},
                                           BackCase{"UserBackRow", {0, 0, 1}, PLAYMODE_USER, 2, 'Z', 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
