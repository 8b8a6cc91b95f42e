// Input logs: recording and playback of pad words, the slide into the previous log, F1 and F2
// saving replays through the save dialog and the stage writer, and the choice of a replay file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "frontend/scene_fixture.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "game_fixture.h"
#include "gfx/dd_device.h"
#include "gfx/dd_present.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/host/headless/headless.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"

namespace {

PadState PadWith(uint16_t dir, uint16_t buttons) {
  PadState p{};
  p.wDir = dir;
  p.wButton = buttons;
  return p;
}

// The two logs, the play mode, the stage path and the key states are globals that outlive a test,
// so they are set on the way in, and the keys, faults, logs and path are reset again on the way
// out.
class InputLogTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_InputLog.Clear();
    g_PrevInputLog.Clear();
    g_PlayMode = PLAYMODE_NORMAL;
    // The proposed replay names come from this path: directory and extension are dropped, leaving
    // 通常1-1, and a number and the replay extension are added.
    std::strcpy(g_PlayStagePath, "data\\通常1-1.stgxk411");
    play.scene.m_nFps = 60;
    ReleaseKeys();
    SaveReplayOnKey();  // the keys' previous state: up
    plat::headless::ClearAudioLog();
  }
  void TearDown() override {
    ReleaseKeys();
    plat::fault::Reset();
    g_InputLog.Clear();
    g_PrevInputLog.Clear();
    g_PlayStagePath[0] = 0;
    GameTest::TearDown();
  }
  static void ReleaseKeys() {
    plat::headless::SetKey(plat::kVkF1, false);
    plat::headless::SetKey(plat::kVkF1 + 1, false);
  }
  // One frame with the key down, then one with it up: a press.
  static int Press(int vk) {
    plat::headless::SetKey(vk, true);
    const int r = SaveReplayOnKey();
    plat::headless::SetKey(vk, false);
    // Without this frame the function would still remember the key as down and take the next Press
    // for a held key. The result returned is that of the frame with the key down.
    SaveReplayOnKey();
    return r;
  }
  SoundCapture sounds;
};

TEST_F(InputLogTest, RecordStoresOneWordPerCallOnlyAboveFiveFramesASecond) {
  InputLog log;
  // Exactly 5 is still too slow; 6, set below, is the lowest rate that records. A refused call
  // leaves the cursor alone as well as the words.
  play.scene.m_nFps = 5;
  log.Record(PadWith(PAD_LEFT, 1));
  EXPECT_TRUE(log.m_Words.empty());
  EXPECT_EQ(log.m_nCursor, 0);
  play.scene.m_nFps = 6;
  log.Record(PadWith(PAD_LEFT | PAD_UP, 1 | 8));
  log.Record(PadWith(PAD_DOWN, 0));
  // A word holds the buttons in its high 16 bits and the direction in its low 16: left and up make
  // 5, buttons 1 and 8 make 9, hence 0x00090005. Down without buttons is plain 8.
  EXPECT_EQ(log.m_Words, (std::vector<uint32_t>{(9u << 16) | 5u, 8u}));
  EXPECT_EQ(log.m_nCursor, 2);
  // Recording at a rewound cursor cuts the rest off.
  log.m_nCursor = 1;
  log.Record(PadWith(PAD_RIGHT, 2));
  // Word 0 lies before the cursor and stays; the 8 at index 1 gives way to 0x00020002.
  EXPECT_EQ(log.m_Words, (std::vector<uint32_t>{(9u << 16) | 5u, (2u << 16) | 2u}));
}

TEST_F(InputLogTest, PlayPutsTheWordsIntoThePadUntilTheEnd) {
  InputLog log;
  // The second word fills all 16 button bits, which shows that the high half comes out unsigned
  // and does not spill into the direction.
  log.m_Words = {(3u << 16) | 2u, 0xFFFF0001u};
  PadState pad = PadWith(0, 0);
  pad.nDirNumber = 7;
  EXPECT_EQ(log.Play(&pad), 0);
  EXPECT_EQ(pad.wDir, 2);
  EXPECT_EQ(pad.wButton, 3);
  EXPECT_EQ(pad.nDirNumber, 7);  // the play frame works the number out again
  EXPECT_EQ(log.Play(&pad), 0);
  EXPECT_EQ(pad.wDir, 1);
  EXPECT_EQ(pad.wButton, 0xFFFF);
  // At the end of the log Play returns 1 and touches neither pad nor cursor, so the pad keeps the
  // last direction, 1, and the cursor stays at 2. An empty log is at its end from the first call.
  EXPECT_EQ(log.Play(&pad), 1);
  EXPECT_EQ(pad.wDir, 1);
  EXPECT_EQ(log.m_nCursor, 2);
  EXPECT_EQ(InputLog().Play(&pad), 1);
}

