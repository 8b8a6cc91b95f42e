/*
 * Composes frames, numbers, flips, splits and discs out of the plain fills and blits, touching
 * neither pixels nor the device itself. Geometry comes first: NumberDigits, FlipPhase and
 * CircleStrips only calculate, and the matching DDDrawNumber, DDBltFlip and DDBltCircle turn their
 * results into blit calls. Functions that issue a group of fills or blits may bracket it with
 * DDBeginFill and DDEndFill or DDBeginSprite and DDEndSprite, and such a pair must stay matched on
 * each path out.
 */
#include "gfx/dd_draw.h"

#include <algorithm>
#include <cmath>

#include "gfx/dd_blit.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"

// The bars lie inside the rectangle: with w 100 and t 2 the right one starts at x + 98. The side
// bars run the full height, so the corners are filled twice. Only the last fill's result is
// returned.
int DDDrawFrame(SurfaceDesc* dst, int x, int y, int w, int h, int t, uint32_t palNum) {
  DDBeginFill();
  DDFillRect(dst, x, y, w, t, palNum);
  DDFillRect(dst, x, y + h - t, w, t, palNum);
  DDFillRect(dst, x, y, t, h, palNum);
  const int result = DDFillRect(dst, x + w - t, y, t, h, palNum);
  DDEndFill();
  return result;
}

int DDBltFramed(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int t, uint32_t palNum) {
  DDBlt(dst, x, y, w, h, src, 0, 0, 0);
  // The frame grows outward so the picture keeps its size: x 10, w 50 and t 2 give a frame from 8
  // that is 54 wide, its inner edges at 10 and 60.
  return DDDrawFrame(dst, x - t, y - t, w + 2 * t, h + 2 * t, t, palNum);
}

int DDDrawFramedText(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int t, uint32_t palNum,
                     SurfaceDesc* fontSD, int cellW, int cellH, const char* text, int textOffsetX) {
  DDBltFramed(dst, x, y, w, h, src, t, palNum);
  return DDPutString(dst, x + textOffsetX, y, cellW, cellH, fontSD, text);
}

int NumberDigits(int value, int minDigits, int cellW, bool bCentre, int digits[10], int* shift) {
  uint32_t v = value > 0 ? static_cast<uint32_t>(value) : 0;
  int reversed[10];
  int n = 0;
  // Testing after the first pass gives 0 its one digit. Ten places hold the largest int,
  // 2147483647; entries of digits from n on stay unset.
  do {
    reversed[n++] = static_cast<int>(v % 10);
    v /= 10;
  } while (v != 0 && n < 10);
  for (int k = 0; k < n; ++k) digits[k] = reversed[n - 1 - k];
  *shift = 0;
  // Missing places become blank space, not leading zeros: 42 with minDigits 4 and cellW 8 shifts
  // by 16, or by 8 when centred.
  if (n < minDigits) {
    *shift = (minDigits - n) * cellW;
    if (bCentre) *shift /= 2;
  }
  return n;
}

int DDDrawNumber(SurfaceDesc* dst, int x, int y, int cellW, int cellH, SurfaceDesc* digitSD, int sx, int sy,
                 int flags, int value, int minDigits, bool bCentre) {
  int digits[10];
  int shift = 0;
  const int n = NumberDigits(value, minDigits, cellW, bCentre, digits, &shift);
  int result = 0;
  // The strip holds its digits side by side from sx, so a 7 with cellW 8 is cut from sx + 56.
  for (int k = 0; k < n; ++k)
    result = DDBlt(dst, x + shift + k * cellW, y, cellW, cellH, digitSD, sx + cellW * digits[k], sy, flags);
  return result;
}

bool FlipPhase(int size, int phase, int* inset, int* side) {
  const int u = size / 2;
  // A card narrower than 2 pixels has no half to squeeze: the old walk divided by zero.
  if (u == 0) return false;
  // For size 100, phases 0 to 49 squeeze the card (inset 0 to 49) and 50 to 99 open it again (49
  // to 0). The side changes at phase 50, when the card is narrowest, and changes back at 150.
  const int q = phase / u;
  const int r = phase % u;
  *inset = q % 2 == 0 ? r : u - 1 - r;
  *side = ((phase + u) / size) % 2;
  return true;
}

int DDBltFlip(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* srcA, int sxA, int syA, SurfaceDesc* srcB,
              int sxB, int syB, int sw, int sh, int flags, int phase, int axis) {
  if (axis != 0 && axis != 1) return 0;
  int v = 0, side = 0;
  if (!FlipPhase(axis == 0 ? w : h, phase, &v, &side)) return 0;
  SurfaceDesc* src = side == 0 ? srcA : srcB;
  const int sx = side == 0 ? sxA : sxB;
  const int sy = side == 0 ? syA : syB;
  if (axis == 0) return DDBltEx(dst, x + v, y, w - 2 * v, h, src, sx, sy, sw, sh, flags);
  return DDBltEx(dst, x, y + v, w, h - 2 * v, src, sx, sy, sw, sh, flags);
}

