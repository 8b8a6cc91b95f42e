// Shot.bmp: the sword's three 32 x 24 frames at (f * 32, facing * 24), and 27 bullet kinds of 16 x 16,
// frames f 0..1 at ((f + 2 * facing) * 16, (graphic + 3) * 16). Art faces left; facing 1 is the mirror.
#include <algorithm>
#include <cmath>

#include "gen.h"

namespace gen {
namespace {

using namespace pal;

// Sword swing: raised behind, level slash with a trail, low follow-through.
void Sword(Image& c, int f) {
  // Angles run on below -pi instead of wrapping, so the swing only ever decreases from frame to
  // frame. The trail needs this, because it treats the span from a up to the previous angle a0 as
  // the swept area. Rows grow downward, so -1.9 points up and -3.6 points left and slightly down.
  const double angles[3] = {-1.9, -2.8, -3.6};  // blade direction (radians, 0 = right)
  const double a = angles[f];
  // The hand, around which the blade, guard, grip and trail are all placed. With the squash of 0.8
  // the raised tip at r = 17 lands on pixel (16, 0), so a longer blade would leave the top of the
  // cell.
  const double hx = 22, hy = 13;
  // Motion trail for the slash frames: a crescent swept from the previous blade angle.
  if (f > 0) {
    // Frame 0 has no previous angle, which is why the trail is limited to f > 0.
    const double a0 = angles[f - 1];
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        // Distances are taken from the pixel centre. Dividing dy by 0.8 undoes the vertical squash
        // of the blade below, so r and t are measured on the same ellipse that the blade tip
        // follows.
        const double dx = x + 0.5 - hx, dy = (y + 0.5 - hy) / 0.8;
        const double r = std::sqrt(dx * dx + dy * dy);
        // atan2 gives -pi..pi, while the swing may lie below that. The two loops move t by full
        // turns into the range that starts at a. In frame 2 (a = -3.6, a0 = -2.8) a pixel at 3.0
        // becomes about -3.28 and lies inside the swing.
        double t = std::atan2(dy, dx);
        while (t > a0) t -= 2 * M_PI;
        while (t < a) t += 2 * M_PI;
        // What is still above a0 after the wrap lies outside the swing. The radius limits keep the
        // trail to the outer half of the blade.
        if (t > a0 || r < 9 || r > 17.5) continue;
        const double u = (t - a) / (a0 - a);  // 0 at the blade, 1 at the start of the swing
        // The oldest 15 percent of the swing is dropped, and from u = 0.5 on every second pixel is
        // left out in a checkerboard, so the trail fades without needing blended colours.
        if (u > 0.85 || (u > 0.5 && (x + y) % 2)) continue;
        c.Set(x, y, Shade(kIce, r > 15 ? 7 : (u < 0.3 ? 6 : 4)));
      }
  }
  // Starts at 3 because the grip covers radii 0 to 2. A darker pixel under the bright one gives
  // the blade a thickness of two rows.
  for (int r = 3; r < 18; ++r) {
    const int x = int(hx + std::cos(a) * r), y = int(hy + std::sin(a) * r * 0.8);
    c.Set(x, y, Shade(kSteel, 7)), c.Set(x, y + 1, Shade(kSteel, 5));
  }
  // (px, py) is the unit vector at right angles to the blade. The guard is laid along it, three
  // steps to both sides of the point at radius 3; 2.4 is that radius times the 0.8 squash.
  const double px = -std::sin(a), py = std::cos(a);
  for (int k = -3; k <= 3; ++k) c.Set(int(hx + std::cos(a) * 3 + px * k), int(hy + std::sin(a) * 2.4 + py * k), Shade(kGold, 6));
  for (int r = 0; r < 3; ++r) c.Set(int(hx + std::cos(a) * r), int(hy + std::sin(a) * r), Shade(kBrown, 3));
}

// Five-pointed star: ten corners 36 degrees apart, even ones at r1 and odd ones at r0, so r1 has
// to be the larger radius for the points to stand out. The corners go into p as x, y pairs. A rot
// of -pi/2 turns the first point upward.
void Star(Image& c, double cx, double cy, double r0, double r1, double rot, uint8_t col) {
  std::vector<double> p;
  for (int k = 0; k < 10; ++k) {
    const double an = rot + k * M_PI / 5, r = k % 2 ? r0 : r1;
    p.push_back(cx + r * std::cos(an)), p.push_back(cy + r * std::sin(an));
  }
  FillPolygon(c, p, col);
}

// One bullet frame, 16 x 16, moving left.
void Bullet(Image& c, int g, int f) {
  // Makes the round shots of kinds 0 and 16 pulse by 0.6 pixels in the second frame.
  const double wob = f ? 0.6 : 0;
  // Kinds that share a shape share a case and differ by tests on g inside it. Several kinds, such
  // as 1, 9, 20 and 22, do not read f, so their two frames are the same.
  switch (g) {
    case 0: ShadedEllipse(c, 8, 8, 4 + wob, 4 + wob, kGold, 3, 7); break;
    case 1:
      Line(c, 2, 8, 14, 8, Shade(kWood, 5)), Line(c, 2, 7, 4, 7, Shade(kSteel, 7)), Line(c, 2, 9, 4, 9, Shade(kSteel, 7));
      c.Set(1, 8, Shade(kSteel, 7)), c.Fill(12, 6, 3, 1, kWhite), c.Fill(12, 10, 3, 1, kWhite);
      break;
    case 2: case 5: case 8: case 14: {
      // s scales the ball and the root of its tail, while the tail tip stays at column 15. For
      // kind 5 the ball radius is 4.5 * 1.3 = 5.85.
      const double s = g == 5 ? 1.3 : (g == 14 ? 0.8 : 1.0);
      const Ramp outer = g == 8 ? kRed : kOrange;
      // The tail goes first so that the ball and its bright core cover its root. Its tip flickers
      // between rows 7 and 9.
      FillPolygon(c, {6, 8 - 4 * s, 15, 8.0 + (f ? 1 : -1), 6, 8 + 4 * s}, Shade(outer, 5));
      ShadedEllipse(c, 6, 8, 4.5 * s, 4.5 * s, outer, 4, 7);
      FillEllipse(c, 5, 8, 2.2 * s, 2.2 * s, Shade(kGold, 7));
      // Three sparks alternate between rows 4 and 12 and swap rows with the frame.
      if (g == 14) for (int k = 0; k < 3; ++k) c.Set(10 + k * 2, 4 + ((k + f) % 2) * 8, Shade(kGold, 7));
      break;
    }
    case 3: case 6: case 9: case 15: case 21:
      if (g == 9 || g == 15) {
        c.Fill(0, 6, 16, 4, Shade(g == 9 ? kSky : kGold, 6));
        c.Fill(0, 7, 16, 2, kWhite);
      } else if (g == 21) {
        c.Fill(6, 2, 4, 12, Shade(kGold, 7)), c.Fill(2, 6, 12, 4, Shade(kGold, 7));
        c.Fill(7, 3, 2, 10, kWhite), c.Fill(3, 7, 10, 2, kWhite);
      } else {
        // The star twinkles by turning: one point straight up in frame 0, 0.3 radians in frame 1.
        Star(c, 8, 8, g == 6 ? 3 : 2.5, g == 6 ? 7 : 5.5, f ? 0.3 : -M_PI / 2, Shade(kGlow, 6));
        FillEllipse(c, 8, 8, 2, 2, kWhite);
      }
      break;
    case 4: case 7: case 10: case 12: case 13: {
      const Ramp r = g == 12 ? kLeaf : (g == 13 ? kIce : kTeal);
      if (g == 7) {
        for (int y = 2; y < 15; ++y) {
          // Half width of the funnel. Integer division narrows it in steps, from 5 at row 2 down
          // to 1 at row 14.
          const int w = 1 + (14 - y) / 3;
          // Adding f * 2 to the phase shifts the bends between the frames, so the funnel seems to
          // spin.
          const int x = 8 + int(std::sin(y * 0.8 + f * 2) * 1.5);
          c.Fill(x - w, y, 2 * w, 1, Shade(r, y % 3 ? 5 : 7));
        }
      } else if (g == 12 || g == 13) {
        FillEllipse(c, 8, 8, 6, 2.5, Shade(r, 5));
        Line(c, 2, 8, 14, 8, Shade(r, 7));
        c.Set(8 + (f ? 2 : -2), 6, Shade(r, 7));
      } else {
        for (int a = -6; a <= 6; ++a) {
          const double t = a / 6.0;
          // A parabola bulging to the left, the direction of flight: column 6 in the middle row
          // and column 10 at both ends. Kind 10 sits two columns further right.
          const int x = int(6 + 4 * (t * t)) + (g == 10 ? 2 : 0), y = 8 + a;
          c.Set(x, y, Shade(r, 7)), c.Set(x + 1, y, Shade(r, 5)), c.Set(x + 2, y, Shade(r, 3));
        }
      }
      break;
    }
    case 11: {
      int x = 14, y = f ? 2 : 3;
      for (int k = 0; k < 6; ++k) {
        // Alternating +4 and -2 makes a zigzag that sinks two rows per pair. In frame 0 the rows
        // run 3, 7, 5, 9, 7, 11, 9. The clamp to 14 leaves room for the white line one row below.
        const int nx = x - 2, ny = y + ((k % 2) ? -2 : 4);
        Line(c, x, y, nx, std::clamp(ny, 1, 14), Shade(kGold, 7));
        Line(c, x, y + 1, nx, std::clamp(ny, 1, 14) + 1, kWhite);
        x = nx, y = std::clamp(ny, 1, 14);
      }
      break;
    }
    case 16: ShadedEllipse(c, 8, 8, 5 + wob, 5 + wob, kMagic, 0, 5); c.Set(6, 6, Shade(kMagic, 7)); break;
    case 17:
      // The comma joins both Set calls into one statement, so both belong to the loop although it
      // has no braces.
      for (int a = -6; a <= 6; ++a) c.Set(int(6 + 3 * (a / 6.0) * (a / 6.0) * 4), 8 + a, Shade(kPurple, 4 + f)),
                                    c.Set(int(7 + 3 * (a / 6.0) * (a / 6.0) * 4), 8 + a, Shade(kPurple, 2));
      break;
    case 18:
      ShadedEllipse(c, 7, 7, 5, 5, kStone, 3, 7);
      c.Fill(5, 10, 5, 3, Shade(kStone, 5));
      c.Set(5, 7, kOutline), c.Set(8, 7, kOutline);
      for (int x = 10; x < 16; x += 2) c.Set(x, 8 + ((x / 2 + f) % 2), Shade(kMagic, 5));
      break;
    case 19: Star(c, 8, 8, 2.5, 6.5, f ? 0.3 : -M_PI / 2, Shade(kPurple, 5)); FillEllipse(c, 8, 8, 1.5, 1.5, Shade(kMagic, 7)); break;
    case 20: c.Fill(3, 6, 9, 4, Shade(kSteel, 5)); FillEllipse(c, 4, 8, 3, 2, Shade(kSteel, 7)); c.Fill(11, 6, 2, 4, Shade(kGold, 5)); break;
    case 22: ShadedEllipse(c, 8, 8, 5.5, 5, kStone, 1, 6); break;
    case 23:
      Line(c, 3, 8 + (f ? 2 : -2), 13, 8 - (f ? 2 : -2), Shade(kStone, 7));
      FillEllipse(c, 3, 8 + (f ? 2 : -2), 2, 2, Shade(kStone, 7)), FillEllipse(c, 13, 8 - (f ? 2 : -2), 2, 2, Shade(kStone, 7));
      break;
    case 24: FillEllipse(c, 8, 8, 5, 5, Shade(kSky, 5)); FillEllipse(c, 8, 8, 4, 4, Shade(kWater, 0)); c.Set(6, 6, kWhite), c.Set(6, 5, kWhite); break;
    case 25:
      // Eight spokes 45 degrees apart, turned by 0.4 radians in frame 1. The disc drawn after them
      // hides where they meet.
      for (int a = 0; a < 8; ++a) {
        const double an = a * M_PI / 4 + f * 0.4;
        Line(c, 8, 8, int(8 + 7 * std::cos(an)), int(8 + 7 * std::sin(an)), Shade(kSteel, 6));
      }
      ShadedEllipse(c, 8, 8, 4, 4, kSlate, 1, 6);
      break;
    case 26:
      ShadedEllipse(c, 6, 6 + f, 3, 3, kPink, 3, 7), ShadedEllipse(c, 10, 6 + f, 3, 3, kPink, 3, 7);
      FillPolygon(c, {3, 7.0 + f, 13, 7.0 + f, 8, 13.0 + f}, Shade(kPink, 5));
      break;
    default: break;
  }
}

}  // namespace

