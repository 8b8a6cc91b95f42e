// The editor screen: the map view's layers at half size, the flag row, the palette windows with the
// brush preview, the buttons, the grid and frames, the cursor, the menu box and the status line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/edit_internal.h"
#include "editor/edit_scene.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "stage/records.h"

// Repaints the whole 640 by 480 picture from back to front, so a later call covers an earlier one.
// The map layers share one walk over the visible cells, which turns scroll plus view position into
// stage cells and skips those outside the stage. The right side shows either the palette and brush
// or the parameters of one cell, depending on the panel. Drawing mostly reads the shared editor
// state, but it also refreshes the cached flag marks when the edit counter has moved, advances the
// mouse hint counter and clears the palette pick during an area selection.
int32_t g_MouseHintCounter = 0;

using namespace edit;

namespace {

// The right and bottom edges are exclusive: 20 columns of 16 pixels span 32 to 352, and 15 rows
// span 112 to 352. The frames in DrawCursor add 2 columns and 7 rows for the same origin (32 / 16
// and 112 / 16), so moving the view means changing those too.
constexpr int kViewX = 32, kViewY = 112, kViewRight = 352, kViewBottom = 352;
constexpr int kViewCols = 20, kViewRows = 15;
constexpr int kPaletteX = 448, kPaletteY = 64;
constexpr int kBrushX = 394, kBrushY = 268;

// The palette entry e's cell in the palette window.
int EntryX(int e) { return kPaletteX + 32 * (e / 13); }
// Entries run down columns of 13. Entry 15 is column 1, row 2, so it lands at x 480, y 128.
int EntryY(int e) { return kPaletteY + 32 * (e % 13); }

// The 18 lines at 16 pixels each fill exactly the 288-pixel height of the box in DrawMenu.
constexpr const char* kMenuText =
    " ^ﾌﾞﾛｯｸ@ﾉﾊｲﾁ\n ^ｷｬﾗ@ﾉﾊｲﾁ\n ^ｱｲﾃﾑ@ﾉﾊｲﾁ\n ^ﾀｲﾑ@ﾉﾍﾝｺｳ\n ^ｽｸﾛｰﾙ@ﾊﾝｲ\n ﾖｺﾉ^ｵｰﾄｽｸﾛｰﾙ@\n ﾀﾃﾉ^ｵｰﾄｽｸﾛｰﾙ@\n"
    " ﾊｲｹｲﾉﾍﾝｺｳ\n ﾖｺﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n ﾀﾃﾉ^ｻｲｽﾞ@ｦﾍﾝｺｳ\n ^ｸﾘｱ@\n BGMﾉｾｯﾃｲ\n ｼﾞｭｳﾘｮｸﾉﾍﾝｺｳ\n ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n"
    " ^ﾌﾚｰﾑﾚｰﾄ@ﾉﾍﾝｺｳ\n ^ﾃｽﾄﾌﾟﾚｲ@\n ^ｾｰﾌﾞ@ﾄ^ﾛｰﾄﾞ@\n ﾓﾄﾞﾙ";

}  // namespace

// Calls f(column, row, cell) for every view cell that shows a stage cell.
template <class F>
static void ForEachViewCell(int scrollX, int scrollY, F f) {
  // The scroll may be negative or run past the stage. Such cells are skipped before CellAt is
  // called, so the callbacks need no range check and the background stays visible there.
  const StageHeader& h = g_StageHeader;
  if (g_StageGrid.empty()) return;
  for (int r = 0; r < kViewRows; ++r) {
    const int y = scrollY + r;
    if (y < 0 || y >= h.nHeight) continue;
    for (int c = 0; c < kViewCols; ++c) {
      const int x = scrollX + c;
      if (x < 0 || x >= h.nWidth) continue;
      f(c, r, CellAt(g_StageGrid, h, x, y));
    }
  }
}

