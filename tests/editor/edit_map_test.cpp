// Map editing on the headless editor: the keys, the map cursor, the pen and its undo, the one-hero
// rule, the fill, the facing tool, the area copy, the double right click and the flag row.
#include <cstring>

#include "editor_fixture.h"

namespace {

class EditMapTest : public EditorTest {
 protected:
  // A layer entered from the main menu with the mouse resting outside every region.
  void EnterLayer(int mode) {
    Rest();
    OpenItem(mode - EDITMODE_BLOCK);
    ASSERT_EQ(Editor()->m_nMode, mode);
    TakeSounds();
  }
  static void Rest() { plat::headless::SetMouse(630, 470, false, false); }
  // One frame with the mouse on view cell (column, row).
  void AtCell(int column, int row, bool left, bool right = false) {
    plat::headless::SetMouse(32 + 16 * column + 5, 112 + 16 * row + 9, left, right);
    Frame();
  }
  void At(int x, int y, bool left, bool right = false) {
    plat::headless::SetMouse(x, y, left, right);
    Frame();
  }
  static Cell& StageCell(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }
  static BlockData Block(int g) {
    BlockData b;
    b.cGraphic = static_cast<int8_t>(g);
    return b;
  }
  static CharaData Chara(int cls, int g) {
    CharaData c;
    c.cClass = static_cast<int8_t>(cls);
    c.cGraphic = static_cast<int8_t>(g);
    return c;
  }
  // An empty stage (no hero) of the fresh stage's size.
  static void EmptyStage() {
    for (Cell& c : g_StageGrid) c = Cell{};
  }
  static int CountHeroes() {
    int n = 0;
    for (const Cell& c : g_StageGrid) n += c.chara.cClass == CHARA_HERO;
    return n;
  }
};

TEST_F(EditMapTest, PenSnapshotsOnThePressStampsWhileHeldCutAtTheEdgesAndUndoesOnce) {
  EnterLayer(EDITMODE_BLOCK);
  EmptyStage();
  StageCell(0, 0).chara = Chara(CHARA_HERO, 1);
  const CellGrid before = g_StageGrid;
  EditWork& w = g_EditWork;
  w.nBrushW = 3;
  w.nBrushH = 2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) w.BrushBlock[i][j] = Block(10 + 3 * i + j);
  w.BrushChara[0] = Chara(CHARA_OTHER, 20);  // not stamped on the block layer
  EditScene* e = Editor();
  // The view's last column shows stage column 19; the stage is 32 wide, so scroll to the right edge.
  e->m_nScrollX = 12;
  const uint32_t counter = g_EditCounter;
  AtCell(18, 13, true);  // stage cell (30, 13): the press
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(e->m_nUndoLayer, 1);
  EXPECT_TRUE(g_StageGrid == before);
  EXPECT_TRUE(g_UndoGrid == before);
  AtCell(18, 13, true);  // held: stamps columns 30, 31 of rows 13, 14
  EXPECT_NE(g_EditCounter, counter);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(StageCell(30 + j, 13 + i).block.cGraphic, 10 + 3 * i + j);
  EXPECT_EQ(StageCell(0, 14).block.cGraphic, 0);  // the cut column does not wrap
  EXPECT_EQ(StageCell(30, 13).chara.cClass, CHARA_NONE);
  AtCell(18, 13, false);

  e->Undo(&g_StageGrid);
  EXPECT_TRUE(g_StageGrid == before);
  EXPECT_EQ(e->m_nUndoLayer, 0);
  StageCell(1, 1).block.cGraphic = 5;
  e->Undo(&g_StageGrid);  // no snapshot left
  EXPECT_EQ(StageCell(1, 1).block.cGraphic, 5);
}

