// The ten stage backgrounds, 640 x 480, opaque and seamless from left to right (they are tiled).
// Written under their first names ("背景＿草原.bmp" ...) and under the ASCII fallback names.
#include <algorithm>
#include <cmath>

#include "gen.h"

namespace gen {
namespace {

using namespace pal;

constexpr int W = 640, H = 480;

// Horizontally periodic noise for skylines: period W.
double Ridge(uint32_t seed, int x, double cell) { return VNoise(seed, x, 0, cell, int(std::lround(W / cell))); }
// The last argument is the repeat length in cells, not pixels: a cell of 80 gives 8 cells over the
// picture's width. Ridge is the same with y held at 0.
double Noise2(uint32_t seed, int x, int y, double cell) { return VNoise(seed, x, y, cell, int(std::lround(W / cell))); }

void Hills(Image& im, uint32_t seed, int baseY, int amp, double cell, Ramp r, int k, bool rim = true) {
  for (int x = 0; x < W; ++x) {
    // Broad shape and detail are mixed 70 to 30, the detail with a third of the cell size. It
    // takes seed + 1, so one call uses two seeds.
    const int top = baseY - int(amp * (0.7 * Ridge(seed, x, cell) + 0.3 * Ridge(seed + 1, x, cell / 3)));
    // Everything from the crest to the bottom of the picture is filled, so overlapping hills must
    // be called from back to front. The start is clamped to row 0 for crests above the picture,
    // while the lighter rim is still measured from the true crest.
    for (int y = std::max(0, top); y < H; ++y) im.Set(x, y, Shade(r, rim && y < top + 2 ? k + 1 : k));
  }
}

void Cloud(Image& im, int cx, int cy, int s) {
  // Each cloud is drawn three times, one picture width apart, so a part that leaves one side
  // enters at the other. The cloud at cx = 595 with s = 24 reaches x = 647; its copy at -45
  // supplies columns 0 to 7. This relies on the drawing calls dropping pixels outside the image.
  for (int dx : {-W, 0, W}) {
    FillEllipse(im, cx + dx, cy, s * 2.2, s * 0.8, Shade(kIce, 6));
    FillEllipse(im, cx + dx - s, cy - s * 0.3, s, s * 0.8, Shade(kIce, 7));
    FillEllipse(im, cx + dx + s * 0.6, cy - s * 0.5, s * 1.1, s * 0.9, kWhite);
    FillEllipse(im, cx + dx, cy + s * 0.45, s * 2.0, s * 0.35, Shade(kIce, 5));
  }
}

void Grass(Image& im) {
  // The Bayer value is added before the cut to int, which turns hard band edges into a dither. The
  // clamp keeps the sky index in 0 to 6; without dithering it would reach 0 at y = 360.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) im.Set(x, y, uint8_t(SkyLight(std::clamp(int(6 - y / 60.0 + (BayerLevel(x, y) / 16.0)), 0, 6))));
  // Six clouds at steps of 107 span the width. The remainder scatters their heights: 50, 87, 124,
  // 51, 88, 125.
  for (int n = 0; n < 6; ++n) Cloud(im, 60 + n * 107, 50 + (n * 37) % 110, 14 + (n % 3) * 5);
  // Far to near: each range starts lower, rises less and has a finer outline than the one it
  // partly hides.
  Hills(im, 21, 330, 110, 160, kTeal, 4);
  Hills(im, 22, 380, 80, 80, kGreen, 4);
  Hills(im, 23, 430, 40, 40, kGreen, 3);
  for (int x = 0; x < W; ++x)
    for (int y = 440; y < H; ++y) im.Set(x, y, Dither(kGreen, 2.5 - (y - 440) / 40.0, x, y));
  for (int n = 0; n < 60; ++n) {
    const int x = Rand(24, n, 0, W), y = 420 + Rand(24, n, 1, 55);
    const Ramp f[] = {kRed, kGold, kPink, kIce};
    im.Set(x, y, Shade(f[n % 4], 6)), im.Set(x, y + 1, Shade(kGreen, 2));
  }
}

void Forest(Image& im) {
  // Deep green haze, three rows of trunks from far (thin, pale) to near (wide, dark), a leaf canopy,
  // soft dithered light shafts and undergrowth.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) im.Set(x, y, Dither(kTeal, 3.2 - y / 200.0, x, y));
  // Each row gives the trunk count, the narrowest and widest trunk, and the ramp and base shade.
  const struct { int count, w0, w1; Ramp r; int k; } rows[3] = {
      {14, 6, 10, kTeal, 1}, {9, 12, 18, kGreen, 1}, {5, 22, 30, kBrown, 1}};
  for (int layer = 0; layer < 3; ++layer) {
    const auto& L = rows[layer];
    for (int n = 0; n < L.count; ++n) {
      // Each trunk owns a slot of W / count pixels and is shifted by less than half of it, so
      // trunks stay spread out. In the far layer a slot is 45 pixels and the shift stays below 22.
      const int x0 = (n * W) / L.count + Rand(30 + layer, n, 0, W / L.count / 2);
      const int w = L.w0 + Rand(31 + layer, n, 0, L.w1 - L.w0 + 1);
      for (int y = 0; y < H; ++y)
        for (int i = 0; i < w; ++i) {
          // The left quarter is one shade lighter and the right quarter one darker, which rounds
          // the trunk. At w = 24 that means columns 0 to 5 and 19 to 23.
          const int k = L.k + (i < w / 4 ? 1 : 0) - (i > 3 * w / 4 ? 1 : 0);
          uint8_t c = Shade(L.r, k);
          if (layer == 2 && (y + i * 7) % 23 == 0) c = Shade(L.r, k - 1);  // bark
          // The remainder carries a trunk that passes the right edge over to the left one, as
          // tiling needs.
          im.Set((x0 + i) % W, y, c);
        }
    }
  }
  // Canopy: leaf clusters in three shades.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < W; ++x) {
      const double n = Noise2(60, x, y, 28) * 0.7 + Noise2(61, x, y, 7) * 0.3;
      // The limit for n falls with y, so the canopy thins out downwards: at y = 0 leaves grow
      // where n is below 0.78, at y = 85 only below 0.28.
      if (n + y / 170.0 < 0.78) im.Set(x, y, Shade(kLeaf, n < 0.35 ? 3 : (n < 0.55 ? 2 : 1)));
    }
  // Light shafts: every other pixel lifted one shade inside slanted bands.
  for (int n = 0; n < 4; ++n) {
    const int x0 = 60 + n * 160;
    for (int y = 60; y < 440; ++y)
      for (int i = 0; i < 26; ++i) {
        // The shaft moves one pixel right every three rows. The double remainder would keep x in
        // range for a negative start too.
        const int x = ((x0 + i + y / 3) % W + W) % W;
        // One half of the pixels is skipped as a chequerboard, and the Bayer limit drops from 9 at
        // the top of the shaft to 3 at its foot, so the light fades downwards.
        if ((x + y) % 2 || BayerLevel(x, y) > 10 - y / 60) continue;
        const uint8_t c = im.Get(x, y);
        // Only teal pixels are lifted, meaning the haze and the farthest trunks; nearer trunks and
        // leaves seem to stand in front of the light. Shade 7 is left out because adding one would
        // step out of the ramp. The pass reads the picture back, so it must follow the trunks and
        // the canopy.
        if (c >= kTeal.base && c < kTeal.base + 7) im.Set(x, y, uint8_t(c + 1));
      }
  }
  // Undergrowth.
  for (int x = 0; x < W; ++x) {
    const int top = 430 - int(26 * Ridge(80, x, 40));
    // The comparison counts as 0 or 1, so the shade is 2 on the two top rows, then 1, and 0 below
    // row 460.
    for (int y = top; y < H; ++y) im.Set(x, y, Shade(kGreen, y < top + 2 ? 2 : 1 - (y > 460)));
  }
}

void Underwater(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) im.Set(x, y, Dither(kCobalt, 5.5 - y / 100.0, x, y));
  for (int n = 0; n < 6; ++n) {  // light rays from the surface
    const int x0 = n * (W / 6) + 30;
    for (int y = 0; y < 320; ++y)
      for (int i = 0; i < 14 - y / 40; ++i)
        if ((i + y) % 3 == 0) im.Set((x0 + i + y / 4) % W, y, Shade(kSky, 6 - y / 80));
  }
  for (int x = 0; x < W; ++x) {  // sand floor with seaweed
    const int top = 440 - int(14 * Ridge(90, x, 80));
    for (int y = top; y < H; ++y) im.Set(x, y, Shade(kSand, y < top + 2 ? 4 : 2 + (Rand(91, x, y, 5) == 0)));
  }
  // Each stalk sways with its own phase n, so neighbours don't move alike. W is added before the
  // remainder because the sine can push x below zero: -3 becomes 637. Stalks grow upwards from row
  // 440, the lowest point of the sand line.
  for (int n = 0; n < 14; ++n) {
    const int x0 = n * 46 + Rand(92, n, 0, 20), h = 40 + Rand(92, n, 1, 70);
    for (int y = 0; y < h; ++y) {
      const int x = (x0 + int(4 * std::sin(y * 0.12 + n)) + W) % W;
      im.Set(x, 440 - y, Shade(kTeal, 2)), im.Set((x + 1) % W, 440 - y, Shade(kTeal, 3));
    }
  }
  for (int n = 0; n < 40; ++n) {  // bubbles
    const int x = Rand(93, n, 0, W), y = Rand(93, n, 1, 420), r = 1 + Rand(93, n, 2, 3);
    // 24 steps of 0.26 radians come to 6.24, just about a full turn, so the small circle closes.
    for (int a = 0; a < 24; ++a) im.Set(x + int(r * std::cos(a * 0.26)), y + int(r * std::sin(a * 0.26)), Shade(kIce, 6));
    // The glint sits up and left of the centre; for r = 1 the integer division gives 0 and it
    // falls on the centre itself.
    im.Set(x - r / 2, y - r / 2, kWhite);
  }
}