// The save-and-load menu uses this as its backdrop: only the picture and the stage contents,
// without the editor's controls.
void EditScene::DrawMapLayers(SurfaceDesc* dst) {
  DDFillRect(dst, 0, 0, 640, 480, kColourScreen);
  DrawBackground(dst);
  DrawBlocks(dst);
  DrawCharas(dst);
  DrawItems(dst);
}

void EditScene::DrawEditScreen(SurfaceDesc* dst) {
  DDFillRect(dst, 0, 0, 640, 480, kColourScreen);
  DrawBackground(dst);
  DrawBlocks(dst);
  DrawCharas(dst);
  DrawFlagRow(dst);
  DrawItems(dst);
  // A panel (parameter pages) shows on the right side; without one the palette window and the brush.
  if (m_nPanel == 0) {
    if (m_nMode == EDITMODE_BLOCK) DrawBlockPalette(dst);
    else if (m_nMode == EDITMODE_CHARA) DrawCharaPalette(dst);
    else DrawItemPalette(dst);
    DrawBrush(dst);
  } else {
    // Stays null when there is no cell to show, and then no parameter page is drawn.
    Cell* part = nullptr;
    const int ax = g_EditWork.nAnchorX, ay = g_EditWork.nAnchorY;
    // Panel 2 edits a palette entry, any other panel the stage cell at the anchor. The unset
    // anchor (-1, -1) gives a negative index, -21 for a stage 20 wide, and is left out. The
    // product is taken in 64 bits so that it cannot overflow.
    if (m_nPanel == 2) part = &CellAt(g_Palette, m_nEntry);
    else if (int64_t{ay} * g_StageHeader.nWidth + ax >= 0) part = &CellAt(g_StageGrid, g_StageHeader, ax, ay);
    if (part && m_nMode == EDITMODE_BLOCK) DrawBlockParams(dst, &part->block);
    else if (part && m_nMode == EDITMODE_CHARA) DrawCharaParams(dst, &part->chara);
    else if (part) DrawItemParams(dst, &part->item);
  }
  DrawButtons(dst, g_EditButtons);
  if (m_bGrid) DrawGrid(dst);
  DrawCenterMark(dst);
  DrawCursorPos(dst, &g_MenuCursor);
  DrawMouseHint(dst);
  DrawCursor(dst, kColourCursor);
  DrawFlagHover(dst, kColourFlagHover);
  // In full screen the pointer is drawn here, last, so that nothing covers it.
  if (!g_bWindowed) {
    const plat::Point& pt = g_EditWork.Mouse.pt;
    DDBlt(dst, pt.x, pt.y, 8, 8, Row(kAccessoryRow), 96, 32, 1);
  }
}

void EditScene::DrawBackground(SurfaceDesc* dst) {
  SurfaceDesc* bg = Row(kBackgroundRow);
  const int W = bg->nWidth, H = bg->nHeight;
  // A background that could not be built has no picture (and mod 0 would divide by zero).
  if (!(bg->lpDT || bg->lpDDS) || W <= 0 || H <= 0) return;
  // The scroll counts cells of 32 picture pixels, and the remainder is where in the picture the
  // view begins. The remainder keeps the sign of the scroll, so a negative one is moved up by a
  // whole picture: scroll -1 with a width of 640 gives -32, then 608.
  int offX = static_cast<int>((int64_t{m_nScrollX} * 32) % W);
  int offY = static_cast<int>((int64_t{m_nScrollY} * 32) % H);
  if (offX < 0) offX += W;
  if (offY < 0) offY += H;
  // The first strip starts inside the picture and is shorter; later strips start at its top with
  // the full height.
  int y = kViewY, sy = offY, sh = H - offY;
  for (int rows = 0; rows < 1000 && y < kViewBottom; ++rows) {
    int dh = sh / 2;
    if (dh == 0 && sh == H) break;  // a picture one pixel high covers nothing at half size
    // The last strip is cut at the view's edge, and its source is cut to twice that height to keep
    // the half scale.
    if (y + dh > kViewBottom) {
      dh = kViewBottom - y;
      sh = dh * 2;
    }
    // Columns work like the strips. With a width of 640 and scroll 5, the first piece takes 480
    // source pixels from 160 and covers 240 on screen; the second is cut to the 80 that remain and
    // takes 160.
    int x = kViewX, sx = offX, sw = W - offX;
    for (int pieces = 0; pieces < 1000 && x < kViewRight; ++pieces) {
      int dw = sw / 2;
      if (dw == 0 && sw == W) break;
      int pw = sw;
      if (x + dw > kViewRight) {
        dw = kViewRight - x;
        pw = dw * 2;
      }
      DDBltEx(dst, x, y, dw, dh, bg, sx, sy, pw, sh, 0);
      x += dw;
      sx = 0;
      sw = W;
    }
    y += dh;
    sy = 0;
    sh = H;
  }
}

