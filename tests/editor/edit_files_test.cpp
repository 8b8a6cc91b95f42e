// The save-and-load menu and the file commands, with scripted dialogs and real files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "editor_fixture.h"
#include "stage/edit_config.h"
#include "stage/old_stage_writer.h"
#include "stage/stage_file.h"

namespace {

using plat::headless::FileDialogRecord;

// Drives the editor's save-and-load menu with key taps and scripted dialogs, then checks the
// global stage, palette, configuration and current paths against the files on disk. A script must
// be queued before its row is decided, because the decision opens the dialog; with nothing queued
// the dialog counts as cancelled. Dialog records, box texts and sounds pile up until a Take call
// drains them, so each test drains at the points where it wants to count afresh. The editor's
// state lives in globals that carry over between the steps of one test, and many checks rely on
// what an earlier step left behind.
class EditFilesTest : public EditorTest {
 protected:
  // From the main menu: the save-and-load line, then row r decided (the cursor starts on row 7).
  void SaveLoadRow(int r) {
    // Skipped when an earlier row left the editor in this menu, so calls can follow each other
    // without going back to the main menu.
    if (Editor()->m_nMode == EDITMODE_MENU) OpenItem(16);
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_SAVELOAD);
    g_MenuCursor.nRow = r;
    Tap(kVkZ);
  }
  // Serialises the live stage together with the palette and the three name tables, so one
  // comparison covers all of them.
  std::vector<uint8_t> StageBytes() const {
    return SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames,
                              nullptr);
  }
  std::string Read(const std::string& rel) const { return dir_.Read(rel); }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(dir_ / rel); }
  // The saved box is drawn on this frame.
  bool SavedBoxShown() {
    // The log has to exist before the frame runs, or that frame's drawing would be missed.
    BlitLog log;
    Frame();
    return log.DrewText("^ｾｰﾌﾞ@ｼﾏｼﾀ!", 176, 224, 32, 2);
  }
  // Everything a failed load must leave as it was.
  struct Snapshot {
    std::vector<uint8_t> stage;
    CellGrid undo;
    CurrentFiles files;
  };
  Snapshot Take() const { return {StageBytes(), g_UndoGrid, g_CurrentFiles}; }
  void ExpectUnchanged(const Snapshot& s) const {
    EXPECT_EQ(StageBytes(), s.stage);
    EXPECT_TRUE(g_UndoGrid == s.undo);
    // Compares the whole path buffers, not just the text up to the terminator, so a path that was
    // overwritten and then cleared also counts as a change.
    EXPECT_EQ(std::memcmp(&g_CurrentFiles, &s.files, sizeof s.files), 0);
  }
};

// No dialog is scripted here, so every case ends in a cancel and only the request itself is
// examined.
TEST_F(EditFilesTest, EachLineAsksForItsFileInItsFolder) {
  struct Case {
    int row;  // save-and-load row, or -1 for the music line of the main menu
    bool save;
    const char* folder;
    const char* title;
    std::vector<std::string> filters;
    const char* defExt;
  };
  const std::vector<std::string> stage = {"StageFile ( *.stgxk411 )", "*.stgxk411"};
  const std::vector<std::string> palette = {"PaletteFile ( *.pltxk )", "*.pltxk"};
  // Folders are compared byte for byte: the two stage saves pass a trailing backslash, the other
  // requests don't. The stage load filter is wider than the save filter because older formats can
  // be read but only the current one is written.
  const Case cases[] = {
      {1, true, "user_data\\stgx\\", "保存先のファイルの選択", stage, "stgxk411"},
      {2, true, "user_data\\stgx\\", "保存先のファイルの選択", stage, "stgxk411"},
      {3, false, "user_data\\stgx", "読み込むファイルの選択",
       {"StageFile ( *.stgxk*;*.stgx_* )", "*.stgxk*;*.stgx_*"}, "stgxk*;stgx_*"},
      {4, true, "user_data\\pltx", "保存先のファイルの選択", palette, "pltxk"},
      {5, false, "user_data\\pltx", "読み込むファイルの選択", palette, "pltxk"},
      {6, false, "user_data\\pltx", "デフォルトパレットの選択", palette, "pltxk"},
      {-1, false, "midi", "読み込むファイルの選択", {"MidiFile ( *.mid )", "*.mid"}, "mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.row < 0) {
      // The cases before this one leave the editor in the save-and-load menu, so the music case
      // depends on coming after them.
      Tap(kVkX);  // back to the main menu
      OpenItem(11);
      EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
      EXPECT_EQ(g_MenuCursor.nRow, 11);
    } else {
      SaveLoadRow(c.row);
      EXPECT_EQ(Editor()->m_nSubState, 1);  // a cancelled dialog stays in the menu
    }
    // Drained in every pass, so the count of one belongs to this case alone.
    const std::vector<FileDialogRecord> asked = plat::headless::TakeFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    const plat::FileDialogRequest& r = asked[0].request;
    EXPECT_EQ(r.save, c.save);
    EXPECT_EQ(r.owner, g_hWnd);
    EXPECT_EQ(r.initialDirCp932, c.folder);
    EXPECT_EQ(r.titleCp932, c.title);
    EXPECT_EQ(r.filters, c.filters);
    EXPECT_EQ(r.defExtCp932, c.defExt);
    EXPECT_EQ(r.proposedNameCp932, "");
  }
}