// The height of 480 is 48 rows for the two sword facings plus 27 * 16 for the bullets, which is
// why bullet rows start at graphic + 3. Another bullet kind needs a taller sheet, a higher loop
// limit and a case in Bullet.
bool WriteShots(const std::string& bmpDir) {
  Image sheet(96, 480);
  for (int f = 0; f < 3; ++f) {
    Image c(32, 24);
    Sword(c, f);
    // The outline is added while the frame is alone in its own picture. Done on the sheet, it
    // could reach into neighbouring frames.
    Outline(c, 0, 0, 32, 24);
    sheet.Blit(c, 0, 0, 32, 24, f * 32, 0, false);
    sheet.Blit(c, 0, 0, 32, 24, f * 32, 24, false, true);
  }
  for (int g = 0; g <= 26; ++g)
    for (int f = 0; f < 2; ++f) {
      Image c(16, 16);
      Bullet(c, g, f);
      Outline(c, 0, 0, 16, 16);
      sheet.Blit(c, 0, 0, 16, 16, f * 16, (g + 3) * 16, false);
      // The mirrored copies stand two cells to the right of the frames they come from, so columns
      // 0 and 1 face left and 2 and 3 face right.
      sheet.Blit(c, 0, 0, 16, 16, (f + 2) * 16, (g + 3) * 16, false, true);
    }
  return SaveBmp(bmpDir + "/Shot.bmp", sheet);
}

}  // namespace gen
