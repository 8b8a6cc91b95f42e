// The bitmap-font printer: text from a sheet of 16 x 16 character cells, with switch codes that let
// half-width katakana codes show the hiragana cells.
#pragma once

#include <cstdint>

struct SurfaceDesc;

// One cell the printer draws: destination top-left and the sheet cell.
struct PutStringCell {
  int32_t x = 0, y = 0;
  int32_t column = 0, row = 0;
};

// The sheet cell of byte ch: its natural cell, except in hiragana mode, where 0xA6-0xBF take the
// cell 10 rows up and 0xC0-0xDD the cell 4 rows up.
void PutStringCellOf(unsigned char ch, bool katakana, int32_t* column, int32_t* row);

// Lays text out as DDPutString draws it: '\n' and ':' start a new line, '^' switches to katakana,
// '@' to hiragana (the starting mode), '$' is skipped; a line wraps when its x offset reaches
// wrapWidth (no wrap when wrapWidth <= 0).
class PutStringLayout {
 public:
  PutStringLayout(const char* text, int32_t x, int32_t y, int32_t cellW, int32_t cellH, int32_t wrapWidth);
  // The next cell to draw; false at the end of the text.
  bool Next(PutStringCell* cell);

 private:
  const unsigned char* p_;
  int32_t x_, y_, cellW_, cellH_, wrap_;
  int32_t offset_ = 0;
  bool katakana_ = false;
};

// Prints text with its top-left at (x, y), one DDBlt (keyed) per cell; under Direct3D one quad batch.
// Result: the batch's flush result under Direct3D, 0 under DirectDraw.
int DDPutString(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* fontSD, const char* text);
// printf-formatted DDPutString; the text is cut at 255 characters.
int DDPrintf(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* fontSD, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));
