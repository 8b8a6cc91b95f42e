// Body plans for the charas: people, beasts, slimes, flyers, spirits, machines, sea life and bosses.
// Every sprite faces left, stands on the bottom row and gets a dark outline at the end.
#include <cmath>

#include "sprites.h"

namespace gen {
namespace {

using namespace pal;

struct Pose {
  int f;
  int bob;      // body lift in pixels
  int stride;   // leg spread
  bool windup;  // attack frame 2
  bool strike;  // attack frame 3
};

Pose MakePose(int f) { return {f, f == 1 ? 1 : 0, f == 1 ? 2 : (f == 3 ? 1 : 0), f == 2, f == 3}; }

void Eye(Image& c, int x, int y, uint8_t white = kWhite, uint8_t pupil = kOutline) {
  c.Set(x, y, white), c.Set(x + 1, y, white), c.Set(x, y + 1, pupil), c.Set(x + 1, y + 1, white);
}

void Thick(Image& c, double x0, double y0, double x1, double y1, uint8_t col, int w = 2) {
  for (int d = 0; d < w; ++d) Line(c, int(x0), int(y0) + d, int(x1), int(y1) + d, col);
}

void Finish(Image& c) { Outline(c, 0, 0, 32, 32); }

// ---------------------------------------------------------------- people
enum class Head { Hair, Helmet, Hood, Skull, WizardHat, Horns, Mask, Wrapped, BigHead, Crown, Halo };
enum class Weapon { None, Sword, Spear, Staff, Bow, Club, Axe, Claws };

struct Person {
  Ramp skin, cloth, legs, hair;
  Head head;
  Weapon weapon;
  bool big = false;
  bool wings = false;
  Ramp wing = kIce;
  bool cape = false;
  Ramp capeRamp = kRed;
  bool shield = false;
  bool headband = false;
};

void DrawWeapon(Image& c, Weapon w, int hx, int hy, const Pose& p) {
  // Direction: stand up-left, windup up-right, strike left.
  double dx = -0.35, dy = -1;
  if (p.windup) dx = 0.6, dy = -1;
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
      if (p.strike) for (int k = 0; k < 4; ++k) c.Set(int(hx + dx * 16) - k, int(hy + dy * 16) + (k % 2) * 2 - 1, Shade(kMagic, 7));
      break;
    case Weapon::Bow:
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

void DrawPerson(Image& c, const Person& s, int f, bool flying = false) {
  const Pose p = MakePose(f);
  const double sc = s.big ? 1.25 : 1.0;
  const int base = flying ? 27 : 31;
  const int hip = base - int(7 * sc);
  const int lift = flying ? 0 : p.bob;
  const int bodyTop = hip - int(9 * sc) - lift;
  const int cx = 16;
  // Wings and cape behind everything.
  if (s.wings) {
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
    c.Fill(cx + 1 + p.stride, hip, legW, legLen, Shade(s.legs, 2));
    c.Fill(cx + 1 + p.stride, base - 1, legW + 1, 1, Shade(kBrown, 1));
    c.Fill(cx - 3 - p.stride, hip, legW, legLen, Shade(s.legs, 4));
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
  const double hx = cx - 1, hy = bodyTop - hr + 2;
  const Ramp headRamp = s.head == Head::Skull ? kStone : (s.head == Head::Mask ? s.cloth : s.skin);
  ShadedEllipse(c, hx, hy, hr, hr * 0.95, headRamp, 2, 7);
  const int ex = int(hx - hr * 0.55), ey = int(hy);
  switch (s.head) {
    case Head::Hair:
      for (int i = 0; i < 9; ++i) {
        const double a = M_PI * (0.95 + i * 0.12);
        const double rx = hx + std::cos(a) * hr * 1.05, ry = hy + std::sin(a) * hr * 1.05;
        FillPolygon(c, {hx, hy - 1, rx, ry, hx + std::cos(a + 0.25) * hr * 1.35, hy + std::sin(a + 0.25) * hr * 1.35},
                    Shade(s.hair, 3 + i % 3));
      }
      c.Fill(int(hx), int(hy - hr + 1), int(hr) + 1, 2, Shade(s.hair, 4));
      break;
    case Head::Helmet:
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
  int ax = cx - 2, ay = bodyTop + int(7 * sc);
  if (p.windup) ax = cx + 1, ay = bodyTop - 1;
  if (p.strike) ax = cx - 8, ay = bodyTop + 4;
  Thick(c, cx - 1, bodyTop + 2, ax, ay, Shade(s.cloth, 4), 2);
  FillEllipse(c, ax, ay + 0.5, 1.5, 1.5, Shade(s.skin, 5));
  DrawWeapon(c, s.weapon, ax, ay, p);
  Finish(c);
}

// ---------------------------------------------------------------- animals and monsters
void DrawBlob(Image& c, Ramp r, int f, bool crown) {
  const Pose p = MakePose(f);
  double w = 11, h = 9;
  if (p.f == 1) w = 12.5, h = 7.5;
  if (p.windup) w = 9.5, h = 11;
  if (p.strike) w = 13, h = 8;
  const double cy = 31 - h;
  ShadedEllipse(c, 16 - (p.strike ? 2 : 0), cy, w, h, r, 1, 7);
  c.Fill(int(16 - w + 2), 30, int(2 * w) - 4, 1, Shade(r, 1));
  FillEllipse(c, 11, cy - h * 0.4, 2.5, 1.5, Shade(r, 7));
  const int ex = 9 - (p.strike ? 2 : 0), ey = int(cy) - 1;
  Eye(c, ex, ey), Eye(c, ex + 5, ey);
  if (p.strike) c.Fill(ex + 1, ey + 4, 4, 2, Shade(kRed, 2));
  if (crown)
    FillPolygon(c, {11, cy - h + 1, 11, cy - h - 5, 14, cy - h - 2, 16, cy - h - 6, 18, cy - h - 2, 21, cy - h - 5, 21, cy - h + 1},
                Shade(kGold, 6));
  Finish(c);
}

void DrawBeast(Image& c, Ramp r, int f, int kind) {  // 0 wolf, 1 boar, 2 tiger, 3 bear
  const Pose p = MakePose(f);
  const double big = kind == 3 ? 1.2 : 1.0;
  const int top = 31 - int(15 * big) - p.bob;
  const int lunge = (p.strike ? -2 : (p.windup ? 2 : 0)) + 2;
  // Tail.
  if (kind != 1) Thick(c, 24 + lunge, top + 4, 30, top + (p.f == 1 ? 0 : 2), Shade(r, 3), 2);
  // Legs.
  for (int n = 0; n < 4; ++n) {
    const int lx = (n < 2 ? 8 : 20) + lunge + (n % 2 ? 3 : 0) + ((n + p.f) % 2 ? p.stride : -p.stride);
    c.Fill(lx, top + 9, 3, 31 - (top + 9), Shade(r, n % 2 ? 4 : 2));
  }
  ShadedEllipse(c, 16 + lunge, top + 7, 9 * big, 6 * big, r, 2, 6);
  if (kind == 2)
    for (int x = 12; x < 26; x += 4) Line(c, x + lunge, top + 2, x + 1 + lunge, top + 8, Shade(kNight, 1));
  // Head.
  const double hx = 7 + lunge, hy = top + 4;
  ShadedEllipse(c, hx, hy, 5.5 * big, 5 * big, r, 2, 7);
  FillEllipse(c, hx - 5, hy + 2, 3, 2.2, Shade(kind == 1 ? kPink : r, kind == 1 ? 4 : 5));  // snout
  if (kind == 0 || kind == 2) FillPolygon(c, {hx - 1, hy - 3, hx + 1, hy - 9, hx + 3, hy - 3}, Shade(r, 5));  // ear
  if (kind == 3) FillEllipse(c, hx + 2, hy - 5, 2, 2, Shade(r, 4));
  if (kind == 1) Line(c, int(hx) - 6, int(hy) + 3, int(hx) - 7, int(hy) - 1, kWhite);  // tusk
  Eye(c, int(hx) - 3, int(hy) - 2, kind == 0 ? Shade(kGold, 7) : kWhite);
  c.Set(int(hx) - 8, int(hy) + 1, kOutline);
  if (p.strike) c.Fill(int(hx) - 7, int(hy) + 4, 4, 1, Shade(kRed, 2)), c.Set(int(hx) - 6, int(hy) + 4, kWhite);
  Finish(c);
}

void DrawFlyer(Image& c, Ramp r, int f, int kind) {  // 0 bat, 1 bird, 2 crow, 3 bee
  const int flap = (f % 2) ? -4 : 4;
  const int cy = 15 + (f == 1 ? 1 : 0) + (f == 3 ? 2 : 0);
  const int dive = f == 3 ? -3 : 0;
  // Far wing, body, near wing.
  const Ramp wr = kind == 3 ? kIce : r;
  FillPolygon(c, {16.0 + dive, cy - 1.0, 26.0 + dive, cy - 6.0 - flap, 28.0 + dive, cy + 1.0 - flap / 2}, Shade(wr, 2));
  if (kind == 3) {
    ShadedEllipse(c, 17 + dive, cy + 1, 7, 5, kGold, 3, 7);
    for (int x = 14; x < 24; x += 3) Line(c, x + dive, cy - 3, x + dive, cy + 5, Shade(kNight, 1));
    c.Set(25 + dive, cy + 1, kOutline), c.Set(26 + dive, cy + 1, kOutline);
  } else {
    ShadedEllipse(c, 16 + dive, cy + 1, kind == 0 ? 5 : 7, kind == 0 ? 5 : 4.5, r, 2, 6);
  }
  if (kind == 0) {
    FillPolygon(c, {15.0 + dive, cy - 1.0, 4.0 + dive, cy - 4.0 - flap, 2.0 + dive, cy + 3.0 - flap / 2, 8.0 + dive, cy + 2.0, 12.0 + dive, cy + 5.0}, Shade(r, 4));
    FillPolygon(c, {13.0 + dive, cy - 3.0, 12.0 + dive, cy - 8.0, 15.0 + dive, cy - 4.0}, Shade(r, 5));
    Eye(c, 12 + dive, cy, Shade(kRed, 6));
  } else {
    FillPolygon(c, {16.0 + dive, double(cy), 8.0 + dive, cy - 6.0 - flap, 6.0 + dive, cy + 1.0 - flap / 3}, Shade(wr, kind == 3 ? 6 : 5));
    ShadedEllipse(c, 9 + dive, cy - 1, 3.5, 3.5, kind == 3 ? kGold : r, 3, 7);
    if (kind != 3) FillPolygon(c, {6.0 + dive, cy - 2.0, 2.0 + dive, cy + 0.0, 6.0 + dive, cy + 1.0}, Shade(kGold, 6));
    Eye(c, 8 + dive, cy - 2, kWhite);
  }
  Finish(c);
}

void DrawGhost(Image& c, Ramp r, int f) {
  const int cy = 13 + (f == 1 ? -1 : 0);
  const int lean = f == 3 ? -3 : 0;
  ShadedEllipse(c, 16 + lean, cy, 9, 9, r, 3, 7);
  c.Fill(7 + lean, cy, 19, 10, Shade(r, 5));
  for (int x = 7; x < 26; ++x) {
    const int wave = int(2 * std::sin((x + f * 3) * 0.8));
    c.Fill(x + lean, cy + 8, 1, 4 + wave, Shade(r, x < 12 ? 6 : 4));
  }
  c.Fill(10 + lean, cy - 2, 3, 4, kOutline), c.Fill(15 + lean, cy - 2, 3, 4, kOutline);
  c.Set(10 + lean, cy - 2, Shade(kGlow, 7));
  if (f >= 2) FillEllipse(c, 13 + lean, cy + 5, 2.5, f == 3 ? 2.5 : 1.5, kOutline);
  // Arms reaching forward.
  Thick(c, 9 + lean, cy + 3, (f == 3 ? 2 : 5) + lean, cy + (f == 2 ? -1 : 5), Shade(r, 5), 2);
  Finish(c);
}

void DrawFlame(Image& c, Ramp outer, Ramp inner, int f) {
  const double sway = std::sin(f * 1.7) * 2;
  const double h = 12 + (f == 2 ? 3 : 0);
  FillPolygon(c, {8, 24, 16 + sway, 24 - h - 4, 24, 24, 24, 26, 8, 26}, Shade(outer, 5));
  ShadedEllipse(c, 16, 22, 8, 7, outer, 4, 7);
  FillPolygon(c, {11, 23, 16 + sway * 0.7, 26 - h, 21, 23}, Shade(inner, 6));
  FillEllipse(c, 16, 23, 4, 3.5, Shade(inner, 7));
  Eye(c, 11, 20, kWhite), Eye(c, 16, 20, kWhite);
  if (f == 3) for (int k = 0; k < 3; ++k) c.Set(4 - k, 18 + k * 3, Shade(outer, 6));
  Finish(c);
}

void DrawRobot(Image& c, Ramp r, int f) {
  const Pose p = MakePose(f);
  const int top = 8 - p.bob;
  for (int n = 0; n < 2; ++n) {
    const int lx = 11 + n * 7 + (n ? p.stride : -p.stride);
    c.Fill(lx, 23, 3, 7, Shade(kSteel, n ? 2 : 4));
    c.Fill(lx - 1, 29, 5, 2, Shade(kSlate, 2));
  }
  ShadedBox(c, 8, top + 7, 16, 10, r, 4);
  c.Fill(10, top + 10, 3, 2, Shade(kRed, p.strike ? 7 : 5));
  ShadedBox(c, 9, top, 13, 8, r, 5);
  c.Fill(9, top + 3, 8, 3, kOutline);
  c.Fill(10, top + 4, 3, 1, Shade(kGlow, 7));
  Line(c, 17, top, 18, top - 4, Shade(kSteel, 5));
  c.Set(18, top - 5, Shade(kRed, 7));
  // Arm cannon.
  const int ax = p.strike ? 0 : (p.windup ? 4 : 6);
  c.Fill(ax, top + 10, 10 - ax, 3, Shade(kSteel, 5));
  c.Fill(ax, top + 10, 10 - ax, 1, Shade(kSteel, 7));
  if (p.strike) FillEllipse(c, 1, top + 11, 2, 2, Shade(kGold, 7));
  Finish(c);
}

void DrawTank(Image& c, Ramp r, int f) {
  ShadedBox(c, 4, 22, 24, 8, kSlate, 3);
  for (int x = 6; x < 28; x += 5) FillEllipse(c, x + (f % 2), 26, 2, 2, Shade(kSteel, 5));
  ShadedBox(c, 6, 15, 20, 8, r, 4);
  ShadedEllipse(c, 17, 14, 7, 5, r, 3, 6);
  const int recoil = f == 3 ? 2 : 0;
  c.Fill(1 + recoil, 12, 12, 3, Shade(kSteel, 4));
  c.Fill(1 + recoil, 12, 12, 1, Shade(kSteel, 6));
  if (f == 3) FillEllipse(c, 1, 13, 2.5, 2.5, Shade(kGold, 7));
  c.Fill(18, 11, 3, 2, Shade(kGlow, 6));
  Finish(c);
}

void DrawDrone(Image& c, Ramp r, int f) {
  const int cy = 16 + (f == 1 ? 1 : 0);
  Line(c, 16, cy - 7, 16, cy - 4, Shade(kSteel, 4));
  const int blade = (f % 2) ? 5 : 10;
  c.Fill(16 - blade, cy - 8, 2 * blade, 1, Shade(kSteel, 6));
  ShadedEllipse(c, 16, cy, 9, 5, r, 2, 7);
  c.Fill(8, cy + 1, 17, 1, Shade(r, 1));
  FillEllipse(c, 10, cy - 1, 2.5, 2.5, kOutline);
  c.Set(9, cy - 2, Shade(kRed, 7));
  if (f >= 2) Line(c, 12, cy + 5, f == 3 ? 6 : 9, cy + 11, Shade(kSteel, 5));
  Finish(c);
}

void DrawTurret(Image& c, Ramp r, int f) {
  ShadedBox(c, 5, 23, 22, 8, kSlate, 3);
  ShadedEllipse(c, 16, 21, 9, 8, r, 2, 6);
  const double a = f == 2 ? -0.6 : (f == 3 ? -0.15 : -0.35);
  Thick(c, 15, 19, 15 - 13 * std::cos(a), 19 + 13 * std::sin(a), Shade(kSteel, 5), 3);
  if (f == 3) FillEllipse(c, 2, 17, 2.5, 2.5, Shade(kGold, 7));
  c.Fill(14, 16, 4, 2, Shade(kRed, 6));
  Finish(c);
}

void DrawEyeball(Image& c, Ramp r, int f) {
  const int cy = 15 + (f == 1 ? 1 : 0);
  for (int n = 0; n < 4; ++n) {
    const double x = 10 + n * 4;
    Line(c, int(x), cy + 8, int(x + std::sin(n + f) * 2), 30, Shade(r, 3));
  }
  ShadedEllipse(c, 16, cy, 10, 10, kStone, 4, 7);
  FillEllipse(c, 11 - (f == 3 ? 2 : 0), cy, 5, 5, Shade(r, 5));
  FillEllipse(c, 10 - (f == 3 ? 2 : 0), cy, f == 2 ? 1.5 : 2.5, 3, kOutline);
  c.Set(12, cy - 3, kWhite);
  for (int k = 0; k < 5; ++k) c.Set(20 + k, cy - 4 + k * 2, Shade(kRed, 4));
  Finish(c);
}

void DrawJelly(Image& c, Ramp r, int f) {
  const int cy = 12 + (f == 1 ? 2 : 0);
  for (int n = 0; n < 5; ++n)
    for (int y = cy + 5; y < 30; ++y) c.Set(9 + n * 3 + int(std::sin(y * 0.5 + n + f) * 1.5), y, Shade(r, 5));
  ShadedEllipse(c, 16, cy + 2, 10, 8, r, 3, 7);
  c.Fill(6, cy + 5, 21, 5, kKey);
  c.Fill(6, cy + 4, 21, 1, Shade(r, 3));
  Eye(c, 11, cy, kWhite), Eye(c, 17, cy, kWhite);
  Finish(c);
}

void DrawFish(Image& c, Ramp r, int f, bool shark) {
  const int cy = 16 + (f == 1 ? 1 : 0);
  const int tail = (f % 2) ? 3 : -3;
  FillPolygon(c, {22.0, double(cy), 30.0, double(cy - 7 + tail), 30.0, double(cy + 7 + tail)}, Shade(r, 3));
  ShadedEllipse(c, 14, cy, shark ? 12 : 10, shark ? 6 : 7, r, 2, 6);
  FillPolygon(c, {12.0, double(cy - 5), 18.0, double(cy - (shark ? 13 : 10)), 20.0, double(cy - 5)}, Shade(r, 4));
  for (int x = 5; x < 22; ++x) c.Set(x, cy + 3, Shade(shark ? kStone : r, shark ? 7 : 6));
  Eye(c, 6, cy - 2, kWhite);
  if (f >= 2) c.Fill(2, cy + 1, 4, 2, kOutline);
  if (shark && f >= 2) for (int x = 2; x < 6; x += 2) c.Set(x, cy + 1, kWhite);
  Finish(c);
}

void DrawOctopus(Image& c, Ramp r, int f) {
  const int cy = 12 + (f == 1 ? 1 : 0);
  for (int n = 0; n < 6; ++n) {
    const double x0 = 8 + n * 3.2;
    for (int y = cy + 6; y < 31; ++y) {
      const int x = int(x0 + std::sin(y * 0.4 + n * 1.3 + f) * 2);
      c.Set(x, y, Shade(r, 4)), c.Set(x + 1, y, Shade(r, 3));
    }
  }
  ShadedEllipse(c, 17, cy, 9, 9, r, 2, 7);
  Eye(c, 11, cy + 2, kWhite), Eye(c, 16, cy + 2, kWhite);
  if (f == 3) FillEllipse(c, 5, cy + 6, 2, 2, Shade(kNight, 1));
  Finish(c);
}

void DrawCrab(Image& c, Ramp r, int f) {
  const int sway = f == 1 ? 1 : 0;
  for (int n = 0; n < 3; ++n) {
    Line(c, 10 + n * 2, 24, 6 + n * 2 - sway, 30, Shade(r, 3));
    Line(c, 20 + n * 2, 24, 24 + n * 2 + sway, 30, Shade(r, 3));
  }
  ShadedEllipse(c, 16, 22, 10, 6, r, 2, 7);
  const int up = f >= 2 ? 5 : 0;
  ShadedEllipse(c, 5, 15 - up, 4, 3.5, r, 3, 7);
  c.Fill(2, 15 - up, 4, 1, kOutline);
  Line(c, 8, 19, 6, 17 - up, Shade(r, 4));
  Line(c, 12, 17, 12, 13, Shade(r, 4)), Line(c, 16, 17, 16, 13, Shade(r, 4));
  Eye(c, 11, 11, kWhite), Eye(c, 15, 11, kWhite);
  Finish(c);
}

void DrawSpider(Image& c, Ramp r, int f) {
  // Hangs on its thread; legs bent in pairs on both sides of the body.
  const int cy = 17 + (f == 1 ? 2 : 0) + (f == 3 ? 3 : 0);
  Line(c, 17, 0, 17, cy - 6, Shade(kStone, 6));
  for (int n = 0; n < 4; ++n) {
    const int k = (n + f) % 2;
    const int ky = cy - 3 + n * 2;
    Line(c, 13, ky, 7, ky - 4 + k * 2, Shade(r, 5)), Line(c, 7, ky - 4 + k * 2, 4 + n, ky + 4, Shade(r, 4));
    Line(c, 20, ky, 26, ky - 4 + (1 - k) * 2, Shade(r, 4)), Line(c, 26, ky - 4 + (1 - k) * 2, 28 - n, ky + 4, Shade(r, 3));
  }
  ShadedEllipse(c, 18, cy, 6, 5.5, r, 2, 7);
  ShadedEllipse(c, 12, cy + 2, 4, 3.5, r, 3, 7);
  c.Set(19, cy - 1, Shade(kRed, 6)), c.Set(17, cy + 2, Shade(kRed, 6));
  for (int k = 0; k < 3; ++k) c.Set(10 + k * 2, cy + 1, Shade(kRed, 7));
  if (f >= 2) c.Set(9, cy + 5, kWhite), c.Set(12, cy + 5, kWhite);
  Finish(c);
}

void DrawBeetle(Image& c, Ramp r, int f) {
  for (int n = 0; n < 3; ++n) {
    const int k = (n + f) % 2 ? 1 : -1;
    Line(c, 10 + n * 6, 24, 9 + n * 6 + k, 30, Shade(kNight, 2));
  }
  ShadedEllipse(c, 18, 20, 11, 8, r, 2, 7);
  Line(c, 18, 12, 18, 27, Shade(r, 1));
  ShadedEllipse(c, 7, 22, 4, 4, kNight, 1, 4);
  const int horn = f >= 2 ? -3 : 0;
  FillPolygon(c, {5, 21, 1, double(14 + horn), 7, 19}, Shade(kStone, 6));
  c.Set(5, 21, kWhite);
  Finish(c);
}

void DrawSnake(Image& c, Ramp r, int f) {
  for (int x = 8; x < 30; ++x) {
    const double y = 26 + std::sin(x * 0.45 + f * 1.5) * 2.5;
    FillEllipse(c, x, y, 2.8, 2.8, Shade(r, x % 4 == 0 ? 5 : 4));
  }
  const int rise = f >= 2 ? 8 : 4;
  Thick(c, 9, 25, 8, 25 - rise, Shade(r, 4), 3);
  ShadedEllipse(c, 6, 23 - rise, 5, 3.5, r, 3, 7);
  Eye(c, 4, 21 - rise, Shade(kGold, 7));
  if (f >= 2) Line(c, 1, 24 - rise, -1, 26 - rise, Shade(kRed, 6)), c.Set(1, 24 - rise, Shade(kRed, 6));
  Finish(c);
}

void DrawFrog(Image& c, Ramp r, int f) {
  const int jump = f == 1 ? 3 : 0;
  ShadedEllipse(c, 19, 23 - jump, 7, 6, r, 2, 6);
  FillEllipse(c, 24, 28 - jump, 5, 3, Shade(r, 3));
  ShadedEllipse(c, 11, 21 - jump, 7, 5.5, r, 3, 7);
  FillEllipse(c, 9, 16 - jump, 2.5, 2.5, Shade(r, 6)), FillEllipse(c, 14, 16 - jump, 2.5, 2.5, Shade(r, 6));
  Eye(c, 8, 15 - jump), Eye(c, 13, 15 - jump);
  c.Fill(5, 24 - jump, 9, 1, kOutline);
  if (f >= 2) Thick(c, 5, 24, f == 3 ? -2 : 2, 23, Shade(kPink, 5), 2);
  c.Fill(8, 29 - jump, 5, 2, Shade(r, 4));
  Finish(c);
}

void DrawMushroom(Image& c, Ramp r, int f) {
  const Pose p = MakePose(f);
  c.Fill(12 - p.stride, 26, 3, 5, Shade(kSand, 4)), c.Fill(18 + p.stride, 26, 3, 5, Shade(kSand, 3));
  ShadedEllipse(c, 16, 22 - p.bob, 6, 6, kSand, 3, 7);
  Eye(c, 12, 20 - p.bob), Eye(c, 16, 20 - p.bob);
  const int squash = p.windup ? 2 : 0;
  ShadedEllipse(c, 16, 13 - p.bob + squash, 12, 8 - squash, r, 2, 6);
  c.Fill(4, 15 - p.bob, 25, 2, kKey);
  for (int k = 0; k < 4; ++k) FillEllipse(c, 8 + k * 5.5, 10 - p.bob + (k % 2) * 3 + squash, 1.8, 1.6, kWhite);
  if (p.strike) for (int k = 0; k < 4; ++k) c.Set(3 + k * 2, 6 + (k % 2) * 3, Shade(kGold, 7));
  Finish(c);
}

void DrawPlant(Image& c, Ramp r, int f) {
  for (int y = 14; y < 31; ++y) c.Set(18 + int(std::sin(y * 0.4) * 1.5), y, Shade(kGreen, 4)), c.Set(19 + int(std::sin(y * 0.4) * 1.5), y, Shade(kGreen, 2));
  FillPolygon(c, {18, 26, 27, 20, 25, 27}, Shade(kGreen, 5));
  FillPolygon(c, {18, 24, 10, 19, 12, 26}, Shade(kGreen, 4));
  const double open = f >= 2 ? (f == 3 ? 0.9 : 0.5) : (f == 1 ? 0.3 : 0.15);
  const double hx = 13 - (f == 3 ? 3 : 0), hy = 11;
  ShadedEllipse(c, hx, hy, 8, 6.5, r, 2, 6);
  FillPolygon(c, {hx - 9, hy - 6 * open, hx + 1, hy, hx - 9, hy + 6 * open}, kKey);
  for (int k = 0; k < 3; ++k) c.Set(int(hx) - 6 + k * 2, int(hy - 3 * open) + 1, kWhite), c.Set(int(hx) - 6 + k * 2, int(hy + 3 * open) - 1, kWhite);
  for (int k = 0; k < 4; ++k) c.Set(int(hx) + 1 + k, int(hy) - 4 + (k % 2) * 7, kWhite);
  Finish(c);
}

void DrawGolem(Image& c, Ramp r, int f) {
  const Pose p = MakePose(f);
  ShadedBox(c, 9 - p.stride, 24, 6, 7, r, 3), ShadedBox(c, 18 + p.stride, 24, 6, 7, r, 2);
  ShadedBox(c, 7, 11 - p.bob, 19, 14, r, 4);
  ShadedBox(c, 10, 3 - p.bob, 12, 9, r, 5);
  c.Fill(11, 6 - p.bob, 3, 2, Shade(kGlow, 7)), c.Fill(16, 6 - p.bob, 3, 2, Shade(kGlow, 7));
  for (int k = 0; k < 4; ++k) c.Set(10 + k * 4, 15 + (k % 2) * 4 - p.bob, Shade(r, 1));
  const int fx = p.strike ? 0 : (p.windup ? 6 : 3), fy = p.windup ? 5 : 16;
  ShadedBox(c, fx, fy - p.bob, 7, 7, r, 5);
  Finish(c);
}

void DrawDragon(Image& c, Ramp r, int f) {
  const Pose p = MakePose(f);
  // Wing, tail, body, neck and head.
  const int flap = f % 2 ? -3 : 2;
  FillPolygon(c, {18, 12, 30, 2.0 + flap, 28, 14, 22, 16}, Shade(r, 3));
  Thick(c, 24, 24, 31, 20, Shade(r, 3), 3);
  for (int n = 0; n < 2; ++n) c.Fill(13 + n * 8 + (n ? p.stride : -p.stride), 25, 4, 6, Shade(r, 3 + n));
  ShadedEllipse(c, 18, 21, 9, 6.5, r, 2, 6);
  for (int x = 12; x < 25; x += 3) c.Set(x, 25, Shade(kSand, 6));
  Thick(c, 12, 18, 9, 10 - p.bob, Shade(r, 4), 4);
  ShadedEllipse(c, 7, 9 - p.bob, 5.5, 4.5, r, 3, 7);
  FillPolygon(c, {8, 5.0 - p.bob, 11, 0.0 - p.bob, 11, 6.0 - p.bob}, Shade(kStone, 6));
  Eye(c, 5, 7 - p.bob, Shade(kGold, 7));
  if (p.strike) {
    FillEllipse(c, 1, 11, 2.5, 2, Shade(kOrange, 6));
    c.Set(0, 11, Shade(kGold, 7));
  }
  Finish(c);
}

void DrawUfo(Image& c, Ramp r, int f) {
  const int cy = 14 + (f == 1 ? 1 : 0);
  ShadedEllipse(c, 16, cy - 3, 6, 5, kGlow, 3, 7);
  ShadedEllipse(c, 16, cy + 2, 13, 4, r, 2, 6);
  for (int k = 0; k < 5; ++k) c.Set(6 + k * 5, cy + 2, Shade(k % 2 == f % 2 ? kGold : kRed, 7));
  if (f >= 2) FillPolygon(c, {12, double(cy + 6), 20, double(cy + 6), 24, 31, 8, 31}, uint8_t(kGlow.base + (f == 3 ? 4 : 2)));
  Finish(c);
}

// The dark lord: a horned, caped figure filling the cell, with a staff that flares in its attack.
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
  if (p.strike)
    for (int k = 0; k < 6; ++k) c.Set(hx - 3 + (k % 3) * 3, hy - 13 - lift + (k / 3) * 7, Shade(kMagic, 7));
  Finish(c);
}

}  // namespace

void DrawCharaFrame(Image& c, int g, int f, bool flying) {
  using W = Weapon;
  using H = Head;
  switch (g) {
    case 1: {
      Person hero{kSkin, kCobalt, kBrown, kBrown, H::Hair, W::Sword};
      hero.cape = true;
      hero.capeRamp = kRed;
      hero.headband = true;
      hero.wings = flying;
      DrawPerson(c, hero, f, flying);
      break;
    }
    case 2: DrawBlob(c, kGreen, f, false); break;
    case 3: DrawBlob(c, kCobalt, f, false); break;
    case 4: DrawBlob(c, kRed, f, true); break;
    case 5: DrawPerson(c, {kLeaf, kBrown, kWood, kLeaf, H::Horns, W::Club}, f); break;
    case 6: DrawPerson(c, {kSkin, kRed, kSlate, kBrown, H::Helmet, W::Spear}, f); break;
    case 7: { Person k{kSkin, kSteel, kSlate, kBrown, H::Helmet, W::Sword}; k.shield = true; DrawPerson(c, k, f); break; }
    case 8: DrawPerson(c, {kStone, kStone, kStone, kStone, H::Skull, W::Sword}, f); break;
    case 9: DrawPerson(c, {kSkin, kNight, kNight, kNight, H::Mask, W::Sword}, f); break;
    case 10: DrawPerson(c, {kSkin, kViolet, kViolet, kStone, H::WizardHat, W::Staff}, f); break;
    case 11: DrawPerson(c, {kSkin, kGreen, kBrown, kGold, H::Hood, W::Bow}, f); break;
    case 12: { Person o{kLeaf, kBrown, kBrown, kNight, H::Horns, W::Axe}; o.big = true; DrawPerson(c, o, f); break; }
    case 13: DrawBeast(c, kSlate, f, 0); break;
    case 14: DrawBeast(c, kBrown, f, 1); break;
    case 15: DrawBeast(c, kOrange, f, 2); break;
    case 16: DrawBeast(c, kWood, f, 3); break;
    case 17: DrawFlyer(c, kPurple, f, 0); break;
    case 18: DrawFlyer(c, kSky, f, 1); break;
    case 19: DrawFlyer(c, kNight, f, 2); break;
    case 20: DrawGhost(c, kIce, f); break;
    case 21: DrawGhost(c, kPink, f); break;
    case 22: DrawFlame(c, kOrange, kGold, f); break;
    case 23: DrawFlame(c, kCobalt, kIce, f); break;
    case 24: DrawRobot(c, kSteel, f); break;
    case 25: DrawTank(c, kLeaf, f); break;
    case 26: DrawDrone(c, kGold, f); break;
    case 27: DrawTurret(c, kSlate, f); break;
    case 28: DrawEyeball(c, kPink, f); break;
    case 29: DrawJelly(c, kViolet, f); break;
    case 30: DrawFish(c, kOrange, f, false); break;
    case 31: DrawFish(c, kSlate, f, true); break;
    case 32: DrawOctopus(c, kRed, f); break;
    case 33: DrawCrab(c, kCoral, f); break;
    case 34: DrawSpider(c, kViolet, f); break;
    case 35: DrawBeetle(c, kTeal, f); break;
    case 36: DrawFlyer(c, kGold, f, 3); break;
    case 37: DrawSnake(c, kGreen, f); break;
    case 38: DrawFrog(c, kLeaf, f); break;
    case 39: DrawMushroom(c, kRed, f); break;
    case 40: DrawPlant(c, kRed, f); break;
    case 41: DrawGolem(c, kStone, f); break;
    case 42: DrawGolem(c, kIce, f); break;
    case 43: DrawDragon(c, kRed, f); break;
    case 44: DrawDragon(c, kGreen, f); break;
    case 45: DrawPerson(c, {kSand, kSand, kSand, kSand, H::Wrapped, W::Claws}, f); break;
    case 46: { Person d{kMaroon, kMaroon, kNight, kNight, H::Horns, W::Spear}; d.wings = true; d.wing = kPurple; DrawPerson(c, d, f); break; }
    case 47: { Person a{kSkin, kIce, kIce, kGold, H::Halo, W::Staff}; a.wings = true; DrawPerson(c, a, f); break; }
    case 48: DrawPerson(c, {kToxic, kSteel, kSteel, kToxic, H::BigHead, W::None}, f); break;
    case 49: DrawUfo(c, kSteel, f); break;
    case 50: DrawBlob(c, kStone, f, false); break;
    case 51: DrawBoss(c, f); break;
    default: break;
  }
}

}  // namespace gen
