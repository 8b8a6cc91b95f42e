// Accessory.bmp: cursors, status icons, gauges and the editor's buttons on one keyed sheet (416 x 256).
#include <cmath>

#include "gen.h"

namespace gen {
namespace {

using namespace pal;

// A bevelled button with rounded corners; the label is centred.
void Button(Image& im, int x, int y, int w, int h, Ramp r, const std::string& label, int scale = 1) {
  // The button is built on its own w by h image in local coordinates, so the bevel, corner and
  // centring sums don't depend on x and y; the last Blit alone places it on the sheet.
  Image b(w, h);
  ShadedBox(b, 1, 1, w - 2, h - 2, r, 3);
  // The lit band covers the upper half of the face inside the bevel: with h = 32 it is 14 rows
  // high, rows 2 to 15.
  b.Fill(2, 2, w - 4, (h - 4) / 2, Shade(r, 4));
  b.Fill(2, 2, w - 4, 1, Shade(r, 6));
  Rect(b, 0, 0, w, h, kOutline);
  // These pixels were just painted by Rect, so the key colour must come after it to cut the
  // corners off. The next statement then closes the outline one pixel further in on each diagonal.
  for (int cy : {0, h - 1})
    for (int cx : {0, w - 1}) b.Set(cx, cy, kKey);
  b.Set(1, 1, kOutline), b.Set(w - 2, 1, kOutline), b.Set(1, h - 2, kOutline), b.Set(w - 2, h - 2, kOutline);
  if (!label.empty()) {
    // Text height is taken as five rows per scale step, so scale 2 in a 32-high button gives th =
    // 10 and ty = 11. The label is never shrunk: one wider than the button makes tx negative, so
    // the caller has to pick a scale that fits.
    const int tw = TextWidth(PixFont::k3x5, label, scale), th = 5 * scale;
    const int tx = (w - tw) / 2, ty = (h - th) / 2;
    // The dark copy goes first, one pixel down and right, so that the white letters cover it and
    // only a shadow is left.
    Text(b, PixFont::k3x5, label, tx + 1, ty + 1, Shade(r, 0), scale);
    Text(b, PixFont::k3x5, label, tx, ty, kWhite, scale);
  }
  im.Blit(b, 0, 0, w, h, x, y, false);
}

// A filled triangle arrow inside a box, pointing in dir (0 left, 1 right, 2 up, 3 down), count 1 or 2.
void ArrowIcon(Image& im, int cx, int cy, int size, int dir, int count, uint8_t col) {
  for (int n = 0; n < count; ++n) {
    // Two arrows are shifted apart along the pointing direction, a single one stays centred. For
    // size 8 the offsets are -4.4 and +4.4; each triangle is 8 long, so a gap of 0.8 remains
    // between them.
    const double off = (count == 2 ? (n ? size * 0.55 : -size * 0.55) : 0);
    const double s = size;
    std::vector<double> p;
    switch (dir) {
      // Each case lists the tip first, then the two base corners, as x, y pairs. The triangle is
      // size long and twice size wide. The double() casts are required, since a braced list of
      // doubles refuses a non-constant int.
      case 0: p = {cx - s / 2 + off, double(cy), cx + s / 2 + off, cy - s, cx + s / 2 + off, cy + s}; break;
      case 1: p = {cx + s / 2 + off, double(cy), cx - s / 2 + off, cy - s, cx - s / 2 + off, cy + s}; break;
      case 2: p = {double(cx), cy - s / 2 + off, cx - s, cy + s / 2 + off, cx + s, cy + s / 2 + off}; break;
      default: p = {double(cx), cy + s / 2 + off, cx - s, cy - s / 2 + off, cx + s, cy - s / 2 + off}; break;
    }
    FillPolygon(im, p, col);
  }
}

void Cursor32(Image& im) {
  Image c(32, 32);
  FillPolygon(c, {4, 6, 26, 16, 4, 26, 9, 16}, Shade(kGold, 6));
  // The second polygon reuses the tip, the upper corner and the notch at (9, 16), so it lightens
  // the upper half of the arrowhead exactly up to its middle line.
  FillPolygon(c, {4, 6, 26, 16, 9, 16}, Shade(kGold, 7));
  Outline(c, 0, 0, 32, 32);
  im.Blit(c, 0, 0, 32, 32, 0, 0, false);
}

void Highlight(Image& im, int x, int y) {
  // Corner brackets in two shades: the cell under them stays visible.
  const uint8_t a = Shade(kGold, 7), b = kWhite;
  Rect(im, x, y, 32, 32, a);
  Rect(im, x + 1, y + 1, 30, 30, Shade(kGold, 5));
  // White runs of seven pixels overwrite the gold frame from each corner along both of its sides.
  // On the top edge they cover offsets 0 to 6 and 25 to 31, which leaves gold from 7 to 24.
  for (int k = 0; k < 7; ++k) {
    im.Set(x + k, y, b), im.Set(x, y + k, b), im.Set(x + 31 - k, y, b), im.Set(x + 31, y + k, b);
    im.Set(x + k, y + 31, b), im.Set(x, y + 31 - k, b), im.Set(x + 31 - k, y + 31, b), im.Set(x + 31, y + 31 - k, b);
  }
}

void LivesIcon(Image& im, int x, int y) {
  Image c(16, 16);
  ShadedEllipse(c, 8, 9, 5.5, 5, kSkin, 3, 7);
  // Six spikes share the point (8, 6); their tips step from x = 3 to x = 13 and alternate between
  // rows 2 and 4, with the shade alternating in step.
  for (int k = 0; k < 6; ++k) FillPolygon(c, {8, 6, 3.0 + k * 2, 2.0 + (k % 2) * 2, 5.0 + k * 2, 5}, Shade(kBrown, 4 + k % 2));
  // The bands come after the head and the spikes because they have to cover the spikes' lower
  // ends.
  c.Fill(3, 5, 11, 2, Shade(kBrown, 4));
  c.Fill(3, 7, 11, 1, Shade(kRed, 6));
  c.Set(14, 8, Shade(kRed, 5)), c.Set(15, 9, Shade(kRed, 4));
  c.Set(5, 9, kOutline), c.Set(5, 10, kOutline), c.Set(9, 9, kOutline), c.Set(9, 10, kOutline);
  c.Fill(6, 13, 4, 1, Shade(kRed, 5));
  Outline(c, 0, 0, 16, 16);
  im.Blit(c, 0, 0, 16, 16, x, y, false);
}

void SmallCursor(Image& im, int x, int y) {
  Image c(16, 16);
  FillPolygon(c, {3, 2, 13, 8, 3, 14}, Shade(kGold, 6));
  FillPolygon(c, {3, 2, 13, 8, 3, 8}, Shade(kGold, 7));
  Outline(c, 0, 0, 16, 16);
  im.Blit(c, 0, 0, 16, 16, x, y, false);
}

// A small wing, drawn from a map: '7' the light edge, '5' feathers, '3' feather shadows.
void Wing(Image& c, int x, int y, Ramp r) {
  static const char* rows[9] = {
      "..........77", ".......77775", ".....777555.", "...77555533.", "..7555533...",
      ".75553355...", "7553..533...", "753..53.....", "73..........",
  };
  // y names the bottom row of the wing: map row 8 lands on y and row 0 on y - 8. The digit itself
  // is the shade number, and a row ends at its string terminator.
  for (int j = 0; j < 9; ++j)
    for (int i = 0; rows[j][i]; ++i)
      if (rows[j][i] != '.') c.Set(x + i, y - 8 + j, Shade(r, rows[j][i] - '0'));
}

// Flight modes: 0 falls, 1 flies through blocks, 2 and 4 fly but blocks stop them, 3 blocks destroy it.
void FlightIcon(Image& im, int x, int y, int mode) {
  Image c(16, 16);
  if (mode == 0) {
    FillPolygon(c, {8, 12, 2, 6, 5, 6, 5, 1, 11, 1, 11, 6, 14, 6}, Shade(kGold, 6));
    c.Fill(1, 13, 14, 2, Shade(kBrown, 4));
    Outline(c, 0, 0, 16, 16);
  } else {
    const bool blocked = mode == 2 || mode == 4;
    if (mode == 1) {
      // Four dots on each side form a dotted frame, the block that can be passed; the solid box of
      // modes 2 and 4 takes its place in the same corner.
      for (int k = 8; k < 16; k += 2) c.Set(k, 9, Shade(kSteel, 6)), c.Set(k, 15, Shade(kSteel, 6)), c.Set(8, k, Shade(kSteel, 6)), c.Set(15, k, Shade(kSteel, 6));
    } else if (blocked) {
      ShadedBox(c, 9, 9, 7, 7, mode == 2 ? kRed : kSteel, 4);
    }
    // The wing is drawn after the block so that it lies over it where the two meet.
    Wing(c, 1, 10, mode == 3 ? kCoral : kIce);
    Outline(c, 0, 0, 16, 16);
    // The cross is added after Outline so that pass can't trace its strokes. Each stroke is
    // doubled one pixel to the right in a darker red, which makes it two pixels thick.
    if (mode == 3) {
      Line(c, 9, 9, 14, 14, Shade(kRed, 7)), Line(c, 14, 9, 9, 14, Shade(kRed, 7));
      Line(c, 10, 9, 15, 14, Shade(kRed, 4)), Line(c, 15, 9, 10, 14, Shade(kRed, 4));
    }
  }
  im.Blit(c, 0, 0, 16, 16, x, y, false);
}

void Pointer(Image& im, int x, int y) {
  const char* rows[8] = {"#.......", "##......", "#W#.....", "#WW#....", "#WWW#...", "#WW###..", "#.##....", "....#..."};
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // Cells marked '.' are skipped, so the sheet keeps what it already had there.
      if (rows[j][i] == '#') im.Set(x + i, y + j, kOutline);
      if (rows[j][i] == 'W') im.Set(x + i, y + j, kWhite);
    }
}

void PointsIcon(Image& im, int x, int y) {
  Image c(16, 16);
  FillPolygon(c, {3, 6, 6, 2, 10, 2, 13, 6, 8, 14}, Shade(kCobalt, 5));
  FillPolygon(c, {6, 2, 10, 2, 9, 6, 7, 6}, Shade(kCobalt, 7));
  FillPolygon(c, {9, 6, 13, 6, 8, 14}, Shade(kCobalt, 3));
  c.Set(6, 4, kWhite);
  Outline(c, 0, 0, 16, 16);
  im.Blit(c, 0, 0, 16, 16, x, y, false);
}

// Gauges: 50 x 16; the top two rows double as the small HP bar over actors.
void Gauge(Image& im, int x, int y, Ramp r, bool background) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 50; ++i) {
      uint8_t c;
      // The frame begins at row 2, not row 0, because rows 0 and 1 must also work as a strip of
      // their own. Those two rows therefore have no outline at their ends either.
      if (background) c = j < 2 ? Shade(kNight, 2) : (j == 2 || j == 15 || i == 0 || i == 49 ? kOutline : Shade(kNight, 3));
      else if (j < 2) c = Shade(r, j == 0 ? 7 : 6);
      else c = Shade(r, j < 5 ? 6 : (j < 10 ? 5 : (j < 13 ? 4 : 3)));
      im.Set(x + i, y + j, c);
    }
}

