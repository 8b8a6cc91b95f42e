// The main menu and the setting modes, driven through the pad.
#include <cmath>
#include <functional>
#include <limits>

#include "editor_fixture.h"
#include "stage/stage_file.h"

namespace {

// Second line of the setting boxes, shared so that the expected texts differ just in title and
// value.
constexpr const char* kHowTo = "(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)";

// Joins the three lines of a usual box. The hit level box is spelled out in the table instead,
// since it can carry a fourth line.
std::string BoxText(const char* title, const char* last) { return std::string(title) + "\n" + kHowTo + "\n" + last; }

TEST_F(EditorTest, MenuShowsItsLinesAndTheStatusAndEntersAModeByItsRow) {
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText(" ^ﾌﾞﾛｯｸ@ﾉﾊｲﾁ\n ^ｷｬﾗ@ﾉﾊｲﾁ\n ^ｱｲﾃﾑ@ﾉﾊｲﾁ\n ^ﾀｲﾑ@ﾉﾍﾝｺｳ", 400, 48, 16, 3));
    // The stage has no path yet, so the status ends in the ---- file part.
    EXPECT_TRUE(log.DrewText("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ -  ^ﾌｧｲﾙ@ ----", 1, 1, 16, 3));
    // The cursor picture on row 0.
    bool cursor = false;
    // One frame may blit surface 26 more than once, so a single match at the menu's first row is
    // enough.
    for (const BlitRecord& b : log.From(26)) cursor |= b.dx == 400 && b.dy == 48 && b.sx == 112 && b.sy == 0;
    EXPECT_TRUE(cursor);
  }
  // Cancel does nothing in the menu; down moves the cursor and sounds.
  Tap(kVkX);
  Tap(plat::kVkDown);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(g_MenuCursor.nRow, 1);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CURSOR});
  // The cursor goes from row 1 to 0 and then to 17, the last of 18 rows.
  Taps(plat::kVkUp, 2);  // wraps to the last row
  EXPECT_EQ(g_MenuCursor.nRow, 17);
  TakeSounds();
  g_StageHeader.nTimeLimit = 300;
  g_CurrentFiles.szStagePath[0] = 'a';
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ 300", 1, 1, 16, 3));
    // The shorter text above would also fit a status that goes on, so the absence of the file part
    // is checked separately.
    EXPECT_FALSE(log.DrewText("^ｻｲｽﾞ@ 32,15  ^ﾀｲﾑ@ 300  ^ﾌｧｲﾙ@ ----", 1, 1, 16, 3));
  }
  OpenItem(3);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_TIME);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
}

TEST_F(EditorTest, LayerLinesResetTheToolsAndReturnOnCancelToTheirOwnItem) {
  EditScene* e = Editor();
  // These fields start at values other than the defaults, so the checks after OpenItem prove a
  // reset and not an untouched field.
  e->m_nUndoLayer = 2;
  e->m_nPanel = 1;
  e->m_nTool = EDITTOOL_FILL;
  e->m_nPage = 3;
  g_EditWork.nCursorMode = 3;
  // The menu and the map share nCol and nRow. The map's cell waits in nSaveCol and nSaveRow while
  // the menu is open, is loaded on entering a layer, and must still be there after Cancel.
  g_MenuCursor.nSaveCol = 5;
  g_MenuCursor.nSaveRow = 6;
  OpenItem(1);
  EXPECT_EQ(e->m_nMode, EDITMODE_CHARA);
  EXPECT_EQ(e->m_nUndoLayer, 0);
  EXPECT_EQ(e->m_nPanel, 0);
  EXPECT_EQ(e->m_nTool, EDITTOOL_PEN);
  EXPECT_EQ(e->m_nPage, 0);
  EXPECT_EQ(g_EditWork.nCursorMode, 0);
  EXPECT_EQ(g_MenuCursor.nCol, 5);  // the map cursor comes back
  EXPECT_EQ(g_MenuCursor.nRow, 6);
  TakeSounds();
  Tap(kVkX);
  EXPECT_EQ(e->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(g_MenuCursor.nRow, 1);
  EXPECT_EQ(g_MenuCursor.nSaveCol, 5);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CANCEL});
}

