// The editor screen through the blits it asks for, and the pictures it presents.
#include <algorithm>
#include <functional>
#include <utility>

#include "editor_fixture.h"
#include "platform/present/present.h"

namespace {

CharaData Chara(int graphic, int facing = 0, int solid = 0, int hp = 0, int group = 0) {
  CharaData c;
  c.cClass = CHARA_OTHER;
  c.cGraphic = static_cast<int8_t>(graphic);
  c.cFacing = static_cast<int8_t>(facing);
  c.cSolid = static_cast<int8_t>(solid);
  c.byHP = static_cast<uint8_t>(hp);
  c.cGroup = static_cast<int8_t>(group);
  return c;
}

ItemData SwitchItem(int op, int number) {
  ItemData it;
  it.cGraphic = 4;
  it.cSwitchOp = static_cast<int8_t>(op);
  it.cSwitchNumber = static_cast<int8_t>(number);
  return it;
}

bool Has(const std::vector<BlitRecord>& blits, int dx, int dy, int sx, int sy) {
  return std::any_of(blits.begin(), blits.end(),
                     [&](const BlitRecord& b) { return b.dx == dx && b.dy == dy && b.sx == sx && b.sy == sy; });
}

class EditDrawTest : public EditorTest {
 protected:
  // The block layer's map screen, drawn once more.
  void EnterLayer(int item = 0) {
    OpenItem(item);
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_BLOCK + item);
  }
  Cell& At(int x, int y) { return CellAt(g_StageGrid, g_StageHeader, x, y); }
  static int CountAt(const std::vector<BlitRecord>& blits, int dy) {
    return static_cast<int>(std::count_if(blits.begin(), blits.end(), [&](const BlitRecord& b) { return b.dy == dy; }));
  }
};

TEST_F(EditDrawTest, CharaPicturesByFacingSolidAndHitPoints) {
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 15; ++y) At(x, y).chara = CharaData{};
  At(1, 1).chara = Chara(14, 0, 0, 255);
  At(2, 1).chara = Chara(14, 1, 0, 10);
  At(3, 1).chara = Chara(14, 1, 1, 255);
  At(4, 1).chara = Chara(14, 0, 1, 10);
  EnterLayer(1);
  BlitLog log;
  Frame();
  // Graphic 14: sheet 1 (rows 8 and 9), picture 1 of the sheet.
  EXPECT_TRUE(Has(log.From(8), 32 + 16, 128, 528, 32));       // HP 255 facing 0: the chip a facing-1 chara shows
  EXPECT_TRUE(Has(log.From(9), 32 + 32, 128, 528, 32));       // facing 1, mirror row
  EXPECT_TRUE(Has(log.From(9), 32 + 48, 128, 512, 48));       // HP 255 facing 1, the solid look
  EXPECT_TRUE(Has(log.From(8), 32 + 64, 128, 512, 48));
  // The chara palette: solid and HP 255 pick the quarter of the 32 x 32 picture.
  g_Palette[5].chara = Chara(27, 0, 1, 255);
  log.log.clear();
  Frame();
  EXPECT_TRUE(Has(log.From(10), 448, 64 + 5 * 32, 256 + 128, 32));
}

TEST_F(EditDrawTest, OutOfRangeBytesFromAFileDrawNothingOutsideTheTable) {
  At(0, 0).block.cGraphic = -5;
  At(1, 0).block.cGraphic = 100;
  At(2, 0).chara = Chara(60, 2, 3);
  At(3, 0).chara = Chara(-5, 2, 3);
  At(4, 0).chara = Chara(5, 2, 3);
  At(5, 0).item.cGraphic = -100;
  At(6, 0).item.cGraphic = 90;
  g_Palette[7].block.cGraphic = -5;
  g_Palette[8].chara = Chara(100, 2, 3);
  g_Palette[9].item.cGraphic = 52;
  g_EditWork.BrushBlock[0][0].cGraphic = 77;
  g_EditWork.BrushChara[0] = Chara(-1, 0, 3);
  g_EditWork.BrushItem[0].cGraphic = -128;
  DDReleaseSurface(&g_SurfaceTable[30]);  // a background that could not be built
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    g_EditWork.BrushBlock[0][0].cGraphic = 77;  // picked entries would replace the brush
    EnterLayer(item);
    BlitLog log;
    Frame();
    EXPECT_FALSE(log.log.empty());
    for (const BlitRecord& b : log.log) {
      EXPECT_GE(b.src, &g_SurfaceTable[0]);
      EXPECT_LT(b.src, &g_SurfaceTable[30]);  // the missing background is skipped too
    }
    // The one in-range chara with facing 2 and solid 3 draws as facing 0, solid 1.
    EXPECT_TRUE(Has(log.From(6), 32 + 64, 112, 512, (2 * 5 + 1) * 16));
    Tap(kVkX);
  }
}