void Ruin(Image& im) {
  // The two gradients meet at level 3.8 on row 240: orange falls to it from 6.8 and coral rises
  // from it, so the change of ramp has no jump in brightness.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) im.Set(x, y, y < 240 ? Dither(kOrange, 6.8 - y / 80.0, x, y) : Dither(kCoral, 3.8 + (y - 240) / 100.0, x, y));
  // The sun must come before the hills so that they can cover it where they reach high enough.
  FillEllipse(im, 430, 250, 60, 60, Shade(kGold, 7));
  Hills(im, 100, 360, 60, 160, kMaroon, 2, false);
  // Broken columns and an arch, in silhouette.
  for (int n = 0; n < 5; ++n) {
    const int x = 40 + n * 128, h = 120 + Rand(101, n, 0, 120);
    im.Fill(x, 440 - h, 22, h, Shade(kMaroon, 1));
    im.Fill(x - 4, 440 - h, 30, 8, Shade(kMaroon, 1));
    // Five loose pixels within four rows above the capital break up its straight top edge.
    for (int k = 0; k < 5; ++k) im.Set(x + Rand(102, n, k, 22), 440 - h - 1 - Rand(103, n, k, 4), Shade(kMaroon, 1));
    for (int y = 440 - h + 12; y < 440; y += 6) im.Set(x + 6, y, Shade(kMaroon, 2)), im.Set(x + 14, y + 3, Shade(kMaroon, 2));
  }
  // Dividing x and y by 3 gives each 3 x 3 patch a single random result, so the ground looks
  // grainy rather than noisy.
  for (int x = 0; x < W; ++x)
    for (int y = 440; y < H; ++y) im.Set(x, y, Shade(kMaroon, 0 + (Rand(104, x / 3, y / 3, 4) == 0)));
}

