/*
 * Checks the two menu cursor movers and the saving of a cursor. A case sets a cell, passes one
 * direction through a PadState, and compares the new cell and the screen position computed from
 * it. The grid mover wraps round at its edges, while the list mover scrolls a window of rows over
 * a longer list and stops at both ends.
 */
#include <gtest/gtest.h>

#include "audio_input/pad.h"

namespace {
PadState Dir(uint16_t dir) {
  PadState p{};
  p.wDir = dir;
  return p;
}
}  // namespace

TEST(GridCursor, WrapsBothWaysAndPlacesTheCursor) {
  // With opposite directions held together, left and up win: the four at once move (1,1) to (0,0).
  struct Case {
    uint16_t dir;
    int col, row;
    int wantCol, wantRow;
  } cases[] = {
      {PAD_UP, 0, 0, 0, 4},    {PAD_DOWN, 0, 4, 0, 0},   {PAD_LEFT, 0, 2, 2, 2},
      {PAD_RIGHT, 2, 2, 0, 2}, {PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN, 1, 1, 0, 0},
      {0, 1, 3, 1, 3},
  };
  for (const Case& c : cases) {
    MenuCursor m{};
    m.nCol = c.col;
    m.nRow = c.row;
    PadState p = Dir(c.dir);
    // Cells are 100 by 20 from origin (10,50), and the last two arguments are the last column and
    // row, so the grid is 3 by 5. Down from row 4 wraps to row 0, at y 50.
    MoveGridCursor(&p, &m, 100, 20, 10, 50, 2, 4);
    EXPECT_EQ(m.nCol, c.wantCol) << c.dir;
    EXPECT_EQ(m.nRow, c.wantRow) << c.dir;
    EXPECT_EQ(m.nX, 10 + 100 * c.wantCol);
    EXPECT_EQ(m.nY, 50 + 20 * c.wantRow);
  }
}

TEST(GridCursor, NegativeLastCellDoesNothing) {
  MenuCursor m{1, 1, 7, 7, 0, 0, 0, 0};
  PadState p = Dir(PAD_DOWN);
  // A last cell of -1 means there is no cell to stand on. The mover must return before it computes
  // a position, so y stays 7.
  MoveGridCursor(&p, &m, 10, 10, 0, 0, 3, -1);
  MoveGridCursor(&p, &m, 10, 10, 0, 0, -1, 3);
  EXPECT_EQ(m.nRow, 1);
  EXPECT_EQ(m.nY, 7);
}

TEST(ListCursor, ScrollsPagesAndClamps) {
  // A page jump moves position and top by rows - 1: from 2/0 to 11/9 with 10 rows. The top stops
  // at total - rows, 15 here, so 12/10 becomes 21/15; on the last page the position goes to the
  // last entry. Jump 0 turns paging off.
  struct Case {
    const char* name;
    uint16_t dir;
    int pos, top;
    unsigned rows;
    int total, jump;
    int wantPos, wantTop;
  } cases[] = {
      {"down at the bottom row scrolls", PAD_DOWN, 9, 0, 10, 25, 1, 10, 1},
      {"down inside the page", PAD_DOWN, 3, 0, 10, 25, 1, 4, 0},
      {"up at the top row scrolls", PAD_UP, 5, 5, 10, 25, 1, 4, 4},
      {"up from the first entry stays", PAD_UP, 0, 0, 10, 25, 1, 0, 0},
      {"down from the last entry stays", PAD_DOWN, 24, 15, 10, 25, 1, 24, 15},
      {"page right", PAD_RIGHT, 2, 0, 10, 25, 1, 11, 9},
      {"page right at the last page", PAD_RIGHT, 17, 15, 10, 25, 1, 24, 15},
      {"page right clamps the top", PAD_RIGHT, 12, 10, 10, 25, 1, 21, 15},
      {"page left at the top", PAD_LEFT, 6, 0, 10, 25, 1, 0, 0},
      {"page left", PAD_LEFT, 14, 12, 10, 25, 1, 5, 3},
      {"no page jump", PAD_RIGHT, 2, 0, 10, 25, 0, 2, 0},
      {"fewer entries than rows", PAD_RIGHT, 1, 0, 10, 5, 1, 4, 0},
      {"fewer entries, down", PAD_DOWN, 4, 0, 10, 5, 1, 4, 0},
      {"no entries", PAD_DOWN, 0, 0, 10, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    MenuCursor m{};
    m.nRow = c.pos;
    int top = c.top;
    PadState p = Dir(c.dir);
    MoveListCursor(&p, &m, &m.nRow, &top, 16, 40, 300, c.rows, c.total, c.jump);
    EXPECT_EQ(m.nRow, c.wantPos) << c.name;
    EXPECT_EQ(top, c.wantTop) << c.name;
    // The row on screen is position minus top: entry 10 with top 1 is drawn at 40 + 16 * 9 = 184.
    EXPECT_EQ(m.nY, 40 + 16 * (c.wantPos - c.wantTop)) << c.name;
    EXPECT_EQ(m.nX, 300) << c.name;
  }
}

TEST(Cursor, ClearSaveRestore) {
  // The last four values fill the save fields with 5 to 8, so SaveCursor has to overwrite them to
  // pass.
  MenuCursor m{1, 2, 3, 4, 5, 6, 7, 8};
  SaveCursor(&m);
  EXPECT_EQ(m.nSaveCol, 1);
  EXPECT_EQ(m.nSaveY, 4);
  m.nCol = 9;
  m.nY = 9;
  RestoreCursor(&m);
  EXPECT_EQ(m.nCol, 1);
  EXPECT_EQ(m.nY, 4);
  ClearCursor(&m);
  EXPECT_EQ(m.nRow, 0);
  EXPECT_EQ(m.nSaveRow, 0);
  EXPECT_EQ(m.nSaveX, 0);
}