TEST_F(EditMapTest, ShiftStampsCharaAndItemCtrlStampsAllThreeAndUndoRestoresThem) {
  struct Case {
    const char* name;
    int key;
    bool block, chara, item;
  } cases[] = {
      {"plain", 0, true, false, false},
      {"shift", plat::kVkShift, false, true, true},
      {"ctrl", plat::kVkControl, true, true, true},
  };
  EnterLayer(EDITMODE_BLOCK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyStage();
    StageCell(0, 0).chara = Chara(CHARA_HERO, 1);
    const CellGrid before = g_StageGrid;
    EditWork& w = g_EditWork;
    w.nBrushW = w.nBrushH = 1;
    w.BrushBlock[0][0] = Block(7);
    w.BrushChara[0] = Chara(CHARA_OTHER, 9);
    w.BrushItem[0].cGraphic = 4;
    w.BrushItem[0].message = ItemMessage::FromString("note");
    w.BrushItem[0].nMessageLength = 5;
    if (c.key) plat::headless::SetKey(c.key, true);
    AtCell(3, 4, true);
    AtCell(3, 4, true);
    AtCell(3, 4, false);
    if (c.key) plat::headless::SetKey(c.key, false);
    const Cell& cell = StageCell(3, 4);
    EXPECT_EQ(cell.block.cGraphic, c.block ? 7 : 0);
    EXPECT_EQ(cell.chara.cGraphic, c.chara ? 9 : 0);
    EXPECT_EQ(cell.item.cGraphic, c.item ? 4 : 0);
    if (c.item) {
      // The cell's text is its own: the brush's can go.
      w.BrushItem[0].message = ItemMessage{};
      EXPECT_STREQ(cell.item.message.c_str(), "note");
    }
    Editor()->Undo(&g_StageGrid);
    EXPECT_TRUE(g_StageGrid == before);
  }
}

TEST_F(EditMapTest, AStrokeDraggedInFromThePaletteUndoesToTheStateBeforeIt) {
  EnterLayer(EDITMODE_BLOCK);
  EmptyStage();
  StageCell(0, 0).chara = Chara(CHARA_HERO, 1);
  CellAt(g_Palette, 13).block = Block(14);
  const CellGrid before = g_StageGrid;
  At(448 + 32 + 5, 64 + 5, true);  // palette entry 13 picked by the press
  EXPECT_EQ(g_EditWork.nSelEntry, 13);
  EXPECT_EQ(g_EditWork.BrushBlock[0][0].cGraphic, 14);
  At(400, 200, true);  // between the regions
  AtCell(5, 5, true);
  AtCell(6, 5, true);
  AtCell(6, 5, false);
  EXPECT_EQ(StageCell(5, 5).block.cGraphic, 14);
  EXPECT_EQ(StageCell(6, 5).block.cGraphic, 14);
  Editor()->Undo(&g_StageGrid);
  EXPECT_TRUE(g_StageGrid == before);
}

TEST_F(EditMapTest, PlaceCharaKeepsExactlyOneHero) {
  EnterLayer(EDITMODE_CHARA);
  EditScene* e = Editor();
  const CharaData entry0 = CellAt(g_Palette, 0).chara, entry1 = CellAt(g_Palette, 1).chara;
  const int w = g_StageHeader.nWidth;

  // A hero over an empty cell: the old hero becomes entry 0's chara with graphic 0.
  EmptyStage();
  StageCell(4, 2).chara = Chara(CHARA_HERO, 1);
  const CharaData hero = Chara(CHARA_HERO, 3);
  e->PlaceChara(10, 10, &hero);
  EXPECT_TRUE(StageCell(10, 10).chara == hero);
  CharaData gone = entry0;
  gone.cClass = CHARA_OTHER;
  gone.cFacing = 0;
  gone.cGraphic = 0;
  EXPECT_TRUE(StageCell(4, 2).chara == gone);
  EXPECT_EQ(CountHeroes(), 1);

  // A non-hero over the hero: the hero goes to the first class-0 cell in row order, as entry 1's chara.
  EmptyStage();
  for (int x = 0; x < w; ++x) StageCell(x, 0).chara = Chara(CHARA_OTHER, 2);
  StageCell(0, 1).chara = Chara(CHARA_HERO, 1);
  StageCell(1, 1).chara = Chara(CHARA_OTHER, 2);
  const CharaData other = Chara(CHARA_OTHER, 5);
  e->PlaceChara(0, 1, &other);
  EXPECT_TRUE(StageCell(0, 1).chara == other);
  CharaData moved = entry1;
  moved.cClass = CHARA_HERO;
  moved.cFacing = 1;
  EXPECT_TRUE(StageCell(2, 1).chara == moved);
  EXPECT_EQ(CountHeroes(), 1);

  // A hero over the hero is simply written.
  e->PlaceChara(2, 1, &hero);
  EXPECT_TRUE(StageCell(2, 1).chara == hero);
  EXPECT_EQ(CountHeroes(), 1);

  // Every other cell holds a chara: a hero on cell 0 stays, one elsewhere moves to cell 0.
  for (Cell& c : g_StageGrid) c.chara = Chara(CHARA_OTHER, 2);
  StageCell(0, 0).chara = Chara(CHARA_HERO, 1);
  e->PlaceChara(0, 0, &other);
  EXPECT_EQ(StageCell(0, 0).chara.cClass, CHARA_HERO);
  StageCell(0, 0).chara = Chara(CHARA_OTHER, 2);
  StageCell(7, 3).chara = Chara(CHARA_HERO, 1);
  e->PlaceChara(7, 3, &other);
  EXPECT_TRUE(StageCell(7, 3).chara == other);
  EXPECT_TRUE(StageCell(0, 0).chara == moved);
  EXPECT_EQ(CountHeroes(), 1);
}

