/*
 * Moves menu cursors by one pad reading: the grid cursor wraps at its edges, while the list cursor
 * scrolls a page over its entries and stops at the ends. A direction bit moves one step per call,
 * so any repeat delay has to be applied to the pad first. Both then derive the pixel position from
 * the cell.
 */
#include <algorithm>

#include "audio_input/pad.h"

MenuCursor g_MenuCursor;

void MoveGridCursor(const PadState* pad, MenuCursor* c, int cellW, int cellH, int originX, int originY, int lastCol,
                    int lastRow) {
  if (lastCol < 0 || lastRow < 0) return;
  if (pad->wDir & PAD_LEFT) --c->nCol;
  else if (pad->wDir & PAD_RIGHT) ++c->nCol;
  if (pad->wDir & PAD_UP) --c->nRow;
  else if (pad->wDir & PAD_DOWN) ++c->nRow;
  if (c->nRow < 0) c->nRow = lastRow;
  else if (c->nRow > lastRow) c->nRow = 0;
  if (c->nCol < 0) c->nCol = lastCol;
  else if (c->nCol > lastCol) c->nCol = 0;
  c->nX = originX + cellW * c->nCol;
  c->nY = originY + cellH * c->nRow;
}

void MoveListCursor(const PadState* pad, MenuCursor* c, int* pos, int* top, int rowStep, int origin, int fixed,
                    unsigned pageRows, int total, int pageJump) {
  // Signed arithmetic throughout: the page size must not turn the row differences unsigned.
  int64_t rows = pageRows, p = *pos, t = *top;
  if (pad->wDir & PAD_UP) {
    // On the page's first row the page scrolls along with the cursor.
    if (p - t <= 0) --t;
    --p;
  } else if (pad->wDir & PAD_DOWN) {
    if (p - t >= rows - 1) ++t;
    ++p;
  }
  if (pageJump) {
    if (pad->wDir & PAD_RIGHT) {
      // A jump keeps one row in common: with 10 rows, top 0 and position 3 become 9 and 12. On the
      // last page it goes to the last entry.
      if (t == total - rows) p = total - 1;
      else t += rows - 1, p += rows - 1;
    } else if (pad->wDir & PAD_LEFT) {
      if (t == 0) p = 0;
      else t -= rows - 1, p -= rows - 1;
    }
  }
  // An empty list ends at 0, since the lower bound is applied last.
  p = std::max<int64_t>(std::min<int64_t>(p, total - 1), 0);
  t = std::max<int64_t>(std::min<int64_t>(t, std::max<int64_t>(total - rows, 0)), 0);
  *pos = int(p);
  *top = int(t);
  c->nY = origin + rowStep * (*pos - *top);
  c->nX = fixed;
}

void ClearCursor(MenuCursor* c) { *c = MenuCursor{}; }

void SaveCursor(MenuCursor* c) {
  c->nSaveCol = c->nCol;
  c->nSaveRow = c->nRow;
  c->nSaveX = c->nX;
  c->nSaveY = c->nY;
}

void RestoreCursor(MenuCursor* c) {
  c->nCol = c->nSaveCol;
  c->nRow = c->nSaveRow;
  c->nX = c->nSaveX;
  c->nY = c->nSaveY;
}