TEST_F(EditFilesTest, SaveAsksOnceThenQuickSavesInPlaceWithTheSavedBox) {
  const std::string path = ProgramPath("user_data/stgx/mine.stgxk411");
  plat::headless::ScriptFileDialog(true, path);
  // No stage path is set yet, so even the plain save row has to ask.
  SaveLoadRow(1);
  EXPECT_EQ(plat::headless::TakeFileDialogs().size(), 1u);
  EXPECT_STREQ(g_CurrentFiles.szStagePath, path.c_str());
  EXPECT_EQ(Editor()->m_nSubState, 1);  // a save through the dialog shows no saved box
  EXPECT_FALSE(SavedBoxShown());
  const std::string first = Read("user_data/stgx/mine.stgxk411");
  ASSERT_FALSE(first.empty());
  // The quick save: no dialog, the same file rewritten, the saved box until Decide.
  g_StageHeader.nTimeLimit = 300;
  // The path now names a file of the current format, which is what lets row 1 skip the dialog. The
  // changed time limit makes the rewritten bytes differ from the first save.
  SaveLoadRow(1);
  EXPECT_TRUE(plat::headless::TakeFileDialogs().empty());
  EXPECT_NE(Read("user_data/stgx/mine.stgxk411"), first);
  EXPECT_EQ(Editor()->m_nSubState, 2);
  EXPECT_TRUE(SavedBoxShown());
  Tap(kVkX);  // Cancel does nothing there
  EXPECT_EQ(Editor()->m_nSubState, 2);
  Tap(kVkZ);
  EXPECT_EQ(Editor()->m_nSubState, 1);
  EXPECT_EQ(g_MenuCursor.nRow, 1);
  // Save as always asks, with no name proposed for a file of the current format.
  SaveLoadRow(2);
  const std::vector<FileDialogRecord> asked = plat::headless::TakeFileDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].request.proposedNameCp932, "");
  EXPECT_EQ(Editor()->m_nSubState, 1);
}

TEST_F(EditFilesTest, SaveProposesTheCurrentNameInTheCurrentFormat) {
  struct Case {
    const char* current;
    int row;
    const char* proposed;
  };
  // Row 1 on a .stgxk411 path would save without asking, so the table has no such case. A proposal
  // swaps only the extension: old.stgx_100 becomes old.stgxk411. The rows differ for
  // other.stgxk300, where row 1 proposes other.stgxk411 and row 2 proposes nothing.
  const Case cases[] = {
      {"user_data\\stgx\\old.stgx_100", 1, "user_data\\stgx\\old.stgxk411"},
      {"user_data\\stgx\\old.stgx_100", 2, "user_data\\stgx\\old.stgxk411"},
      {"user_data\\stgx\\other.stgxk300", 1, "user_data\\stgx\\other.stgxk411"},
      {"user_data\\stgx\\other.stgxk300", 2, ""},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " row " + std::to_string(c.row));
    // Set directly, since the dialog only needs the name; no such file has to exist.
    std::snprintf(g_CurrentFiles.szStagePath, sizeof g_CurrentFiles.szStagePath, "%s", c.current);
    SaveLoadRow(c.row);
    const std::vector<FileDialogRecord> asked = plat::headless::TakeFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].request.proposedNameCp932, c.proposed);
    EXPECT_STREQ(g_CurrentFiles.szStagePath, c.current);  // cancelled: nothing changes
  }
}