TEST_F(EditMapTest, FillTilesTheBrushFromTheClickedCellInsideTheWalls) {
  EnterLayer(EDITMODE_CHARA);  // the fill writes blocks on any layer
  EditScene* e = Editor();
  e->m_nTool = EDITTOOL_FILL;
  EmptyStage();
  StageCell(0, 0).chara = Chara(CHARA_HERO, 1);
  // A wall of graphic 1 around the 6 x 5 area x 1..6, y 1..5, a look-alike block with a switch mask in it.
  for (int x = 0; x <= 7; ++x) StageCell(x, 0).block = StageCell(x, 6).block = Block(1);
  for (int y = 0; y <= 6; ++y) StageCell(0, y).block = StageCell(7, y).block = Block(1);
  StageCell(6, 5).block.dwSwitchMask = 1;
  EditWork& w = g_EditWork;
  w.nBrushW = w.nBrushH = 2;
  w.BrushBlock[0][0] = Block(20);
  w.BrushBlock[0][1] = Block(21);
  w.BrushBlock[1][0] = Block(22);
  w.BrushBlock[1][1] = Block(23);
  AtCell(3, 2, true);
  AtCell(3, 2, false);
  EXPECT_EQ(e->m_nUndoLayer, 2);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 6; ++x) {
      if (x == 6 && y == 5) continue;
      const int want = 20 + 2 * (((y - 2) % 2 + 2) % 2) + (((x - 3) % 2 + 2) % 2);
      EXPECT_EQ(StageCell(x, y).block.cGraphic, want) << x << "," << y;
    }
  EXPECT_EQ(StageCell(6, 5).block.cGraphic, 0);
  EXPECT_EQ(StageCell(8, 3).block.cGraphic, 0);  // outside the wall
  EXPECT_EQ(e->m_lpFillMap, nullptr);

  // A brush equal to the target: every cell once, and it ends.
  w.nBrushW = w.nBrushH = 1;
  w.BrushBlock[0][0] = Block(0);
  StageCell(3, 2).block = Block(0);
  AtCell(10, 10, true);
  AtCell(10, 10, false);
  EXPECT_EQ(StageCell(10, 10).block.cGraphic, 0);

  // The visited map cannot be had: the box, the close request, the snapshot and no cell changed.
  w.BrushBlock[0][0] = Block(9);
  TakeBoxTexts();
  TakeCloseRequests();
  const CellGrid before = g_StageGrid;
  e->m_nUndoLayer = 0;
  plat::fault::Arm("edit.alloc");
  AtCell(10, 10, true);
  plat::fault::Reset();
  AtCell(10, 10, false);
  EXPECT_TRUE(g_StageGrid == before);
  EXPECT_EQ(e->m_nUndoLayer, 2);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリが不足しています！"});
  EXPECT_GE(TakeCloseRequests(), 1);
}

