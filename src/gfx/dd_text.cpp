/*
 * Prints text from a bitmap font sheet. DDPrintf formats into a buffer and hands it to
 * DDPutString, which pulls cells one at a time from a PutStringLayout and blits them inside one
 * sprite batch. The layout keeps its read position, line offset and kana mode between calls, so
 * one object serves one pass over one text.
 */
#include "gfx/dd_text.h"

#include <cstdarg>
#include <cstdio>

#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"

// Sixteen codes share a sheet row: 0xB1 is column 1, row 11, and with katakana false it moves to
// row 1.
void PutStringCellOf(unsigned char ch, bool katakana, int32_t* column, int32_t* row) {
  *column = ch % 16;
  *row = ch / 16;
  if (katakana) return;
  if (ch >= 0xA6 && ch <= 0xBF) {
    *row -= 10;
  } else if (ch >= 0xC0 && ch <= 0xDD) {
    *row -= 4;
  }
}

PutStringLayout::PutStringLayout(const char* text, int32_t x, int32_t y, int32_t cellW, int32_t cellH,
                                 int32_t wrapWidth)
    : p_(reinterpret_cast<const unsigned char*>(text ? text : "")), x_(x), y_(y), cellW_(cellW), cellH_(cellH),
      wrap_(wrapWidth) {}

bool PutStringLayout::Next(PutStringCell* cell) {
  for (; *p_; ++p_) {
    const unsigned char ch = *p_;
    switch (ch) {
      case '\n':
      case ':':
        y_ += cellH_;
        offset_ = 0;
        continue;
      case '@':
        katakana_ = false;
        continue;
      case '^':
        katakana_ = true;
        continue;
      case '$':
        continue;
      default:
        break;
    }
    cell->x = x_ + offset_;
    cell->y = y_;
    PutStringCellOf(ch, katakana_, &cell->column, &cell->row);
    offset_ += cellW_;
    // The test follows the advance, so a cell that starts inside the width is still drawn: with
    // 16-pixel cells and a width of 40, three cells are placed before the wrap.
    if (wrap_ > 0 && offset_ >= wrap_) {
      y_ += cellH_;
      offset_ = 0;
    }
    ++p_;
    return true;
  }
  return false;
}

int DDPutString(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* fontSD, const char* text) {
  DDBeginSprite(0);
  PutStringLayout layout(text, x, y, cellW, cellH, g_ScreenWidth);
  PutStringCell cell;
  while (layout.Next(&cell))
    DDBlt(dst, cell.x, cell.y, cellW, cellH, fontSD, cell.column * cellW, cell.row * cellH, 1);
  const int flushed = DDEndSprite();
  return lpDTCon ? flushed : 0;
}

int DDPrintf(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* fontSD, const char* fmt, ...) {
  // Formatted with a bound: the old sprintf into the 256-byte buffer overran on longer texts.
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return DDPutString(dst, x, y, cellW, cellH, fontSD, buffer);
}
