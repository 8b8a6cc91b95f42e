// People: soldiers, knights, mages, the hero, and the dark lord.
#include <cmath>

#include "sprites.h"

namespace gen::spr {

namespace {

// Everything is drawn outward from the hand at (hx, hy) along one unit vector, so a length such as
// the sword's 11 is in pixels whatever the pose. Bow and claws do not use the vector and keep one
// shape.
void DrawWeapon(Image& c, Weapon w, int hx, int hy, const Pose& p) {
  // Direction: stand up-left, windup up-right, strike left.
  // At rest: blades point down and forward, poles stand upright in front of the body.
  const bool pole = w == Weapon::Spear || w == Weapon::Staff;
  // y grows downward, so -1 points up. The resting blade's (-0.55, 0.85) has length 1.01 and
  // becomes about (-0.54, 0.84): the sword's tip lies some 6 pixels left of the hand and 9 below
  // it.
  double dx = pole ? 0.0 : -0.55, dy = pole ? -1 : 0.85;
  if (p.windup) dx = 0.6, dy = -1;
  // Set after the windup, so a strike wins when both flags are on. DrawPerson places the hand in
  // the same order, and the two must agree.
  if (p.strike) dx = -1, dy = -0.1;
  const double n = std::sqrt(dx * dx + dy * dy);
  dx /= n, dy /= n;
  auto along = [&](double len, uint8_t col, int width) {
    Thick(c, hx, hy, hx + dx * len, hy + dy * len, col, width);
  };
  switch (w) {
    case Weapon::Sword:
      along(11, Shade(kSteel, 6), 2);
      Line(c, hx, hy, int(hx + dx * 11), int(hy + dy * 11), Shade(kSteel, 7));
      // (-dy, dx) is the blade's direction turned by a quarter, so the guard crosses the blade at
      // the hand, two pixels to each side, in every pose.
      Thick(c, hx - dy * 2, hy + dx * 2, hx + dy * 2, hy - dx * 2, Shade(kGold, 5), 1);
      break;
    case Weapon::Spear:
      along(16, Shade(kWood, 4), 1);
      FillEllipse(c, hx + dx * 16, hy + dy * 16, 1.6, 1.6, Shade(kSteel, 7));
      break;
    case Weapon::Staff:
      along(13, Shade(kWood, 3), 1);
      FillEllipse(c, hx + dx * 13, hy + dy * 13, 2.2, 2.2, Shade(kMagic, 5));
      c.Set(int(hx + dx * 13) - 1, int(hy + dy * 13) - 1, kWhite);
      // The sparks start 16 pixels out, beyond the orb at 13 with its radius of 2.2. (k % 2) * 2 -
      // 1 gives -1, 1, -1, 1, so they zigzag as they run left.
      if (p.strike) for (int k = 0; k < 4; ++k) c.Set(int(hx + dx * 16) - k, int(hy + dy * 16) + (k % 2) * 2 - 1, Shade(kMagic, 7));
      break;
    case Weapon::Bow:
      // int(abs(a) * 0.4) is 2 at both ends and 0 in the middle, so the tips stand at hx and the
      // grip at hx - 2: the wood bends forward, to the left.
      for (int a = -5; a <= 5; ++a) c.Set(hx - 2 + int(std::abs(a) * 0.4), hy + a, Shade(kWood, 4));
      Line(c, hx - 1, hy - 5, hx - 1, hy + 5, Shade(kStone, 7));
      if (p.strike) Line(c, hx - 8, hy, hx + 2, hy, Shade(kWood, 6)), c.Set(hx - 9, hy, Shade(kSteel, 7));
      break;
    case Weapon::Club:
      along(8, Shade(kWood, 3), 2);
      FillEllipse(c, hx + dx * 9, hy + dy * 9, 2.6, 2.6, Shade(kWood, 4));
      break;
    case Weapon::Axe:
      along(12, Shade(kWood, 3), 1);
      FillEllipse(c, hx + dx * 11 - 2, hy + dy * 11, 3, 3.5, Shade(kSteel, 5));
      break;
    case Weapon::Claws:
      for (int k = 0; k < 3; ++k) c.Set(hx - 2, hy - 1 + k, Shade(kStone, 7));
      break;
    case Weapon::None: break;
  }
}

}  // namespace

// Paints from back to front, later shapes covering earlier ones, so a new part has to be added at
// its depth. The figure faces left: what lies right of cx is behind it.
void DrawPerson(Image& c, const Person& s, int f, bool flying) {
  const Pose p = MakePose(f);
  const double sc = s.big ? 1.25 : 1.0;
  const int base = flying ? 27 : 31;
  // A standing figure of normal size has its hip at 24 and its body top at 15. A big one cuts 8.75
  // to 8 and 11.25 to 11, which gives 23 and 12.
  const int hip = base - int(7 * sc);
  // The bob moves only the body top and what hangs on it. Hip and feet stay, so a walking figure
  // stretches and never leaves the ground.
  const int lift = flying ? 0 : p.bob;
  const int bodyTop = hip - int(9 * sc) - lift;
  const int cx = 16;
  // Wings and cape behind everything.
  if (s.wings) {
    // Odd frames raise the wing tip by 3, even ones lower it by 3. The inner points use flap / 2,
    // cut to -1 or 1, so the tip swings furthest.
    const int flap = flying ? (f % 2 ? -3 : 3) : 0;
    FillPolygon(c, {double(cx + 2), double(bodyTop + 2), double(cx + 13), double(bodyTop - 5 + flap),
                    double(cx + 12), double(bodyTop + 4 + flap / 2), double(cx + 3), double(bodyTop + 8)},
                Shade(s.wing, 6));
    Line(c, cx + 3, bodyTop + 3, cx + 12, bodyTop - 4 + flap, Shade(s.wing, 7));
    Line(c, cx + 4, bodyTop + 6, cx + 11, bodyTop + 2 + flap / 2, Shade(s.wing, 4));
  }
  if (s.cape) {
    const int sway = flying ? 6 : (f == 1 ? 2 : 0);
    FillPolygon(c, {double(cx + 1), double(bodyTop), double(cx + 9 + sway), double(hip + 3 - sway / 2),
                    double(cx + 1), double(hip + 2)},
                Shade(s.capeRamp, 3));
    Line(c, cx + 2, bodyTop + 1, cx + 8 + sway, hip + 2 - sway / 2, Shade(s.capeRamp, 5));
  }
  // Legs: back leg darker.
  const int legW = s.big ? 4 : 3;
  const int legLen = base - hip;
  if (flying) {
    c.Fill(cx + 1, hip, legW, legLen - 1, Shade(s.legs, 2));
    c.Fill(cx - 2, hip, legW, legLen - 2, Shade(s.legs, 4));
  } else {
    // The stride is added for the back leg and subtracted for the front one, so the legs part
    // evenly about the body.
    c.Fill(cx + 1 + p.stride, hip, legW, legLen, Shade(s.legs, 2));
    c.Fill(cx + 1 + p.stride, base - 1, legW + 1, 1, Shade(kBrown, 1));
    c.Fill(cx - 3 - p.stride, hip, legW, legLen, Shade(s.legs, 4));
    // The front shoe starts one pixel left of its leg, as a toe, and overwrites the leg's last
    // row.
    c.Fill(cx - 4 - p.stride, base - 1, legW + 1, 1, Shade(kBrown, 2));
  }
  // Back arm.
  c.Fill(cx + 3, bodyTop + 2, 2, int(6 * sc), Shade(s.cloth, 2));
  // Body.
  const int bw = int(10 * sc), bh = hip - bodyTop + 1;
  ShadedEllipse(c, cx, bodyTop + bh / 2.0, bw / 2.0, bh / 2.0 + 0.5, s.cloth, 2, 6);
  c.Fill(cx - bw / 2, hip - 1, bw, 1, Shade(s.legs, 1));  // belt
  if (s.shield) {
    ShadedEllipse(c, cx - 4, bodyTop + 5, 3.5, 4.5, kCobalt, 2, 6);
    c.Set(cx - 5, bodyTop + 4, Shade(kGold, 7));
  }
  // Head.
  const double hr = s.head == Head::BigHead ? 7.5 : 6.5;
  // The centre sits hr - 2 above the body top, so the head overlaps the body by nearly two rows
  // and no gap shows. Standing at normal size: 15 - 6.5 + 2 = 10.5.
  const double hx = cx - 1, hy = bodyTop - hr + 2;
  const Ramp headRamp = s.head == Head::Skull ? kStone : (s.head == Head::Mask ? s.cloth : s.skin);
  ShadedEllipse(c, hx, hy, hr, hr * 0.95, headRamp, 2, 7);
  const int ex = int(hx - hr * 0.55), ey = int(hy);
  switch (s.head) {
    case Head::Hair:
      // The angles run from 0.95 to 1.91 pi, which with y downward leads from the left over the
      // top to the right. Each lock is a triangle from near the head's centre to the rim and on to
      // a tip at 1.35 hr.
      for (int i = 0; i < 9; ++i) {
        const double a = M_PI * (0.95 + i * 0.12);
        const double rx = hx + std::cos(a) * hr * 1.05, ry = hy + std::sin(a) * hr * 1.05;
        FillPolygon(c, {hx, hy - 1, rx, ry, hx + std::cos(a + 0.25) * hr * 1.35, hy + std::sin(a + 0.25) * hr * 1.35},
                    Shade(s.hair, 3 + i % 3));
      }
      c.Fill(int(hx), int(hy - hr + 1), int(hr) + 1, 2, Shade(s.hair, 4));
      break;
    case Head::Helmet:
      // Pixels still at kKey are left alone, so the helmet keeps the round outline of the head
      // ellipse, which has to be drawn before. The wrapping and the headband rely on the same
      // test.
      for (int y = int(hy - hr); y < int(hy); ++y)
        for (int x = int(hx - hr); x <= int(hx + hr); ++x)
          if (c.Get(x, y) != kKey) c.Set(x, y, Shade(kSteel, y < hy - hr + 2 ? 6 : 4));
      c.Fill(int(hx - hr), int(hy) - 1, int(2 * hr) + 1, 1, Shade(kSteel, 2));
      c.Fill(int(hx) + 1, int(hy - hr) - 2, 2, 3, Shade(kRed, 5));
      break;
    case Head::Hood:
      for (int y = int(hy - hr) - 1; y <= int(hy + hr); ++y)
        for (int x = int(hx - hr) - 1; x <= int(hx + hr) + 1; ++x) {
          const double nx = (x - hx) / (hr + 1), ny = (y - hy) / (hr + 1);
          // The hood's circle is one pixel larger than the head, so it paints without a test on
          // kKey. The box left out on the face side keeps the skin visible where the eye is drawn
          // later.
          if (nx * nx + ny * ny <= 1 && !(x < hx - 1 && y > hy - 3 && y < hy + 3))
            c.Set(x, y, Shade(s.cloth, nx < -0.2 ? 5 : 3));
        }
      break;
    case Head::WizardHat:
      FillPolygon(c, {hx - hr - 2, hy - 2, hx + hr + 2, hy - 2, hx + 4, hy - hr - 9}, Shade(s.cloth, 4));
      c.Fill(int(hx - hr - 2), int(hy) - 3, int(2 * hr) + 5, 2, Shade(s.cloth, 2));
      c.Set(int(hx) + 1, int(hy - hr) - 3, Shade(kGold, 7));
      break;
    case Head::Horns:
      FillPolygon(c, {hx - 3, hy - hr + 1, hx - 7, hy - hr - 5, hx - 1, hy - hr + 2}, Shade(kStone, 6));
      FillPolygon(c, {hx + 2, hy - hr + 1, hx + 5, hy - hr - 5, hx + 4, hy - hr + 2}, Shade(kStone, 5));
      break;
    case Head::Mask:
      c.Fill(int(hx - hr), ey - 1, int(hr) + 2, 3, Shade(s.skin, 5));
      break;
    case Head::Wrapped:
      for (int y = int(hy - hr); y <= int(hy + hr); y += 3)
        for (int x = int(hx - hr); x <= int(hx + hr); ++x)
          if (c.Get(x, y) != kKey) c.Set(x, y, Shade(kSand, 3));
      break;
    case Head::Crown:
      FillPolygon(c, {hx - 5, hy - hr + 1, hx - 5, hy - hr - 2, hx - 2, hy - hr, hx, hy - hr - 3, hx + 2,
                      hy - hr, hx + 5, hy - hr - 2, hx + 5, hy - hr + 1},
                  Shade(kGold, 6));
      break;
    case Head::Halo:
      for (int x = int(hx) - 4; x <= int(hx) + 4; ++x) c.Set(x, int(hy - hr) - 3, Shade(kGold, 7));
      break;
    default: break;
  }
  if (s.headband) {
    // Testing the upper row is enough for both: above its centre the head widens downward, so the
    // row below is covered too.
    for (int x = int(hx - hr); x <= int(hx + hr); ++x)
      if (c.Get(x, int(hy) - 3) != kKey) c.Set(x, int(hy) - 3, Shade(kRed, 6)), c.Set(x, int(hy) - 2, Shade(kRed, 4));
    const int tail = flying ? 4 : (f == 1 ? 1 : 0);
    Line(c, int(hx + hr), int(hy) - 3, int(hx + hr) + 4, int(hy) - 1 - tail, Shade(kRed, 5));
    Line(c, int(hx + hr), int(hy) - 2, int(hx + hr) + 3, int(hy) + 1 - tail, Shade(kRed, 4));
  }
  if (s.head == Head::Skull) {
    c.Fill(ex, ey - 1, 3, 3, kOutline);
    c.Set(ex + 1, ey, Shade(kRed, 6));
    for (int x = ex; x < ex + 5; x += 2) c.Set(x, ey + 3, kOutline);
  } else if (s.head == Head::BigHead) {
    c.Fill(ex - 1, ey - 1, 4, 3, kOutline);
    c.Set(ex, ey - 1, kWhite);
  } else {
    Eye(c, ex, ey - 1);
    if (s.head == Head::Hair || s.head == Head::Helmet || s.head == Head::Crown) c.Set(ex + 1, ey + 3, Shade(s.skin, 2));
  }
  // Front arm and weapon.
  const bool pole = s.weapon == Weapon::Spear || s.weapon == Weapon::Staff;
  // This pole test repeats the one in DrawWeapon. A new long weapon has to go into both, or its
  // hand position and its angle would not match.
  int ax = pole ? cx - 8 : cx - 3, ay = bodyTop + int((pole ? 5 : 7) * sc);
  if (p.windup) ax = cx + 1, ay = bodyTop - 1;
  if (p.strike) ax = cx - 8, ay = bodyTop + 4;
  Thick(c, cx - 1, bodyTop + 2, ax, ay, Shade(s.cloth, 4), 2);
  FillEllipse(c, ax, ay + 0.5, 1.5, 1.5, Shade(s.skin, 5));
  DrawWeapon(c, s.weapon, ax, ay, p);
  Finish(c);
}

// Works with fixed pixel positions and no Person. The lift is taken off the upper points only,
// while the hems end at row 31, so the robe stretches and stays on the floor.
void DrawBoss(Image& c, int f) {
  const Pose p = MakePose(f);
  const int lift = p.bob;
  // Cape behind, sweeping right.
  const double sway = f == 1 ? 2 : (p.strike ? -1 : 0);
  FillPolygon(c, {15, 7.0 - lift, 30 + sway, 31, 6, 31}, Shade(kMaroon, 3));
  FillPolygon(c, {17, 8.0 - lift, 30 + sway, 31, 24, 31}, Shade(kMaroon, 5));
  // Robe.
  FillPolygon(c, {10, 12.0 - lift, 21, 12.0 - lift, 25, 31, 7, 31}, Shade(kPurple, 3));
  FillPolygon(c, {10, 12.0 - lift, 15, 12.0 - lift, 12, 31, 7, 31}, Shade(kPurple, 5));
  c.Fill(8, 29, 17, 2, Shade(kPurple, 1));
  c.Fill(13, 12 - lift, 3, 19, Shade(kGold, 5));  // trim
  // Shoulders and head with a horned helm.
  ShadedEllipse(c, 15, 13 - lift, 8, 3.5, kSlate, 2, 6);
  ShadedEllipse(c, 14, 7 - lift, 5, 5, kSlate, 1, 5);
  FillPolygon(c, {10, 5.0 - lift, 5, 1.0 - lift, 11, 3.0 - lift}, Shade(kStone, 6));
  FillPolygon(c, {18, 5.0 - lift, 22, 1.0 - lift, 17, 3.0 - lift}, Shade(kStone, 5));
  c.Fill(10, 7 - lift, 6, 2, kOutline);
  c.Set(11, 7 - lift, Shade(kRed, 7)), c.Set(14, 7 - lift, Shade(kRed, 7));
  // Staff arm.
  const int hx = p.strike ? 4 : (p.windup ? 12 : 7), hy = p.windup ? 6 : 17;
  Line(c, 12, 14 - lift, hx, hy - lift, Shade(kPurple, 4));
  Line(c, hx, hy - 8 - lift, hx, 30, Shade(kWood, 3));
  ShadedEllipse(c, hx, hy - 9 - lift, 2.5, 2.5, kRed, 3, 7);
  // With the hand at (4, 17) and no lift the orb is centred on row 8. The six sparks fall in
  // columns 1, 4 and 7 of rows 4 and 11, just above and below it.
  if (p.strike)
    for (int k = 0; k < 6; ++k) c.Set(hx - 3 + (k % 3) * 3, hy - 13 - lift + (k / 3) * 7, Shade(kMagic, 7));
  Finish(c);
}

}  // namespace gen::spr