TEST_F(EditMapTest, FillCoversAWholeUniform512By512Stage) {
  plat::fault::ArmValue("mem.avail", int64_t{8} << 30);
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 512, &g_UndoGrid));
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 512, &g_UndoGrid));
  for (Cell& c : g_StageGrid) c.block = BlockData{};
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  Click(16);
  EditWork& w = g_EditWork;
  w.nBrushW = 3;
  w.nBrushH = 2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) w.BrushBlock[i][j] = Block(30 + 3 * i + j);
  // From the centre: stage cell (256, 256).
  e->m_nScrollX = 246;
  e->m_nScrollY = 249;
  AtCell(10, 7, true);
  AtCell(10, 7, false);
  int wrong = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      wrong += StageCell(x, y).block.cGraphic != 30 + 3 * (((y - 256) % 2 + 2) % 2) + ((x - 256) % 3 + 3) % 3;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(e->m_lpFillMap, nullptr);
}

// A stage made smaller keeps the anchor of an earlier selection; a copy from it to a cell of the new
// stage takes only the cells inside the stage: the columns past its last one are skipped, the rows past
// its last row end the copy.
TEST_F(EditMapTest, AnAreaCopyFromAnAnchorOutsideTheStageTakesOnlyItsCells) {
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  plat::headless::SetTimeMs(100000);
  e->m_nScrollX = 40;
  e->m_nScrollY = 15;
  AtCell(10, 5, false, true);  // the anchor on (50, 20)
  AtCell(10, 5, false, false);
  ASSERT_EQ(g_EditWork.nAnchorX, 50);
  ASSERT_EQ(g_EditWork.nAnchorY, 20);
  Tap(kVkX);
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 15, &g_UndoGrid));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 32; ++x) {
      StageCell(x, y).block = Block(x + 1);
      StageCell(x, y).block.cSwitch = static_cast<int8_t>(y);
    }
  e->m_nScrollX = e->m_nScrollY = 0;
  EnterLayer(EDITMODE_BLOCK);
  EditWork& w = g_EditWork;
  for (auto& row : w.BrushBlock)
    for (BlockData& b : row) b = Block(99);
  // Pressed outside the view, released on (5, 5): 20 x 15 cells that end at the anchor, x 31..50, y 6..20.
  At(400, 200, false, true);
  AtCell(5, 5, false, true);
  AtCell(5, 5, false, false);
  ASSERT_EQ(w.nBrushW, 20);
  ASSERT_EQ(w.nBrushH, 15);
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 20; ++j) {
      const bool inside = j == 0 && i < 9;
      EXPECT_EQ(w.BrushBlock[i][j].cGraphic, inside ? 32 : 99) << j << "," << i;
      if (inside) {
        EXPECT_EQ(w.BrushBlock[i][j].cSwitch, 6 + i);
      }
    }
}

TEST_F(EditMapTest, FacingFlipsBitZeroOfAnyCellsChara) {
  EnterLayer(EDITMODE_CHARA);
  Editor()->m_nTool = EDITTOOL_FACING;
  StageCell(4, 4).chara = Chara(CHARA_OTHER, 3);
  StageCell(5, 4).chara = Chara(CHARA_NONE, 0);
  StageCell(5, 4).chara.cFacing = 2;
  AtCell(4, 4, true);
  AtCell(4, 4, true);  // held: no second flip
  AtCell(5, 4, false);
  AtCell(5, 4, true);
  AtCell(5, 4, false);
  EXPECT_EQ(StageCell(4, 4).chara.cFacing, 1);
  EXPECT_EQ(StageCell(5, 4).chara.cFacing, 3);
  EXPECT_EQ(Editor()->m_nUndoLayer, 0);
}

TEST_F(EditMapTest, ScrollKeysCtrlPagesAndPlainStepsWithTheSoundEvenAtTheEdge) {
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  plat::headless::SetKey(plat::kVkControl, true);
  Tap(plat::kVkLeft);
  EXPECT_EQ(e->m_nScrollX, 0);
  Tap(plat::kVkRight);
  EXPECT_EQ(e->m_nScrollX, 12);
  Tap(plat::kVkDown);
  EXPECT_EQ(e->m_nScrollY, 0);  // 15 rows: nothing to scroll
  plat::headless::SetKey(plat::kVkControl, false);
  TakeSounds();
  Tap(plat::kVkRight);  // at width - 20 already
  EXPECT_EQ(e->m_nScrollX, 12);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_CURSOR});
  Tap(plat::kVkLeft);
  EXPECT_EQ(e->m_nScrollX, 11);
  // A view beyond the stage stays there; the mouse does nothing on cells outside it.
  e->m_nScrollX = 40;
  Tap(plat::kVkRight);
  EXPECT_EQ(e->m_nScrollX, 40);
  const CellGrid before = g_StageGrid;
  AtCell(2, 2, true);
  AtCell(2, 2, true);
  AtCell(2, 2, false);
  EXPECT_TRUE(g_StageGrid == before);
  EXPECT_EQ(e->m_nUndoLayer, 0);
}