TEST_F(InputLogTest, TheSlideCopiesUnlessMemoryIsShortThenEmptiesTheTarget) {
  InputLog cur, prev;
  cur.m_Words = {1, 2, 3};
  cur.m_nCursor = 3;
  prev.m_Words = {9};
  prev.m_nCursor = 1;
  prev = cur;
  EXPECT_EQ(prev.m_Words, cur.m_Words);
  EXPECT_EQ(prev.m_nCursor, 3);
  prev = prev;  // itself: unchanged
  EXPECT_EQ(prev.m_Words.size(), 3u);
  EXPECT_TRUE(TakeBoxTexts().empty());

  // Growth by 3 words needs 12 bytes; 11 free is too little, shrinking needs nothing.
  cur.m_Words = {1, 2, 3, 4, 5, 6};
  // The target is emptied in both rounds; the log setting decides only whether the message box
  // appears.
  for (bool logOn : {true, false}) {
    SCOPED_TRACE(logOn);
    SetLogFile(logOn ? 1 : 0, "debug.txt");
    plat::fault::ArmValue("mem.avail", 11);
    prev.m_Words = {7, 7, 7};
    prev.m_nCursor = 3;
    prev = cur;
    // On a shortage the target's old words 7, 7, 7 go too, so the previous log is then empty and
    // not stale.
    EXPECT_TRUE(prev.m_Words.empty());
    EXPECT_EQ(prev.m_nCursor, 0);
    const std::vector<std::string> boxes = TakeBoxTexts();
    if (logOn) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "メモリ不足により、リプレイのスライドに失敗！\nGetRemainMemory() = 11 nNeed = 12");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    plat::fault::ArmValue("mem.avail", 12);
    prev.m_Words = {7, 7, 7};
    prev = cur;
    EXPECT_EQ(prev.m_Words, cur.m_Words);
  }
  // prev holds six words from the last round, so taking over one word is a shrink and succeeds
  // with 0 bytes reported free.
  plat::fault::ArmValue("mem.avail", 0);
  InputLog shorter;
  shorter.m_Words = {4};
  prev = shorter;
  EXPECT_EQ(prev.m_Words, shorter.m_Words);
}

TEST_F(InputLogTest, F1AndF2WithAnEmptyLogPlayTheErrorSoundOnly) {
  for (int vk : {int(plat::kVkF1), plat::kVkF1 + 1}) {
    EXPECT_EQ(Press(vk), 0);
    EXPECT_EQ(PlayedGroups(), std::vector<int>{SOUND_ERROR});
    plat::headless::ClearAudioLog();
  }
  EXPECT_TRUE(plat::headless::TakeFileDialogs().empty());
}

TEST_F(InputLogTest, F1OffersTheSaveDialogWithAFreeNameAndWritesTheReplay) {
  g_InputLog.m_Words = {1, 2, (5u << 16) | 8u};
  g_InputLog.m_nCursor = 1;  // the whole log is written, whatever the cursor
  g_PrevInputLog.m_Words = {4};
  // Scripts the answer to the next dialog as a cancel. The press still counts as handled and
  // returns 1, but no file appears.
  plat::headless::ScriptFileDialog(false);
  EXPECT_EQ(Press(plat::kVkF1), 1);
  EXPECT_EQ(PlayedGroups(), std::vector<int>{SOUND_DECIDE});
  std::vector<plat::headless::FileDialogRecord> d = plat::headless::TakeFileDialogs();
  ASSERT_EQ(d.size(), 1u);
  const plat::FileDialogRequest& r = d[0].request;
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.owner, plat::MainWindow());
  EXPECT_EQ(r.initialDirCp932, "user_data\\rplx\\");
  EXPECT_EQ(r.titleCp932, "保存先のファイルの選択");
  EXPECT_EQ(r.filters, (std::vector<std::string>{"ReplayFile ( *.rplxk411 )", "*.rplxk411"}));
  EXPECT_EQ(r.defExtCp932, "rplxk411");
  EXPECT_EQ(r.proposedNameCp932, "通常1-1_00.rplxk411");
  EXPECT_FALSE(plat::FileExists("user_data\\rplx\\通常1-1_00.rplxk411"));  // cancelled

  // Chosen: the stage and the current log; the next proposal is the next free name.
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\通常1-1_00.rplxk411");
  EXPECT_EQ(Press(plat::kVkF1), 1);
  plat::headless::TakeFileDialogs();
  plat::headless::ScriptFileDialog(false);
  Press(plat::kVkF1);
  d = plat::headless::TakeFileDialogs();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].request.proposedNameCp932, "通常1-1_01.rplxk411");

  std::vector<uint32_t> words;
  // The read below fills the stage globals, g_StageHeader among them, and puts the input log into
  // words, so the header is copied first for the comparison.
  const StageHeader saved = g_StageHeader;
  ASSERT_EQ(ReadStageFile(StageGlobals(&words), "user_data\\rplx\\通常1-1_00.rplxk411", false), 1);
  EXPECT_EQ(words, (std::vector<uint32_t>{1, 2, (5u << 16) | 8u}));
  EXPECT_TRUE(g_StageHeader == saved);

  // F2: the previous log.
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\prev.rplxk411");
  EXPECT_EQ(Press(plat::kVkF1 + 1), 1);
  ASSERT_EQ(ReadStageFile(StageGlobals(&words), "user_data\\rplx\\prev.rplxk411", false), 1);
  EXPECT_EQ(words, std::vector<uint32_t>{4});
}

