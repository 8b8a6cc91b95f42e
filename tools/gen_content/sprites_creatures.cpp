// Creatures and machines: slimes, beasts, flyers, spirits, robots, sea life, bugs, dragons.
#include <cmath>

#include "sprites.h"

namespace gen::spr {

// Squash and stretch: w and h are half sizes, and when one grows the other shrinks, so the body
// seems to keep its volume. As in the other functions here, parts are painted back to front, and
// Finish comes last so that the outline surrounds the complete shape.
void DrawBlob(Image& c, Ramp r, int f, bool crown) {
  const Pose p = MakePose(f);
  double w = 11, h = 9;
  if (p.f == 1) w = 12.5, h = 7.5;
  if (p.windup) w = 9.5, h = 11;
  if (p.strike) w = 13, h = 8;
  // Derived from h so that the underside stays on row 31 in every pose: the centre is 22 when
  // standing (h = 9) and 20 in the wind-up (h = 11).
  const double cy = 31 - h;
  ShadedEllipse(c, 16 - (p.strike ? 2 : 0), cy, w, h, r, 1, 7);
  // A dark row where the body meets the ground, inset two pixels at both ends. Standing, it covers
  // columns 7 to 24.
  c.Fill(int(16 - w + 2), 30, int(2 * w) - 4, 1, Shade(r, 1));
  FillEllipse(c, 11, cy - h * 0.4, 2.5, 1.5, Shade(r, 7));
  const int ex = 9 - (p.strike ? 2 : 0), ey = int(cy) - 1;
  Eye(c, ex, ey), Eye(c, ex + 5, ey);
  if (p.strike) c.Fill(ex + 1, ey + 4, 4, 2, Shade(kRed, 2));
  // The crown hangs on the body's top edge, cy - h, so it rises and sinks with the squash. Its
  // base lies one row lower to leave no gap.
  if (crown)
    FillPolygon(c, {11, cy - h + 1, 11, cy - h - 5, 14, cy - h - 2, 16, cy - h - 6, 18, cy - h - 2, 21, cy - h - 5, 21, cy - h + 1},
                Shade(kGold, 6));
  Finish(c);
}

// The parts hang on top and lunge, so changing either moves the whole animal. The species share
// body, legs and head, and kind switches the tail, stripes, ears, tusk and colours.
void DrawBeast(Image& c, Ramp r, int f, int kind) {  // 0 wolf, 1 boar, 2 tiger, 3 bear
  const Pose p = MakePose(f);
  const double big = kind == 3 ? 1.2 : 1.0;
  // Top row of the back. A bear is 18 rows high instead of 15, so its top is row 13 rather than
  // 16; walking lifts it by one more.
  const int top = 31 - int(15 * big) - p.bob;
  // Shift to the right: 2 at rest, 4 when drawing back, 0 in the strike. The constant 2 leaves
  // room for the forward leap.
  const int lunge = (p.strike ? -2 : (p.windup ? 2 : 0)) + 2;
  // Tail.
  if (kind != 1) Thick(c, 24 + lunge, top + 4, 30, top + (p.f == 1 ? 0 : 2), Shade(r, 3), 2);
  // Legs.
  for (int n = 0; n < 4; ++n) {
    // Legs 0 and 1 are the front pair, 2 and 3 the hind pair. The parity of n + f sends the legs
    // of a pair in opposite directions. Walking gives columns 12, 11, 24 and 23, against 10, 13,
    // 22 and 25 when standing.
    const int lx = (n < 2 ? 8 : 20) + lunge + (n % 2 ? 3 : 0) + ((n + p.f) % 2 ? p.stride : -p.stride);
    // The height is computed down to row 30, so the feet stay on the ground while the body bobs.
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

// dive must be added to every column and cy to every row, or a part stays behind when the animal
// swoops in frame 3. Kind 0 has its own wing and ears; the others share a round head.
void DrawFlyer(Image& c, Ramp r, int f, int kind) {  // 0 bat, 1 bird, 2 crow, 3 bee
  // Even frames raise the wings and odd ones lower them: the tip at cy - 6 - flap is ten rows
  // above cy or only two.
  const int flap = (f % 2) ? -4 : 4;
  const int cy = 15 + (f == 1 ? 1 : 0) + (f == 3 ? 2 : 0);
  const int dive = f == 3 ? -3 : 0;
  // Far wing, body, near wing.
  const Ramp wr = kind == 3 ? kIce : r;
  // The rear corner moves half as far as the tip, so the wing tilts rather than sliding up and
  // down as a whole.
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
    // flap / 3 is integer division and gives 1 or -1. The cast and the .0 literals are needed
    // because a braced list of doubles does not accept a non-constant int.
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
  // Squares off the lower half of the ball into a hanging sheet, which the wavy hem then
  // continues.
  c.Fill(7 + lean, cy, 19, 10, Shade(r, 5));
  for (int x = 7; x < 26; ++x) {
    // Truncation leaves offsets of about -1 to 1, so the hem strips are three to five rows long. f
    // * 3 moves the wave along from frame to frame.
    const int wave = int(2 * std::sin((x + f * 3) * 0.8));
    c.Fill(x + lean, cy + 8, 1, 4 + wave, Shade(r, x < 12 ? 6 : 4));
  }
  c.Fill(10 + lean, cy - 2, 3, 4, kOutline), c.Fill(15 + lean, cy - 2, 3, 4, kOutline);
  c.Set(10 + lean, cy - 2, Shade(kGlow, 7));
  // The mouth appears only in the attack, half open in the wind-up and round in the strike.
  if (f >= 2) FillEllipse(c, 13 + lean, cy + 5, 2.5, f == 3 ? 2.5 : 1.5, kOutline);
  // Arms reaching forward.
  Thick(c, 9 + lean, cy + 3, (f == 3 ? 2 : 5) + lean, cy + (f == 2 ? -1 : 5), Shade(r, 5), 2);
  Finish(c);
}

void DrawFlame(Image& c, Ramp outer, Ramp inner, int f) {
  // Moves the tip sideways by about 0, 2, -0.5 and -1.9 pixels over the four frames, while the
  // base stays put.
  const double sway = std::sin(f * 1.7) * 2;
  // The outer tip is on row 8, or row 5 when the flame flares up in the wind-up. The inner flame
  // uses the same h and 0.7 of the sway, which keeps it inside the outer one.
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
    // The legs do not follow top. The torso reaches down to row 24 and the legs start at 23, so
    // lifting the body by one pixel still leaves no gap.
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
  // The width 10 - ax keeps the rear end at column 9, so the arm gets longer instead of moving: 4
  // pixels at rest, 6 in the wind-up, 10 in the strike.
  c.Fill(ax, top + 10, 10 - ax, 3, Shade(kSteel, 5));
  c.Fill(ax, top + 10, 10 - ax, 1, Shade(kSteel, 7));
  if (p.strike) FillEllipse(c, 1, top + 11, 2, 2, Shade(kGold, 7));
  Finish(c);
}

void DrawTank(Image& c, Ramp r, int f) {
  ShadedBox(c, 4, 22, 24, 8, kSlate, 3);
  // Shifting the wheels by one pixel in odd frames makes the track seem to run.
  for (int x = 6; x < 28; x += 5) FillEllipse(c, x + (f % 2), 26, 2, 2, Shade(kSteel, 5));
  ShadedBox(c, 6, 15, 20, 8, r, 4);
  ShadedEllipse(c, 17, 14, 7, 5, r, 3, 6);
  // The barrel jumps back two columns when firing, while the flash stays at the place the muzzle
  // left.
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
  // The rotor alternates between full and half length, which reads as spinning when the frames are
  // played.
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
  // Negative angles point up, because the sine is added to a row. The barrel rises for the wind-up
  // and drops for the shot, where its end is near (2, 17), the centre of the flash. A new firing
  // angle needs the flash moved too.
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
    // Adding n to the phase keeps the four strands from swaying in step.
    Line(c, int(x), cy + 8, int(x + std::sin(n + f) * 2), 30, Shade(r, 3));
  }
  ShadedEllipse(c, 16, cy, 10, 10, kStone, 4, 7);
  FillEllipse(c, 11 - (f == 3 ? 2 : 0), cy, 5, 5, Shade(r, 5));
  // The pupil narrows in the wind-up and moves left together with the iris in the strike, so both
  // need the same shift.
  FillEllipse(c, 10 - (f == 3 ? 2 : 0), cy, f == 2 ? 1.5 : 2.5, 3, kOutline);
  c.Set(12, cy - 3, kWhite);
  for (int k = 0; k < 5; ++k) c.Set(20 + k, cy - 4 + k * 2, Shade(kRed, 4));
  Finish(c);
}

void DrawJelly(Image& c, Ramp r, int f) {
  const int cy = 12 + (f == 1 ? 2 : 0);
  // The phase depends on n and f, so neighbouring tentacles bend differently and the bend changes
  // with the frame.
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
  // The tail fin swings three rows up or down; only its rear corners move, and the root stays on
  // the body.
  const int tail = (f % 2) ? 3 : -3;
  FillPolygon(c, {22.0, double(cy), 30.0, double(cy - 7 + tail), 30.0, double(cy + 7 + tail)}, Shade(r, 3));
  ShadedEllipse(c, 14, cy, shark ? 12 : 10, shark ? 6 : 7, r, 2, 6);
  FillPolygon(c, {12.0, double(cy - 5), 18.0, double(cy - (shark ? 13 : 10)), 20.0, double(cy - 5)}, Shade(r, 4));
  for (int x = 5; x < 22; ++x) c.Set(x, cy + 3, Shade(shark ? kStone : r, shark ? 7 : 6));
  Eye(c, 6, cy - 2, kWhite);
  if (f >= 2) c.Fill(2, cy + 1, 4, 2, kOutline);
  // The teeth have to follow the dark mouth, which would otherwise cover them.
  if (shark && f >= 2) for (int x = 2; x < 6; x += 2) c.Set(x, cy + 1, kWhite);
  Finish(c);
}

void DrawOctopus(Image& c, Ramp r, int f) {
  const int cy = 12 + (f == 1 ? 1 : 0);
  for (int n = 0; n < 6; ++n) {
    const double x0 = 8 + n * 3.2;
    for (int y = cy + 6; y < 31; ++y) {
      // 1.3 per arm spreads the phases. The arms start at cy + 6, inside the head ellipse painted
      // later, so their upper ends are hidden.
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
    // Both sides move outward by one pixel in the walk, left legs to the left and right legs to
    // the right.
    Line(c, 10 + n * 2, 24, 6 + n * 2 - sway, 30, Shade(r, 3));
    Line(c, 20 + n * 2, 24, 24 + n * 2 + sway, 30, Shade(r, 3));
  }
  ShadedEllipse(c, 16, 22, 10, 6, r, 2, 7);
  // The claw goes up five rows for the attack. Its dark gap and the end of the arm subtract the
  // same value so that they stay attached.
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
  // The thread is tied to row 0 and follows cy, so it gets longer as the spider sinks: it ends on
  // row 11 at rest and on row 14 in the strike.
  Line(c, 17, 0, 17, cy - 6, Shade(kStone, 6));
  for (int n = 0; n < 4; ++n) {
    // Neighbouring legs take turns in lifting the knee. The right side uses 1 - k, so a left leg
    // is up when its partner is down.
    const int k = (n + f) % 2;
    const int ky = cy - 3 + n * 2;
    // Two lines share the knee, so its coordinates must stay equal in both.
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
  // Only the tip of the horn rises, from row 14 to row 11, and the base remains on the head.
  const int horn = f >= 2 ? -3 : 0;
  FillPolygon(c, {5, 21, 1, double(14 + horn), 7, 19}, Shade(kStone, 6));
  c.Set(5, 21, kWhite);
  Finish(c);
}

void DrawSnake(Image& c, Ramp r, int f) {
  for (int x = 8; x < 30; ++x) {
    // The body is a chain of overlapping discs along a sine. The phase f * 1.5 slides the curve,
    // which looks like crawling, and every fourth disc is lighter to form bands.
    const double y = 26 + std::sin(x * 0.45 + f * 1.5) * 2.5;
    FillEllipse(c, x, y, 2.8, 2.8, Shade(r, x % 4 == 0 ? 5 : 4));
  }
  // Height of the raised neck; head, eye and tongue use it too. The head rises from row 19 to row
  // 15 for the attack.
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
  // The tongue needs no jump in its rows, because jump is nonzero only in frame 1 and the tongue
  // shows only in frames 2 and 3.
  if (f >= 2) Thick(c, 5, 24, f == 3 ? -2 : 2, 23, Shade(kPink, 5), 2);
  c.Fill(8, 29 - jump, 5, 2, Shade(r, 4));
  Finish(c);
}

void DrawMushroom(Image& c, Ramp r, int f) {
  const Pose p = MakePose(f);
  // The feet stay on the ground and only spread; the bob applies to the parts above them.
  c.Fill(12 - p.stride, 26, 3, 5, Shade(kSand, 4)), c.Fill(18 + p.stride, 26, 3, 5, Shade(kSand, 3));
  ShadedEllipse(c, 16, 22 - p.bob, 6, 6, kSand, 3, 7);
  Eye(c, 12, 20 - p.bob), Eye(c, 16, 20 - p.bob);
  // Added to the cap's centre and taken from its radius, so the lower edge stays at 21 while the
  // top sinks from 5 to 9: the cap is pressed down, not moved.
  const int squash = p.windup ? 2 : 0;
  ShadedEllipse(c, 16, 13 - p.bob + squash, 12, 8 - squash, r, 2, 6);
  c.Fill(4, 15 - p.bob, 25, 2, kKey);
  for (int k = 0; k < 4; ++k) FillEllipse(c, 8 + k * 5.5, 10 - p.bob + (k % 2) * 3 + squash, 1.8, 1.6, Shade(kSand, 7));
  if (p.strike) for (int k = 0; k < 4; ++k) c.Set(3 + k * 2, 6 + (k % 2) * 3, Shade(kGold, 7));
  Finish(c);
}

void DrawPlant(Image& c, Ramp r, int f) {
  // The stem's curve does not depend on f, so the plant stands still and only its head moves.
  for (int y = 14; y < 31; ++y) c.Set(18 + int(std::sin(y * 0.4) * 1.5), y, Shade(kGreen, 4)), c.Set(19 + int(std::sin(y * 0.4) * 1.5), y, Shade(kGreen, 2));
  FillPolygon(c, {18, 26, 27, 20, 25, 27}, Shade(kGreen, 5));
  FillPolygon(c, {18, 24, 10, 19, 12, 26}, Shade(kGreen, 4));
  // How far the jaws gape, as a factor for the rows of the mouth wedge and its teeth. The strike's
  // 0.9 opens the wedge 5.4 rows above and below hy, against 0.9 rows at rest.
  const double open = f >= 2 ? (f == 3 ? 0.9 : 0.5) : (f == 1 ? 0.3 : 0.15);
  const double hx = 13 - (f == 3 ? 3 : 0), hy = 11;
  ShadedEllipse(c, hx, hy, 8, 6.5, r, 2, 6);
  FillPolygon(c, {hx - 9, hy - 6 * open, hx + 1, hy, hx - 9, hy + 6 * open}, kKey);
  // Both rows of teeth follow half the gape, so they part as the mouth opens.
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
  // The fist is lifted to row 5 in the wind-up and comes down to row 16 at the left edge in the
  // strike. It is drawn last so that it passes in front of the body.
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
  // The neck's lower end is fixed to the body while its upper end bobs with head, horn and eye, so
  // it stretches by a pixel in the walk.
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
  // Lights alternate between gold and red, and the frame's parity swaps the two, so they blink in
  // turn.
  for (int k = 0; k < 5; ++k) c.Set(6 + k * 5, cy + 2, Shade(k % 2 == f % 2 ? kGold : kRed, 7));
  // The beam widens from 8 columns under the hull to 16 at row 31 and takes a higher palette index
  // in the strike than in the wind-up. It is addressed from the ramp's base directly, and the cast
  // turns the int sum back into a palette byte.
  if (f >= 2) FillPolygon(c, {12, double(cy + 6), 20, double(cy + 6), 24, 31, 8, 31}, uint8_t(kGlow.base + (f == 3 ? 4 : 2)));
  Finish(c);
}

// The dark lord: a horned, caped figure filling the cell, with a staff that flares in its attack.

}  // namespace gen::spr