// One value setting: the header before, the keys, the value after and the box's last lines.
struct ValueCase {
  const char* name;
  // Menu row that opens the setting, and also the row the cursor must return to.
  int item;
  std::function<void(StageHeader&)> set;
  // Tapped in order, once apiece; an empty list tests the value as it was set.
  std::vector<int> keys;
  // Reads the field as a double, so that whole numbers and gravity fit one table. The integers
  // used here convert exactly.
  std::function<double(const StageHeader&)> value;
  double want;
  // An empty string skips the check of the drawn box.
  std::string text;  // the whole box text
  // Top of the box text in pixels; the hit level cases use 176.
  int boxY = 192;
};

double Time(const StageHeader& h) { return h.nTimeLimit; }
double ScrollX(const StageHeader& h) { return h.nAutoScrollX; }
double ScrollY(const StageHeader& h) { return h.nAutoScrollY; }
double Gravity(const StageHeader& h) { return h.dGravity; }
double Level(const StageHeader& h) { return h.nHitLevel; }
double Rate(const StageHeader& h) { return h.nFrameRate; }

TEST_F(EditorTest, ValueSettingsStepByThePadAndShowTheirBoxes) {
  using plat::kVkDown, plat::kVkLeft, plat::kVkRight, plat::kVkUp;
  // The result is compared exactly, so the expected value has to be built by the same additions. A
  // literal 0.8 would fail, although the box shows 0.8.
  const double fourSteps = 0.4 + 0.1 + 0.1 + 0.1 + 0.1;  // plain double steps: 0.7999999999999999
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Up and Down step by one and wrap: time runs from 10 to 601, where 601 shows as unlimited, and
  // auto-scroll from -120 to 121, where 121 shows as fixed. Left and Right take bigger steps that
  // stop at an end before wrapping, so time 550 goes to 601 and 601 goes on to 10. Gravity stops
  // at 0.1 and 0.8 without wrapping, and NaN counts as 0.1 before the step. A hit level beyond the
  // range, such as 25, goes up to 1.
  const std::vector<ValueCase> cases = {
      {"time 601 up", 3, [](StageHeader& h) { h.nTimeLimit = 601; }, {kVkUp}, Time, 10,
       BoxText("^ﾀｲﾑ@ﾉﾍﾝｺｳ", "   10")},
      {"time 601 right", 3, [](StageHeader& h) { h.nTimeLimit = 601; }, {kVkRight}, Time, 10, ""},
      {"time 601 down", 3, [](StageHeader& h) { h.nTimeLimit = 601; }, {kVkDown}, Time, 600, ""},
      {"time 601 left", 3, [](StageHeader& h) { h.nTimeLimit = 601; }, {kVkLeft}, Time, 600, ""},
      {"time 10 down", 3, [](StageHeader& h) { h.nTimeLimit = 10; }, {kVkDown}, Time, 601,
       BoxText("^ﾀｲﾑ@ﾉﾍﾝｺｳ", "   ﾑｾｲｹﾞﾝ")},
      {"time 20 left clamps", 3, [](StageHeader& h) { h.nTimeLimit = 20; }, {kVkLeft}, Time, 10, ""},
      {"time 550 right clamps", 3, [](StageHeader& h) { h.nTimeLimit = 550; }, {kVkRight}, Time, 601, ""},
      {"auto-scroll 120 up", 5, [](StageHeader& h) { h.nAutoScrollX = 120; }, {kVkUp}, ScrollX, 121,
       BoxText("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@", "   ｺﾃｲ")},
      {"auto-scroll 120 up up", 5, [](StageHeader& h) { h.nAutoScrollX = 120; }, {kVkUp, kVkUp}, ScrollX, -120,
       BoxText("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@", "   -120")},
      {"vertical auto-scroll 115 right", 6, [](StageHeader& h) { h.nAutoScrollY = 115; }, {kVkRight}, ScrollY, 121,
       ""},
      {"vertical auto-scroll -120 down", 6, [](StageHeader& h) { h.nAutoScrollY = -120; }, {kVkDown}, ScrollY, 121,
       ""},
      {"gravity 0.8 up and right", 12, [](StageHeader& h) { h.dGravity = 0.8; }, {kVkUp, kVkRight}, Gravity, 0.8,
       BoxText("ｼﾞｭｳﾘｮｸ", "   0.8")},
      {"gravity 0.1 left", 12, [](StageHeader& h) { h.dGravity = 0.1; }, {kVkLeft, kVkDown}, Gravity, 0.1, ""},
      {"gravity 0.4 is recommended", 12, [](StageHeader& h) { h.dGravity = 0.4; }, {}, Gravity, 0.4,
       BoxText("ｼﾞｭｳﾘｮｸ", "   0.4(ｽｲｼｮｳ)")},
      {"gravity four steps up", 12, [](StageHeader& h) { h.dGravity = 0.4; }, {kVkUp, kVkUp, kVkUp, kVkUp},
       Gravity, fourSteps, BoxText("ｼﾞｭｳﾘｮｸ", "   0.8")},
      {"gravity NaN up", 12, [nan](StageHeader& h) { h.dGravity = nan; }, {kVkUp}, Gravity, 0.1 + 0.1, ""},
      {"gravity NaN left", 12, [nan](StageHeader& h) { h.dGravity = nan; }, {kVkLeft}, Gravity, 0.1, ""},
      {"hit level 14", 13, [](StageHeader& h) { SetHitCheckLevel(h, 14); }, {}, Level, 14,
       "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n" + std::string(kHowTo) + "\n   4\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 60", 176},
      {"hit level 9 up", 13, [](StageHeader& h) { SetHitCheckLevel(h, 9); }, {kVkUp}, Level, 10,
       "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n" + std::string(kHowTo) + "\n   10(ｽｲｼｮｳ)", 176},
      {"hit level 19 up", 13, [](StageHeader& h) { SetHitCheckLevel(h, 19); }, {kVkUp}, Level, 1, ""},
      {"hit level 25 from a file", 13, [](StageHeader& h) { h.nHitLevel = 25; }, {kVkUp}, Level, 1, ""},
      {"frame rate 59 up", 14, [](StageHeader& h) { h.nFrameRate = 59; }, {kVkUp}, Rate, 60,
       BoxText("^ﾌﾚｰﾑﾚｰﾄ@", "   60(ｽｲｼｮｳ)")},
      {"frame rate 120 right", 14, [](StageHeader& h) { h.nFrameRate = 120; }, {kVkRight}, Rate, 30, ""},
      {"frame rate 35 left", 14, [](StageHeader& h) { h.nFrameRate = 35; }, {kVkLeft}, Rate, 30,
       BoxText("^ﾌﾚｰﾑﾚｰﾄ@", "   30")},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The header is not reset between cases, so a case must set the field it tests.
    c.set(g_StageHeader);
    OpenItem(c.item);
    for (int key : c.keys) Tap(key);
    EXPECT_EQ(c.value(g_StageHeader), c.want);
    if (!c.text.empty()) {
      BlitLog log;
      Frame();
      EXPECT_TRUE(log.DrewText(c.text.c_str(), 96, c.boxY, 32, 2));
    }
    // Decide keeps the value and goes back to the setting's own item.
    TakeSounds();
    Tap(kVkZ);
    EXPECT_EQ(c.value(g_StageHeader), c.want);
    EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
    EXPECT_EQ(g_MenuCursor.nRow, c.item);
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  }
}