void Space(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double n = Noise2(110, x, y, 80) * 0.7 + Noise2(111, x, y, 20) * 0.3;
      uint8_t c = Shade(kNight, 0);
      // Three zones by noise value: above 0.6 purple mist, from 0.5 to 0.6 a faint night tone that
      // leads into it, below that plain dark. n = 0.7 gives level 0.9; the cap at 2.6 takes hold
      // just below n = 0.89.
      if (n > 0.6) c = Dither(kPurple, std::min(2.6, (n - 0.6) * 9), x, y);
      else if (n > 0.5) c = Dither(kNight, (n - 0.5) * 20, x, y);
      im.Set(x, y, c);
    }
  for (int n = 0; n < 260; ++n) {
    const int x = Rand(112, n, 0, W), y = Rand(112, n, 1, H);
    im.Set(x, y, n % 9 ? Shade(kSteel, 4 + n % 3) : kWhite);
    // Every 31st star gets arms of two pixels on all four sides, nine stars out of the 260.
    if (n % 31 == 0) {
      for (int k = 1; k < 3; ++k) im.Set(x - k, y, Shade(kSky, 6)), im.Set(x + k, y, Shade(kSky, 6)), im.Set(x, y - k, Shade(kSky, 6)), im.Set(x, y + k, Shade(kSky, 6));
    }
  }
  // A ringed planet: the back half of the ring, the planet, then the front half.
  auto ring = [&](bool front) {
    // Half-degree steps go once round. Screen y grows downwards, so a positive sine is the lower
    // half, which passes in front of the planet. The factor 0.28 flattens the circle into a ring
    // seen at a slant; at r = 96 it is about 27 pixels high on each side, well inside the planet's
    // 70.
    for (int a = 0; a < 720; ++a) {
      const double t = a * M_PI / 360;
      const bool isFront = std::sin(t) > 0;
      if (isFront != front) continue;
      for (double r = 96; r < 108; r += 1.0) {
        const int x = 480 + int(r * std::cos(t)), y = 320 + int(r * 0.28 * std::sin(t));
        im.Set(x, y, Shade(kSand, r < 100 ? 6 : (r < 104 ? 4 : 5)));
      }
    }
  };
  ring(false);
  ShadedEllipse(im, 480, 320, 70, 70, kTeal, 1, 6);
  // Cloud bands, one row in twelve. The limit of 68 leaves a two-pixel rim of the planet unbanded.
  // They come before the front half of the ring, which has to cover them.
  for (int y = 290; y < 350; y += 12)
    for (int x = 412; x < 548; ++x)
      if (im.Get(x, y) != Shade(kNight, 0) && std::hypot(x - 480, y - 320) < 68) im.Set(x, y, Shade(kTeal, 2));
  ring(true);
  ShadedEllipse(im, 130, 90, 18, 18, kRed, 2, 6);
}

