// Item.bmp: 51 items, two blink frames each at ((f + 2 * (g / 13)) * 32, (g % 13) * 32), and the 16 x 16
// marker icons of both frames at (((g / 13) + 8) * 32 + {0, 16}, (g % 13) * 16). Graphic 0 stays empty.
#include <cmath>

#include "gen.h"

namespace gen {
namespace {

using namespace pal;

// Frame 1 narrows the coin to 45 percent of rx, so the two frames read as a coin turning. The
// inner face is 3 pixels less in radius and is held at 1 or more: rx = 8 gives w = 3.6 in frame 1,
// and 3.6 - 3 = 0.6 becomes 1. The stamped bar appears just on the wide face, where there is room
// for it.
void Coin(Image& c, Ramp r, int f, double rx = 8) {
  const double w = f ? rx * 0.45 : rx;
  ShadedEllipse(c, 16, 16, w, 9, r, 2, 7);
  FillEllipse(c, 16, 16, std::max(1.0, w - 3), 6, Shade(r, 4));
  if (!f) c.Fill(15, 12, 2, 8, Shade(r, 7)), c.Fill(16, 13, 1, 7, Shade(r, 3));
}

// The first polygon fills the whole silhouette and the facets are laid over it. The centre facet
// and the upper right one have no polygon of their own: they are the parts of shade 4 left
// uncovered.
void Gem(Image& c, Ramp r) {
  FillPolygon(c, {8, 12, 12, 7, 20, 7, 24, 12, 16, 26}, Shade(r, 4));
  FillPolygon(c, {8, 12, 12, 7, 14, 12}, Shade(r, 6));
  FillPolygon(c, {12, 7, 20, 7, 18, 12, 14, 12}, Shade(r, 7));
  FillPolygon(c, {8, 12, 14, 12, 16, 26}, Shade(r, 5));
  FillPolygon(c, {18, 12, 24, 12, 16, 26}, Shade(r, 2));
  c.Set(13, 9, kWhite);
}

// s scales the heart about x = 16. Each lobe reaches 4s + 5s = 9s from the centre line, which is
// where the triangle's upper corners lie, so lobes and point join at any scale. With s = 1.15 the
// tip is at y = 26.65, still inside the tile.
void Heart(Image& c, Ramp r, double s) {
  ShadedEllipse(c, 16 - 4 * s, 13, 5 * s, 5 * s, r, 3, 7);
  ShadedEllipse(c, 16 + 4 * s, 13, 5 * s, 5 * s, r, 3, 6);
  FillPolygon(c, {16 - 9 * s, 14, 16 + 9 * s, 14, 16, 14 + 11 * s}, Shade(r, 4));
  c.Set(int(16 - 5 * s), int(11), kWhite);
}

// The copies are stacked downwards, so w is a vertical thickness: a flat line becomes w pixels
// thick, while a steep one gains little width.
void Thick(Image& c, int x0, int y0, int x1, int y1, uint8_t col, int w = 2) {
  for (int d = 0; d < w; ++d) Line(c, x0, y0 + d, x1, y1 + d, col);
}

void Key(Image& c, Ramp r) {
  FillEllipse(c, 10, 12, 5, 5, Shade(r, 5));
  // kKey is the transparent entry, so this punches a hole through the bow and has to follow the
  // bow's own fill. The shaft starts at x = 14, clear of the hole.
  FillEllipse(c, 10, 12, 2, 2, kKey);
  c.Fill(14, 11, 13, 3, Shade(r, 5));
  c.Fill(14, 11, 13, 1, Shade(r, 7));
  c.Fill(22, 14, 2, 4, Shade(r, 4)), c.Fill(26, 14, 2, 3, Shade(r, 4));
}

void Potion(Image& c, Ramp r) {
  c.Fill(13, 5, 6, 3, Shade(kWood, 4));
  c.Fill(14, 8, 4, 4, Shade(kIce, 6));
  ShadedEllipse(c, 16, 19, 8, 8, kIce, 5, 7);
  // The liquid is smaller than the glass and sits 2 pixels lower, which leaves a glass rim around
  // it and an empty space above.
  ShadedEllipse(c, 16, 21, 6.5, 5.5, r, 3, 7);
  c.Set(12, 15, kWhite), c.Set(12, 16, kWhite);
}

// One upward template serves the four directions: each target pixel looks up its source pixel, so
// no gaps can appear. For left, the axes are swapped, and the tip at (16, 4) lands at (4, 16); for
// right it lands at (27, 16). The light edge stays on the left of vertical arrows and on the top
// of horizontal ones.
void Arrow(Image& c, int dir) {  // 0 up 1 down 2 left 3 right
  Image a(32, 32);
  FillPolygon(a, {16, 4, 28, 16, 21, 16, 21, 28, 11, 28, 11, 16, 4, 16}, Shade(kGreen, 5));
  FillPolygon(a, {16, 4, 4, 16, 11, 16, 11, 28, 13, 28, 13, 14, 16, 7}, Shade(kGreen, 7));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int sx = x, sy = y;
      if (dir == 1) sy = 31 - y;
      if (dir == 2) sx = y, sy = x;
      if (dir == 3) sx = y, sy = 31 - x;
      c.Set(x, y, a.Get(sx, sy));
    }
}

// Draws graphic g in blink frame f on a 32 x 32 tile, without the outline, which WriteItems adds
// afterwards. A number with no case draws nothing. Shapes are painted back to front, so the order
// of calls within a case matters.
void DrawItem(Image& c, int g, int f) {
  switch (g) {
    case 1: Coin(c, kGold, f); break;
    case 2: Coin(c, kSteel, f); break;
    // Drawn from the back coin to the front one, at offsets (5, -3), (0, 0) and (-5, 3). Each coin
    // is outlined on a tile of its own first, so that its edge still shows where the coins
    // overlap.
    case 3: for (int k = 2; k >= 0; --k) { Image t(32, 32); Coin(t, kGold, f, 7); Outline(t, 0, 0, 32, 32); c.Blit(t, 0, 0, 32, 32, (k - 1) * 5, 3 - k * 3); } break;
    case 4: Gem(c, kRed); break;
    case 5: Gem(c, kCobalt); break;
    case 6: Gem(c, kGreen); break;
    case 7: Gem(c, kPurple); break;
    case 8:
      FillPolygon(c, {16, 3, 27, 16, 16, 29, 5, 16}, Shade(kIce, 6));
      FillPolygon(c, {16, 3, 16, 29, 5, 16}, Shade(kIce, 7));
      FillPolygon(c, {16, 9, 22, 16, 16, 23, 10, 16}, Shade(kGlow, 4));
      break;
    case 9: Heart(c, kRed, 0.8); break;
    case 10: Heart(c, kRed, 1.15); break;
    case 11:
      Heart(c, kPink, 0.9);
      Text(c, PixFont::k3x5, "+1", 12, 12, kWhite);
      break;
    case 12: Key(c, kGold); break;
    case 13: Key(c, kSteel); break;
    case 14: case 15: {
      ShadedBox(c, 6, 20, 20, 8, kSlate, 3);
      const bool on = g == 15;
      Thick(c, 16, 22, on ? 24 : 8, 8, Shade(kSteel, 5));
      ShadedEllipse(c, on ? 24 : 8, 8, 3.5, 3.5, on ? kGreen : kRed, 3, 7);
      break;
    }
    case 16:
      ShadedBox(c, 5, 24, 22, 5, kSlate, 3);
      ShadedEllipse(c, 16, 24, 8, 4, kRed, 3, 7);
      c.Fill(8, 24, 17, 2, Shade(kRed, 4));
      break;
    case 17:
      c.Fill(7, 3, 2, 27, Shade(kSteel, 6));
      FillEllipse(c, 8, 3, 2, 2, Shade(kGold, 7));
      for (int y = 5; y < 18; ++y)
        for (int x = 9; x < 27; ++x) {
          // The cast cuts the wave to whole steps of -1, 0 or 1 pixel, and frame 1 moves its phase
          // by 4 columns. The check colour below uses the unshifted y, so the pattern bends with
          // the cloth.
          const int wave = int(std::sin((x + f * 4) * 0.45) * 1.5);
          if (y + wave >= 5 && y + wave < 17) c.Set(x, y + wave, ((x / 4 + y / 4) % 2) ? Shade(kRed, 6) : kWhite);
        }
      ShadedBox(c, 4, 28, 8, 3, kSlate, 3);
      break;
    case 18: {
      std::vector<double> star;
      for (int k = 0; k < 10; ++k) {
        // Angles start at -pi/2, which points up because y grows downwards. Even points lie on the
        // outer radius 13 and odd ones on 5.5. Frame 1 turns the star by 0.2 radians, while the
        // eyes drawn later stay level.
        const double an = -M_PI / 2 + k * M_PI / 5 + (f ? 0.2 : 0), r = k % 2 ? 5.5 : 13;
        star.push_back(16 + r * std::cos(an)), star.push_back(16 + r * std::sin(an));
      }
      FillPolygon(c, star, Shade(kGold, 6));
      FillEllipse(c, 14, 13, 3, 3, Shade(kGold, 7));
      c.Set(12, 15, kOutline), c.Set(18, 15, kOutline);
      break;
    }
    case 19:
      ShadedBox(c, 7, 4, 18, 26, kWood, 3);
      FillEllipse(c, 16, 8, 9, 5, Shade(kWood, 3));
      c.Fill(9, 8, 14, 22, Shade(kNight, f ? 5 : 3));
      c.Fill(20, 18, 2, 2, Shade(kGold, 7));
      break;
    case 20:
      ShadedEllipse(c, 16, 17, 11, 11, kSteel, 4, 7);
      FillEllipse(c, 16, 17, 8.5, 8.5, kWhite);
      Line(c, 16, 17, 16, 11, kOutline), Line(c, 16, 17, f ? 12 : 21, f ? 20 : 17, Shade(kRed, 4));
      c.Fill(14, 3, 4, 3, Shade(kGold, 6));
      break;
    case 21:
      c.Fill(8, 4, 16, 3, Shade(kWood, 4)), c.Fill(8, 26, 16, 3, Shade(kWood, 4));
      FillPolygon(c, {10, 7, 22, 7, 17, 16, 22, 26, 10, 26, 15, 16}, Shade(kIce, 6));
      // The surface of the sand is at y = 11 in frame 0 and y = 9 in frame 1. The choices are
      // written as doubles because a run-time int inside a braced list of doubles would be a
      // narrowing error.
      FillPolygon(c, {12, f ? 9.0 : 11.0, 20, f ? 9.0 : 11.0, 16, 15}, Shade(kSand, 6));
      FillPolygon(c, {16, 19, 20, 25, 12, 25}, Shade(kSand, 5));
      break;
    case 22: Potion(c, kRed); break;
    case 23: Potion(c, kCobalt); break;
    case 24:
      Thick(c, 8, 25, 24, 7, Shade(kSteel, 6), 3);
      Line(c, 9, 24, 24, 7, Shade(kSteel, 7));
      Thick(c, 6, 19, 12, 26, Shade(kGold, 5), 2);
      Thick(c, 4, 28, 8, 24, Shade(kBrown, 3), 2);
      break;
    case 25:
      FillPolygon(c, {6, 6, 26, 6, 26, 16, 16, 28, 6, 16}, Shade(kCobalt, 4));
      FillPolygon(c, {8, 8, 16, 8, 16, 25, 8, 16}, Shade(kCobalt, 6));
      Line(c, 16, 8, 16, 25, Shade(kGold, 6)), Line(c, 8, 13, 24, 13, Shade(kGold, 6));
      break;
    case 26:
      FillPolygon(c, {10, 6, 18, 6, 18, 20, 27, 22, 27, 28, 8, 28}, Shade(kBrown, 4));
      c.Fill(10, 6, 8, 3, Shade(kBrown, 6));
      FillPolygon(c, {18, 12, 26, 8, 24, 14}, Shade(kIce, 7));
      break;
    case 27:  // wings: two feathered fans rising from a small orb
      for (int side = 0; side < 2; ++side) {
        const double dx = side ? 1 : -1;
        for (int k = 0; k < 4; ++k) {
          // Feathers swing from nearly level (k = 0, -0.35) to nearly upright (k = 3, -1.31),
          // growing longer and darker on the way. dx mirrors the same fan to the left and right.
          const double a = -0.35 - k * 0.32;
          const double fx = 16 + dx * (4 + std::cos(a) * (5 + k * 1.5)), fy = 20 + std::sin(a) * (8 + k * 2);
          FillPolygon(c, {16 + dx * 3, 20, fx + dx * 2, fy - 2, fx - dx * 2, fy + 3}, Shade(kIce, 7 - k));
        }
      }
      ShadedEllipse(c, 16, 20, 3, 3, kGold, 3, 7);
      break;
    case 28:
      FillPolygon(c, {24, 4, 27, 8, 10, 26, 7, 25}, Shade(kIce, 6));
      Line(c, 25, 6, 6, 28, Shade(kSteel, 3));
      break;
    case 29:
      ShadedEllipse(c, 15, 19, 9, 9, kNight, 2, 6);
      c.Fill(18, 7, 4, 4, Shade(kSteel, 4));
      Line(c, 21, 7, 24, 3, Shade(kWood, 5));
      c.Set(25, 2, f ? kWhite : Shade(kGold, 7)), c.Set(24, 1, Shade(kOrange, 6));
      c.Set(11, 15, kWhite);
      break;
    case 30: {
      std::vector<double> star;
      for (int k = 0; k < 10; ++k) {
        const double an = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 6 : 14;
        star.push_back(16 + r * std::cos(an)), star.push_back(17 + r * std::sin(an));
      }
      FillPolygon(c, star, f ? Shade(kGold, 7) : Shade(kGold, 6));
      FillEllipse(c, 16, 17, 3.5, 3.5, kWhite);
      for (int k = 0; k < 4; ++k) c.Set(3 + k * 8, 4 + (k % 2) * 22, Shade(kIce, 7));
      break;
    }
    case 31:
      c.Fill(12, 18, 8, 10, Shade(kSand, 6));
      ShadedEllipse(c, 16, 16, 12, 8, kViolet, 3, 7);
      // Cuts the cap's ellipse off flat at row 17. This also wipes the upper part of the stem,
      // which is why the stem is filled again on the next line.
      c.Fill(3, 17, 26, 8, kKey);
      c.Fill(12, 17, 8, 10, Shade(kSand, 6));
      FillEllipse(c, 11, 12, 2, 1.5, Shade(kSand, 7)), FillEllipse(c, 20, 11, 2.5, 1.5, Shade(kSand, 7));
      c.Set(14, 21, kOutline), c.Set(17, 21, kOutline);
      break;
    case 32:
      ShadedEllipse(c, 16, 18, 10, 9, kRed, 3, 7);
      Line(c, 16, 9, 17, 4, Shade(kWood, 3));
      FillEllipse(c, 20, 6, 3, 1.5, Shade(kGreen, 5));
      break;
    case 33:
      Line(c, 10, 18, 17, 5, Shade(kGreen, 3)), Line(c, 22, 20, 17, 5, Shade(kGreen, 3));
      ShadedEllipse(c, 10, 21, 5, 5, kRed, 3, 7), ShadedEllipse(c, 22, 22, 5, 5, kRed, 3, 7);
      break;
    case 34:
      ShadedBox(c, 4, 14, 24, 14, kWood, 3);
      ShadedEllipse(c, 16, 14, 12, 6, kWood, 3, 6);
      c.Fill(4, 14, 24, 2, Shade(kGold, 5));
      c.Fill(14, 14, 4, 6, Shade(kGold, 6));
      c.Fill(4, 24, 24, 1, Shade(kWood, 1));
      break;
    case 35:
      FillEllipse(c, 16, 19, 9, 9, Shade(kGold, 5));
      FillEllipse(c, 16, 19, 6, 6, kKey);
      for (int y = 0; y < 32; ++y) for (int x = 0; x < 32; ++x) if (c.Get(x, y) != kKey && x + y < 32) c.Set(x, y, Shade(kGold, 7));
      Gem(c, kCobalt);
      // Clears row 13 and below, which leaves the gem's crown standing above the band. The ring
      // therefore has to be drawn again after this step.
      c.Fill(0, 13, 32, 19, kKey);
      FillEllipse(c, 16, 20, 9, 8, Shade(kGold, 5)), FillEllipse(c, 16, 20, 6, 5, kKey);
      c.Fill(11, 12, 10, 1, Shade(kGold, 6));
      break;
    case 36:
      FillPolygon(c, {5, 24, 5, 8, 11, 15, 16, 5, 21, 15, 27, 8, 27, 24}, Shade(kGold, 6));
      c.Fill(5, 20, 23, 4, Shade(kGold, 4));
      FillEllipse(c, 16, 19, 2, 2, Shade(kRed, 6)), FillEllipse(c, 9, 19, 1.5, 1.5, Shade(kCobalt, 6)), FillEllipse(c, 23, 19, 1.5, 1.5, Shade(kGreen, 6));
      break;
    case 37:
      ShadedBox(c, 8, 7, 16, 18, kSand, 5);
      ShadedEllipse(c, 8, 16, 3, 9.5, kSand, 3, 6), ShadedEllipse(c, 24, 16, 3, 9.5, kSand, 3, 6);
      for (int y = 10; y < 23; y += 3) c.Fill(12, y, 9, 1, Shade(kBrown, 2));
      break;
    case 38:
      ShadedBox(c, 6, 6, 20, 22, kRed, 3);
      c.Fill(8, 8, 16, 18, Shade(kRed, 4));
      c.Fill(22, 6, 4, 22, Shade(kSand, 6));
      FillEllipse(c, 15, 16, 4, 4, Shade(kGold, 6));
      break;
    case 39:
      c.Fill(14, 18, 4, 12, Shade(kWood, 3));
      ShadedBox(c, 4, 5, 24, 14, kWood, 5);
      for (int y = 9; y < 17; y += 3) c.Fill(8, y, 16, 1, Shade(kWood, 1));
      break;
    case 40:
      c.Fill(12, 4, 8, 3, Shade(kSteel, 4));
      ShadedBox(c, 10, 7, 12, 18, kSteel, 3);
      c.Fill(12, 9, 8, 14, Shade(kGold, f ? 7 : 6));
      FillEllipse(c, 16, 16, 2, 4, kWhite);
      c.Fill(9, 25, 14, 3, Shade(kSteel, 4));
      break;
    case 41:
      c.Fill(14, 14, 4, 16, Shade(kWood, 3));
      FillEllipse(c, 16, 10, 5, 7 + f, Shade(kOrange, 5));
      FillEllipse(c, 16, 11, 3, 4, Shade(kGold, 7));
      break;
    case 42:
      ShadedEllipse(c, 16, 14, 9, 9, kMagic, 2, 7);
      c.Fill(10, 23, 12, 5, Shade(kGold, 4));
      c.Set(12, 10, kWhite), c.Set(13, 10, kWhite);
      break;
    case 43:
      FillPolygon(c, {16, 2, 24, 12, 16, 30, 8, 12}, Shade(kGlow, 4));
      FillPolygon(c, {16, 2, 16, 30, 8, 12}, Shade(kIce, 7));
      break;
    case 44:
      for (int y = 6; y < 28; ++y)
        for (int x = 6; x < 26; ++x) {
          const double dx = x - 16, dy = y - 14;
          const double d = std::sqrt(dx * dx + dy * dy);
          // The first test keeps a band between radius 5 and 10 around (16, 14), open at the
          // bottom. The second adds the straight legs and, running later, decides the colour where
          // both apply, so rows 22 to 25 become steel tips.
          if (d < 10 && d > 5 && !(y > 14 && std::fabs(dx) < 5)) c.Set(x, y, Shade(kRed, 5));
          if (y >= 14 && y < 26 && ((x >= 6 && x < 11) || (x > 21 && x <= 26))) c.Set(x, y, y > 21 ? Shade(kSteel, 6) : Shade(kRed, 5));
        }
      break;
    case 45:
      // Rings go from large to small, so each smaller one stays visible on top. They use raw
      // entries of the cycling group instead of Shade, which would reorder them: neighbouring
      // rings hold neighbouring entries, so a palette rotation flows through them. Frame 1 moves
      // each ring on by one entry; r / 2 + f runs from 0 to 7.
      for (int r = 13; r > 0; r -= 2) FillEllipse(c, 16, 16, r * 0.75, r, uint8_t(kMagic.base + ((r / 2 + f) % 8)));
      break;
    case 46: Arrow(c, 0); break;
    case 47: Arrow(c, 1); break;
    case 48: Arrow(c, 2); break;
    case 49: Arrow(c, 3); break;
    case 50:
      ShadedEllipse(c, 16, 14, 10, 9, kStone, 4, 7);
      c.Fill(11, 20, 10, 7, Shade(kStone, 5));
      FillEllipse(c, 12, 14, 3, 3, kOutline), FillEllipse(c, 20, 14, 3, 3, kOutline);
      for (int x = 12; x < 21; x += 2) c.Set(x, 24, kOutline);
      break;
    case 51:
      FillPolygon(c, {8, 24, 10, 12, 16, 6, 22, 12, 24, 24}, Shade(kGold, 5));
      FillPolygon(c, {8, 24, 10, 12, 16, 6, 15, 24}, Shade(kGold, 6));
      c.Fill(6, 24, 20, 3, Shade(kGold, 4));
      FillEllipse(c, f ? 18 : 16, 28, 2, 2, Shade(kGold, 3));
      break;
    default: break;
  }
}

}  // namespace

