// Block.bmp: 51 block tiles. Game tiles at columns 0-3, the editor's palette pictures at columns 4-7,
// 16 x 16 map chips at x 256-319 (graphic g at column g / 13, row g % 13 of each part).
#include <cmath>

#include "gen.h"

namespace gen {
namespace {

using namespace pal;

void Bricks(Image& t, Ramp r, int rowH, int brickW, uint32_t seed, int kMortar = 1) {
  // The whole tile starts as mortar; each brick then leaves its last row and column free, and
  // those gaps are the joints.
  t.Fill(0, 0, 32, 32, Shade(r, kMortar));
  for (int row = 0; row * rowH < 32; ++row) {
    const int off = (row % 2) ? brickW / 2 : 0;
    // Columns start one brick left of the tile and end one past it, so shifted rows are full at
    // both sides. With brickW = 32 and a shift of 16, the brick from bx = -32 starts at -16 and
    // fills the left half.
    for (int bx = -brickW; bx < 32 + brickW; bx += brickW) {
      const int x0 = bx + off, y0 = row * rowH;
      const int k = 3 + Rand(seed, bx, row, 2);
      for (int j = 0; j < rowH - 1; ++j)
        for (int i = 0; i < brickW - 1; ++i) {
          const int x = x0 + i, y = y0 + j;
          // Bricks may stick out sideways, so x is checked. y isn't: the row heights in use, 8 and
          // 16, divide 32 evenly.
          if (x < 0 || x >= 32) continue;
          int kk = k;
          // The lit edge is tested first, so it wins at the corners where it meets the dark edge.
          // Random specks touch the inside of the brick only.
          if (j == 0 || i == 0) kk = k + 2;
          else if (j == rowH - 2 || i == brickW - 2) kk = k - 1;
          else if (Rand(seed + 3, x, y, 9) == 0) kk = k - 1;
          t.Set(x, y, Shade(r, kk));
        }
    }
  }
}

void Dirt(Image& t, uint32_t seed, int y0 = 0) {
  NoiseFill(t, 0, y0, 32, 32 - y0, kBrown, 2, 4, seed, 5);
  for (int n = 0; n < 9; ++n) {  // pebbles
    // The ranges leave room for the second column and row of a 2 x 2 pebble, so it stays inside
    // the tile. y0 has to be below 28, or the range for y is empty.
    const int x = Rand(seed, n, 1, 30), y = y0 + 2 + Rand(seed, n, 2, 28 - y0);
    t.Set(x, y, Shade(kBrown, 6));
    t.Set(x + 1, y, Shade(kBrown, 5));
    t.Set(x, y + 1, Shade(kBrown, 1));
    t.Set(x + 1, y + 1, Shade(kBrown, 1));
  }
}

void GrassTop(Image& t, Ramp grass, uint32_t seed, int depth = 8) {
  for (int x = 0; x < 32; ++x) {
    // x / 2 gives two neighbouring columns the same depth, so tufts are two pixels wide. With
    // depth 8 they reach 6 to 9 rows down. The row after that gets the darkest tone as a shadow on
    // what lies below, so the soil must be painted first.
    const int d = depth - 2 + Rand(seed, x / 2, 0, 4);
    for (int y = 0; y < d; ++y) t.Set(x, y, Shade(grass, y < 2 ? 6 : (y < d - 2 ? 4 : 2)));
    t.Set(x, d, Shade(grass, 1));
    if (Rand(seed, x, 9, 5) == 0) t.Set(x, 1, Shade(grass, 7));
  }
}

void Riveted(Image& t, Ramp r, int k) {
  ShadedBox(t, 0, 0, 32, 32, r, k);
  // The frame two pixels in is darker by two shades and reads as a groove, so k should be at least
  // 2.
  Rect(t, 2, 2, 28, 28, Shade(r, k - 2));
  for (int y : {4, 26})
    for (int x : {4, 26}) {
      t.Set(x, y, Shade(r, 7));
      t.Set(x + 1, y + 1, Shade(r, 1));
      t.Set(x + 1, y, Shade(r, 5));
      t.Set(x, y + 1, Shade(r, 5));
    }
}

void Spikes(Image& t, int dir) {  // 0 up, 1 down
  Image s(32, 32);
  for (int n = 0; n < 4; ++n) {
    const double cx = 4 + n * 8;
    for (int y = 6; y < 32; ++y) {
      const double half = (y - 6) * 4.0 / 26.0;
      // Subtracting 0.01 keeps a whole-numbered right edge from adding a column. At y = 19 the
      // half width is 2, and the first spike covers columns 2 to 5, even on both sides of 4. At y
      // = 6 the loop draws nothing, which is why the tip is set separately below.
      for (int x = int(cx - half); x <= int(cx + half - 0.01); ++x)
        s.Set(x, y, Shade(kSteel, x < cx ? 6 : 3));
    }
    s.Set(int(cx), 6, Shade(kSteel, 7));
  }
  // The base plate goes over the feet of the spikes and hides their lowest four rows.
  s.Fill(0, 28, 32, 4, Shade(kSlate, 2));
  s.Fill(0, 28, 32, 1, Shade(kSlate, 4));
  Outline(s, 0, 0, 32, 32);
  t.Blit(s, 0, 0, 32, 32, 0, 0, true, false);
  if (dir == 1) {
    // The flip needs a second image: written in place, the lower half would be copied from rows
    // already overwritten. Columns aren't mirrored, so the light still comes from the left.
    Image f(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) f.Set(x, 31 - y, t.Get(x, y));
    t = f;
  }
}

// Cycling-group fills: bands of the group's entries so that rotating the group makes them flow.
void Flow(Image& t, Ramp group, uint32_t seed, int y0, double wave) {
  for (int y = y0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // v grows by 0.45 a row, so one band is about two rows high and all eight repeat after
      // roughly 18. The sine and the noise bend the bands.
      const double v = (y - y0) * 0.45 + std::sin((x + y * 0.5) * wave) * 1.6 + VNoise(seed, x, y, 6) * 2.0;
      // The index has to stay within the group's eight entries, also for negative v, where a plain
      // remainder would be negative: v = -0.3 floors to -1 and becomes 7.
      t.Set(x, y, uint8_t(group.base + (int(std::floor(v)) % 8 + 8) % 8));
    }
}

void Puzzle(Image& t, Ramp r) {
  ShadedBox(t, 0, 0, 32, 32, r, 4);
  ShadedBox(t, 3, 3, 26, 26, r, 5);
  FillEllipse(t, 16, 16, 6, 6, Shade(r, 3));
  FillEllipse(t, 15, 15, 4, 4, Shade(r, 7));
  // The dark frame comes last, over the bevel of the outer box, so that adjoining blocks stay
  // apart to the eye.
  Rect(t, 0, 0, 32, 32, Shade(r, 1));
}

void Conveyor(Image& t, int dir) {
  t.Fill(0, 0, 32, 32, Shade(kSlate, 2));
  ShadedBox(t, 0, 0, 32, 10, kSteel, 4);
  ShadedBox(t, 0, 22, 32, 10, kSteel, 3);
  // Four rollers, each with a dark axle pixel, turn in the gap between the upper and lower belt.
  for (int x = 0; x < 32; x += 8) FillEllipse(t, x + 4, 16, 4, 4, Shade(kSteel, 5)), t.Set(x + 4, 16, Shade(kSteel, 1));
  for (int n = 0; n < 3; ++n) {  // chevrons on the belt
    const int cx = 5 + n * 11;
    for (int k = 0; k < 4; ++k) {
      const int x = dir < 0 ? cx + k : cx + 3 - k;
      t.Set(x, 3 + k, Shade(kGold, 6));
      t.Set(x, 6 - k + 0, Shade(kGold, 6));
    }
  }
}

// Paints graphic g over the whole 32 x 32 tile or, for open shapes, just part of it. A number
// without a case leaves t as it came.
void DrawTile(Image& t, int g) {
  // Each graphic has its own seed, 1001 to 1051, so changing one tile's pattern doesn't disturb
  // the others.
  const uint32_t s = 1000 + uint32_t(g);
  switch (g) {
    // The grass has to follow the soil, because it covers just the upper rows.
    case 1: Dirt(t, s); GrassTop(t, kGreen, s); break;
    case 2: Dirt(t, s); break;
    case 3: Bricks(t, kRed, 8, 16, s); break;
    case 4:
      NoiseFill(t, 0, 0, 32, 32, kStone, 3, 5, s, 6);
      for (int i = 0; i < 32; ++i) t.Set(i, 0, Shade(kStone, 6)), t.Set(0, i, Shade(kStone, 6)),
                                   t.Set(i, 31, Shade(kStone, 1)), t.Set(31, i, Shade(kStone, 1));
      // Each joint is a dark line with a light one below it. The upper course is split at x = 15,
      // the lower one at 8 and 24, so the vertical joints don't line up.
      Line(t, 1, 15, 30, 15, Shade(kStone, 2)); Line(t, 1, 16, 30, 16, Shade(kStone, 6));
      Line(t, 15, 1, 15, 14, Shade(kStone, 2)); Line(t, 8, 17, 8, 30, Shade(kStone, 2));
      Line(t, 24, 17, 24, 30, Shade(kStone, 2));
      break;
    case 5:
      t.Fill(0, 0, 32, 32, Shade(kSlate, 1));
      for (int n = 0; n < 14; ++n) {
        const double cx = Rand(s, n, 0, 32), cy = Rand(s, n, 1, 32), r = 4 + Rand(s, n, 2, 3);
        // Each stone is drawn at nine positions 32 pixels apart, so one cut by an edge goes on at
        // the opposite side. A stone at cx = 30 with r = 6 reaches 36; its copy at -2 fills the
        // columns up to 4.
        for (int dx : {-32, 0, 32}) for (int dy : {-32, 0, 32}) ShadedEllipse(t, cx + dx, cy + dy, r, r * 0.8, kSlate, 2, 6);
      }
      break;
    case 6:
      for (int p = 0; p < 4; ++p) {
        NoiseFill(t, 0, p * 8, 32, 8, kWood, 3, 5, s + p, 3);
        t.Fill(0, p * 8, 32, 1, Shade(kWood, 6));
        t.Fill(0, p * 8 + 7, 32, 1, Shade(kWood, 1));
        // Nails alternate between x = 3 and x = 27 from plank to plank.
        const int nail = 3 + (p % 2) * 24;
        t.Set(nail, p * 8 + 3, Shade(kSteel, 6)), t.Set(nail, p * 8 + 4, Shade(kSteel, 2));
      }
      break;
    case 7:
      ShadedBox(t, 0, 0, 32, 32, kWood, 4);
      ShadedBox(t, 3, 3, 26, 26, kWood, 3);
      for (int i = 3; i < 29; ++i) t.Set(i, i, Shade(kWood, 6)), t.Set(i + 1, i, Shade(kWood, 5)), t.Set(i, 31 - i, Shade(kWood, 2));
      // Drawn last so that the frame's outer edge is unbroken.
      Rect(t, 0, 0, 32, 32, Shade(kBrown, 0));
      break;
    case 8:
      NoiseFill(t, 0, 0, 32, 32, kIce, 3, 5, s, 8);
      for (int i = 0; i < 12; ++i) t.Set(4 + i, 3 + i / 2, Shade(kIce, 7)), t.Set(6 + i, 20 + i / 3, Shade(kIce, 7));
      Rect(t, 0, 0, 32, 32, Shade(kIce, 2));
      t.Fill(1, 1, 30, 1, Shade(kIce, 7));
      break;
    case 9: Riveted(t, kSteel, 4); break;
    case 10:  // treasure block: gold plate with a gem set in it
      Riveted(t, kGold, 4);
      // Nested diamonds: a dark setting, the gem two pixels smaller on each side, and its upper
      // left facet in a lighter red.
      FillPolygon(t, {16, 8, 24, 16, 16, 24, 8, 16}, Shade(kGold, 2));
      FillPolygon(t, {16, 10, 22, 16, 16, 22, 10, 16}, Shade(kRed, 5));
      FillPolygon(t, {16, 10, 16, 16, 10, 16}, Shade(kRed, 7));
      t.Set(14, 13, kWhite);
      break;
    case 11: Spikes(t, 0); break;
    case 12: Flow(t, kLava, s, 0, 0.35); for (int x = 0; x < 32; ++x) t.Set(x, 0, Shade(kSpark, 7)); break;
    case 13:
      NoiseFill(t, 0, 0, 32, 32, kSand, 3, 5, s, 3);
      for (int x = 0; x < 32; ++x) t.Set(x, int(3 + 2 * std::sin(x * 0.4)), Shade(kSand, 7));
      break;
    case 14:
      Dirt(t, s);
      for (int x = 0; x < 32; ++x) {
        // Three columns share one depth, 6 to 9 rows, so the snow's edge comes in broad steps,
        // with a darker line beneath.
        const int d = 6 + Rand(s, x / 3, 0, 4);
        for (int y = 0; y < d; ++y) t.Set(x, y, Shade(kIce, y < 2 ? 7 : 6));
        t.Set(x, d, Shade(kIce, 3));
      }
      break;
    case 15: Bricks(t, kSlate, 16, 32, s, 0); break;
    case 16:
      // The inner call derives its seed from 4, so the stone under the moss is the same picture as
      // tile 4. Moss then grows where the noise exceeds 0.62.
      DrawTile(t, 4);
      for (int y = 0; y < 32; ++y) for (int x = 0; x < 32; ++x)
        if (VNoise(s, x, y, 5) > 0.62) t.Set(x, y, Shade(kLeaf, 3 + Rand(s, x, y, 3)));
      break;
    case 17:
      t.Fill(0, 0, 32, 32, Shade(kStone, 2));
      for (int x = 4; x < 28; ++x)
        for (int y = 0; y < 32; ++y) {
          // The shaft gets darker from left to right in four bands, which makes it look round;
          // every sixth column is one shade down, as a flute. The capital and the base come
          // afterwards, because they are as wide as the tile and lie over the shaft.
          const int k = x < 9 ? 6 : (x < 20 ? 5 : (x < 25 ? 4 : 3));
          t.Set(x, y, Shade(kStone, (x % 6 == 1) ? k - 1 : k));
        }
      t.Fill(0, 0, 32, 4, Shade(kStone, 6)); t.Fill(0, 3, 32, 1, Shade(kStone, 1));
      t.Fill(0, 28, 32, 4, Shade(kStone, 4)); t.Fill(0, 28, 32, 1, Shade(kStone, 7));
      break;
    case 18:
      t.Fill(0, 0, 32, 32, Shade(kSky, 5));
      Rect(t, 0, 0, 32, 32, Shade(kSteel, 6));
      Rect(t, 1, 1, 30, 30, Shade(kSteel, 3));
      for (int i = 0; i < 10; ++i) t.Set(5 + i, 14 - i, kWhite), t.Set(9 + i, 18 - i, Shade(kSky, 7));
      break;
    case 19: {
      // Shapes that don't fill their tile are drawn and outlined on an image of their own, here
      // and in the later cases, so that the outline follows the shape rather than something
      // already on t.
      Image c(32, 32);
      ShadedEllipse(c, 10, 18, 9, 8, kIce, 4, 7); ShadedEllipse(c, 21, 15, 10, 10, kIce, 4, 7);
      ShadedEllipse(c, 16, 22, 14, 7, kIce, 3, 7);
      Outline(c, 0, 0, 32, 32, Shade(kSteel, 3));
      t.Blit(c, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 20: Flow(t, kWater, s, 0, 0.3); break;
    case 21: Spikes(t, 1); break;
    case 22: {
      Image b(32, 32);
      for (int a = 0; a < 8; ++a) {
        const double an = a * M_PI / 4;
        // A spike reaches from radius 6 to 15. Its base lies under the body of radius 9, which is
        // drawn afterwards and hides it.
        FillPolygon(b, {16 + 15 * std::cos(an), 16 + 15 * std::sin(an), 16 + 6 * std::cos(an + 0.5),
                        16 + 6 * std::sin(an + 0.5), 16 + 6 * std::cos(an - 0.5), 16 + 6 * std::sin(an - 0.5)},
                    Shade(kSteel, 5));
      }
      ShadedEllipse(b, 16, 16, 9, 9, kSlate, 1, 6);
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 23: Conveyor(t, -1); break;
    case 24: Conveyor(t, 1); break;
    case 25: {
      Image b(32, 32);
      ShadedBox(b, 2, 26, 28, 6, kSlate, 3);
      // Each turn goes right and two rows down, then left and two rows down, so the next begins
      // where it ended. The fourth turn ends at row 26, where the base plate starts.
      for (int y = 10; y < 26; y += 4) {
        Line(b, 6, y, 26, y + 2, Shade(kSteel, 6));
        Line(b, 26, y + 2, 6, y + 4, Shade(kSteel, 3));
      }
      ShadedBox(b, 2, 4, 28, 6, kRed, 4);
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 26:
      NoiseFill(t, 0, 0, 32, 32, kWood, 2, 3, s, 3);
      // Grooves run every 5 pixels in pieces of four rows, about a third of them left out. The
      // shift by (y / 6) % 2 makes them waver by one pixel.
      for (int x = 0; x < 32; x += 5) for (int y = 0; y < 32; ++y) if (Rand(s, x, y / 4, 3)) t.Set(x + (y / 6) % 2, y, Shade(kBrown, 1));
      for (int y = 0; y < 32; ++y) t.Set(3, y, Shade(kWood, 5)), t.Set(28, y, Shade(kBrown, 0));
      break;
    case 27:
      NoiseFill(t, 0, 0, 32, 32, kGreen, 1, 3, s, 4);
      for (int n = 0; n < 18; ++n) {
        const int x = Rand(s, n, 4, 32), y = Rand(s, n, 5, 32);
        ShadedEllipse(t, x, y, 3.5, 2.5, kGreen, 2, 6);
      }
      break;
    case 28: {
      Image b(32, 32);
      for (int n = 0; n < 6; ++n) ShadedEllipse(b, 6 + n * 4, 22 - (n % 3) * 3, 7, 7, kGreen, 1, 6);
      // The two lowest rows are cleared before Outline runs, which leaves the bush a flat foot.
      b.Fill(0, 30, 32, 2, pal::kKey);
      Outline(b, 0, 0, 32, 32, Shade(kGreen, 0));
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 29: {
      Image b(32, 32);
      for (int n = 0; n < 5; ++n) {
        const int x = 4 + n * 6, h = 10 + Rand(s, n, 0, 8);
        Line(b, x, 31, x, 31 - h, Shade(kGreen, 3));
        // One colour per flower: the array needs as many entries as the loop has passes.
        const Ramp petals[] = {kRed, kGold, kPink, kSky, kViolet};
        ShadedEllipse(b, x, 31 - h, 3, 3, petals[n], 3, 7);
        b.Set(x, 31 - h, Shade(kGold, 7));
      }
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 30: {
      Image b(32, 32);
      // Posts come first so that both rails run across in front of them.
      for (int x : {3, 15, 27}) { ShadedBox(b, x - 2, 6, 5, 26, kWood, 4); b.Set(x, 5, Shade(kWood, 5)); }
      ShadedBox(b, 0, 11, 32, 4, kWood, 5);
      ShadedBox(b, 0, 22, 32, 4, kWood, 4);
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 31: {
      Image b(32, 32);
      ShadedBox(b, 4, 0, 4, 32, kWood, 4);
      ShadedBox(b, 24, 0, 4, 32, kWood, 4);
      // Rungs are 8 rows apart, which divides 32, so stacked ladder tiles keep an even spacing: 27
      // is followed by 35, row 3 of the next tile.
      for (int y = 3; y < 32; y += 8) ShadedBox(b, 8, y, 16, 3, kWood, 5);
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 32: {
      Bricks(t, kSlate, 16, 32, s, 0);
      Image b(32, 32);
      ShadedBox(b, 13, 14, 6, 12, kWood, 3);
      ShadedBox(b, 11, 12, 10, 3, kSteel, 4);
      // The flame is three ellipses, smaller and brighter inwards, so the largest has to go first.
      FillEllipse(b, 16, 8, 4, 6, Shade(kOrange, 5));
      FillEllipse(b, 16, 9, 2.5, 4, Shade(kGold, 6));
      FillEllipse(b, 16, 10, 1.2, 2, kWhite);
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 33:
      Bricks(t, kSlate, 16, 32, s, 0);
      t.Fill(8, 4, 16, 26, Shade(kNavy, 1));
      // The ellipse near the top of the dark opening rounds it off; the bars come later and cross
      // both parts.
      FillEllipse(t, 16, 10, 8, 7, Shade(kNavy, 1));
      t.Fill(15, 4, 2, 26, Shade(kSlate, 4)); t.Fill(8, 16, 16, 2, Shade(kSlate, 4));
      for (int i = 0; i < 4; ++i) t.Set(11 + i, 8 - i / 2, Shade(kSky, 4));
      t.Fill(6, 29, 20, 3, Shade(kStone, 5));
      break;
    case 34:
      ShadedBox(t, 0, 0, 32, 32, kWood, 3);
      for (int x = 4; x < 32; x += 6) t.Fill(x, 1, 1, 30, Shade(kWood, 1));
      ShadedBox(t, 0, 5, 32, 3, kSteel, 3); ShadedBox(t, 0, 24, 32, 3, kSteel, 3);
      FillEllipse(t, 24, 16, 2, 2, Shade(kGold, 6));
      Rect(t, 0, 0, 32, 32, Shade(kBrown, 0));
      break;
    case 35: {  // a hanging chain: links seen face-on and edge-on in turn
      Image b(32, 32);
      for (int y = -2; y < 32; y += 12) {
        FillEllipse(b, 16, y + 4, 4, 6, Shade(kSteel, 5));
        // The hole is cut by painting the key colour into the ring. This has to happen before
        // Outline, so that the inner edge is there for it to work on.
        FillEllipse(b, 16, y + 4, 2, 4, kKey);
        b.Set(13, y + 1, Shade(kSteel, 7)), b.Set(13, y + 2, Shade(kSteel, 7));
        b.Fill(15, y + 9, 3, 6, Shade(kSteel, 3));
        b.Fill(15, y + 9, 1, 6, Shade(kSteel, 6));
      }
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 36: {
      t.Fill(0, 0, 32, 32, Shade(kNight, 2));
      NoiseFill(t, 0, 0, 32, 32, kSlate, 0, 2, s, 6);
      for (int n = 0; n < 3; ++n) {
        // The middle crystal is taller: h is 14, 22 and 14, since n % 2 is taken before the
        // multiplication.
        const double cx = 7 + n * 9, h = 14 + n % 2 * 8;
        FillPolygon(t, {cx - 4, 32, cx, 32 - h, cx + 4, 32}, Shade(kMagic, 5));
        FillPolygon(t, {cx - 4, 32, cx, 32 - h, cx, 32}, uint8_t(kMagic.base + 4));
        Line(t, int(cx), 32 - int(h), int(cx), 31, Shade(kMagic, 7));
      }
      break;
    }
    case 37: {
      Image b(32, 32);
      // Seven branches fan out from the foot at (16, 31). The outer ones end lower: a = 0 stops at
      // row 8, a = 3 at (28, 17), each with a bead on its tip.
      for (int a = -3; a <= 3; ++a) {
        Line(b, 16, 31, 16 + a * 4, 8 + std::abs(a) * 3, Shade(kCoral, 4));
        Line(b, 17, 31, 17 + a * 4, 8 + std::abs(a) * 3, Shade(kCoral, 6));
        FillEllipse(b, 16 + a * 4, 8 + std::abs(a) * 3, 2, 2, Shade(kPink, 6));
      }
      Outline(b, 0, 0, 32, 32);
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 38: {
      Image b(32, 32);
      for (int n = 0; n < 3; ++n)
        for (int y = 2 + n * 3; y < 32; ++y) {
          // Each strand gets its own phase and starts three rows below the last, so the three
          // don't look copied.
          const int x = 8 + n * 8 + int(3 * std::sin(y * 0.35 + n));
          b.Set(x, y, Shade(kTeal, 5)); b.Set(x + 1, y, Shade(kTeal, 3));
        }
      Outline(b, 0, 0, 32, 32, Shade(kTeal, 0));
      t.Blit(b, 0, 0, 32, 32, 0, 0);
      break;
    }
    case 39: {
      ShadedBox(t, 0, 0, 32, 32, kNavy, 3);
      std::vector<double> star;
      for (int k = 0; k < 10; ++k) {
        // Ten points at steps of 36 degrees alternate between radius 13 and 5.5. The start at
        // minus 90 degrees puts the first tip at the top, since y grows downwards.
        const double an = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 5.5 : 13;
        star.push_back(16 + r * std::cos(an)), star.push_back(17 + r * std::sin(an));
      }
      FillPolygon(t, star, Shade(kGold, 6));
      FillEllipse(t, 14, 14, 2, 2, Shade(kGold, 7));
      break;
    }
    case 40:
      t.Fill(0, 0, 32, 32, Shade(kNight, 1));
      // Both directions are drawn in one loop, so where two bars cross, the one from the later
      // step lies on top, which looks woven.
      for (int i = 0; i < 32; i += 4) t.Fill(i, 0, 2, 32, Shade(kSteel, 3)), t.Fill(0, i, 32, 2, Shade(kSteel, 4));
      Rect(t, 0, 0, 32, 32, Shade(kSteel, 2));
      break;
    case 41: case 42: {
      for (int y = 0; y < 32; ++y) for (int x = 0; x < 32; ++x) {
        // d is the position across the pipe: y for tile 41, which lies flat, and x for 42, which
        // stands. Four pixels on each side get k = -1 and stay unpainted. The shade used is k - 1,
        // so d = 10 gives k = 5 and shade 4.
        const int d = g == 41 ? y : x;
        const int k = d < 4 || d > 27 ? -1 : (d < 8 ? 6 : d < 14 ? 5 : d < 22 ? 4 : 2);
        if (k >= 0) t.Set(x, y, Shade(kOrange, k - 1));
      }
      // Copper pipe with steel bands and bolts.
      if (g == 41) { ShadedBox(t, 12, 3, 5, 26, kSteel, 4); t.Set(14, 6, Shade(kSteel, 7)), t.Set(14, 25, Shade(kSteel, 7)); }
      else { ShadedBox(t, 3, 12, 26, 5, kSteel, 4); t.Set(6, 14, Shade(kSteel, 7)), t.Set(25, 14, Shade(kSteel, 7)); }
      break;
    }
    case 43:
      for (int y = 0; y < 32; ++y) for (int x = 0; x < 32; ++x)
        t.Set(x, y, ((x + y) / 6) % 2 ? Shade(kGold, 5) : Shade(kNight, 2));
      Rect(t, 0, 0, 32, 32, Shade(kSteel, 2));
      break;
    case 44:
      NoiseFill(t, 0, 0, 32, 32, kPurple, 0, 2, s, 5);
      Rect(t, 0, 0, 32, 32, Shade(kNight, 0));
      FillEllipse(t, 16, 16, 5, 5, Shade(kMagic, 3));
      FillEllipse(t, 16, 16, 2, 2, Shade(kMagic, 6));
      break;
    case 45:
      ShadedBox(t, 0, 0, 32, 32, kGold, 5);
      // Large to small, so each disc leaves a ring of the one before. Integer division gives
      // shades 4, 5, 6 and 7 for radii 12, 9, 6 and 3.
      for (int r = 12; r > 0; r -= 3) FillEllipse(t, 16, 16, r, r, Shade(kGold, 7 - r / 4));
      FillEllipse(t, 16, 16, 3, 3, kWhite);
      break;
    case 46: Puzzle(t, kRed); break;
    case 47: Puzzle(t, kCobalt); break;
    case 48: Puzzle(t, kGreen); break;
    case 49: Puzzle(t, kGold); break;
    case 50:
      NoiseFill(t, 0, 0, 32, 32, kSand, 2, 4, s, 4);
      for (int n = 0; n < 3; ++n) {
        const int x = 4 + n * 10, y = 6 + (n % 2) * 12;
        Line(t, x, y, x + 8, y + 6, Shade(kSand, 7));
        FillEllipse(t, x, y, 1.5, 1.5, Shade(kSand, 7)); FillEllipse(t, x + 8, y + 6, 1.5, 1.5, Shade(kSand, 7));
      }
      FillEllipse(t, 20, 24, 5, 4, Shade(kSand, 7));
      t.Set(18, 24, Shade(kNight, 0)); t.Set(22, 24, Shade(kNight, 0));
      break;
    case 51: Flow(t, kToxic, s, 0, 0.5); for (int x = 0; x < 32; ++x) t.Set(x, 0, Shade(kToxic, 7)); break;
    default: break;
  }
}

// The eraser entry of the editor's palette: an empty dashed box with a cross.
void EraserMark(Image& im, int x, int y) {
  // A step of 2 leaves every other pixel of the frame alone. The mark goes straight onto the
  // target image, so its gaps keep whatever is there.
  for (int i = 2; i < 30; i += 2) {
    im.Set(x + i, y + 2, Grey(10)); im.Set(x + i, y + 29, Grey(10));
    im.Set(x + 2, y + i, Grey(10)); im.Set(x + 29, y + i, Grey(10));
  }
  for (int i = 9; i < 23; ++i) im.Set(x + i, y + i, Shade(kRed, 6)), im.Set(x + 31 - i, y + i, Shade(kRed, 6));
}

}  // namespace

// Gives other source files access to the mark, since EraserMark itself is local to this one.
void DrawEraserMark(Image& im, int x, int y) { EraserMark(im, x, y); }

bool WriteBlocks(const std::string& bmpDir) {
  Image sheet(320, 416);
  // Counting starts at 1 because graphic 0 stands for no block: its game cell stays empty and its
  // palette cell gets the eraser mark after the loop.
  for (int g = 1; g <= 51; ++g) {
    Image t(32, 32);
    DrawTile(t, g);
    // Graphics run down the columns, 13 to each. Number 30 is column 2, row 4: the game tile lies
    // at (64, 128), the palette picture at (192, 128) and the map chip at (288, 64). Number 51
    // takes the last cell of column 3, so a further tile would need a wider layout.
    const int cx = (g / 13) * 32, cy = (g % 13) * 32;
    sheet.Blit(t, 0, 0, 32, 32, cx, cy, false);
    sheet.Blit(t, 0, 0, 32, 32, cx + 128, cy, false);
    Shrink(t, 0, 0, 32, 32, sheet, 256 + (g / 13) * 16, (g % 13) * 16);
  }
  EraserMark(sheet, 128, 0);
  return SaveBmp(bmpDir + "/Block.bmp", sheet);
}

}  // namespace gen