void Cave(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double n = Noise2(120, x, y, 40) * 0.6 + Noise2(121, x, y, 10) * 0.4;
      // The level stays low on purpose of contrast: stalactites in shades 3 and 4 and stalagmites
      // in shade 2 are drawn over it.
      im.Set(x, y, Dither(kBrown, 0.2 + n * 1.7, x, y));
    }
  for (int n = 0; n < 22; ++n) {  // stalactites and stalagmites
    const double x = n * (W / 22.0) + Rand(122, n, 0, 12), h = 30 + Rand(122, n, 1, 70);
    FillPolygon(im, {x - 10, 0, x + 10, 0, x, h}, Shade(kBrown, 3));
    // The lit strip shares the left edge and the tip with the full stalactite, so it narrows to
    // nothing at the same point.
    FillPolygon(im, {x - 10, 0, x - 3, 0, x, h}, Shade(kBrown, 4));
    const double g = 20 + Rand(123, n, 1, 50);
    // The stalagmite's tip is 17 pixels right of the stalactite's, about half the spacing of 29,
    // so the two rows interlock.
    FillPolygon(im, {x + 8, double(H), x + 26, double(H), x + 17, H - g}, Shade(kBrown, 2));
  }
  for (int n = 0; n < 12; ++n) {  // glowing crystals
    // The margin of 10 on each side keeps the crystal whole inside the picture, so it needs no
    // copy at the other edge.
    const double x = Rand(124, n, 0, W - 20) + 10, y = 150 + Rand(124, n, 1, 260);
    FillPolygon(im, {x - 4, y, x, y - 12, x + 4, y, x, y + 4}, Shade(kMagic, 5));
    FillPolygon(im, {x - 4, y, x, y - 12, x, y + 4}, Shade(kGlow, 7));
  }
}

