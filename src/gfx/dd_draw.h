// Composite drawing: frames, framed pictures and texts, numbers from a digit strip, and the card
// flip, four-quarter split and circular window effects.
#pragma once

#include <cstdint>
#include <vector>

struct SurfaceDesc;

int DDDrawFrame(SurfaceDesc* dst, int x, int y, int w, int h, int t, uint32_t palNum);
int DDBltFramed(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int t, uint32_t palNum);
int DDDrawFramedText(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int t, uint32_t palNum,
                     SurfaceDesc* fontSD, int cellW, int cellH, const char* text, int textOffsetX);
int DDDrawNumber(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* digitSD, int sx, int sy,
                 int flags, int value, int minDigits, bool bCentre);
int DDBltFlip(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* srcA, int sxA, int syA, SurfaceDesc* srcB,
              int sxB, int syB, int sw, int sh, int flags, int phase, int axis);
int DDBltSplit(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int sx, int sy, int gap, int flags);
int DDBltCircle(SurfaceDesc* dst, int dcx, int dcy, int halfW, int halfH, int radius, int stripH, SurfaceDesc* src,
                int scx, int scy, int flags);

// The geometry behind the effects, without drawing.

// Decimal digits of value (most significant first; 0 has one digit) and the shift right that
// minDigits asks for. Negative values count as 0.
int NumberDigits(int value, int minDigits, int cellW, bool bCentre, int digits[10], int* shift);

// One frame of the card flip: the inset v and the side (0 picture A, 1 picture B).
// False when nothing is drawn (axis not 0 or 1, or a size below 2).
bool FlipPhase(int size, int phase, int* inset, int* side);

// One strip of the circular window: source and destination rectangles of a DDBlt.
struct CircleStrip {
  int32_t dx, dy, sx, sy, w, h;
};
// Strips of the disc of radius around (scx, scy) copied to the disc around (dcx, dcy); source columns
// kept within [0, srcWidth). Strips of no width are left out.
std::vector<CircleStrip> CircleStrips(int dcx, int dcy, int halfW, int halfH, int radius, int stripH, int srcWidth,
                                      int scx, int scy);
