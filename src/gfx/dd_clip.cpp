// Clipping of blit rectangles against source and destination, and mirror cells of alias sheets.
#include <algorithm>

#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"

namespace {

// Equal sizes, one axis. The destination does not move when the source is cut at its near edge.
void ClipEqualAxis(int* d, int* dsize, int* s, int* ssize, int srcLimit, int dstLimit) {
  int s0 = std::max(*s, 0);
  int s1 = std::min(*s + *ssize, srcLimit);
  if (*d < 0) {
    s0 -= *d;
    *d = 0;
  }
  if (*d + (s1 - s0) > dstLimit) s1 = dstLimit - *d + s0;
  *s = s0;
  *ssize = s1 - s0;
  *dsize = *ssize;
}

// Different sizes or a mirrored source, one axis: cut the source, scale the destination by what
// is left. Returns the ratio of the source kept (negative for a mirrored axis).
double ClipScaledSourceAxis(int* s, int* ssize, int srcLimit, bool swapMirrored) {
  const bool mirror = *ssize < 0;
  int s0 = *s, s1 = *s + *ssize;
  if (swapMirrored && mirror) std::swap(s0, s1);
  s0 = std::max(s0, 0);
  s1 = std::min(s1, srcLimit);
  const double ratio = double(s1 - s0) / double(*ssize);
  if (swapMirrored && mirror) std::swap(s0, s1);
  *s = s0;
  *ssize = s1 - s0;
  return ratio;
}

// DirectDraw destination clip of one axis after scaling (left then right edge).
void ClipScaledDestAxis(int* d, int* dsize, int* s, int* ssize, int dstLimit) {
  if (*d < 0) {
    if (*d + *dsize < 0 || *dsize == 0) {
      *dsize = 0;
      return;
    }
    const int newS = int(double(-*d) / double(*dsize) * double(*ssize) + double(*s));
    *ssize -= newS - *s;
    *s = newS;
    *dsize += *d;
    *d = 0;
  }
  if (*d + *dsize > dstLimit) {
    if (*d >= dstLimit || *dsize == 0) {
      *dsize = 0;
      return;
    }
    *ssize = int(double(dstLimit - *d) / double(*dsize) * double(*ssize));
    *dsize = dstLimit - *d;
  }
}

bool SignKept(int size, bool mirrored) { return mirrored ? size < 0 : size >= 1; }

}  // namespace

bool DDClipBlt(SurfaceDesc* dst, int* dx, int* dy, int* dw, int* dh, SurfaceDesc* src, int* sx,
               int* sy, int* sw, int* sh) {
  if (*dw <= 0 || *dh <= 0 || *sw == 0 || *sh == 0) return false;
  const bool mirrorX = *sw < 0, mirrorY = *sh < 0;
  if (*sw == *dw && *sh == *dh) {
    ClipEqualAxis(dx, dw, sx, sw, src->nWidth, dst->nWidth);
    ClipEqualAxis(dy, dh, sy, sh, src->nHeight, dst->nHeight);
    return *sw >= 1 && *sh >= 1 && *dw > 0 && *dh > 0;
  }
  const bool d3d = lpDTCon != nullptr;
  const double rx = ClipScaledSourceAxis(sx, sw, src->nWidth, d3d);
  const double ry = ClipScaledSourceAxis(sy, sh, src->nHeight, d3d);
  *dw = int(*dw * rx);
  *dh = int(*dh * ry);
  if (d3d) {
    // The device clips the quad itself; the destination keeps its place.
    if (mirrorX) *dw = -*dw;
    if (mirrorY) *dh = -*dh;
  } else {
    ClipScaledDestAxis(dx, dw, sx, sw, dst->nWidth);
    if (*dw > 0) ClipScaledDestAxis(dy, dh, sy, sh, dst->nHeight);
  }
  return SignKept(*sw, mirrorX) && SignKept(*sh, mirrorY) && *dw > 0 && *dh > 0;
}

void DDMirrorSource(SurfaceDesc* src, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDTCon || !src || !src->lpAlias) return;
  if (const int w = src->nMirrorWidth) {
    if (*sw == w) {
      *sx += w;
      *sw = -w;
    } else if (*sw < w) {
      *sx = *sx + w - 2 * (*sx % w);
      *sw = -*sw;
    }
  }
  if (const int h = src->nMirrorHeight) {
    if (*sh == h) {
      *sy += h;
      *sh = -h;
    } else if (*sh < h) {
      *sy = *sy + h - 2 * (*sy % h);
      *sh = -*sh;
    }
  }
}
