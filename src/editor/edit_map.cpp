// Map editing: scrolling by keys, the map cursor, the mouse over the map view, the palette window
// and the flag row, the four tools, the one-hero rule and the one-step undo.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/diagnostics.h"
#include "editor/edit_internal.h"
#include "editor/edit_scene.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "stage/records.h"

using namespace edit;

namespace {

// Turns keys and mouse state into edits of the stage grid. A scroll offset plus a cell of the 20
// by 15 view gives the stage cell the tools work on. HandleMouse passes a hit on the map to the
// current tool, on the palette to the brush or the parameter panel, and on the flag row to the
// stage header. The brush in g_EditWork links these steps: a palette pick or a copied area fills
// it, pen and fill write it out. The tools read g_MenuCursor, not the mouse point, so the cursor
// cell must be current before HandleMouse runs.
constexpr int kViewX = 32, kViewY = 112, kViewW = 320, kViewH = 240;
constexpr int kPaletteX = 448, kPaletteY = 64, kPaletteW = 160, kPaletteH = 416;
constexpr int kFlagX = 24, kFlagY = 24, kFlagW = 512, kFlagH = 16;
constexpr uint32_t kDoubleClickMs = 400;

bool Inside(const plat::Point& pt, int x, int y, int w, int h) {
  return pt.x >= x && pt.x < x + w && pt.y >= y && pt.y < y + h;
}

// The 2 and 7 are the view's origin in 16-pixel cells (32 / 16 and 112 / 16), so they must change
// together with kViewX and kViewY.
void SetCursorPixels(MenuCursor* cursor) {
  cursor->nX = (cursor->nCol + 2) * 16;
  cursor->nY = (cursor->nRow + 7) * 16;
}

bool ShiftHeld() { return plat::KeyHeld(plat::kVkShift); }
bool CtrlHeld() { return plat::KeyHeld(plat::kVkControl); }

// A non-negative remainder.
int Mod(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace

void EditScene::ScrollByKeys() {
  const uint16_t d = g_Pad.wDir;
  const int w = g_StageHeader.nWidth, h = g_StageHeader.nHeight;
  // With Ctrl the four directions are tested separately, so a diagonal pages both axes; without it
  // the else chain moves one axis per call, left and right first.
  if (CtrlHeld()) {
    if (d & PAD_LEFT) {
      PlaySound(SOUND_CURSOR);
      m_nScrollX = std::max(0, m_nScrollX - 20);
    }
    if (d & PAD_RIGHT) {
      PlaySound(SOUND_CURSOR);
      m_nScrollX += 20;
      // Stops with the last column at the view's right edge: in a stage 100 wide, 70 + 20 = 90
      // becomes 80.
      if (m_nScrollX >= w - 20) m_nScrollX = w - 20;
    }
    if (d & PAD_UP) {
      PlaySound(SOUND_CURSOR);
      m_nScrollY = std::max(0, m_nScrollY - 15);
    }
    if (d & PAD_DOWN) {
      PlaySound(SOUND_CURSOR);
      m_nScrollY += 15;
      if (m_nScrollY >= h - 15) m_nScrollY = h - 15;
    }
  } else if (d & PAD_LEFT) {
    PlaySound(SOUND_CURSOR);
    if (m_nScrollX > 0) --m_nScrollX;
  } else if (d & PAD_RIGHT) {
    PlaySound(SOUND_CURSOR);
    if (m_nScrollX < w - 1) m_nScrollX = std::min(m_nScrollX + 1, w - 20);
  } else if (d & PAD_UP) {
    PlaySound(SOUND_CURSOR);
    if (m_nScrollY > 0) --m_nScrollY;
  } else if (d & PAD_DOWN) {
    PlaySound(SOUND_CURSOR);
    if (m_nScrollY < h - 1) m_nScrollY = std::min(m_nScrollY + 1, h - 15);
  }
  SetCursorPixels(&g_MenuCursor);
}

void EditScene::UpdateCursorCell(MenuCursor* cursor, EditWork* work) {
  const plat::Point& pt = work->Mouse.pt;
  // Outside the view the cursor keeps its last cell, so a click on the palette or a button does
  // not move it.
  if (!Inside(pt, kViewX, kViewY, kViewW, kViewH)) return;
  cursor->nCol = (pt.x - kViewX) / 16;
  cursor->nRow = (pt.y - kViewY) / 16;
  SetCursorPixels(cursor);
}

// Takes view cells, not stage cells: the scroll offset is added here.
bool EditScene::IsCellInStage(int column, int row) const {
  const int x = m_nScrollX + column, y = m_nScrollY + row;
  return x >= 0 && x < g_StageHeader.nWidth && y >= 0 && y < g_StageHeader.nHeight;
}

BlockData EditScene::GetPaletteBlock(int8_t n) const { return CellAt(g_Palette, n).block; }

// Class and facing come from the entry number, whatever the palette holds: entry 1 is the hero
// with facing 1, the others are CHARA_OTHER with facing 0. The change is made to a copy, so the
// palette stays as it is.
CharaData EditScene::GetPaletteChara(int8_t n) const {
  CharaData c = CellAt(g_Palette, n).chara;
  c.cClass = n == 1 ? CHARA_HERO : CHARA_OTHER;
  c.cFacing = n == 1 ? 1 : 0;
  return c;
}

ItemData EditScene::GetPaletteItem(int8_t n) const { return CellAt(g_Palette, n).item; }

// Writes a chara while keeping the stage at one hero. Overwriting the hero with something else
// first sets a new hero elsewhere, and placing a hero on another cell first clears the old one.
// Hero on hero needs neither and is a plain overwrite.
void EditScene::PlaceChara(int x, int y, const CharaData* src) {
  const StageHeader& h = g_StageHeader;
  CharaData& target = CellAt(g_StageGrid, h, x, y).chara;
  const bool cellHero = target.cClass == CHARA_HERO, srcHero = src->cClass == CHARA_HERO;
  // The first cell in row order other than (x, y) whose class is the given one.
  auto findOther = [&](int cls) -> CharaData* {
    for (int cy = 0; cy < h.nHeight; ++cy)
      for (int cx = 0; cx < h.nWidth; ++cx) {
        // The target is about to be overwritten, so it can be neither the hero's new home nor the
        // old hero to clear.
        if (cx == x && cy == y) continue;
        CharaData& c = CellAt(g_StageGrid, h, cx, cy).chara;
        if (c.cClass == cls) return &c;
      }
    return nullptr;
  };
  if (cellHero && !srcHero) {
    CharaData* free = findOther(CHARA_NONE);
    if (!free) {
      // Moving the hero onto the cell it leaves would lose it: the stage keeps it.
      if (&target == &CellAt(g_StageGrid, 0).chara) return;
      // With no cell of class CHARA_NONE left, the hero takes the stage's first cell and replaces
      // what stands there.
      free = &CellAt(g_StageGrid, 0).chara;
    }
    *free = GetPaletteChara(1);
  } else if (srcHero && !cellHero) {
    if (CharaData* old = findOther(CHARA_HERO)) {
      *old = GetPaletteChara(0);
      old->cGraphic = 0;
    }
  }
  target = *src;
}

// Keeps one snapshot of the whole grid, so it must run before the first write of an edit. If the
// copy runs out of memory, m_nUndoLayer is left as it was.
void EditScene::TakeUndo() {
  try {
    g_UndoGrid = g_StageGrid;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return;
  }
  m_nUndoLayer = m_nMode - 1;
}

void EditScene::Undo(CellGrid* grid) {
  // The layer doubles as the "snapshot present" flag: TakeUndo sets it to the mode less one, and 0
  // means there is nothing to restore.
  if (m_nUndoLayer < 1 || m_nUndoLayer > 3) return;
  try {
    *grid = g_UndoGrid;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return;
  }
  // Clearing the layer makes a second Undo do nothing until the next snapshot.
  m_nUndoLayer = 0;
  BumpEditCounter();
}

// Writes the brush with its top left cell at the cursor. Shift writes charas and items, Ctrl all
// three layers, and no key just the layer of the current mode; Shift wins when both are held.
void EditScene::StampBrush() {
  const StageHeader& h = g_StageHeader;
  const EditWork& w = g_EditWork;
  const int X = m_nScrollX + g_MenuCursor.nCol, Y = m_nScrollY + g_MenuCursor.nRow;
  const bool shift = ShiftHeld(), ctrl = !shift && CtrlHeld();
  for (int i = 0; i < w.nBrushH && Y + i < h.nHeight; ++i) {
    for (int j = 0; j < w.nBrushW; ++j) {
      // The brush is clipped at the stage's edge: three cells wide at column 98 of 100, it writes
      // columns 98 and 99.
      if (X + j >= h.nWidth) continue;
      // The chara and item brushes are flat arrays with 20 cells to a row, so row 2, column 3 is
      // 43; the block brush is indexed by row and column.
      const int b = i * 20 + j;
      Cell& cell = CellAt(g_StageGrid, h, X + j, Y + i);
      const bool block = ctrl || (!shift && m_nMode == EDITMODE_BLOCK);
      const bool chara = shift || ctrl || m_nMode == EDITMODE_CHARA;
      const bool item = shift || ctrl || m_nMode == EDITMODE_ITEM;
      if (block) cell.block = w.BrushBlock[i][j];
      // Charas go through PlaceChara rather than a plain assignment, or a stamp could leave two
      // heroes or none.
      if (chara) PlaceChara(X + j, Y + i, &w.BrushChara[b]);
      if (item) CopyItemData(cell.item, w.BrushItem[b]);
    }
  }
  BumpEditCounter();
}

void EditScene::ToolPen() {
  const MouseState& m = g_EditWork.Mouse;
  // The press takes the snapshot and stamps nothing; painting starts with the next call that finds
  // the button held.
  if (m.bPressedL) {
    PlaySound(SOUND_DECIDE);
    TakeUndo();
    m_bPenStroke = true;
    return;
  }
  if (!m.bHeldL) return;
  // A stroke pressed elsewhere (a palette cell, a button) and dragged in still gets its snapshot.
  if (!m_bPenStroke) {
    TakeUndo();
    // Without this flag each held call would take a new snapshot, and Undo would bring back a
    // half-painted stroke.
    m_bPenStroke = true;
  }
  StampBrush();
}

void EditScene::ToolFill() {
  if (!g_EditWork.Mouse.bPressedL) return;
  PlaySound(SOUND_DECIDE);
  TakeUndo();
  const int X = m_nScrollX + g_MenuCursor.nCol, Y = m_nScrollY + g_MenuCursor.nRow;
  // The block is copied, not referenced, because the fill overwrites this very cell. Fill works on
  // blocks in every mode.
  m_FillTarget = CellAt(g_StageGrid, g_StageHeader, X, Y).block;
  m_nFillDepth = 0;
  FillFrom(X, Y, 0, 0);
}

// Replaces the connected area of blocks equal to m_FillTarget, through the four side neighbours,
// with the brush repeated as a pattern. An explicit stack takes the place of recursion, so a large
// area cannot exhaust the call stack.
void EditScene::FillFrom(int x, int y, int brushX, int brushY) {
  const StageHeader& h = g_StageHeader;
  const size_t cells = static_cast<size_t>(h.nWidth) * static_cast<size_t>(h.nHeight);
  if (cells == 0) return;
  // The visited map, and the stack of cells still to write (each cell is pushed at most once).
  int32_t* stack = nullptr;
  // A hit leaves stack null, so the fill ends on the same path as a failed allocation.
  if (!plat::fault::Hit("edit.alloc")) {
    m_lpFillMap = new (std::nothrow) uint8_t[cells]();
    stack = new (std::nothrow) int32_t[cells];
  }
  // One of the two may have been allocated, so both are freed; delete[] accepts null.
  if (!m_lpFillMap || !stack) {
    delete[] m_lpFillMap;
    delete[] stack;
    m_lpFillMap = nullptr;
    ShowOutOfMemory();
    return;
  }
  // At least 1, because Mod divides by these.
  const int W = std::max(1, g_EditWork.nBrushW), H = std::max(1, g_EditWork.nBrushH);
  const int w = h.nWidth;
  size_t top = 0;
  auto push = [&](int cx, int cy) {
    const size_t i = static_cast<size_t>(cy) * w + cx;
    // The mark is needed besides the comparison: when the brush holds the target block itself, a
    // written cell still matches and would be pushed forever.
    if (m_lpFillMap[i] || !(CellAt(g_StageGrid, h, cx, cy).block == m_FillTarget)) return;
    // Marked on the push, not on the pop, so two neighbours cannot both push a cell and the stack
    // never outgrows the cell count.
    m_lpFillMap[i] = 1;
    stack[top++] = static_cast<int32_t>(i);
  };
  if (x >= 0 && x < w && y >= 0 && y < h.nHeight) push(x, y);
  while (top > 0) {
    const int32_t i = stack[--top];
    const int cx = i % w, cy = i / w;
    // The pattern is anchored at the clicked cell, so offsets to the left or above are negative.
    // With a brush 3 wide and brushX 0, the cell left of the start gives Mod(-1, 3) = 2, the
    // brush's last column.
    CellAt(g_StageGrid, h, cx, cy).block = g_EditWork.BrushBlock[Mod(cy - y + brushY, H)][Mod(cx - x + brushX, W)];
    if (cx > 0) push(cx - 1, cy);
    if (cx + 1 < w) push(cx + 1, cy);
    if (cy > 0) push(cx, cy - 1);
    if (cy + 1 < h.nHeight) push(cx, cy + 1);
  }
  delete[] m_lpFillMap;
  delete[] stack;
  m_lpFillMap = nullptr;
  BumpEditCounter();
}

void EditScene::ToolFacing() {
  if (!g_EditWork.Mouse.bPressedL) return;
  PlaySound(SOUND_DECIDE);
  // Flips the chara's facing in every mode. No snapshot is taken, so Undo still goes back to the
  // last pen or fill.
  CellAt(g_StageGrid, g_StageHeader, m_nScrollX + g_MenuCursor.nCol, m_nScrollY + g_MenuCursor.nRow).chara.cFacing ^= 1;
  BumpEditCounter();
}

void EditScene::ToolParam() {
  if (!g_EditWork.Mouse.bPressedL) return;
  PlaySound(SOUND_DECIDE);
  Pen_Parameter_In();
}

// Opens the panel on the part of the cursor cell that the mode selects. The pointer goes straight
// into g_StageGrid, so a step in the panel changes the stage at once. Graphic 0 counts as an empty
// part.
void EditScene::Pen_Parameter_In() {
  const StageHeader& h = g_StageHeader;
  const int x = m_nScrollX + g_MenuCursor.nCol, y = m_nScrollY + g_MenuCursor.nRow;
  DebugLogf("Pen_Parameter_In nNum = %d", y * h.nWidth + x);
  m_nPage = 0;
  Cell& cell = CellAt(g_StageGrid, h, x, y);
  bool present = false;
  switch (m_nMode) {
    case EDITMODE_BLOCK:
      present = cell.block.cGraphic != 0;
      m_lpEditBlock = present ? &cell.block : nullptr;
      break;
    case EDITMODE_CHARA:
      present = cell.chara.cGraphic != 0;
      m_lpEditChara = present ? &cell.chara : nullptr;
      break;
    default:
      present = cell.item.cGraphic != 0;
      m_lpEditItem = present ? &cell.item : nullptr;
      break;
  }
  if (present) {
    g_EditWork.nAnchorX = x;
    g_EditWork.nAnchorY = y;
    m_nPanel = 1;
  } else {
    g_EditWork.nAnchorX = g_EditWork.nAnchorY = -1;
    m_nPanel = 0;
    // An empty cell also ends the mode begun by the double right click, or the tools would stay
    // blocked with no panel to close.
    m_bPenParamIn = 0;
  }
  DebugLog("Pen_Parameter_In Out");
}

// Fills the brush from the selected rectangle, which is given in view cells. The layers follow the
// same Shift and Ctrl rule as StampBrush, with the keys read now, when the copy is made.
void EditScene::CopyAreaToBrush() {
  EditWork& work = g_EditWork;
  const StageHeader& h = g_StageHeader;
  int left, top, w, hh;
  SelectionRect(&left, &top, &w, &hh);
  work.nBrushW = w;
  work.nBrushH = hh;
  const bool shift = ShiftHeld(), ctrl = !shift && CtrlHeld();
  work.nCopyKind = shift ? 1 : (ctrl ? 2 : 0);
  for (int i = 0; i < hh; ++i) {
    const int sy = m_nScrollY + top + i;
    if (sy >= h.nHeight) break;
    for (int j = 0; j < w; ++j) {
      const int sx = m_nScrollX + left + j;
      if (sx >= h.nWidth) continue;
      const Cell& cell = CellAt(g_StageGrid, h, sx, sy);
      const int k = i * 20 + j;
      if (ctrl || (!shift && m_nMode == EDITMODE_BLOCK)) work.BrushBlock[i][j] = cell.block;
      if (shift || ctrl || m_nMode == EDITMODE_CHARA) work.BrushChara[k] = cell.chara;
      if (shift || ctrl || m_nMode == EDITMODE_ITEM) CopyItemData(work.BrushItem[k], cell.item);
    }
  }
  work.nCursorMode = 0;
}

void EditScene::HandleMouse() {
  EditWork& work = g_EditWork;
  MouseState& m = work.Mouse;
  if (Inside(m.pt, kViewX, kViewY, kViewW, kViewH)) {
    // Past the stage's edge neither tools nor right clicks run, so they can index the grid without
    // a check of their own.
    if (!IsCellInStage(g_MenuCursor.nCol, g_MenuCursor.nRow)) return;
    if (!m_bPenParamIn) {
      const auto tool = m_pfnHandler[104 + m_nTool];
      (this->*tool)();
    }
    if (m.bPressedR) {
      const uint32_t now = plat::TimeMs();
      // The unsigned difference stays right when the clock wraps. Presses at 1000 and 1400 ms make
      // a double click, at 1000 and 1401 they do not.
      if (now - m_dwRightClickTime <= kDoubleClickMs) {
        PlaySound(SOUND_DECIDE);
        m_bPenParamIn = 1;
        Pen_Parameter_In();
        return;
      }
      m_dwRightClickTime = now;
    }
    // While the panel opened by a double right click is up, the tools are off and the next left
    // release over the map closes it.
    if (m_bPenParamIn && m.bReleasedL) {
      PlaySound(SOUND_DECIDE);
      work.nAnchorX = work.nAnchorY = -1;
      m_nPanel = 0;
      m_bPenParamIn = 0;
      if (m_nMode == EDITMODE_BLOCK) m_lpEditBlock = nullptr;
      else if (m_nMode == EDITMODE_CHARA) m_lpEditChara = nullptr;
      else m_lpEditItem = nullptr;
      return;
    }
    if (m_bPenParamIn || (m_nTool != EDITTOOL_PEN && m_nTool != EDITTOOL_FILL)) return;
    // A single right press starts a selection by setting its anchor; the release copies the area.
    if (m.bPressedR) {
      PlaySound(SOUND_VANISH);
      work.nAnchorX = m_nScrollX + g_MenuCursor.nCol;
      work.nAnchorY = m_nScrollY + g_MenuCursor.nRow;
      work.nCursorMode = 3;
      return;
    }
    // An anchor of -1 means no selection was begun, as after a double click on an empty cell.
    if (!m.bHeldR && m.bReleasedR && work.nAnchorX != -1 && work.nAnchorY != -1) CopyAreaToBrush();
    return;
  }
  if (m_nPanel == 0 && Inside(m.pt, kPaletteX, kPaletteY, kPaletteW, kPaletteH)) {
    // Entries run down the columns, 13 to each: the point (500, 100) is column 1, row 1, which is
    // entry 14.
    const int n = ((m.pt.x - kPaletteX) / 32) * 13 + (m.pt.y - kPaletteY) / 32;
    if (m.bPressedR || (m.bPressedL && m_nTool == EDITTOOL_PARAM)) {
      if (n == 0) {
        PlaySound(SOUND_ERROR);
        return;
      }
      PlaySound(SOUND_DECIDE);
      m_nEntry = n;
      Cell& entry = CellAt(g_Palette, n);
      // All three parts are set, so the panel has its data whichever mode is current.
      m_lpEditBlock = &entry.block;
      m_lpEditChara = &entry.chara;
      m_lpEditItem = &entry.item;
      m_nPanel = 2;
      m_nPage = 0;
      // The press is used up here, so later readers of the mouse state do not take it for a click
      // on the panel just opened.
      m.bPressedL = m.bPressedR = 0;
    } else if (m.bPressedL) {
      PlaySound(SOUND_DECIDE);
      if (m_nMode == EDITMODE_BLOCK) work.BrushBlock[0][0] = GetPaletteBlock(static_cast<int8_t>(n));
      else if (m_nMode == EDITMODE_CHARA) work.BrushChara[0] = GetPaletteChara(static_cast<int8_t>(n));
      else CopyItemData(work.BrushItem[0], GetPaletteItem(static_cast<int8_t>(n)));
      work.nSelEntry = n;
      // A pick always makes a one-cell brush, whatever size the last copied area had.
      work.nBrushW = work.nBrushH = 1;
    }
    return;
  }
  if (Inside(m.pt, kFlagX, kFlagY, kFlagW, kFlagH) && m.bPressedL) {
    PlaySound(SOUND_DECIDE);
    // One bit for every 16 pixels, 32 in all: x = 24 toggles bit 0 and x = 535 bit 31, which is
    // why the 1 is unsigned.
    g_StageHeader.dwSwitch ^= 1u << ((m.pt.x - kFlagX) / 16);
  }
}

void EditScene::ButtonPass() {
  const MouseState& m = g_EditWork.Mouse;
  m_bClickUsed = 0;
  for (int n = 0; n < kEditButtons; ++n) {
    const ButtonRect& r = g_EditButtons[n];
    // Handlers are called while the pointer is merely over a button, so each must test for the
    // press itself. The loop goes on after a hit, and a handler that changes the panel can affect
    // which later buttons are active.
    if (!IsButtonActive(n) || !Inside(m.pt, r.x, r.y, r.w, r.h)) continue;
    if (Handler f = m_pfnHandler[21 + n]) (this->*f)();
  }
}