TEST_F(EditorTest, CancelPutsTheValueBackAndTheHitLevelWithEveryDerivedField) {
  struct Case {
    int item;
    int key;
  };
  // The keys are chosen so that three taps end on a value other than the starting one.
  const Case cases[] = {{3, plat::kVkLeft}, {5, plat::kVkUp}, {6, plat::kVkDown}, {12, plat::kVkUp},
                        {13, plat::kVkUp},  {14, plat::kVkRight}};
  // Level 14 sets further fields besides the level itself. Comparing whole headers catches a
  // Cancel that restores the level alone.
  SetHitCheckLevel(g_StageHeader, 14);
  // Three steps up from 0.4 stay below the 0.8 limit, so gravity really changes.
  g_StageHeader.dGravity = 0.4;
  // One snapshot serves the whole loop, because a correct Cancel brings the header back to it
  // before the next case.
  const StageHeader before = g_StageHeader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    OpenItem(c.item);
    Taps(c.key, 3);
    // Without this check the test would pass even if the keys did nothing.
    EXPECT_FALSE(g_StageHeader == before);
    TakeSounds();
    Tap(kVkX);
    EXPECT_TRUE(g_StageHeader == before);
    EXPECT_EQ(g_MenuCursor.nRow, c.item);
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CANCEL});
  }
}

