// Drawing helpers on 8-bit pictures.
#include <algorithm>
#include <cmath>
#include <map>

#include "gen.h"

namespace gen {

// Clips the rectangle to the picture before looping, so px can be indexed without a per-pixel
// check; an empty or outside rectangle draws nothing.
void Image::Fill(int x, int y, int fw, int fh, uint8_t c) {
  for (int j = std::max(0, y); j < std::min(h, y + fh); ++j)
    for (int i = std::max(0, x); i < std::min(w, x + fw); ++i) px[size_t(j) * w + i] = c;
}

// Either rectangle may hang over its picture: outside source pixels read as kKey, which an unkeyed
// copy writes and a keyed one skips. No temporary is used, so overlapping areas of one image could
// read pixels already written.
void Image::Blit(const Image& src, int sx, int sy, int bw, int bh, int dx, int dy, bool keyed, bool mirror) {
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      const uint8_t c = src.Get(sx + (mirror ? bw - 1 - i : i), sy + j);
      if (keyed && c == pal::kKey) continue;
      Set(dx + i, dy + j, c);
    }
}

Image Image::Crop(int x, int y, int cw, int ch) const {
  Image out(cw, ch);
  out.Blit(*this, x, y, cw, ch, 0, 0, false);
  return out;
}

// The offsets keep zero arguments from cancelling their terms. Changing any constant here changes
// everything drawn from Hash, Rand or VNoise.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

void Line(Image& im, int x0, int y0, int x1, int y1, uint8_t c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's error term; with dy held negative, one loop serves all directions. From (0, 0) to
  // (2, 1) err starts at 1 and the pixels are (0, 0), (1, 1), (2, 1).
  int err = dx + dy;
  for (;;) {
    im.Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Rect(Image& im, int x, int y, int w, int h, uint8_t c) {
  im.Fill(x, y, w, 1, c);
  im.Fill(x, y + h - 1, w, 1, c);
  im.Fill(x, y, 1, h, c);
  im.Fill(x + w - 1, y, 1, h, c);
}

void FillEllipse(Image& im, double cx, double cy, double rx, double ry, uint8_t c) {
  for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
      // Pixels are tested at their centres, so cx 2 with rx 2 covers columns 0 to 3, an even
      // width.
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      if (nx * nx + ny * ny <= 1.0) im.Set(x, y, c);
    }
}

void ShadedEllipse(Image& im, double cx, double cy, double rx, double ry, pal::Ramp r, int k0, int k1) {
  const double lx = -0.55, ly = -0.65, lz = 0.52;
  for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      const double d2 = nx * nx + ny * ny;
      if (d2 > 1.0) continue;
      // Treats the ellipse as a half-sphere facing the viewer: nz completes the unit normal, and
      // its dot product with the light gives the brightness.
      const double nz = std::sqrt(1.0 - d2);
      const double lit = std::clamp(nx * lx + ny * ly + nz * lz, 0.0, 1.0);
      // Banded shading with a hard rim shadow, the usual pixel-art look.
      double t = lit;
      // The outer ring drops to 55 percent: with k0 1, k1 6 and lit 0.8, the shade is 5 inside but
      // 3 here.
      if (d2 > 0.78) t *= 0.55;
      const int k = k0 + int(std::lround((k1 - k0) * t));
      im.Set(x, y, pal::Shade(r, k));
    }
}

void ShadedBox(Image& im, int x, int y, int w, int h, pal::Ramp r, int kMid) {
  im.Fill(x, y, w, h, pal::Shade(r, kMid));
  im.Fill(x, y, w, 1, pal::Shade(r, kMid + 2));
  im.Fill(x, y, 1, h, pal::Shade(r, kMid + 1));
  im.Fill(x, y + h - 1, w, 1, pal::Shade(r, kMid - 2));
  // Starts one row down to keep the top highlight's corner; the fill order decides the other
  // corners too.
  im.Fill(x + w - 1, y + 1, 1, h - 1, pal::Shade(r, kMid - 1));
}

// Even-odd scanline fill of x, y pairs; the last point joins the first by itself.
void FillPolygon(Image& im, const std::vector<double>& xy, uint8_t c) {
  const size_t n = xy.size() / 2;
  if (n < 3) return;
  double y0 = xy[1], y1 = xy[1];
  for (size_t i = 0; i < n; ++i) y0 = std::min(y0, xy[2 * i + 1]), y1 = std::max(y1, xy[2 * i + 1]);
  for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y) {
    const double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) {
      const double ax = xy[2 * i], ay = xy[2 * i + 1];
      const double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // The half-open test counts a vertex on the scanline once per crossing and skips horizontal
      // edges, so by - ay is never zero here.
      if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
    }
    std::sort(xs.begin(), xs.end());
    // The right end is exclusive, so shapes sharing an edge don't overlap: crossings at 1.4 and
    // 4.6 fill columns 1 to 4.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::lround(xs[i])); x < int(std::lround(xs[i + 1])); ++x) im.Set(x, y, c);
  }
}

