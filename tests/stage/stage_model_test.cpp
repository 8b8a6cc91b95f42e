/*
 * Checks the stage header, the cell grid and the undo grid as one unit, through the globals that
 * the fixture prepares. The tests take a 32 by 15 stage as their starting point, change it by a
 * resize, a message or a direct write, and then read header and cells back. The resize functions
 * get the undo grid with the stage grid, so both must end at the same size. A failure shows in two
 * records, the message box texts and the close requests; reading the texts also empties them, so
 * each check sees just what came after the last one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "stage/stage_fixture.h"
#include "stage/stage_model.h"

namespace {

using StageModel = StageTest;

// Goes through CellAt, so coordinates that fall outside the grid give element zero rather than a
// crash. The size checks therefore come before the cell checks in the tests below.
Cell& At(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }

TEST_F(StageModel, NewStageIs32By15WithTheHeroAndTheWalls) {
  const StageHeader& h = g_StageHeader;
  EXPECT_EQ(h.nWidth, 32);
  EXPECT_EQ(h.nWidthPx, 1024);
  EXPECT_EQ(h.nWidthShift, 5);
  EXPECT_EQ(h.nHeight, 15);
  EXPECT_EQ(h.nHeightPx, 480);
  EXPECT_EQ(h.nTimeLimit, 601);
  EXPECT_EQ(h.nFrameRate, 60);
  EXPECT_EQ(h.nScrollMinX, -1);
  EXPECT_EQ(h.nScrollMaxY, -1);
  EXPECT_EQ(h.dGravity, 0.4);
  EXPECT_EQ(h.nSubSteps, 10);
  EXPECT_EQ(h.dSpeedLimit, 60.0);
  // Gravity is divided by the square of the sub-steps: 0.4 / (10 * 10) = 0.004. The quotient may
  // differ from the literal in its last bit, hence the tolerant comparison.
  EXPECT_DOUBLE_EQ(h.dGravityStep, 0.004);
  ASSERT_EQ(g_StageGrid.size(), 32u * 15);
  ASSERT_EQ(g_UndoGrid.size(), 32u * 15);

  StartCell s = FindStartCell(h, g_StageGrid);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 13);
  EXPECT_EQ(At(1, 13).chara.cClass, CHARA_HERO);
  EXPECT_EQ(At(1, 13).chara.cFacing, 1);
  EXPECT_EQ(At(1, 13).chara.cGraphic, 1);
  int walls = 0;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool wall = y == 14 || x == 0 || x == 31;
      // Compares in both directions: the floor and side columns must hold the block of palette
      // entry 1, and no inner cell may hold it.
      EXPECT_EQ(At(x, y).block == g_Palette[1].block, wall) << x << "," << y;
      walls += wall;
    }
  }
  // The bottom row gives 32 and each side column 14 more, since row 14 already counted the
  // corners: 60 in all.
  EXPECT_EQ(walls, 32 + 14 * 2);
  for (const Cell& c : g_UndoGrid) EXPECT_TRUE(c == Cell{});
}

TEST_F(StageModel, HitLevelGivesTheSubStepsAndSpeedLimits) {
  // Levels are clamped to 1..19. Up to 10 the level is the number of sub-steps and the speed limit
  // is 6 times that; from 11 on the sub-steps start again at 1 while the limit stays at 60. Level
  // 15 thus has 5 sub-steps, a limit of 12 per sub-step and a gravity step of 0.4 / 25 = 0.016.
  struct Case {
    int level, stored, b;
    double limit;
  } cases[] = {
      {1, 1, 1, 6.0},    {5, 5, 5, 30.0},   {10, 10, 10, 60.0}, {11, 11, 1, 60.0},
      {15, 15, 5, 60.0}, {19, 19, 9, 60.0}, {0, 1, 1, 6.0},     {-7, 1, 1, 6.0},
      {200, 19, 9, 60.0},
  };
  for (const Case& c : cases) {
    StageHeader h;
    // Must be set before the level, because SetHitCheckLevel derives the gravity step from it.
    h.dGravity = 0.4;
    SetHitCheckLevel(h, c.level);
    SCOPED_TRACE(c.level);
    EXPECT_EQ(h.nHitLevel, c.stored);
    EXPECT_EQ(h.nSubSteps, c.b);
    EXPECT_EQ(h.dSubSteps, c.b);
    EXPECT_EQ(h.dSubSteps2, c.b * c.b);
    EXPECT_EQ(h.dSpeedLimit, c.limit);
    EXPECT_EQ(h.dSpeedLimitStep, c.limit / c.b);
    EXPECT_EQ(h.dGravityStep, 0.4 / (c.b * c.b));
    EXPECT_EQ(h.nSubSteps6, 6 * c.b);
    EXPECT_EQ(h.nSubSteps30, 30 * c.b);
  }
}

TEST_F(StageModel, NarrowingMovesAHeroLeftOutsideToCellZero) {
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  // The first hero has to go: it stands in the part that is kept, and the test needs the one at
  // column 40 to be the sole hero.
  At(1, 13).chara = CharaData{};
  At(40, 5).chara = g_Palette[1].chara;
  // Graphic and facing are changed so that the result tells a fresh palette hero from a moved
  // copy: cell (0, 0) must show graphic 1, not 7.
  At(40, 5).chara.cGraphic = 7;
  At(40, 5).chara.cFacing = 0;
  g_StageHeader.nScrollMaxX = 40;
  g_StageHeader.nScrollMinX = 3;

  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  EXPECT_EQ(g_StageHeader.nWidth, 32);
  EXPECT_EQ(g_StageHeader.nWidthShift, 5);
  EXPECT_EQ(g_StageHeader.nWidthPx, 1024);
  // The old limit of 40 no longer fits and becomes 32 - 20 = 12, while the minimum of 3 still fits
  // and is kept.
  EXPECT_EQ(g_StageHeader.nScrollMaxX, 12);
  EXPECT_EQ(g_StageHeader.nScrollMinX, 3);
  EXPECT_EQ(g_StageGrid.size(), 32u * 15);
  EXPECT_EQ(g_UndoGrid.size(), 32u * 15);
  const CharaData& hero = At(0, 0).chara;
  EXPECT_EQ(hero.cClass, CHARA_HERO);
  EXPECT_EQ(hero.cGraphic, 1);
  EXPECT_EQ(hero.cFacing, g_Palette[1].chara.cFacing);
  int heroes = 0;
  for (const Cell& c : g_StageGrid) heroes += c.chara.cClass == CHARA_HERO;
  EXPECT_EQ(heroes, 1);
}

// A new width changes the row stride, so cells have to be moved, not just appended. Cell (5, 14)
// goes from index 14 * 32 + 5 = 453 to 14 * 128 + 5 = 1797, and its text has to travel with it.
// Cell (31, 7) marks the last old column, where a copy one cell short would show.
TEST_F(StageModel, WideningKeepsEveryCellAndAddsZeroColumns) {
  At(31, 7).block.cGraphic = 9;
  At(5, 14).item.cGraphic = 3;
  SetMessage(At(5, 14).item, "keep");
  CellGrid before = g_StageGrid;
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 128, &g_UndoGrid));
  EXPECT_EQ(g_StageHeader.nWidthShift, 7);
  ASSERT_EQ(g_StageGrid.size(), 128u * 15);
  EXPECT_EQ(g_UndoGrid.size(), 128u * 15);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 128; ++x) {
      const Cell& c = At(x, y);
      if (x < 32) EXPECT_TRUE(c == before[x + y * 32]) << x << "," << y;
      else EXPECT_TRUE(c == Cell{}) << x << "," << y;
    }
  }
  EXPECT_STREQ(At(5, 14).item.message.c_str(), "keep");
}

TEST_F(StageModel, HeightChangesDropRowsWithTheirTextsAndAddZeroRows) {
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 40, &g_UndoGrid));
  EXPECT_EQ(g_StageHeader.nHeightPx, 32 * 40);
  ASSERT_EQ(g_StageGrid.size(), 32u * 40);
  ASSERT_EQ(g_UndoGrid.size(), 32u * 40);
  for (int y = 15; y < 40; ++y) EXPECT_TRUE(At(3, y) == Cell{});
  // Texts in the rows that go are freed with them (LeakSanitizer would report them otherwise).
  for (int x = 0; x < 32; ++x) SetMessage(At(x, 30).item, "dropped with its row");
  SetMessage(At(4, 2).item, "stays");
  // With 20 rows left, 30 is out of range and is cut to 20 - 15 = 5.
  g_StageHeader.nScrollMaxY = 30;
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 20, &g_UndoGrid));
  EXPECT_EQ(g_StageGrid.size(), 32u * 20);
  EXPECT_EQ(g_UndoGrid.size(), 32u * 20);
  EXPECT_EQ(g_StageHeader.nScrollMaxY, 5);
  EXPECT_STREQ(At(4, 2).item.message.c_str(), "stays");
  // The hero stood in row 13: still inside, so it stays where it is.
  EXPECT_EQ(At(1, 13).chara.cClass, CHARA_HERO);
}

TEST_F(StageModel, MemoryCheckRefusesAGrowthItCannotCoverAndChangesNothing) {
  // The formula written out below gives this total: (262144 - 480) * 1616 + 262144 * 1212, the
  // first part for the added cells and the second for the whole new grid.
  EXPECT_EQ(StageMemoryNeed(g_StageHeader, 512, 512), 740567552u);
  uint64_t need = StageMemoryNeed(g_StageHeader, 64, 15);
  EXPECT_EQ(need, static_cast<uint64_t>((64 * 15 - 32 * 15) * 1616 + 64 * 15 * 808 * 1.5));
  CellGrid before = g_StageGrid;
  StageHeader headerBefore = g_StageHeader;

  // One byte short must fail and, further down, the exact amount must pass, which pins the
  // comparison to its boundary.
  plat::fault::ArmValue("mem.avail", static_cast<int64_t>(need - 1));
  EXPECT_FALSE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、サイズの変更に失敗しました！"});
  EXPECT_TRUE(g_StageHeader == headerBefore);
  EXPECT_TRUE(g_StageGrid == before);
  EXPECT_EQ(g_UndoGrid.size(), 32u * 15);
  EXPECT_EQ(TakeCloseRequests(), 0);

  plat::fault::ArmValue("mem.avail", static_cast<int64_t>(StageMemoryNeed(g_StageHeader, 32, 16) - 1));
  EXPECT_FALSE(ResizeStageHeight(g_StageHeader, g_StageGrid, 16, &g_UndoGrid));
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  EXPECT_EQ(g_StageHeader.nHeight, 15);

  plat::fault::ArmValue("mem.avail", static_cast<int64_t>(need));
  EXPECT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  EXPECT_EQ(g_StageHeader.nWidth, 64);
  // Shrinking is never checked.
  plat::fault::ArmValue("mem.avail", 0);
  EXPECT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// A higher row number wins first, then the smaller column: (4, 8) beats (9, 8), and (20, 3) loses
// although it comes first in the grid. The class alone marks a hero, as nothing else is set in
// these cells.
TEST_F(StageModel, StartCellIsTheLeftmostHeroOfTheLastRowThatHasOne) {
  for (Cell& c : g_StageGrid) c.chara = CharaData{};
  EXPECT_FALSE(FindStartCell(g_StageHeader, g_StageGrid).found);
  At(20, 3).chara.cClass = CHARA_HERO;
  At(9, 8).chara.cClass = CHARA_HERO;
  At(4, 8).chara.cClass = CHARA_HERO;
  At(2, 6).chara.cClass = CHARA_OTHER;
  StartCell s = FindStartCell(g_StageHeader, g_StageGrid);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 8);
}

TEST_F(StageModel, AnIndexOutsideTheGridLogsAndUsesElementZero) {
  SetLogFile(1, "log.txt");
  g_LogStarted = 0;
  g_StageGrid[0].block.cGraphic = 42;
  // The last index has zero in its low 32 bits. If it were narrowed to an int it would reach
  // element zero without a log line, so the count of three below is what catches that.
  for (ptrdiff_t i : {ptrdiff_t{-1}, static_cast<ptrdiff_t>(g_StageGrid.size()), ptrdiff_t{1} << 40}) {
    EXPECT_EQ(&CellAt(g_StageGrid, i), &g_StageGrid[0]);
  }
  EXPECT_EQ(&CellAt(g_StageGrid, 5), &g_StageGrid[5]);
  std::string line = "||||||||||||||||||||||| 配列外参照 |||||||||||||||||||||||";
  std::string log = dir_.Read("log.txt");
  size_t count = 0;
  for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++count;
  EXPECT_EQ(count, 3u);
  // An empty grid has no element zero to fall back on. What is written to the cell handed out
  // instead must not be seen by the next lookup.
  CellGrid empty;
  CellAt(empty, 0).item.message = ItemMessage::FromString("goes nowhere");
  EXPECT_TRUE(CellAt(empty, 0) == Cell{});
}

// FakeBuilder is a plain function and cannot capture anything, so its record and its failure count
// live here and are reset for each case.
std::vector<std::string> s_tried;
int s_failFirst = 0;
bool FakeBuilder(const char* path) {
  s_tried.push_back(path);
  // The path is recorded first, so the size is the number of this call: with s_failFirst at 1,
  // call 1 fails and call 2 succeeds.
  return static_cast<int>(s_tried.size()) > s_failFirst;
}

TEST_F(StageModel, BackgroundTriesBothPathsOfItsRowThenAsksToClose) {
  SetBackgroundSurfaceBuilder(&FakeBuilder);
  struct Case {
    int background, failFirst;
    std::vector<std::string> tried;
    bool ok;
  } cases[] = {
      {3, 0, {"bmp\\背景＿廃墟.bmp"}, true},
      {9, 1, {"bmp\\背景＿パズル.bmp", "bmp\\Back_Puzzle.bmp"}, true},
      {12, 2, {"bmp\\背景＿草原.bmp", "bmp\\Back_Grass.bmp"}, false},  // outside 0..9: row 0
      {-1, 0, {"bmp\\背景＿草原.bmp"}, true},
  };
  for (const Case& c : cases) {
    s_tried.clear();
    s_failFirst = c.failFirst;
    StageHeader h = g_StageHeader;
    h.nBackground = c.background;
    EXPECT_EQ(LoadStageBackground(h), c.ok);
    EXPECT_EQ(s_tried, c.tried);
    // Falling back to row 0 affects just the choice of picture; the number in the header stays as
    // it was, even at 12 or -1.
    EXPECT_EQ(h.nBackground, c.background);
    EXPECT_EQ(TakeCloseRequests(), c.ok ? 0 : 1);
  }
  SetBackgroundSurfaceBuilder(nullptr);
}

TEST_F(StageModel, FreeingMessagesKeepsTheLengthAndTruncateEmptiesTheGrid) {
  SetMessage(At(2, 2).item, "abc");
  FreeItemMessage(At(2, 2).item);
  EXPECT_TRUE(At(2, 2).item.message.empty());
  // The length counts the terminator, 3 + 1, and outlives the text, so it cannot be used to tell
  // whether a message is present.
  EXPECT_EQ(At(2, 2).item.nMessageLength, 4);
  SetMessage(At(3, 2).item, "x");
  FreeItemMessages(g_StageGrid, false);
  EXPECT_EQ(g_StageGrid.size(), 32u * 15);
  EXPECT_TRUE(At(3, 2).item.message.empty());
  FreeItemMessages(g_StageGrid, true);
  EXPECT_TRUE(g_StageGrid.empty());
}

}  // namespace
