// The one colour table of every picture: neutral greys, 8-shade hue ramps with warm highlights and
// cool shadows, six cycling groups at 192..239 and the fixed colours the program draws with.
#include <algorithm>
#include <cmath>

#include "gen.h"

namespace gen::pal {

const Ramp kNight{16}, kSteel{24}, kGold{32}, kOrange{40}, kRed{48}, kPink{56}, kCoral{64, true},
    kGreen{72}, kLeaf{80}, kTeal{88}, kSky{96}, kCobalt{104}, kNavy{112}, kViolet{120}, kPurple{128},
    kSkin{136}, kBrown{144}, kWood{152}, kStone{160}, kSlate{168}, kSand{176}, kIce{184}, kWater{192},
    kLava{200}, kSpark{208}, kMagic{216}, kToxic{224}, kGlow{232}, kMaroon{240};

// Cycling groups (192..239) hold their shades in the order 1,2,4,6,7,5,3,0 (see PutCycle);
// Shade still counts from dark to light there.
uint8_t Shade(Ramp r, int k) {
  static const int kCycleEntry[8] = {7, 0, 1, 6, 2, 5, 3, 4};
  k = std::clamp(k, 0, 7);
  if (r.base >= 192 && r.base < 240) return uint8_t(r.base + kCycleEntry[k]);
  return uint8_t(r.reversed ? r.base + 7 - k : r.base + k);
}

uint8_t Grey(int k) { return uint8_t(1 + std::clamp(k, 0, 14)); }
uint8_t SkyLight(int k) { return uint8_t(248 + std::clamp(k, 0, 6)); }

namespace {

struct Hsl {
  double h, s, l0, l1;  // hue in degrees, saturation, lightness of the darkest and lightest shade
};

double HueToward(double h, double target, double amount) {
  double d = std::fmod(target - h + 540.0, 360.0) - 180.0;
  return std::fmod(h + d * amount + 360.0, 360.0);
}

plat::bmp::Rgb FromHsl(double h, double s, double l) {
  const double c = (1 - std::fabs(2 * l - 1)) * s;
  const double hp = h / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (hp < 1) r = c, g = x;
  else if (hp < 2) r = x, g = c;
  else if (hp < 3) g = c, b = x;
  else if (hp < 4) g = x, b = c;
  else if (hp < 5) r = x, b = c;
  else r = c, b = x;
  const double m = l - c / 2;
  auto to8 = [](double v) { return uint8_t(std::clamp(int(std::lround(v * 255)), 0, 255)); };
  return {to8(r + m), to8(g + m), to8(b + m)};
}

// Shade k of 8 (0 darkest): lightness from l0 to l1, hue leaning to blue-violet in the shadows and to
// yellow in the highlights, saturation a little lower at both ends.
plat::bmp::Rgb RampColor(const Hsl& p, int k, int n = 8) {
  const double t = double(k) / (n - 1);
  double h = p.h;
  if (t < 0.5) h = HueToward(h, 250, (0.5 - t) * 0.35);
  else h = HueToward(h, 55, (t - 0.5) * 0.3);
  const double s = p.s * (1.0 - 0.25 * std::fabs(t - 0.45));
  return FromHsl(h, std::clamp(s, 0.0, 1.0), p.l0 + (p.l1 - p.l0) * t);
}

void PutRamp(std::vector<plat::bmp::Rgb>& c, Ramp r, const Hsl& p) {
  for (int k = 0; k < 8; ++k) c[Shade(r, k)] = RampColor(p, k);
}

// A cycling group: shades up then down (2,3,5,7,6,4,2,1 of the ramp) so that a rotation is a smooth flow.
void PutCycle(std::vector<plat::bmp::Rgb>& c, Ramp r, const Hsl& p) {
  static const int order[8] = {1, 2, 4, 6, 7, 5, 3, 0};
  for (int i = 0; i < 8; ++i) c[r.base + i] = RampColor(p, order[i]);
}

uint32_t To565(const plat::bmp::Rgb& c) { return (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3); }
uint32_t To555(const plat::bmp::Rgb& c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); }

std::vector<plat::bmp::Rgb> Build() {
  std::vector<plat::bmp::Rgb> c(256);
  c[kKey] = {255, 0, 255};
  // Greys 1..15 with a faint violet cast in the darks.
  for (int k = 0; k < 15; ++k) {
    const double t = k / 14.0;
    const int v = int(std::lround(16 + t * 232));
    c[Grey(k)] = {uint8_t(v + (k < 7 ? 2 : 0)), uint8_t(v - (k < 7 ? 2 : 0)), uint8_t(std::min(255, v + (k < 7 ? 8 : 2)))};
  }
  PutRamp(c, kNight, {235, 0.45, 0.035, 0.36});
  PutRamp(c, kSteel, {220, 0.18, 0.22, 0.90});
  PutRamp(c, kGold, {45, 0.95, 0.20, 0.72});
  PutRamp(c, kOrange, {28, 0.90, 0.18, 0.70});
  PutRamp(c, kRed, {2, 0.80, 0.15, 0.66});
  PutRamp(c, kPink, {330, 0.70, 0.20, 0.82});
  PutRamp(c, kCoral, {12, 0.95, 0.22, 0.66});
  PutRamp(c, kGreen, {112, 0.65, 0.13, 0.68});
  PutRamp(c, kLeaf, {85, 0.55, 0.12, 0.62});
  PutRamp(c, kTeal, {172, 0.60, 0.12, 0.62});
  PutRamp(c, kSky, {200, 0.75, 0.20, 0.80});
  PutRamp(c, kCobalt, {222, 0.70, 0.15, 0.70});
  PutRamp(c, kNavy, {228, 0.45, 0.10, 0.50});
  PutRamp(c, kViolet, {262, 0.55, 0.14, 0.74});
  PutRamp(c, kPurple, {292, 0.55, 0.13, 0.70});
  PutRamp(c, kSkin, {24, 0.65, 0.28, 0.86});
  PutRamp(c, kBrown, {22, 0.45, 0.10, 0.55});
  PutRamp(c, kWood, {32, 0.50, 0.16, 0.68});
  PutRamp(c, kStone, {35, 0.12, 0.14, 0.80});
  PutRamp(c, kSlate, {215, 0.14, 0.12, 0.74});
  PutRamp(c, kSand, {42, 0.50, 0.30, 0.86});
  PutRamp(c, kIce, {192, 0.60, 0.40, 0.93});
  PutCycle(c, kWater, {205, 0.75, 0.22, 0.78});
  PutCycle(c, kLava, {14, 1.00, 0.25, 0.72});
  PutCycle(c, kSpark, {48, 1.00, 0.35, 0.90});
  PutCycle(c, kMagic, {280, 0.80, 0.25, 0.82});
  PutCycle(c, kToxic, {100, 0.85, 0.20, 0.70});
  PutCycle(c, kGlow, {185, 0.85, 0.35, 0.92});
  PutRamp(c, kMaroon, {350, 0.55, 0.07, 0.38});
  for (int k = 0; k < 7; ++k) c[SkyLight(k)] = RampColor({205, 0.65, 0.55, 0.92}, k, 7);
  c[kWhite] = {255, 255, 255};

  // The fixed colours the program draws with.
  c[kDark] = {6, 6, 14};
  c[kFrame] = {214, 224, 244};
  c[kCursor] = {255, 236, 96};
  c[kHover] = {255, 110, 70};

  // No entry may share the key's 16-bit value (565 or 555), and entries stay distinct at 16 bits so
  // that palette-index maps find the intended entry.
  for (int i = 1; i < 256; ++i) {
    for (int guard = 0; guard < 64; ++guard) {
      bool clash = To565(c[i]) == To565(c[0]) || To555(c[i]) == To555(c[0]);
      for (int j = 0; j < i && !clash; ++j) clash = To565(c[i]) == To565(c[j]);
      if (!clash) break;
      c[i].g = uint8_t(c[i].g < 128 ? c[i].g + 4 : c[i].g - 4);
      if (guard % 2) c[i].b = uint8_t(c[i].b < 128 ? c[i].b + 8 : c[i].b - 8);
    }
  }
  return c;
}

}  // namespace

const std::vector<plat::bmp::Rgb>& Colors() {
  static const std::vector<plat::bmp::Rgb> table = Build();
  return table;
}

int Luma(uint8_t index) {
  const auto& c = Colors()[index];
  return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

}  // namespace gen::pal

namespace gen {

// 16 x 24: the top-left pixel is the transparent entry 0; rows 8..23 hold entry i at (i % 16, 8 + i / 16),
// so the pixel block and the colour table agree.
bool WritePalette(const std::string& bmpDir) {
  Image im(16, 24, pal::kKey);
  for (int i = 0; i < 256; ++i) im.Set(i % 16, 8 + i / 16, uint8_t(i));
  return SaveBmp(bmpDir + "/Palette.bmp", im);
}

}  // namespace gen