TEST_F(EditFilesTest, AFailedWriteKeepsTheOldFileAndThePathAndShowsNoSavedBox) {
  const std::string rel = "user_data/stgx/kept.stgxk411";
  const std::string path = ProgramPath(rel);
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(1);
  const std::string old = Read(rel);
  ASSERT_FALSE(old.empty());
  g_StageHeader.nTimeLimit = 123;
  // Two separate points of failure in a save; at both, the old bytes must still be readable under
  // the old name.
  const plat::fault::Name faults[] = {"file.write", "file.rename"};
  for (const plat::fault::Name fault : faults) {
    SCOPED_TRACE(std::string(fault.Text()));
    plat::fault::Arm(fault, 1);
    SaveLoadRow(1);
    // Disarmed before the checks, so a fault that is still armed can't reach the next save.
    plat::fault::Reset();
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], path + " の書き込みに失敗！");
    EXPECT_EQ(Editor()->m_nSubState, 1);
    // A failed save is reported but must not end the editor.
    EXPECT_EQ(TakeCloseRequests(), 0);
    EXPECT_EQ(Read(rel), old);
    EXPECT_STREQ(g_CurrentFiles.szStagePath, path.c_str());
  }
  // Through the dialog to another file: the current path stays the old one.
  plat::fault::Arm("file.write", 1);
  plat::headless::ScriptFileDialog(true, ProgramPath("user_data/stgx/new.stgxk411"));
  SaveLoadRow(2);
  plat::fault::Reset();
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  // The chosen path may become current only after its write has succeeded; otherwise the next
  // quick save would go to a file that was never made.
  EXPECT_STREQ(g_CurrentFiles.szStagePath, path.c_str());
  EXPECT_FALSE(Exists("user_data/stgx/new.stgxk411"));
}

TEST_F(EditFilesTest, AReadOnlyStageIsNotReplaced) {
  // Root ignores the permission bits, so the save would succeed and the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string rel = "user_data/stgx/locked.stgxk411";
  plat::headless::ScriptFileDialog(true, ProgramPath(rel));
  SaveLoadRow(1);
  const std::string old = Read(rel);
  // Only the file is locked, not its folder. POSIX lets a rename replace a read-only file in a
  // writable folder, so the save can't count on the rename to refuse.
  ASSERT_EQ(chmod((dir_ / rel).c_str(), 0444), 0);
  g_StageHeader.nTimeLimit = 222;
  SaveLoadRow(1);
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  EXPECT_EQ(Editor()->m_nSubState, 1);
  EXPECT_EQ(TakeCloseRequests(), 0);
  EXPECT_EQ(Read(rel), old);
  chmod((dir_ / rel).c_str(), 0644);
}