void EditScene::DrawBlocks(SurfaceDesc* dst) {
  DDBeginSprite(0);
  ForEachViewCell(m_nScrollX, m_nScrollY, [dst](int c, int r, const Cell& cell) {
    // Graphic 0 is an empty cell. The half-size pictures start at x 256 of the sheet, 13 to a
    // column, so graphic 15 is read from (272, 32).
    const int g = cell.block.cGraphic;
    if (g == 0 || !HasPicture(g)) return;
    DDBlt(dst, kViewX + 16 * c, kViewY + 16 * r, 16, 16, Row(kBlockRow), (16 + g / 13) * 16, (g % 13) * 16, 1);
  });
  DDEndSprite();
}

void EditScene::DrawCharas(SurfaceDesc* dst) {
  ForEachViewCell(m_nScrollX, m_nScrollY, [dst](int c, int r, const Cell& cell) {
    if (cell.chara.cGraphic != 0) BlitChara16(dst, kViewX + 16 * c, kViewY + 16 * r, cell.chara);
  });
}

void EditScene::DrawItems(SurfaceDesc* dst) {
  DDBeginSprite(0);
  ForEachViewCell(m_nScrollX, m_nScrollY, [dst](int c, int r, const Cell& cell) {
    const int g = cell.item.cGraphic;
    if (g == 0 || !HasPicture(g)) return;
    // Items are drawn at quarter size in the upper right quarter of the cell, so the block and
    // character under them stay visible. Sheet columns are 64 pixels apart although only 32 are
    // used: graphic 15 is read from (64, 64).
    DDBltEx(dst, kViewX + 8 + 16 * c, kViewY + 16 * r, 8, 8, Row(kItemRow), (g / 13) * 64, (g % 13) * 32, 32, 32,
            1);
  });
  DDEndSprite();
}

void EditScene::ScanFlagRow() {
  uint32_t flags = 0, slots = 0;
  // Bounded by both the grid and the header's size; a negative dimension counts as zero and scans
  // nothing.
  const size_t cells = std::min(g_StageGrid.size(), static_cast<size_t>(std::max(g_StageHeader.nWidth, 0)) *
                                                        static_cast<size_t>(std::max(g_StageHeader.nHeight, 0)));
  for (size_t i = 0; i < cells; ++i) {
    const Cell& cell = g_StageGrid[i];
    const int op = cell.item.cSwitchOp, n = cell.item.cSwitchNumber;
    // Numbers outside 1 to 32 are ignored, which also keeps the shift within the 32 bits.
    if ((op == 1 || op == 2) && n >= 1 && n <= 32) flags |= 1u << (n - 1);
    const int v = cell.chara.cGroup;
    // Three consecutive groups share a slot, and both ranges of 60 map onto the same 20 slots:
    // group 10 and group 70 both set bit 1.
    if (v >= 6 && v <= 65) slots |= 1u << ((v - 6) / 3);
    else if (v >= 66 && v <= 125) slots |= 1u << ((v - 66) / 3);
  }
  m_dwFlagBits = flags;
  m_dwGroupSlots = slots;
  // Remembers which edit this result belongs to.
  m_nFlagScanCounter = g_EditCounter;
  m_bFlagScanValid = true;
}