TEST_F(EditorTest, HeightChangesOnDecideOnlyAndAlwaysResetsTheViewAndTheCursor) {
  EditScene* e = Editor();
  // Cancel after stepping: nothing changes, the view stays.
  e->m_nScrollY = 3;
  OpenItem(9);
  Taps(plat::kVkRight, 2);
  Tap(kVkX);
  // The steps work on a pending height. The header keeps 15 until Decide, unlike the value
  // settings, which write to the header as they step.
  EXPECT_EQ(g_StageHeader.nHeight, 15);
  EXPECT_EQ(e->m_nScrollY, 3);
  // Decide on the same height still resets the view and the saved cursor cell.
  g_MenuCursor.nSaveCol = 4;
  g_MenuCursor.nSaveRow = 5;
  OpenItem(9);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText(BoxText("ﾀﾃﾉ^ｻｲｽﾞ@", "   15").c_str(), 96, 192, 32, 2));
  }
  Tap(kVkZ);
  EXPECT_EQ(e->m_nScrollY, 0);
  EXPECT_EQ(g_MenuCursor.nSaveCol, 0);
  EXPECT_EQ(g_MenuCursor.nSaveRow, 0);
  // A real change resizes both grids.
  OpenItem(9);
  Tap(plat::kVkRight);
  Tap(kVkZ);
  // One step to the right adds ten rows, from 15 to 25.
  EXPECT_EQ(g_StageHeader.nHeight, 25);
  EXPECT_EQ(g_StageGrid.size(), 32u * 25);
  // The undo grid must keep the stage grid's size, since both are addressed with the same header.
  EXPECT_EQ(g_UndoGrid.size(), g_StageGrid.size());
  // Refused by the memory check: the box, the stage unchanged, the view reset all the same.
  const std::vector<uint8_t> bytes =
      SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr);
  // Reports no free memory, which makes the size change fail its check.
  plat::fault::ArmValue("mem.avail", 0);
  e->m_nScrollY = 2;
  OpenItem(9);
  Taps(plat::kVkRight, 20);
  Tap(kVkZ);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、サイズの変更に失敗しました！"});
  // The serialized bytes cover the header, grid, palette and names in one comparison.
  EXPECT_EQ(SerializeStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames,
                               nullptr),
            bytes);
  EXPECT_EQ(e->m_nScrollY, 0);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
}