TEST_F(EditFilesTest, LoadBringsTheFileAndItsViewBackAndABadFileChangesNothing) {
  // A saved stage with its hero at (40, 20) on 64 x 32.
  ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid);
  ResizeStageHeight(g_StageHeader, g_StageGrid, 32, &g_UndoGrid);
  const StartCell hero = FindStartCell(g_StageHeader, g_StageGrid);
  // Swapping the two charas moves the hero without ever making a second one or losing the first.
  std::swap(CellAt(g_StageGrid, g_StageHeader, hero.x, hero.y).chara,
            CellAt(g_StageGrid, g_StageHeader, 40, 20).chara);
  g_StageHeader.nTimeLimit = 450;
  const std::string path = ProgramPath("user_data/stgx/saved.stgxk411");
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(2);
  const std::vector<uint8_t> saved = StageBytes();
  // A new stage, then the file back.
  SaveLoadRow(0);
  EXPECT_EQ(Editor()->m_nSubState, 3);
  Tap(plat::kVkUp);
  Tap(kVkZ);
  EXPECT_EQ(g_StageHeader.nWidth, 32);
  EXPECT_EQ(g_CurrentFiles.szStagePath[0], '\0');
  TakeSounds();
  const uint32_t counter = g_EditCounter;
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(3);
  EXPECT_EQ(StageBytes(), saved);
  EXPECT_STREQ(g_CurrentFiles.szStagePath, path.c_str());
  // Undo works cell by cell against the stage, so its grid must take on the loaded size too.
  EXPECT_EQ(g_UndoGrid.size(), g_StageGrid.size());
  EXPECT_NE(g_EditCounter, counter);
  // The view shows 20 x 15 cells and is centred on the hero: 40 - 10 = 30 and 20 - 7 = 13, both
  // within the limits 64 - 20 = 44 and 32 - 15 = 17. The saved cursor at (10, 7) then lies on the
  // hero, since 30 + 10 = 40 and 13 + 7 = 20.
  EXPECT_EQ(Editor()->m_nScrollX, 30);
  EXPECT_EQ(Editor()->m_nScrollY, 13);
  EXPECT_EQ(g_MenuCursor.nSaveCol, 10);
  EXPECT_EQ(g_MenuCursor.nSaveRow, 7);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  Tap(kVkX);  // the main menu's status line
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("^ｻｲｽﾞ@ 64,32  ^ﾀｲﾑ@ 450", 1, 1, 16, 3));
  }
  // Damaged, truncated and missing files: the error sound and nothing changed.
  const std::string whole = Read("user_data/stgx/saved.stgxk411");
  dir_.Write("user_data/stgx/short.stgxk411", whole.substr(0, whole.size() / 2));
  std::string damaged = whole;
  damaged[8] = '\x7f';
  damaged[9] = '\x7f';
  dir_.Write("user_data/stgx/bad.stgxk411", damaged.substr(0, 600));
  // Makes the undo grid differ from the stage, so a failed load that copied one over the other
  // would be noticed.
  g_UndoGrid[3].block.cGraphic = 9;  // the undo grid must survive too
  // Opened before the loop, so that entering the menu falls outside the sounds counted in the
  // first pass.
  OpenItem(16);
  for (const char* rel : {"user_data/stgx/short.stgxk411", "user_data/stgx/bad.stgxk411",
                          "user_data/stgx/missing.stgxk411"}) {
    SCOPED_TRACE(rel);
    const Snapshot before = Take();
    TakeSounds();
    plat::headless::ScriptFileDialog(true, ProgramPath(rel));
    SaveLoadRow(3);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{SOUND_DECIDE, SOUND_ERROR}));
    ExpectUnchanged(before);
    TakeBoxTexts();
    TakeCloseRequests();
  }
}

TEST_F(EditFilesTest, AnOldFormatFileIsConvertedAndKeepsItsNameForTheNextSave) {
  const std::vector<uint8_t> old = WriteOldStage(OldStage(32));
  dir_.Write("user_data/stgx/older.stgx_250", std::string(old.begin(), old.end()));
  const std::string path = ProgramPath("user_data/stgx/older.stgx_250");
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(3);
  EXPECT_EQ(g_StageHeader.nHeight, 21);
  EXPECT_STREQ(g_CurrentFiles.szStagePath, path.c_str());
  TakeBoxTexts();
  SaveLoadRow(1);
  const std::vector<FileDialogRecord> asked = plat::headless::TakeFileDialogs();
  // The load's record was never taken, so it comes first and the save's request is the second.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].request.proposedNameCp932, ProgramPath("user_data/stgx/older.stgxk411"));
}

TEST_F(EditFilesTest, NewStageAsksFirstAndKeepsTheView) {
  ResizeStageWidth(g_StageHeader, g_StageGrid, 128, &g_UndoGrid);
  // Valid for now, as a width of 128 allows scrolling to 108, but far outside the 32 columns of a
  // new stage.
  Editor()->m_nScrollX = 100;
  std::snprintf(g_CurrentFiles.szStagePath, sizeof g_CurrentFiles.szStagePath, "x.stgxk411");
  // "back" and Cancel keep the stage.
  SaveLoadRow(0);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("ｲﾏﾉ^ｽﾃｰｼﾞ@ﾄ^ﾊﾟﾚｯﾄ@ｦﾊｷｼﾏｽ", 160, 200, 16, 3));
    EXPECT_TRUE(log.DrewText(" ｼﾝｷｻｸｾｲ\n ﾓﾄﾞﾙ", 160, 224, 32, 2));
  }
  Tap(kVkZ);  // the cursor starts on " ﾓﾄﾞﾙ"
  EXPECT_EQ(Editor()->m_nSubState, 1);
  EXPECT_EQ(g_MenuCursor.nRow, 0);
  SaveLoadRow(0);
  Tap(kVkX);
  // Still the old width, so neither way out of the question replaced the stage.
  EXPECT_EQ(g_StageHeader.nWidth, 128);
  // Confirmed: a fresh stage, no file; the view keeps its scroll beyond it.
  SaveLoadRow(0);
  Tap(plat::kVkUp);
  Tap(kVkZ);
  EXPECT_EQ(g_StageHeader.nWidth, 32);
  EXPECT_EQ(g_StageHeader.nHeight, 15);
  EXPECT_EQ(g_CurrentFiles.szStagePath[0], '\0');
  EXPECT_EQ(Editor()->m_nScrollX, 100);
  EXPECT_EQ(g_MenuCursor.nRow, 0);
}