void EditScene::DrawFlagRow(SurfaceDesc* dst) {
  // The full stage scan runs only when the counter has changed, so an edit that does not move
  // g_EditCounter leaves old marks in the row.
  if (!m_bFlagScanValid || m_nFlagScanCounter != g_EditCounter) ScanFlagRow();
  SurfaceDesc* sheet = Row(kFontSpRow);
  DDBeginSprite(0);
  DDBlt(dst, 8, 8, 528, 48, sheet, 0, 352, 0);
  for (int n = 1; n <= 32; ++n)
    if (m_dwFlagBits & (1u << (n - 1))) DDBlt(dst, 24 + 16 * (n - 1), 24, 16, 16, sheet, 528, 352, 1);
  for (int k = 0; k < 20; ++k)
    if (m_dwGroupSlots & (1u << k)) DDBlt(dst, 24 + 16 * k, 40, 16, 16, sheet, 528, 352, 1);
  // The header's switches use the same cells as the flags above, bit i standing for number i + 1,
  // and are drawn later, so they cover a flag mark.
  for (int i = 0; i < 32; ++i)
    if (g_StageHeader.dwSwitch & (1u << i)) DDBlt(dst, 24 + 16 * i, 24, 16, 16, sheet, 528, 368, 1);
  DDEndSprite();
}

// The selection picture on the picked entry, its number and the window's frame.
static void FinishPalette(SurfaceDesc* dst) {
  // -1 means nothing is picked. Any other value prints its number, but only a valid entry gets the
  // selection picture.
  const int e = g_EditWork.nSelEntry;
  if (e != -1) {
    if (e >= 0 && e < kPaletteSize) DDBlt(dst, EntryX(e), EntryY(e), 32, 32, Row(kAccessoryRow), 64, 0, 1);
    DDPrintf(dst, 454, 75, 10, 10, Row(kFont10Row), "%2d", e);
  }
  DDDrawFrame(dst, kPaletteX, kPaletteY, 160, 416, 1, kColourFrame);
}

void EditScene::DrawBlockPalette(SurfaceDesc* dst) {
  DDFillRect(dst, kPaletteX, kPaletteY, 160, 416, kColourPalette);
  DDBeginSprite(0);
  for (int e = 0; e < kPaletteSize; ++e) BlitBlock32(dst, EntryX(e), EntryY(e), CellAt(g_Palette, e).block);
  DDEndSprite();
  FinishPalette(dst);
}

void EditScene::DrawCharaPalette(SurfaceDesc* dst) {
  DDFillRect(dst, kPaletteX, kPaletteY, 160, 416, kColourPalette);
  for (int e = 0; e < kPaletteSize; ++e) BlitChara32(dst, EntryX(e), EntryY(e), CellAt(g_Palette, e).chara);
  FinishPalette(dst);
}

void EditScene::DrawItemPalette(SurfaceDesc* dst) {
  DDFillRect(dst, kPaletteX, kPaletteY, 160, 416, kColourPalette);
  DDBeginSprite(0);
  for (int e = 0; e < kPaletteSize; ++e) BlitItem32(dst, EntryX(e), EntryY(e), CellAt(g_Palette, e).item);
  DDEndSprite();
  FinishPalette(dst);
}

void EditScene::DrawBrush(SurfaceDesc* dst) {
  // Only the pen has a preview. Block, character and item are stacked 32 pixels apart, each taken
  // from the brush's first element. The frame below marks the lower two with Shift, all three with
  // Control, and otherwise the one for the current mode.
  if (m_nTool != EDITTOOL_PEN) return;
  DDBltFramed(dst, kBrushX, kBrushY, 32, 96, Row(kWindowRow), 1, kColourFrame);
  const int g = g_EditWork.BrushBlock[0][0].cGraphic;
  if (HasPicture(g)) DDBlt(dst, kBrushX, kBrushY, 32, 32, Row(kBlockRow), (g / 13) * 32, (g % 13) * 32, 1);
  BlitChara32(dst, kBrushX, kBrushY + 32, g_EditWork.BrushChara[0]);
  BlitItem32(dst, kBrushX, kBrushY + 64, g_EditWork.BrushItem[0]);
  // The layers a stamp writes.
  if (plat::KeyHeld(plat::kVkShift)) DDDrawFrame(dst, kBrushX, kBrushY + 32, 32, 64, 1, kColourBrushLayer);
  else if (plat::KeyHeld(plat::kVkControl)) DDDrawFrame(dst, kBrushX, kBrushY, 32, 96, 1, kColourBrushLayer);
  else DDDrawFrame(dst, kBrushX, kBrushY + 32 * std::clamp(m_nMode - 2, 0, 2), 32, 32, 1, kColourBrushLayer);
}