TEST_F(InputLogTest, TheProposalTakesTheFirstFreeOfEightyOneNamesElseTheLast) {
  g_InputLog.m_Words = {1};
  // Cancels the dialog, so asking for a name does not create the file and cannot change the next
  // proposal. The marker text tells a missing dialog from an empty proposal.
  auto proposal = [] {
    plat::headless::ScriptFileDialog(false);
    Press(plat::kVkF1);
    std::vector<plat::headless::FileDialogRecord> d = plat::headless::TakeFileDialogs();
    return d.size() == 1 ? d[0].request.proposedNameCp932 : std::string("(no dialog)");
  };
  // i outer, j inner: with _00.._08 taken the next is _10.
  auto take = [](int i, int j) {
    const std::filesystem::path host =
        plat::HostPath(("user_data\\rplx\\通常1-1_" + std::to_string(i) + std::to_string(j) + ".rplxk411").c_str());
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "x";
  };
  // Both digits run from 0 to 8, which makes 9 x 9 = 81 names; _09 is not one of them.
  for (int j = 0; j < 9; ++j) take(0, j);
  EXPECT_EQ(proposal(), "通常1-1_10.rplxk411");
  for (int i = 1; i < 9; ++i)
    for (int j = 0; j < 9; ++j)
      take(i, j);
  EXPECT_EQ(proposal(), "通常1-1_88.rplxk411");
  g_PlayStagePath[0] = 0;
  EXPECT_EQ(proposal(), "");
  // A name that cannot take the suffix within 260 bytes: nothing proposed, the dialog still opens.
  std::string longPath(255, 'a');
  // 255 letters and 9 bytes of extension make 264, cut to 259 to leave room for the terminator in
  // 260. The letters with _00.rplxk411, 12 bytes, would need 267.
  std::strcpy(g_PlayStagePath, (longPath + ".stgxk411").substr(0, 259).c_str());
  EXPECT_EQ(proposal(), "");
}

TEST_F(InputLogTest, TheKeysActOnTheirPressAndNotInReplayMode) {
  g_InputLog.m_Words = {1};
  plat::headless::SetKey(plat::kVkF1, true);
  int handled = 0;
  // The key stays down for 30 frames, but only the first is a change from up to down, so one
  // dialog opens instead of one per frame.
  for (int frame = 0; frame < 30; ++frame) handled += SaveReplayOnKey();  // cancelled dialogs
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(plat::headless::TakeFileDialogs().size(), 1u);
  plat::headless::SetKey(plat::kVkF1, false);
  SaveReplayOnKey();

  g_InputLog.m_Words.clear();
  plat::headless::ClearAudioLog();
  plat::headless::SetKey(plat::kVkF1, true);
  for (int frame = 0; frame < 30; ++frame) SaveReplayOnKey();
  EXPECT_EQ(PlayedGroups(), std::vector<int>{SOUND_ERROR});
  plat::headless::SetKey(plat::kVkF1, false);
  SaveReplayOnKey();

  g_InputLog.m_Words = {1};
  g_PlayMode = PLAYMODE_REPLAY;
  plat::headless::ClearAudioLog();
  EXPECT_EQ(Press(plat::kVkF1), 0);
  EXPECT_EQ(Press(plat::kVkF1 + 1), 0);
  EXPECT_TRUE(plat::headless::TakeFileDialogs().empty());
  EXPECT_TRUE(PlayedGroups().empty());
}