TEST_F(EditFilesTest, PalettesAreSavedAndLoadedAndTheDefaultIsRemembered) {
  const std::string path = ProgramPath("user_data/pltx/mine.pltxk");
  // A failed palette write leaves the path.
  plat::fault::Arm("file.write", 1);
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(4);
  plat::fault::Reset();
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  EXPECT_EQ(g_CurrentFiles.szPalettePath[0], '\0');
  std::snprintf(g_BlockNames[3], kNameSize, "stone");
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(4);
  EXPECT_STREQ(g_CurrentFiles.szPalettePath, path.c_str());
  // The length is given because the fourth byte is a zero, which would otherwise end the string
  // after three characters.
  EXPECT_EQ(Read("user_data/pltx/mine.pltxk").substr(0, 4), std::string("411\0", 4));
  // Loading replaces the palette and the names, not the cells.
  g_CurrentFiles.szPalettePath[0] = '\0';
  std::snprintf(g_BlockNames[3], kNameSize, "other");
  CellAt(g_StageGrid, g_StageHeader, 2, 2).block.cGraphic = 11;
  // Three bytes, one short of even the four checked at the start of a good file.
  dir_.Write("user_data/pltx/broken.pltxk", "411");
  plat::headless::ScriptFileDialog(true, ProgramPath("user_data/pltx/broken.pltxk"));
  SaveLoadRow(5);
  EXPECT_EQ(g_CurrentFiles.szPalettePath[0], '\0');
  EXPECT_STREQ(g_BlockNames[3], "other");
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(5);
  EXPECT_STREQ(g_CurrentFiles.szPalettePath, path.c_str());
  EXPECT_STREQ(g_BlockNames[3], "stone");
  EXPECT_EQ(CellAt(g_StageGrid, g_StageHeader, 2, 2).block.cGraphic, 11);
  // The default palette: stored relative and written to the configuration file.
  const EditConfig before = g_EditConfig;
  // A path outside the program's folder has no relative form, so the choice is dropped and the old
  // setting stays.
  plat::headless::ScriptFileDialog(true, "C:\\elsewhere\\x.pltxk");
  SaveLoadRow(6);
  EXPECT_TRUE(g_EditConfig == before);
  // Nothing has drained the boxes since the failed write, so this also requires that the broken
  // palette was refused without one.
  EXPECT_TRUE(TakeBoxTexts().empty());
  plat::headless::ScriptFileDialog(true, path);
  SaveLoadRow(6);
  EXPECT_STREQ(g_EditConfig.szDefaultPalette, ".\\user_data\\pltx\\mine.pltxk");
  const std::string config = Read("user_data/EditConfig.edtxk");
  // Stops the test before substr, which throws if the file is shorter than the offset.
  ASSERT_EQ(config.size(), kEditConfigFileSize);
  EXPECT_EQ(config.substr(4, 27), ".\\user_data\\pltx\\mine.pltxk");
}

TEST_F(EditFilesTest, MusicIsStoredRelativeOrNotAtAll) {
  plat::headless::ScriptFileDialog(true, ProgramPath("midi/Edit.mid"));
  OpenItem(11);
  EXPECT_STREQ(g_StageHeader.szBgmFile, ".\\midi\\Edit.mid");
  plat::headless::ScriptFileDialog(true, "D:\\music\\x.mid");
  OpenItem(11);
  // The file on another drive can't be stored relative, so the music chosen before it stays, and
  // no box is shown.
  EXPECT_STREQ(g_StageHeader.szBgmFile, ".\\midi\\Edit.mid");
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(g_MenuCursor.nRow, 11);
}

}  // namespace