void EditScene::DrawButtons(SurfaceDesc* dst, const ButtonRect* buttons) {
  if (m_nMode == EDITMODE_LEAVE) return;  // a button started test play on this frame
  SurfaceDesc* sheet = Row(kAccessoryRow);
  DDBeginSprite(0);
  for (int n = 0; n < kEditButtons; ++n) {
    const ButtonRect& b = buttons[n];
    // Entries without a size, such as number 14, draw nothing even when active.
    if (b.w > 0 && b.h > 0 && IsButtonActive(n)) DDBlt(dst, b.x, b.y, b.w, b.h, sheet, b.srcX, b.srcY, 1);
  }
  DDEndSprite();
  if (m_nTool >= EDITTOOL_PEN && m_nTool <= EDITTOOL_PARAM) {
    // The tool values follow the order of buttons 15 to 18, so tool 2 marks button 17; reordering
    // either one breaks the highlight.
    const ButtonRect& t = buttons[15 + m_nTool];
    DDBlt(dst, t.x, t.y, 32, 32, sheet, 64, 0, 1);
  }
}

void EditScene::DrawGrid(SurfaceDesc* dst) {
  // Starts one cell in, giving only the 19 inner vertical and 14 inner horizontal lines.
  for (int x = kViewX + 16; x < kViewRight; x += 16) DDFillRect(dst, x, kViewY, 1, 240, kColourFrame);
  for (int y = kViewY + 16; y < kViewBottom; y += 16) DDFillRect(dst, kViewX, y, 320, 1, kColourFrame);
}

void EditScene::DrawCenterMark(SurfaceDesc* dst) {
  // With an even 20 columns the middle falls between columns 9 and 10, so this frame straddles
  // both. The 15 rows have a true middle, row 7 at y 224.
  DDDrawFrame(dst, 184, 112, 16, 240, 1, kColourCursor);
  DDDrawFrame(dst, 32, 224, 320, 16, 1, kColourCursor);
}

void EditScene::DrawCursorPos(SurfaceDesc* dst, const MenuCursor* cursor) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", m_nScrollX + cursor->nCol, m_nScrollY + cursor->nRow);
  DDDrawFramedText(dst, 565, 4, 70, 10, Row(kWindowRow), 1, kColourFrame, Row(kFont10Row), 10, 10, text, 0);
}

void EditScene::DrawMouseHint(SurfaceDesc* dst) {
  // After the first pass the counter cycles from 1 to 120. The hint is hidden below 60 and shown
  // from 60 to 120, so it blinks with a period of 120 frames.
  int32_t& c = g_MouseHintCounter;
  if (c >= 60) DDPutString(dst, 544, 35, 10, 10, Row(kFont10Row), "^ﾏｳｽ@ﾃﾞｿｳｻ!");
  if (c == 120) c = 1;
  else ++c;
}