TEST_F(EditMapTest, CursorFollowsTheMouseOnlyInsideTheView) {
  EnterLayer(EDITMODE_BLOCK);
  AtCell(19, 14, false);
  EXPECT_EQ(g_MenuCursor.nCol, 19);
  EXPECT_EQ(g_MenuCursor.nRow, 14);
  EXPECT_EQ(g_MenuCursor.nX, 21 * 16);
  EXPECT_EQ(g_MenuCursor.nY, 21 * 16);
  At(360, 300, false);
  EXPECT_EQ(g_MenuCursor.nCol, 19);
  EXPECT_EQ(g_MenuCursor.nRow, 14);
}

TEST_F(EditMapTest, RightDragCopiesTheAreaIntoTheBrush) {
  struct Case {
    const char* name;
    int ax, ay, cx, cy;  // stage cells of the press and the release
    int key, kind;
    int left, top, w, h;
  } cases[] = {
      {"rightwards past 20", 5, 5, 40, 2, 0, 0, 5, 2, 20, 4},
      {"leftwards past 20", 40, 5, 5, 2, 0, 0, 21, 2, 20, 4},
      {"shift", 3, 3, 4, 4, plat::kVkShift, 1, 3, 3, 2, 2},
      {"ctrl", 4, 4, 3, 3, plat::kVkControl, 2, 3, 3, 2, 2},
  };
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  for (int y = 0; y < g_StageHeader.nHeight; ++y)
    for (int x = 0; x < 64; ++x) {
      Cell& c = StageCell(x, y);
      c.block = Block(x);
      c.chara.cGraphic = static_cast<int8_t>(y + 1);
      c.item.cGraphic = static_cast<int8_t>(x % 7 + 1);
    }
  plat::headless::SetTimeMs(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditWork& w = g_EditWork;
    w = EditWork{};
    e->m_nScrollX = c.ax < 20 ? 0 : c.ax - 10;
    e->m_nScrollY = 0;
    plat::headless::AdvanceMs(1000);
    AtCell(c.ax - e->m_nScrollX, c.ay, false, true);
    EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_VANISH});
    EXPECT_EQ(w.nCursorMode, 3);
    e->m_nScrollX = c.cx < 20 ? 0 : c.cx - 10;
    AtCell(c.cx - e->m_nScrollX, c.cy, false, true);
    if (c.key) plat::headless::SetKey(c.key, true);
    AtCell(c.cx - e->m_nScrollX, c.cy, false, false);
    if (c.key) plat::headless::SetKey(c.key, false);
    EXPECT_EQ(w.nCursorMode, 0);
    EXPECT_EQ(w.nAnchorX, c.ax);
    ASSERT_EQ(w.nBrushW, c.w);
    ASSERT_EQ(w.nBrushH, c.h);
    EXPECT_EQ(w.nCopyKind, c.kind);
    for (int i = 0; i < c.h; ++i)
      for (int j = 0; j < c.w; ++j) {
        const Cell& src = StageCell(c.left + j, c.top + i);
        EXPECT_EQ(w.BrushBlock[i][j].cGraphic, c.kind == 1 ? 0 : src.block.cGraphic);
        EXPECT_EQ(w.BrushChara[i * 20 + j].cGraphic, c.kind == 0 ? 0 : src.chara.cGraphic);
        EXPECT_EQ(w.BrushItem[i * 20 + j].cGraphic, c.kind == 0 ? 0 : src.item.cGraphic);
      }
  }
  // A release outside the view leaves the selection.
  plat::headless::AdvanceMs(1000);
  AtCell(2, 2, false, true);
  At(400, 200, false, true);
  At(400, 200, false, false);
  EXPECT_EQ(g_EditWork.nCursorMode, 3);
}