void ToolIcon(Image& im, int x, int y, int tool) {
  // The button goes straight onto the sheet, while the icon gets its own image, so that Outline at
  // the end works on the icon alone. The closing Blit leaves its last argument at the default,
  // unlike the calls that place whole cells with false.
  Button(im, x, y, 32, 32, kSlate, "");
  Image c(32, 32);
  switch (tool) {
    case 0:  // pen
      // Fourteen 3 x 3 squares step one right and one up, from (9, 21) to (22, 8), and merge into
      // a diagonal shaft.
      for (int k = 0; k < 14; ++k) c.Fill(9 + k, 21 - k, 3, 3, Shade(kGold, 6));
      FillPolygon(c, {7, 25, 9, 20, 12, 23}, Shade(kSand, 6));
      c.Set(7, 25, kOutline);
      break;
    case 1:  // fill: a tipped bucket
      FillPolygon(c, {8, 12, 20, 8, 24, 20, 12, 24}, Shade(kSteel, 5));
      FillEllipse(c, 22, 22, 3, 4, Shade(kCobalt, 6));
      break;
    case 2:  // facing: two arrows
      ArrowIcon(c, 11, 12, 5, 0, 1, kWhite);
      ArrowIcon(c, 21, 20, 5, 1, 1, Shade(kGold, 7));
      break;
    default:  // parameters: sliders
      for (int k = 0; k < 3; ++k) {
        c.Fill(7, 9 + k * 7, 18, 2, Shade(kSteel, 6));
        // Knobs are six rows high and start two rows above their two-row bar, so they stick out
        // evenly on both sides; they step right by 5 from bar to bar.
        c.Fill(9 + k * 5, 7 + k * 7, 4, 6, Shade(kGold, 6));
      }
      break;
  }
  Outline(c, 0, 0, 32, 32);
  im.Blit(c, 0, 0, 32, 32, x, y);
}

}  // namespace