TEST_F(EditDrawTest, FlagRowMarksSwitchesGroupsAndTheInitialWord) {
  At(0, 3).item = SwitchItem(1, 32);
  At(1, 3).item = SwitchItem(2, 1);
  At(2, 3).item = SwitchItem(1, 0);
  At(3, 3).item = SwitchItem(1, 33);
  At(4, 3).item = SwitchItem(3, 5);
  At(5, 3).chara = Chara(3, 0, 0, 0, 8);
  At(6, 3).chara = Chara(3, 0, 0, 0, 68);
  At(7, 3).chara = Chara(3, 0, 0, 0, 125);
  At(8, 3).chara = Chara(3, 0, 0, 0, 5);
  g_StageHeader.dwSwitch = 1u << 2;
  BumpEditCounter();
  EnterLayer();
  BlitLog log;
  Frame();
  const std::vector<BlitRecord> sp = log.From(29);
  EXPECT_TRUE(Has(sp, 8, 8, 0, 352));
  EXPECT_TRUE(Has(sp, 520, 24, 528, 352));  // switch 32
  EXPECT_TRUE(Has(sp, 24, 24, 528, 352));   // switch 1
  EXPECT_TRUE(Has(sp, 24, 40, 528, 352));   // group slot 0 from 8 and from 68
  EXPECT_TRUE(Has(sp, 24 + 16 * 19, 40, 528, 352));  // 125: slot 19
  EXPECT_TRUE(Has(sp, 24 + 32, 24, 528, 368));       // the initial switch word's bit 2
  // Flag marks: switches 1 and 32; group marks: slots 0 and 19; one initial mark.
  EXPECT_EQ(CountAt(sp, 24), 3);
  EXPECT_EQ(CountAt(sp, 40), 2);
}

TEST_F(EditDrawTest, EveryStageEditShowsInTheFlagRowOnTheNextFrame) {
  auto flagShown = [&](int n) {
    BlitLog log;
    Frame();
    return Has(log.From(29), 24 + 16 * (n - 1), 24, 528, 352);
  };
  auto withSwitch = [&](int x, int y, int n) {
    At(x, y).item = SwitchItem(1, n);
  };
  withSwitch(3, 3, 5);
  EnterLayer();
  EXPECT_TRUE(flagShown(5));
  // A cell changed behind the editor's back: the kept scan still shows the old row.
  withSwitch(3, 4, 6);
  EXPECT_FALSE(flagShown(6));
  Tap(kVkX);
  const std::string clean = ProgramPath("user_data/stgx/clean.stgxk411");
  NewStage(g_StageHeader, g_StageGrid, &g_UndoGrid);
  ASSERT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                           clean.c_str()),
            1);
  struct Case {
    const char* name;
    std::function<void()> setup;  // puts switch 5 somewhere the edit removes it
    std::function<void()> edit;   // from the main menu back to it
  };
  const std::vector<Case> cases = {
      {"clear", [&] { withSwitch(3, 3, 5); }, [&] { OpenItem(10); Taps(plat::kVkUp, 2); Tap(kVkZ); }},
      {"default clear", [&] { withSwitch(3, 3, 5); }, [&] { OpenItem(10); Tap(plat::kVkUp); Tap(kVkZ); }},
      {"width",
       [&] {
         ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid);
         withSwitch(40, 3, 5);
       },
       [&] { OpenItem(8); Taps(plat::kVkUp, 5); Tap(kVkZ); }},
      {"height",
       [&] {
         ResizeStageHeight(g_StageHeader, g_StageGrid, 25, &g_UndoGrid);
         withSwitch(3, 20, 5);
       },
       [&] { OpenItem(9); Tap(plat::kVkLeft); Tap(kVkZ); }},
      {"new stage", [&] { withSwitch(3, 3, 5); },
       [&] {
         OpenItem(16);
         g_MenuCursor.nRow = 0;
         Tap(kVkZ);
         Tap(plat::kVkUp);
         Tap(kVkZ);
         Tap(kVkX);
       }},
      {"load", [&] { withSwitch(3, 3, 5); },
       [&] {
         plat::headless::ScriptFileDialog(true, clean);
         OpenItem(16);
         g_MenuCursor.nRow = 3;
         Tap(kVkZ);
         Tap(kVkX);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    BumpEditCounter();
    EnterLayer();
    EXPECT_TRUE(flagShown(5));
    Tap(kVkX);
    c.edit();
    ASSERT_EQ(Editor()->m_nMode, EDITMODE_MENU);
    EnterLayer();
    EXPECT_FALSE(flagShown(5));
    Tap(kVkX);
  }
}