TEST_F(EditMapTest, DoubleRightClickWithin400MsOpensThePresentCellAndALeftReleaseClosesIt) {
  struct Case {
    const char* name;
    uint32_t gap;
    bool present, opens;
  } cases[] = {
      {"399 ms, present", 399, true, true},
      {"400 ms, present", 400, true, true},
      {"401 ms, present", 401, true, false},
      {"399 ms, empty", 399, false, false},
  };
  EnterLayer(EDITMODE_BLOCK);
  EditScene* e = Editor();
  uint32_t t = 50000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageCell(6, 6).block = Block(c.present ? 3 : 0);
    t += 5000;
    plat::headless::SetTimeMs(t);
    AtCell(6, 6, false, true);
    AtCell(6, 6, false, false);
    plat::headless::SetTimeMs(t + c.gap);
    TakeSounds();
    AtCell(6, 6, false, true);
    EXPECT_EQ(e->m_nPanel, c.opens ? 1 : 0);
    EXPECT_EQ(e->m_lpEditBlock, c.opens ? &StageCell(6, 6).block : nullptr);
    EXPECT_EQ(e->m_bPenParamIn, c.opens ? 1 : 0);
    AtCell(6, 6, false, false);
    if (c.opens) {
      EXPECT_EQ(g_EditWork.nAnchorX, 6);
      AtCell(6, 6, true);
      EXPECT_EQ(e->m_nPanel, 1);  // the tool does not run, the press does not close
      AtCell(6, 6, false);
      EXPECT_EQ(e->m_nPanel, 0);
      EXPECT_EQ(e->m_bPenParamIn, 0);
      EXPECT_EQ(e->m_lpEditBlock, nullptr);
      EXPECT_EQ(g_EditWork.nAnchorX, -1);
      EXPECT_EQ(e->m_nUndoLayer, 0);
    }
    t += 5000;  // the next case's first click is a single one
  }
}

TEST_F(EditMapTest, PaletteWindowPicksAndOpensEntriesAndTheFlagRowFlipsSwitches) {
  EnterLayer(EDITMODE_CHARA);
  EditScene* e = Editor();
  // Entry 1 (column 0, row 1) as the hero, entry 27 (column 2, row 1) as a chara.
  At(448 + 5, 64 + 32 + 5, true);
  At(448 + 5, 64 + 32 + 5, false);
  EXPECT_EQ(g_EditWork.BrushChara[0].cClass, CHARA_HERO);
  EXPECT_EQ(g_EditWork.BrushChara[0].cFacing, 1);
  At(448 + 64 + 5, 64 + 32 + 5, true);
  At(448 + 64 + 5, 64 + 32 + 5, false);
  EXPECT_EQ(g_EditWork.nSelEntry, 27);
  EXPECT_EQ(g_EditWork.BrushChara[0].cClass, CHARA_OTHER);
  TakeSounds();
  At(448 + 5, 64 + 5, false, true);  // entry 0 does not open
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_ERROR});
  EXPECT_EQ(e->m_nPanel, 0);
  At(448 + 5, 64 + 5, false, false);
  At(448 + 64 + 5, 64 + 32 + 5, false, true);  // a right press opens entry 27 and stays open
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(e->m_nPanel, 2);
  EXPECT_EQ(e->m_nEntry, 27);
  EXPECT_EQ(e->m_lpEditChara, &CellAt(g_Palette, 27).chara);
  At(448 + 64 + 5, 64 + 32 + 5, false, false);
  EXPECT_EQ(e->m_nPanel, 2);
  At(200, 60, true);  // a click on nothing closes it
  EXPECT_EQ(e->m_nPanel, 0);
  At(200, 60, false);

  const uint32_t sw = g_StageHeader.dwSwitch;
  At(24 + 31 * 16 + 3, 30, true);
  At(24 + 31 * 16 + 3, 30, false);
  EXPECT_EQ(g_StageHeader.dwSwitch, sw ^ 0x80000000u);
  At(24 + 3, 30, true);
  EXPECT_EQ(g_StageHeader.dwSwitch, sw ^ 0x80000001u);
}

}  // namespace