void Castle(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Odd rows shift by half of the 40-pixel brick: in row 1 the joints fall at x = 20, 60 and
      // so on. W is a multiple of 40, so joints meet across the edge.
      const int row = y / 20, off = (row % 2) * 20;
      const bool mortar = y % 20 == 0 || (x + off) % 40 == 0;
      // The hash takes the brick's column and row, not the pixel, so a whole brick is lightened
      // together, about one in three. The row right under a joint gains one more shade as a lit
      // upper edge.
      const int k = mortar ? 0 : 1 + ((Hash(130, (x + off) / 40, row) % 3) == 0) + (y % 20 == 1);
      im.Set(x, y, Shade(kSlate, k));
    }
  for (int n = 0; n < 4; ++n) {
    const int x = 40 + n * 160;
    // Arched window with moonlight.
    im.Fill(x, 120, 48, 110, Shade(kNavy, 3));
    // The ellipse is centred on the top edge of the rectangle and has half its width as radius,
    // which rounds the window into an arch.
    FillEllipse(im, x + 24, 120, 24, 24, Shade(kNavy, 3));
    im.Fill(x + 22, 96, 4, 134, Shade(kSlate, 1)), im.Fill(x, 170, 48, 4, Shade(kSlate, 1));
    for (int k = 0; k < 8; ++k) im.Set(x + 6 + k * 5, 110 + (k * 17) % 90, Shade(kSteel, 6));
    // Banner between windows.
    const int bx = x + 96;
    im.Fill(bx, 60, 28, 150, Shade(kRed, 2));
    FillPolygon(im, {double(bx), 210, double(bx + 28), 210, double(bx + 14), 226}, Shade(kRed, 2));
    im.Fill(bx + 2, 60, 3, 150, Shade(kRed, 3));
    FillEllipse(im, bx + 14, 120, 7, 7, Shade(kGold, 4));
    // Torch.
    im.Fill(bx + 12, 300, 4, 18, Shade(kWood, 2));
    FillEllipse(im, bx + 14, 294, 5, 8, Shade(kOrange, 5));
    FillEllipse(im, bx + 14, 296, 2.5, 4, Shade(kGold, 7));
    for (int r = 12; r < 34; r += 3)
      for (int a = 0; a < 60; ++a) {
        const int px = bx + 14 + int(r * std::cos(a * 0.105)), py = 296 + int(r * std::sin(a * 0.105));
        // The divisor grows with the radius, from 4 at r = 12 to 11 at r = 33, so the glow thins
        // out away from the flame. Joint pixels are skipped so that the masonry stays readable
        // under it.
        if ((px + py) % (r / 3) == 0 && im.Get(px, py) != Shade(kSlate, 0)) im.Set(px, py, Shade(kOrange, 2));
      }
  }
  // The floor slabs are 32 wide, 20 across the picture; an even count keeps the chequer
  // alternating over the edge.
  for (int x = 0; x < W; ++x)
    for (int y = 420; y < H; ++y) im.Set(x, y, Shade(kStone, (x / 32 + y / 16) % 2 ? 2 : 1));
}

void Dark(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double n = Noise2(140, x, y, 60);
      // Three whole sine turns fit into W, so the swirl itself joins at the edges; the noise bends
      // it. Just the crests above 0.85 add to the brightness.
      const double swirl = std::sin((x / double(W)) * 2 * M_PI * 3 + y * 0.03 + n * 4);
      im.Set(x, y, Dither(kPurple, std::clamp(0.2 + n * 0.9 + (swirl > 0.85 ? 0.8 : 0), 0.0, 2.4), x, y));
    }
  for (int n = 0; n < 14; ++n) {  // eyes watching in the dark
    const int x = Rand(141, n, 0, W - 20) + 10, y = Rand(141, n, 1, H - 20) + 10;
    for (int e = 0; e < 2; ++e) {
      FillEllipse(im, x + e * 9, y, 2.5, 1.5, Shade(kRed, 4));
      im.Set(x + e * 9, y, Shade(kGold, 7));
    }
  }
}