TEST_F(InputLogTest, AFailedReplayWriteShowsItsBoxAndKeepsTheOldFile) {
  g_InputLog.m_Words = {1, 2};
  dir_.Write("user_data/rplx/old.rplxk411", "old");
  // Makes the write fail. The press still returns 1, the box names the file, the old content
  // survives and the game is not asked to close.
  plat::fault::Arm("file.write");
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\old.rplxk411");
  EXPECT_EQ(Press(plat::kVkF1), 1);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"user_data\\rplx\\old.rplxk411 の書き込みに失敗！"});
  EXPECT_EQ(dir_.Read("user_data/rplx/old.rplxk411"), "old");
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(InputLogTest, AReplayWithADamagedTailIsRefusedAndChangesNothing) {
  g_InputLog.m_Words = {1, 2, 3};
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\r.rplxk411");
  Press(plat::kVkF1);
  std::string bytes = dir_.Read("user_data/rplx/r.rplxk411");
  // Guards the cut below: with fewer than 2 bytes, size() - 2 would wrap round and substr would
  // return the whole string.
  ASSERT_GT(bytes.size(), 4u);
  dir_.Write("user_data/rplx/cut.rplxk411", bytes.substr(0, bytes.size() - 2));
  // The 42 marks the target: a refused read must neither clear it nor leave part of the damaged
  // log in it.
  std::vector<uint32_t> words = {42};
  EXPECT_EQ(ReadStageFile(StageGlobals(&words), "user_data\\rplx\\cut.rplxk411", false), 0);
  EXPECT_EQ(words, std::vector<uint32_t>{42});
  TakeBoxTexts();
}

TEST_F(InputLogTest, SelectReplayFileGivesARelativePathOrRefusesWithTheMessage) {
  char path[260] = "unchanged";
  plat::headless::ScriptFileDialog(false);
  EXPECT_EQ(SelectReplayFile(path), 0);
  EXPECT_STREQ(path, "unchanged");
  std::vector<plat::headless::FileDialogRecord> d = plat::headless::TakeFileDialogs();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0].request.save);
  EXPECT_EQ(d[0].request.initialDirCp932, "user_data\\rplx");
  EXPECT_EQ(d[0].request.titleCp932, "読み込むファイルの選択");
  EXPECT_EQ(d[0].request.filters,
            (std::vector<std::string>{"ReplayFile ( *.rplxk*;*.rplx_* )", "*.rplxk*;*.rplx_*"}));
  EXPECT_EQ(d[0].request.defExtCp932, "rplxk*;rplx_*");

  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\a.rplxk411");
  EXPECT_EQ(SelectReplayFile(path), 1);
  EXPECT_STREQ(path, ".\\user_data\\rplx\\a.rplxk411");
  // A file on another drive has no path relative to the current one, so it is refused with a
  // message and the buffer stays as it was.
  plat::headless::ScriptFileDialog(true, "D:\\a.rplxk411");
  std::strcpy(path, "unchanged");
  EXPECT_EQ(SelectReplayFile(path), 0);
  EXPECT_STREQ(path, "unchanged");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{kOtherDriveText});
}

// A refused replay file in each display mode: the message and 0, with the pointer as the mode keeps
// it outside dialogs (hidden full screen, shown in a window) and its count where it was, so that the
// next dialog shows it again.
class SelectReplayModeTest : public SceneTest, public ::testing::WithParamInterface<DisplayMode> {};

TEST_P(SelectReplayModeTest, ARefusedFileLeavesThePointerAsTheModeKeepsIt) {
  Boot(GetParam());
  // A negative count means a hidden pointer, as with ShowCursor on Windows.
  const int before = DDCursorCount();
  EXPECT_EQ(before < 0, GetParam().window == 0) << "hidden full screen only";
  // The second round would show a count that drifts by one with each refused file.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    plat::headless::ScriptFileDialog(true, "D:\\a.rplxk411");
    char path[260] = "unchanged";
    EXPECT_EQ(SelectReplayFile(path), 0);
    EXPECT_STREQ(path, "unchanged");
    const std::vector<plat::headless::BoxRecord> boxes = plat::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kOtherDriveText);
    EXPECT_EQ(DDCursorCount(), before);
  }
  // Entering dialog mode raises the count to at least 0 in each of the modes; leaving it must
  // bring back exactly the count from before.
  ASSERT_EQ(DDSetDialogMode(1), 1);
  EXPECT_GE(DDCursorCount(), 0) << "a dialog shows the pointer";
  DDSetDialogMode(0);
  EXPECT_EQ(DDCursorCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, SelectReplayModeTest,
                         ::testing::Values(kWindowed32, kFullScreen8, DisplayMode{1, 0, 32}),
                         [](const ::testing::TestParamInfo<DisplayMode>& i) {
                           return std::string(i.param.d3d ? "Direct3D" : "DirectDraw") +
                                  (i.param.window ? "Windowed" : "FullScreen") + std::to_string(i.param.bpp);
                         });

}  // namespace