// Map edits through the mouse that add or take away a switch or a group show in the flag row on the
// next frame: stamps of items and charas, the eraser, pastes on a stage cell and the undo.
TEST_F(EditDrawTest, MapEditsShowInTheFlagRowOnTheNextFrame) {
  // Switch 5 in the top line, group slot 0 (group 8) in the bottom line.
  auto marks = [&] {
    BlitLog log;
    Frame();
    const std::vector<BlitRecord> sp = log.From(29);
    return std::make_pair(Has(sp, 24 + 16 * 4, 24, 528, 352), Has(sp, 24, 40, 528, 352));
  };
  auto mouse = [&](int x, int y, bool left) {
    plat::headless::SetMouse(x, y, left, false);
    Frame();
  };
  auto click = [&](int column, int row) {
    mouse(32 + 16 * column + 8, 112 + 16 * row + 8, true);
    mouse(32 + 16 * column + 8, 112 + 16 * row + 8, false);
  };
  auto stroke = [&](int column, int row) {
    mouse(32 + 16 * column + 8, 112 + 16 * row + 8, true);
    click(column, row);
  };
  // Palette entry n into the brush with the pen.
  auto pen = [&](int n) {
    Click(15);
    mouse(448 + 32 * (n / 13) + 5, 64 + 32 * (n % 13) + 5, true);
    mouse(448 + 32 * (n / 13) + 5, 64 + 32 * (n % 13) + 5, false);
  };
  // Cell (4, 3)'s part into a clipboard (copy button n) and pasted on cell (3, 3) (paste button n + 1).
  auto paste = [&](int n) {
    Click(18);
    click(4, 3);
    Click(n);
    click(3, 3);
    Click(n + 1);
  };
  CellAt(g_Palette, 9).item = SwitchItem(1, 5);
  CellAt(g_Palette, 10).chara = Chara(3, 0, 0, 0, 8);
  struct Case {
    const char* name;
    int layer;  // the main menu's line: 1 charas, 2 items
    std::function<void()> setup, edit;
    std::pair<bool, bool> before, after;  // switch 5 and group slot 0 shown
  };
  const std::pair<bool, bool> none{false, false}, flag{true, false}, slot{false, true};
  const std::vector<Case> cases = {
      {"item stamp", 2, [] {}, [&] { pen(9); stroke(3, 3); }, none, flag},
      {"chara stamp", 1, [] {}, [&] { pen(10); stroke(3, 3); }, none, slot},
      {"eraser", 2, [&] { At(3, 3).item = SwitchItem(1, 5); }, [&] { pen(0); stroke(3, 3); }, flag, none},
      {"item paste B", 2,
       [&] {
         At(3, 3).item = SwitchItem(1, 5);
         At(4, 3).item = SwitchItem(0, 0);
       },
       [&] { paste(27); }, flag, none},
      {"chara paste A", 1,
       [&] {
         At(3, 3).chara = Chara(3, 0, 0, 0, 8);
         At(4, 3).chara = Chara(5);
       },
       [&] { paste(25); }, slot, none},
      {"undo", 2, [] {},
       [&] {
         pen(9);
         stroke(3, 3);
         EXPECT_EQ(marks(), flag);
         Click(11);
       },
       none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Cell& cell : g_StageGrid) {
      cell.item = ItemData{};
      cell.chara.cGroup = 0;
    }
    c.setup();
    BumpEditCounter();
    EnterLayer(c.layer);
    // The row as it stands is scanned and kept before the edit.
    EXPECT_EQ(marks(), c.before);
    c.edit();
    EXPECT_EQ(marks(), c.after);
    mouse(630, 470, false);
    Tap(kVkX);
  }
}