TEST_F(EditorTest, ScrollLimitsOnTheSmallestStage) {
  StageHeader& h = g_StageHeader;
  // -1 stands for no limit and is drawn as ^ｵｰﾙ@.
  h.nScrollMinX = h.nScrollMaxX = h.nScrollMinY = h.nScrollMaxY = -1;
  OpenItem(4);
  // The list opens on its last line, the way back, which is row 4.
  EXPECT_EQ(g_MenuCursor.nRow, 4);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText(" ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@\n ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@\n"
                             " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@\n ﾓﾄﾞﾙ",
                             16, 160, 32, 2));
  }
  // The horizontal maximum: -1 down gives 12, up at 12 gives -1 again.
  Taps(plat::kVkUp, 3);  // row 1
  Tap(kVkZ);
  // Sub-state 1 picks a line and sub-state 2 edits its value.
  EXPECT_EQ(Editor()->m_nSubState, 2);
  Tap(plat::kVkDown);
  // The view is 20 columns wide, so a 32-column stage can scroll to 32 - 20 = 12. The values run
  // from -1 to 12 and wrap at both ends.
  EXPECT_EQ(h.nScrollMaxX, 12);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText(" ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ  12", 16, 192, 32, 2));
    bool cursor = false;  // beside the value being edited
    // Row 1 lies at 160 + 32 = 192, and the cursor moves 480 pixels right of the text while the
    // value is edited.
    for (const BlitRecord& b : log.From(26)) cursor |= b.dx == 16 + 480 && b.dy == 192 && b.sx == 0 && b.sy == 0;
    EXPECT_TRUE(cursor);
  }
  Tap(plat::kVkUp);
  EXPECT_EQ(h.nScrollMaxX, -1);
  Tap(plat::kVkLeft);
  EXPECT_EQ(h.nScrollMaxX, 12);
  Tap(kVkZ);
  EXPECT_EQ(Editor()->m_nSubState, 1);
  EXPECT_EQ(g_MenuCursor.nRow, 1);
  // The vertical minimum on a 15-row stage: only -1 and 0; Cancel puts the value back.
  Taps(plat::kVkDown, 1);
  Tap(kVkZ);
  // The stage is as high as the view, so the largest scroll is 0. The taps go -1, 0, -1, 0, which
  // leaves a changed value for Cancel to undo.
  Tap(plat::kVkUp);
  EXPECT_EQ(h.nScrollMinY, 0);
  Tap(plat::kVkUp);
  EXPECT_EQ(h.nScrollMinY, -1);
  Tap(plat::kVkRight);
  EXPECT_EQ(h.nScrollMinY, 0);
  Tap(kVkX);
  EXPECT_EQ(h.nScrollMinY, -1);
  EXPECT_EQ(Editor()->m_nSubState, 1);
  // The last line and Cancel both return to item 4.
  Taps(plat::kVkDown, 2);
  Tap(kVkZ);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(g_MenuCursor.nRow, 4);
  // Cancelling the vertical edit must not touch the horizontal limit accepted earlier.
  EXPECT_EQ(h.nScrollMaxX, 12);
}

TEST_F(EditorTest, BackgroundListRebuildsThePicture) {
  OpenItem(7);
  EXPECT_EQ(g_MenuCursor.nRow, 10);  // on the back line
  // Nine rows up from row 10 is row 1, which selects background 1.
  Taps(plat::kVkUp, 9);              // " ﾓﾘ"
  Tap(kVkZ);
  EXPECT_EQ(g_StageHeader.nBackground, 1);
  // Surface 30 holds the background. Its entry in the bitmap list must name the new file, and the
  // surface must exist again after the rebuild.
  EXPECT_STREQ(g_BitmapList[30].szFileName, BackgroundPath(1, 0));
  EXPECT_GT(g_SurfaceTable[30].nWidth, 0);
  EXPECT_EQ(g_MenuCursor.nRow, 7);
  // The back line and Cancel change nothing.
  OpenItem(7);
  Tap(kVkZ);
  OpenItem(7);
  // The cursor rests on another background when Cancel comes, so taking the row under it would
  // show up as a changed number.
  Taps(plat::kVkUp, 5);
  Tap(kVkX);
  EXPECT_EQ(g_StageHeader.nBackground, 1);
  EXPECT_EQ(g_MenuCursor.nRow, 7);
}

TEST_F(EditorTest, WidthListResizesOrIsRefusedAndAlwaysResetsTheView) {
  EditScene* e = Editor();
  // The scroll and the saved column start off zero to make the reset visible.
  e->m_nScrollX = 7;
  g_MenuCursor.nSaveCol = 3;
  OpenItem(8);
  // The list opens on the back line at its end, so sizes are reached by counting upwards: four for
  // 64, one for 512.
  Taps(plat::kVkUp, 4);  // " 64"
  Tap(kVkZ);
  EXPECT_EQ(g_StageHeader.nWidth, 64);
  EXPECT_EQ(g_StageGrid.size(), 64u * 15);
  EXPECT_EQ(g_UndoGrid.size(), g_StageGrid.size());
  EXPECT_EQ(e->m_nScrollX, 0);
  EXPECT_EQ(g_MenuCursor.nSaveCol, 0);
  EXPECT_EQ(g_MenuCursor.nRow, 8);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("^ｻｲｽﾞ@ 64,15", 1, 1, 16, 3));
  }
  // The current width again: no change, the view still resets.
  e->m_nScrollX = 5;
  OpenItem(8);
  Taps(plat::kVkUp, 4);
  Tap(kVkZ);
  EXPECT_EQ(g_StageHeader.nWidth, 64);
  EXPECT_EQ(e->m_nScrollX, 0);
  // Refused: the box and no change.
  plat::fault::ArmValue("mem.avail", 0);
  // Reports of no memory matter here because 512 differs from the current 64 and needs bigger
  // grids.
  OpenItem(8);
  Tap(plat::kVkUp);  // " 512"
  Tap(kVkZ);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、サイズの変更に失敗しました！"});
  EXPECT_EQ(g_StageHeader.nWidth, 64);
  EXPECT_EQ(g_StageGrid.size(), 64u * 15);
}