void Light(Image& im) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The light comes from (320, 100); dividing by 320 makes dx run from -1 at the left edge to
      // almost 1 at the right.
      const double dx = (x - 320) / 320.0, dy = (y - 100) / 380.0;
      const double a = std::atan2(dy, dx);
      // The angle becomes -12 to 12, and a remainder of 2 then gives alternating bright and dim
      // sectors. Adding 24 is needed because fmod keeps the sign of its first argument.
      const bool ray = std::fmod(a * 12 / M_PI + 24, 2.0) < 1.0;
      const double d = std::sqrt(dx * dx + dy * dy);
      im.Set(x, y, Dither(kSand, std::clamp(7.4 - d * 3.5 - (ray ? 0.6 : 0), 3.0, 7.0), x, y));
    }
  for (int n = 0; n < 30; ++n) {
    const int x = Rand(150, n, 0, W), y = Rand(150, n, 1, H), r = 3 + Rand(150, n, 2, 8);
    FillEllipse(im, x, y, r, r, Shade(kGold, 7));
    FillEllipse(im, x - r / 3.0, y - r / 3.0, r / 2.5, r / 2.5, kWhite);
  }
}

void Puzzle(Image& im) {
  const Ramp tiles[4] = {kSky, kPink, kGold, kGreen};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int cx = x / 40, cy = y / 40, lx = x % 40, ly = y % 40;
      // Each tile row shifts the colours by two, so the tile below a blue one is gold. With 16
      // tiles across, the four colours also repeat evenly over the edge.
      const Ramp r = tiles[(cx + cy * 2) % 4];
      int k = (cx + cy) % 2 ? 3 : 4;
      // Upper and left edges gain one shade, lower and right ones lose two. A corner pixel that is
      // on both kinds gets both changes, one shade down in all.
      if (lx == 0 || ly == 0) k += 1;
      if (lx == 39 || ly == 39) k -= 2;
      // A knob on each tile, as on a jigsaw piece.
      const double dx = lx - 20, dy = ly - 20;
      // The knob has a radius of 6 around the tile's centre; its upper left part is lit and the
      // rest shaded.
      if (dx * dx + dy * dy < 36) k = (dx + dy < -2) ? k + 1 : k - 1;
      im.Set(x, y, Shade(r, k));
    }
}

}  // namespace

bool WriteBackgrounds(const std::string& bmpDir) {
  struct Bg {
    const char* first;
    const char* second;
    void (*draw)(Image&);
  };
  // The count must match the entries: with fewer, the rest would be zeroed and the loop would call
  // a null draw pointer.
  const Bg bgs[10] = {
      {"背景＿草原.bmp", "Back_Grass.bmp", Grass},       {"背景＿森.bmp", "Back_Forest.bmp", Forest},
      {"背景＿水中.bmp", "Back_Underwater.bmp", Underwater}, {"背景＿廃墟.bmp", "Back_Ruin.bmp", Ruin},
      {"背景＿宇宙.bmp", "Back_Space.bmp", Space},       {"背景＿洞窟.bmp", "Back_Cave.bmp", Cave},
      {"背景＿城.bmp", "Back_Castle.bmp", Castle},       {"背景＿闇.bmp", "Back_Dark.bmp", Dark},
      {"背景＿光.bmp", "Back_Light.bmp", Light},         {"背景＿パズル.bmp", "Back_Puzzle.bmp", Puzzle},
  };
  for (const Bg& b : bgs) {
    Image im(W, H, Grey(0));
    b.draw(im);
    for (uint8_t& p : im.px)
      if (p == kKey) p = Grey(0);  // opaque pictures never hold the key colour
    // Each picture is drawn once and saved under both names. The first failed save ends the run,
    // so pictures written before it stay on disk.
    if (!SaveBmp(bmpDir + "/" + b.first, im) || !SaveBmp(bmpDir + "/" + b.second, im)) return false;
  }
  return true;
}

}  // namespace gen