void EditScene::SelectionRect(int* left, int* top, int* w, int* h) const {
  const EditWork& ew = g_EditWork;
  const int curX = m_nScrollX + g_MenuCursor.nCol, curY = m_nScrollY + g_MenuCursor.nRow;
  // The anchor is kept in stage cells and converted to view cells here, so it can lie outside the
  // view after scrolling.
  const int a = ew.nAnchorX - m_nScrollX, b = ew.nAnchorY - m_nScrollY;
  *w = std::abs(curX - ew.nAnchorX) + 1;
  *h = std::abs(curY - ew.nAnchorY) + 1;
  // With scroll 10, anchor 12 and cursor column 6 (stage column 16), the width is 5 and the left
  // edge is view column 2. A selection wider than the view is capped at 20 columns, measured from
  // the anchor towards the cursor.
  if (*w <= kViewCols) {
    *left = std::min(a, g_MenuCursor.nCol);
  } else {
    *w = kViewCols;
    *left = ew.nAnchorX > curX ? a - (kViewCols - 1) : a;
  }
  if (*h <= kViewRows) {
    *top = std::min(b, g_MenuCursor.nRow);
  } else {
    *h = kViewRows;
    *top = ew.nAnchorY > curY ? b - (kViewRows - 1) : b;
  }
}

void EditScene::DrawCursor(SurfaceDesc* dst, uint32_t colour) {
  EditWork& ew = g_EditWork;
  const MenuCursor& cur = g_MenuCursor;
  // Without an anchor, modes 2 and 3 draw nothing.
  const bool anchored = ew.nAnchorX != -1 && ew.nAnchorY != -1;
  switch (ew.nCursorMode) {
    case 0:
      // Mode 0 frames the area the brush would cover, with the cursor cell at its upper left.
      DDDrawFrame(dst, (cur.nCol + 2) * 16, (cur.nRow + 7) * 16, ew.nBrushW * 16, ew.nBrushH * 16, 1, colour);
      break;
    case 1:
      DDDrawFrame(dst, (cur.nCol + 2) * 16, (cur.nRow + 7) * 16, 16, 16, 1, colour);
      break;
    case 2:
      if (anchored)
        DDDrawFrame(dst, (ew.nAnchorX - m_nScrollX + 2) * 16, (ew.nAnchorY - m_nScrollY + 7) * 16, 16, 16, 1, colour);
      break;
    case 3:
      if (anchored) {
        int left, top, w, h;
        SelectionRect(&left, &top, &w, &h);
        DDDrawFrame(dst, (left + 2) * 16, (top + 7) * 16, w * 16, h * 16, 1, colour);
        // An area selection drops the palette pick. The palette was already drawn in this frame,
        // so its mark disappears with the next one.
        ew.nSelEntry = -1;
      }
      break;
    default:
      break;
  }
}

void EditScene::DrawFlagHover(SurfaceDesc* dst, uint32_t colour) {
  const plat::Point& pt = g_EditWork.Mouse.pt;
  // The 32 cells of 16 pixels span 24 to 536. The division snaps the pointer to a cell: x 50 gives
  // cell 1, framed at 40.
  if (pt.x >= 24 && pt.x < 536 && pt.y >= 24 && pt.y < 40)
    DDDrawFrame(dst, 24 + 16 * ((pt.x - 24) / 16), 24, 16, 16, 1, colour);
}

void EditScene::DrawMenu(SurfaceDesc* dst) {
  DDDrawFramedText(dst, 400, 48, 208, 288, Row(kWindowRow), 1, kColourFrame, Row(kFont16Row), 16, 16, kMenuText, 0);
}

void EditScene::DrawStatus(SurfaceDesc* dst) {
  const StageHeader& h = g_StageHeader;
  // Dashes are added only while the stage has no file; a stage with a file gets no extra text.
  const bool noFile = g_CurrentFiles.szStagePath[0] == '\0';
  const char* tail = noFile ? "  ^ﾌｧｲﾙ@ ----" : "";
  char text[128];
  // A limit of 601 is shown as a dash instead of a number.
  if (h.nTimeLimit == 601)
    std::snprintf(text, sizeof text, "^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ -%s", h.nWidth, h.nHeight, tail);
  else
    std::snprintf(text, sizeof text, "^ｻｲｽﾞ@ %d,%d  ^ﾀｲﾑ@ %d%s", h.nWidth, h.nHeight, h.nTimeLimit, tail);
  DDDrawFramedText(dst, 1, 1, 638, 16, Row(kWindowRow), 1, kColourFrame, Row(kFont16Row), 16, 16, text, 0);
}