TEST_F(EditDrawTest, TheViewShowsOnlyCellsInsideTheStage) {
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 32; ++x) At(x, y).block.cGraphic = 3;
  EnterLayer();
  {
    BlitLog log;
    Frame();
    const std::vector<BlitRecord> blocks = log.From(5);
    int chips = 0;
    for (const BlitRecord& b : blocks) chips += b.dw == 16 && b.sx == 16 * 16 && b.sy == 3 * 16;
    EXPECT_EQ(chips, 20 * 15);  // all 15 rows of a 15-row stage
  }
  // A view scrolled past the right edge (a new stage keeps the scroll): columns 12.. of the view are empty.
  Editor()->m_nScrollX = 20;
  BlitLog log;
  Frame();
  int chips = 0, maxX = 0;
  for (const BlitRecord& b : log.From(5))
    if (b.dw == 16 && b.sx == 16 * 16) ++chips, maxX = std::max(maxX, b.dx);
  EXPECT_EQ(chips, 12 * 15);
  EXPECT_EQ(maxX, 32 + 16 * 11);
}

TEST_F(EditDrawTest, PickedEntryNumberAndTheSelection) {
  EnterLayer();
  g_EditWork.nSelEntry = 40;
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("40", 454, 75, 10, 4));
    EXPECT_TRUE(Has(log.From(26), 448 + 32 * 3, 64 + 32 * 1, 64, 0));
  }
  // A selection shown (right drag) leaves no entry picked.
  g_EditWork.nCursorMode = 3;
  g_EditWork.nAnchorX = 2;
  g_EditWork.nAnchorY = 3;
  g_MenuCursor.nCol = 6;
  g_MenuCursor.nRow = 4;
  {
    BlitLog log;
    Frame();
    EXPECT_EQ(g_EditWork.nSelEntry, -1);
  }
  BlitLog log;
  Frame();
  EXPECT_FALSE(log.DrewText("40", 454, 75, 10, 4));
  EXPECT_TRUE(log.From(26).size() > 0);
  for (const BlitRecord& b : log.From(26)) EXPECT_FALSE(b.sx == 64 && b.sy == 0 && b.dx >= 448 && b.dy >= 64);
}