int DDBltSplit(SurfaceDesc* dst, int x, int y, int w, int h, SurfaceDesc* src, int sx, int sy, int gap, int flags) {
  // Halves round down, so an odd last column or row is not drawn: w 101 gives two halves of 50. A
  // gap of 0 puts the quarters edge to edge.
  const int hw = w / 2, hh = h / 2;
  DDBeginSprite(0);
  DDBlt(dst, x - gap, y - gap, hw, hh, src, sx, sy, flags);
  DDBlt(dst, x + hw + gap, y - gap, hw, hh, src, sx + hw, sy, flags);
  DDBlt(dst, x - gap, y + hh + gap, hw, hh, src, sx, sy + hh, flags);
  DDBlt(dst, x + hw + gap, y + hh + gap, hw, hh, src, sx + hw, sy + hh, flags);
  return DDEndSprite();
}

namespace {

// Half width of the disc at row offset m, at most radius - 1.
int DiscHalfWidth(int radius, int m) {
  // Clamped at 0: strips moved inside halfH could ask for m > radius, the root of a negative number.
  const int64_t inside = std::max<int64_t>(int64_t{radius} * radius - int64_t{m} * m, 0);
  int hw = static_cast<int>(std::sqrt(static_cast<double>(inside)));
  // Only the centre row reaches the full radius; trimming it avoids a lone wider row. Radius 10
  // gives 9 at m 0 and 8 at m 6.
  if (hw == radius) --hw;
  return hw;
}

}  // namespace

std::vector<CircleStrip> CircleStrips(int dcx, int dcy, int halfW, int halfH, int radius, int stripH, int srcWidth,
                                      int scx, int scy) {
  std::vector<CircleStrip> strips;
  if (radius <= 0 || stripH <= 0) return strips;
  const int left = std::max(scx - halfW, 0);
  const int right = std::min(scx + halfW, srcWidth);
  auto add = [&](int o, int k, int hw) {
    int s = scx - hw, d = dcx - hw, width = 2 * hw;
    // Cutting the source on the left moves the destination equally, so the remaining pixels keep
    // their place: scx 5 and hw 8 start at -3, which drops 3 columns and shifts d right by 3.
    if (s < left) {
      width -= left - s;
      d += left - s;
      s = left;
    }
    if (s + width >= right) width = right - s;
    if (width > 0) strips.push_back({d, dcy + o, s, scy + o, width, k});
  };
  // Single rows need no fitting to halfH; they are skipped or kept. Both loops run from the bottom
  // up, which is why passing -halfH can end them.
  if (stripH == 1) {
    for (int o = radius - 1; o >= -radius; --o) {
      if (o >= halfH) continue;
      if (o < -halfH) break;
      add(o, 1, DiscHalfWidth(radius, o));
    }
    return strips;
  }
  for (int o = radius - stripH; o >= -radius; o -= stripH) {
    if (o >= halfH) continue;
    if (o + stripH <= -halfH) break;
    // A strip crossing the halfH limit is moved inside, not shortened. Radius 10, stripH 4 and
    // halfH 5 give rows 1 to 4, -3 to 0 and -5 to -2. Later strips step on from the moved o.
    if (o + stripH > halfH) o = halfH - stripH;
    if (o < -halfH) o = -halfH;
    // One width serves the whole strip, taken near its middle row, so taller strips give a coarser
    // edge.
    add(o, stripH, DiscHalfWidth(radius, o + stripH / 2));
  }
  return strips;
}

int DDBltCircle(SurfaceDesc* dst, int dcx, int dcy, int halfW, int halfH, int radius, int stripH, SurfaceDesc* src,
                int scx, int scy, int flags) {
  if (radius <= 0 || stripH <= 0 || !dst || !src) return 0;
  // Aliases are resolved first because the pointer may change, and src->nWidth below limits the
  // columns.
  DDResolveAlias(&dst);
  DDResolveAlias(&src);
  const std::vector<CircleStrip> strips = CircleStrips(dcx, dcy, halfW, halfH, radius, stripH, src->nWidth, scx, scy);
  DDBeginSprite(0);
  for (const CircleStrip& s : strips) DDBlt(dst, s.dx, s.dy, s.w, s.h, src, s.sx, s.sy, flags);
  return DDEndSprite();
}