TEST_F(EditorTest, ClearListClearsOrClearsToDefaults) {
  struct Case {
    // 2 reaches the plain clear, 1 the clear to defaults, and 0 stays on the back line.
    int ups;  // from the back line
    // Null for the back line, where the stage is expected to stay as it was.
    void (*clear)(StageHeader&, CellGrid&);
  };
  const Case cases[] = {{2, ClearStage}, {1, ClearStageToDefault}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ups);
    // Marks two cells anew in every round, so a clear has something to remove and the back line
    // has something to keep.
    CellAt(g_StageGrid, g_StageHeader, 5, 5).block.cGraphic = 7;
    CellAt(g_StageGrid, g_StageHeader, 6, 5).item.cGraphic = 3;
    // The expected result comes from running the same function on copies. This checks which clear
    // a row calls, not what that clear does.
    StageHeader wantHeader = g_StageHeader;
    CellGrid want = g_StageGrid;
    if (c.clear) c.clear(wantHeader, want);
    OpenItem(10);
    Taps(plat::kVkUp, c.ups);
    Tap(kVkZ);
    EXPECT_TRUE(g_StageGrid == want);
    EXPECT_TRUE(g_StageHeader == wantHeader);
    EXPECT_EQ(g_MenuCursor.nRow, 10);
  }
}

TEST_F(EditorTest, BackAsksAndOnlyYesLeavesAndDropsTheStage) {
  // Cancel and "no" return to item 17.
  OpenItem(17);
  // The question opens on the "no" row, so pressing Decide straight away stays in the editor.
  EXPECT_EQ(g_MenuCursor.nRow, 1);
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("ﾓﾄﾞﾘﾏｽｶ?\n(^ｾｰﾌﾞ@ｼﾀ?)\n ﾊｲ\n ｲｲｴ", 176, 176, 32, 2));
  }
  Tap(kVkX);
  EXPECT_EQ(g_MenuCursor.nRow, 17);
  OpenItem(17);
  Tap(kVkZ);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_MENU);
  EXPECT_EQ(g_MenuCursor.nRow, 17);
  // "yes" after a test play that came back: the flag is still set, the stage is dropped all the same.
  g_TestPlay = 1;
  OpenItem(17);
  // Moves from "no" on row 1 to "yes" on row 0.
  Tap(plat::kVkUp);
  Tap(kVkZ);
  EXPECT_EQ(Editor()->m_nMode, EDITMODE_LEAVE);
  EXPECT_EQ(g_NextScene, SCENE_SELECT);
  // Leaving takes several frames. The limit of 30 keeps the test from hanging if the scene does
  // not change.
  for (int i = 0; i < 30 && g_CurrentScene == SCENE_EDIT; ++i) Frame();
  EXPECT_EQ(g_CurrentScene, SCENE_SELECT);
  EXPECT_EQ(g_PrevScene, SCENE_EDIT);
  // The scene number changes first; the editor object and its stage go in the frame after that.
  Frame();
  EXPECT_EQ(Editor(), nullptr);
  // The stage must be gone, with no size and no cells, even though the test play flag is set.
  // Leaving for a test play, by contrast, keeps the stage for the game.
  EXPECT_EQ(g_StageHeader.nWidth, 0);
  EXPECT_EQ(g_StageHeader.nHeight, 0);
  EXPECT_TRUE(g_StageGrid.empty());
  EXPECT_TRUE(g_UndoGrid.empty());
}

}  // namespace