TEST_F(EditDrawTest, SelectionTakesAtMostTwentyByFifteenFromTheAnchor) {
  struct Case {
    int anchorX, anchorY, scrollX, col, row;
    int left, top, w, h;
  };
  // Started on (5, 5), released on (40, 2) after scrolling: columns 5..24; the reverse: 21..40.
  const Case cases[] = {
      {5, 5, 30, 10, 2, -25, 2, 20, 4},
      {40, 5, 0, 5, 2, 21, 2, 20, 4},
      {3, 3, 0, 1, 7, 1, 3, 3, 5},
  };
  EnterLayer();
  for (const Case& c : cases) {
    Editor()->m_nScrollX = c.scrollX;
    Editor()->m_nScrollY = 0;
    g_EditWork.nAnchorX = c.anchorX;
    g_EditWork.nAnchorY = c.anchorY;
    g_MenuCursor.nCol = c.col;
    g_MenuCursor.nRow = c.row;
    int left, top, w, h;
    Editor()->SelectionRect(&left, &top, &w, &h);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(EditDrawTest, MouseHintIsOffSixtyCallsThenOnSixtyOneOffFiftyNine) {
  EnterLayer();
  g_MouseHintCounter = 0;
  std::string pattern;
  for (int i = 0; i < 60 + 61 + 59 + 61; ++i) {
    BlitLog log;
    Frame();
    pattern += log.DrewText("^ﾏｳｽ@ﾃﾞｿｳｻ!", 544, 35, 10, 4) ? '1' : '0';
  }
  EXPECT_EQ(pattern, std::string(60, '0') + std::string(61, '1') + std::string(59, '0') + std::string(61, '1'));
}

TEST_F(EditDrawTest, ButtonsShownByPanelLayerAndPage) {
  struct Case {
    const char* name;
    int mode, panel, page;
    bool edited;
    std::vector<std::pair<int, int>> active;  // ranges, inclusive
  };
  const Case cases[] = {
      {"no panel", EDITMODE_BLOCK, 0, 0, false, {{0, 19}, {29, 32}}},
      {"palette panel, block", EDITMODE_BLOCK, 2, 0, true, {{0, 18}, {20, 20}, {23, 48}}},
      {"cell panel, block", EDITMODE_BLOCK, 1, 0, true, {{0, 18}, {20, 20}, {25, 48}}},
      {"palette panel, chara page 0", EDITMODE_CHARA, 2, 0, true, {{0, 18}, {20, 78}}},
      {"palette panel, chara action page", EDITMODE_CHARA, 2, 4, true, {{0, 18}, {21, 82}}},
      {"cell panel, item action page", EDITMODE_ITEM, 1, 12, true, {{0, 18}, {21, 22}, {25, 82}}},
      {"cell panel showing nothing", EDITMODE_ITEM, 1, 0, false, {{0, 18}, {29, 32}}},
  };
  EditScene* e = Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->m_nMode = c.mode;
    e->m_nPanel = c.panel;
    e->m_nPage = c.page;
    e->m_lpEditItem = c.edited ? &g_Palette[3].item : nullptr;
    for (int n = 0; n < kEditButtons; ++n) {
      bool want = false;
      for (auto [lo, hi] : c.active) want |= n >= lo && n <= hi;
      EXPECT_EQ(e->IsButtonActive(n), want) << n;
    }
  }
  e->m_nMode = EDITMODE_MENU;
  e->m_nPanel = 0;
  e->m_lpEditItem = nullptr;
  // The parameter rows' rectangles and the tool highlight over the current tool.
  EXPECT_EQ(g_EditButtons[33].x, 484);
  EXPECT_EQ(g_EditButtons[34].x, 500);
  EXPECT_EQ(g_EditButtons[33 + 2 * 22].y, 109 + 16 * 22);
  EXPECT_EQ(g_EditButtons[33 + 2 * 23].y, 77);
  EXPECT_EQ(g_EditButtons[34 + 2 * 24].y, 93);
  EXPECT_EQ(g_EditButtons[34 + 2 * 24].srcY, 16);
  EnterLayer();
  e->m_nTool = EDITTOOL_PARAM;
  BlitLog log;
  Frame();
  EXPECT_TRUE(Has(log.From(26), 260, 436, 64, 0));
  EXPECT_TRUE(Has(log.From(26), 8, 440, 256, 0));  // the menu button
}

// The screen in every display mode: it draws, and the frames and the palette window show.
class EditDisplayModeTest : public EditorTest, public ::testing::WithParamInterface<DisplayMode> {
 protected:
  void SetUp() override { StartProgram(GetParam()); }
};

TEST_P(EditDisplayModeTest, MapScreenDraws) {
  plat::headless::SetMouse(100, 200, false, false);
  OpenItem(0);
  BlitLog log;
  Frame();
  const std::vector<uint32_t>& frame = plat::present::LastFrame();
  ASSERT_EQ(frame.size(), 640u * 480);
  auto px = [&](int x, int y) { return frame[static_cast<size_t>(y) * 640 + x]; };
  const uint32_t screen = px(380, 476);
  EXPECT_NE(px(184, 300), screen);  // the centre frame
  EXPECT_NE(px(100, 350), screen);  // the map view
  EXPECT_NE(px(448, 300), screen);  // the palette window's frame
  // The software pointer only in full screen.
  EXPECT_EQ(Has(log.From(26), 100, 200, 96, 32), !GetParam().windowed);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditDisplayModeTest, ::testing::ValuesIn(kDisplayModes),
                         [](const ::testing::TestParamInfo<DisplayMode>& i) { return i.param.name; });

}  // namespace