bool WriteItems(const std::string& bmpDir) {
  Image sheet(384, 416);
  // 51 = 3 * 13 + 12 is the last place in the four column pairs. Graphic 52 would give g / 13 = 4
  // and land in columns 8 and 9, where the icons are, so more items need a new layout.
  for (int g = 1; g <= 51; ++g) {
    for (int f = 0; f < 2; ++f) {
      Image c(32, 32);
      DrawItem(c, g, f);
      // Working on a separate tile keeps the outline inside the item's own cell.
      Outline(c, 0, 0, 32, 32);
      // The second blink frame: a sparkle over the item.
      if (f == 1) {
        const int x = 22 + Rand(g, 1, 0, 5), y = 4 + Rand(g, 2, 0, 5);
        // The sparkle comes after Outline, so it gets no dark border.
        c.Set(x, y, kWhite), c.Set(x - 1, y, Shade(kGold, 7)), c.Set(x + 1, y, Shade(kGold, 7));
        c.Set(x, y - 1, Shade(kGold, 7)), c.Set(x, y + 1, Shade(kGold, 7));
      }
      // For g = 27 and f = 1, g / 13 is 2 and g % 13 is 1: the picture goes to (160, 32) and its
      // icon to (336, 16).
      sheet.Blit(c, 0, 0, 32, 32, (f + 2 * (g / 13)) * 32, (g % 13) * 32, false);
      // The icon is made from the finished tile, so it carries the outline and, in frame 1, the
      // sparkle.
      Shrink(c, 0, 0, 32, 32, sheet, ((g / 13) + 8) * 32 + 16 * f, (g % 13) * 16);
    }
  }
  return SaveBmp(bmpDir + "/Item.bmp", sheet);
}

}  // namespace gen