void Outline(Image& im, int x, int y, int w, int h, uint8_t c, bool diagonal) {
  // Marks are gathered before anything is drawn; otherwise fresh outline pixels would count as
  // opaque and the outline would spread.
  std::vector<uint8_t> mark(size_t(w) * h, 0);
  auto opaque = [&](int i, int j) {
    // Pixels beyond the region count as transparent, so a neighbouring sprite on the sheet causes
    // no outline here.
    if (i < 0 || j < 0 || i >= w || j >= h) return false;
    const uint8_t v = im.Get(x + i, y + j);
    return v != pal::kKey;
  };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (opaque(i, j)) continue;
      bool n = opaque(i - 1, j) || opaque(i + 1, j) || opaque(i, j - 1) || opaque(i, j + 1);
      if (diagonal) n = n || opaque(i - 1, j - 1) || opaque(i + 1, j - 1) || opaque(i - 1, j + 1) || opaque(i + 1, j + 1);
      mark[size_t(j) * w + i] = n;
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (mark[size_t(j) * w + i]) im.Set(x + i, y + j, c);
}

void Recolor(Image& im, int x, int y, int w, int h, pal::Ramp r, int kLo, int kHi) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const uint8_t v = im.Get(i, j);
      if (v == pal::kKey || v == pal::kOutline) continue;
      // Splits luminance into equal bands; dividing by 256 keeps k within kHi. With kLo 1 and kHi
      // 6, luminance 128 gives shade 4.
      const int k = kLo + (pal::Luma(v) * (kHi - kLo + 1)) / 256;
      im.Set(i, j, pal::Shade(r, k));
    }
}

void Shrink(const Image& src, int sx, int sy, int sw, int sh, Image& dst, int dx, int dy) {
  for (int j = 0; j < sh / 2; ++j)
    for (int i = 0; i < sw / 2; ++i) {
      uint8_t v[4] = {src.Get(sx + 2 * i, sy + 2 * j), src.Get(sx + 2 * i + 1, sy + 2 * j),
                      src.Get(sx + 2 * i, sy + 2 * j + 1), src.Get(sx + 2 * i + 1, sy + 2 * j + 1)};
      int opaque = 0;
      for (uint8_t c : v) opaque += c != pal::kKey;
      // A single opaque pixel out of four is dropped, and the key colour overwrites whatever dst
      // held.
      if (opaque < 2) {
        dst.Set(dx + i, dy + j, pal::kKey);
        continue;
      }
      // Prefer the colour seen most; among equals the brighter one keeps small highlights alive,
      // except outlines, which win ties so silhouettes stay closed.
      uint8_t best = pal::kKey;
      // Starting at zero lets the first opaque colour win, so best never stays kKey.
      int bestCount = 0;
      for (uint8_t c : v) {
        if (c == pal::kKey) continue;
        int n = 0;
        for (uint8_t d : v) n += d == c;
        const bool better = n > bestCount || (n == bestCount && (c == pal::kOutline ||
                                              (best != pal::kOutline && pal::Luma(c) > pal::Luma(best))));
        if (better) best = c, bestCount = n;
      }
      dst.Set(dx + i, dy + j, best);
    }
}

bool SaveBmp(const std::string& path, const Image& im) {
  return plat::bmp::SaveFile(path, plat::bmp::Encode8(im.w, im.h, im.px.data(), pal::Colors()));
}

}  // namespace gen

namespace gen {

double VNoise(uint32_t seed, double x, double y, double cell, int period) {
  const double fx = x / cell, fy = y / cell;
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  auto lattice = [&](int a, int b) {
    // The second modulo brings negatives into range: with period 4, -1 becomes 3 and 4 becomes 0,
    // so opposite edges meet.
    if (period > 0) a = ((a % period) + period) % period, b = ((b % period) + period) % period;
    return (Hash(seed, uint32_t(a), uint32_t(b)) & 0xFFFF) / 65535.0;
  };
  // Smoothstep weights flatten the slope at lattice points, which hides creases between cells.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

int BayerLevel(int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return kBayer[y & 3][x & 3];
}

uint8_t Dither(pal::Ramp r, double k, int x, int y) {
  const int base = int(std::floor(k));
  // The fraction sets how many of 16 pixels step up: k 3.25 gives 4, beating levels 0 to 3, so a
  // quarter get shade 4.
  return pal::Shade(r, (k - base) * 16 > BayerLevel(x, y) + 0.5 ? base + 1 : base);
}

void NoiseFill(Image& im, int x, int y, int w, int h, pal::Ramp r, int kLo, int kHi, uint32_t seed, double cell) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // The weights sum to 1, keeping n in 0..1. Sampling uses i and j, so the pattern moves with
      // the rectangle.
      const double n = 0.65 * VNoise(seed, i, j, cell) + 0.35 * VNoise(seed + 7, i, j, cell / 2);
      // The clamp catches n at exactly 1: with kLo 2 and kHi 5 the product is 4, cut to 3, giving
      // shade 5.
      const int k = kLo + std::clamp(int(n * (kHi - kLo + 1)), 0, kHi - kLo);
      im.Set(x + i, y + j, pal::Shade(r, k));
    }
}

}  // namespace gen