bool WriteAccessory(const std::string& bmpDir) {
  // All cells are placed by literal coordinates and some touch, for instance the clipboard buttons
  // end exactly at x = 416. Moving or enlarging a cell means checking its neighbours by hand.
  Image im(416, 256);
  Cursor32(im);
  Highlight(im, 64, 0);
  LivesIcon(im, 96, 0);
  SmallCursor(im, 112, 0);
  for (int m = 0; m < 5; ++m) FlightIcon(im, m * 16, 32, m);
  Pointer(im, 96, 32);
  PointsIcon(im, 112, 32);
  // The empty gauge and its two fills have the same size and lie 16 rows apart.
  Gauge(im, 0, 64, kNight, true);
  Gauge(im, 0, 80, kGreen, false);
  Gauge(im, 0, 96, kRed, false);
  for (int i = 0; i < 50; ++i) {
    im.Set(i, 112, Shade(kOrange, 7)), im.Set(i, 113, Shade(kOrange, 5));
    im.Set(i, 128, Shade(kIce, 7)), im.Set(i, 129, Shade(kGlow, 4));
  }
  // Map scrolling: tall buttons left and right of the view, wide ones above and below it.
  const int dirs[4][2] = {{0, 2}, {0, 1}, {1, 1}, {1, 2}};
  // Each pair in dirs is direction and arrow count, so from left to right the buttons read: double
  // left, left, right, double right. Arrows sit at half the button's width and height, 16 and 60.
  for (int n = 0; n < 4; ++n) {
    Button(im, 128 + 32 * n, 0, 32, 120, kNavy, "");
    ArrowIcon(im, 128 + 32 * n + 16, 60, 8, dirs[n][0], dirs[n][1], kWhite);
  }
  const int vdirs[4][2] = {{2, 2}, {2, 1}, {3, 1}, {3, 2}};
  for (int n = 0; n < 4; ++n) {
    Button(im, 96, 128 + 32 * n, 160, 32, kNavy, "");
    // 176 is the middle of a 160-wide button that starts at 96, and 144 the middle of the first
    // 32-high one that starts at 128.
    ArrowIcon(im, 176, 144 + 32 * n, 8, vdirs[n][0], vdirs[n][1], kWhite);
  }
  const char* commands[5] = {"MENU", "TEST", "SAVE", "UNDO", "GRID"};
  const Ramp commandRamps[5] = {kCobalt, kGreen, kOrange, kViolet, kSlate};
  for (int n = 0; n < 5; ++n) Button(im, 256, 32 * n, 64, 32, commandRamps[n], commands[n], 2);
  Button(im, 256, 160, 64, 64, kTeal, "");
  // Counting down draws the lowest layer first, at y = 188, then 179 and 170. Each diamond is 12
  // high but only 9 above the last, so it overlaps the one below by three rows.
  for (int k = 2; k >= 0; --k) {
    const int y = 170 + k * 9;
    FillPolygon(im, {288, double(y), 304, double(y + 6), 288, double(y + 12), 272, double(y + 6)},
                Shade(k == 0 ? kGold : (k == 1 ? kGreen : kBrown), 6));
  }
  Text(im, PixFont::k3x5, "LAYER", 279, 208, kWhite);
  for (int t = 0; t < 4; ++t) ToolIcon(im, 320 + 32 * (t % 2), 32 * (t / 2), t);
  Button(im, 320, 64, 48, 32, kOrange, "P.SAVE", 1);
  Button(im, 320, 96, 64, 16, kViolet, "NAME", 1);
  Button(im, 384, 0, 16, 16, kRed, "-", 2);
  Button(im, 384, 16, 16, 16, kGreen, "+", 2);
  const char* clip[4] = {"COPY A", "PUT A", "COPY B", "PUT B"};
  for (int n = 0; n < 4; ++n) Button(im, 384, 32 + 16 * n, 32, 16, n < 2 ? kCobalt : kTeal, clip[n], 1);
  return SaveBmp(bmpDir + "/Accessory.bmp", im);
}

}  // namespace gen
