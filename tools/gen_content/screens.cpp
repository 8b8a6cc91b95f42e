// Window.bmp (the box background), FontSP.bmp (logo, menu rows, captions, digit strips, the editor's
// flag panel) and Title.bmp (the title backdrop).
#include <algorithm>
#include <cmath>

#include "gen.h"
#include "sprites.h"

namespace gen {
namespace {

using namespace pal;

// Ordered-dither blend along a ramp: t in 0..1 from shade k0 to shade k1.
uint8_t Blend(Ramp r, int k0, int k1, double t, int x, int y) {
  return Dither(r, k0 + (k1 - k0) * std::clamp(t, 0.0, 1.0), x, y);
}

void FlagPanel(Image& im, int x0, int y0) {
  // Opaque: no key colour anywhere. Flag boxes at (16 + 16n, 16), group boxes at (16 + 16k, 32).
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 528; ++x) im.Set(x0 + x, y0 + y, Blend(kNavy, 2, 1, y / 47.0, x, y));
  Rect(im, x0, y0, 528, 48, Shade(kSteel, 5));
  for (int n = 0; n < 32; ++n) {
    const int bx = x0 + 16 + 16 * n, by = y0 + 16;
    ShadedBox(im, bx, by, 16, 16, kSlate, 2);
    Rect(im, bx, by, 16, 16, Shade(kSlate, 5));
    if ((n + 1) % 4 == 0 || n == 0) {
      const std::string num = std::to_string(n + 1);
      Text(im, PixFont::k3x5, num, bx + 8 - TextWidth(PixFont::k3x5, num) / 2, y0 + 7, Shade(kGold, 6));
    }
  }
  Text(im, PixFont::k3x5, "F", x0 + 6, y0 + 21, kWhite);
  Text(im, PixFont::k3x5, "G", x0 + 6, y0 + 37, kWhite);
  for (int k = 0; k < 20; ++k) {
    const int bx = x0 + 16 + 16 * k, by = y0 + 32;
    ShadedBox(im, bx, by, 16, 16, kTeal, 1);
    Rect(im, bx, by, 16, 16, Shade(kTeal, 4));
  }
  Text(im, PixFont::k3x5, "GROUP", x0 + 16 + 16 * 20 + 6, y0 + 37, Shade(kSteel, 6));
}

void FlagMark(Image& im, int x, int y, bool initial) {
  Image c(16, 16);
  if (initial) {
    ShadedEllipse(c, 8, 8, 5, 5, kGold, 3, 7);
    c.Set(6, 6, kWhite);
  } else {
    c.Fill(4, 2, 2, 12, Shade(kSteel, 6));
    FillPolygon(c, {6, 2, 13, 5, 6, 8}, Shade(kRed, 6));
  }
  Outline(c, 0, 0, 16, 16);
  im.Blit(c, 0, 0, 16, 16, x, y, false);
}

void DigitStrip(Image& im, int x, int y, Ramp r, int k0, int k1) {
  for (int d = 0; d < 10; ++d) CaptionIn(im, std::string(1, char('0' + d)), x + 32 * d, y, 32, 32, 4, r, k0, k1);
}

// The title backdrop: a dusk sky with stars, far mountains, a castle on a hill and a dark field below
// where the menu sits. No key colour: it is drawn opaque.
void TitleArt(Image& im) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double t = y / 300.0;
      uint8_t c = t < 0.55 ? Blend(kNight, 1, 5, t / 0.55, x, y) : Blend(kViolet, 3, 6, (t - 0.55) / 0.45, x, y);
      if (y >= 300) c = Blend(kPink, 5, 7, (y - 300) / 40.0, x, y);
      im.Set(x, y, c);
    }
  for (int n = 0; n < 140; ++n) {
    const int x = Rand(5, n, 0, 640), y = Rand(5, n, 1, 230);
    im.Set(x, y, n % 7 ? Shade(kSteel, 6) : kWhite);
    if (n % 11 == 0) im.Set(x - 1, y, Shade(kSteel, 4)), im.Set(x + 1, y, Shade(kSteel, 4)), im.Set(x, y - 1, Shade(kSteel, 4)), im.Set(x, y + 1, Shade(kSteel, 4));
  }
  ShadedEllipse(im, 520, 110, 34, 34, kSand, 5, 7);  // moon
  FillEllipse(im, 508, 100, 6, 5, Shade(kSand, 5)), FillEllipse(im, 532, 122, 4, 4, Shade(kSand, 5));
  // Mountain ranges, far to near, each shaded from its ridge down so the ranges separate.
  for (int layer = 0; layer < 3; ++layer) {
    const Ramp r = layer == 0 ? kViolet : (layer == 1 ? kPurple : kNavy);
    const int baseY = 250 + layer * 34;
    for (int x = 0; x < 640; ++x) {
      const double h = 70 - layer * 14 + 46 * VNoise(40 + layer, x, 0, 90 - layer * 20) + 16 * VNoise(50 + layer, x, 0, 19);
      const int top = int(baseY - h);
      for (int y = top; y < 480; ++y) {
        const double t = std::clamp((y - top) / 90.0, 0.0, 1.0);
        im.Set(x, y, y < top + 2 ? Shade(r, 4 - layer) : Blend(r, 3 - layer, 1 - (layer == 2), t, x, y));
      }
    }
  }
  // Hill with the castle.
  FillEllipse(im, 470, 420, 200, 90, Shade(kNight, 2));
  const int cx = 470, cy = 336;
  auto tower = [&](int x, int w, int h) {
    im.Fill(x, cy - h, w, h + 10, Shade(kNight, 3));
    for (int k = 0; k < w; k += 4) im.Fill(x + k, cy - h - 4, 2, 4, Shade(kNight, 3));
    FillPolygon(im, {double(x - 2), double(cy - h - 4), double(x + w + 2), double(cy - h - 4), double(x + w / 2), double(cy - h - 22)}, Shade(kMaroon, 3));
    for (int wy = cy - h + 8; wy < cy - 4; wy += 14) im.Fill(x + w / 2 - 1, wy, 2, 5, Shade(kGold, 6));
  };
  im.Fill(cx - 60, cy - 30, 120, 40, Shade(kNight, 3));
  for (int k = 0; k < 120; k += 6) im.Fill(cx - 60 + k, cy - 34, 3, 4, Shade(kNight, 3));
  tower(cx - 72, 18, 60), tower(cx + 54, 18, 60), tower(cx - 12, 24, 95);
  im.Fill(cx - 8, cy - 14, 16, 24, Shade(kNight, 1));
  // Dark meadow below for the menu, with grass tufts and fireflies.
  for (int y = 360; y < 480; ++y)
    for (int x = 0; x < 640; ++x) im.Set(x, y, Blend(kGreen, 1, 0, (y - 360) / 70.0, x, y));
  for (int x = 0; x < 640; x += 3) {
    const int h = 3 + Rand(9, x, 0, 6);
    Line(im, x, 362, x + Rand(9, x, 1, 3) - 1, 362 - h, Shade(kGreen, 2));
  }
  for (int n = 0; n < 24; ++n) {
    const int x = Rand(13, n, 0, 640), y = 370 + Rand(13, n, 1, 100);
    if (x > 190 && x < 420) continue;
    im.Set(x, y, Shade(kToxic, 7)), im.Set(x + 1, y, Shade(kToxic, 5));
  }
  // The hero (chara graphic 1) at three times its size, lower left, facing the castle.
  Image hero(32, 32);
  DrawCharaFrame(hero, 1, 0, false);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t c = hero.Get(31 - x, y);
      if (c != kKey) im.Fill(60 + 3 * x, 272 + 3 * y, 3, 3, c);
    }
}

}  // namespace

bool WriteWindow(const std::string& bmpDir) {
  Image im(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) im.Set(x, y, Blend(kNavy, 2, 1, y / 479.0, x, y));
  return SaveBmp(bmpDir + "/Window.bmp", im);
}

bool WriteTitle(const std::string& bmpDir) {
  Image im(640, 480);
  TitleArt(im);
  return SaveBmp(bmpDir + "/Title.bmp", im);
}

bool WriteFontSP(const std::string& bmpDir) {
  Image im(640, 400);
  // Logo strip: the game's name in big gold letters over a dark red extrusion.
  const std::string name = "OSTRELLE";
  const int scale = 8, lx = (640 - TextWidth(PixFont::k5x7, name, scale)) / 2;
  for (int d = 4; d >= 1; --d) Caption(im, name, lx + d / 2, 2 + d, scale, kMaroon, 1, 2);
  Caption(im, name, lx, 2, scale, kGold, 2, 7);
  const char* rows[3] = {"NORMAL", "HELL", "USER"};
  const Ramp rowRamps[3] = {kSky, kRed, kGreen};
  for (int n = 0; n < 3; ++n) CaptionIn(im, rows[n], 0, 128 + 32 * n, 160, 32, 3, rowRamps[n], 2, 7);
  CaptionIn(im, "REPLAY", 0, 224, 160, 32, 3, kViolet, 2, 7);
  CaptionIn(im, "QUIT", 0, 256, 160, 32, 3, kStone, 2, 7);
  // 112 wide: the user card puts "NO." over the last 16 pixels of this cell.
  CaptionIn(im, "STAGE", 192, 128, 112, 32, 4, kSky, 2, 7, -2);
  CaptionIn(im, "NO.", 320, 128, 64, 32, 3, kSky, 2, 7);
  CaptionIn(im, "GO!", 192, 160, 64, 32, 3, kGold, 2, 7);
  CaptionIn(im, "CLEAR", 192, 192, 128, 32, 4, kGold, 2, 7);
  CaptionIn(im, "CLEAR", 320, 192, 128, 32, 4, kOrange, 1, 6);
  CaptionIn(im, "RATE", 192, 224, 96, 32, 3, kGreen, 2, 7);
  CaptionIn(im, "GAME OVER", 192, 256, 144, 32, 3, kRed, 1, 6, -2);
  DigitStrip(im, 192, 288, kGold, 2, 7);
  DigitStrip(im, 192, 320, kGlow, 1, 7);
  FlagPanel(im, 0, 352);
  FlagMark(im, 528, 352, false);
  FlagMark(im, 528, 368, true);
  return SaveBmp(bmpDir + "/FontSP.bmp", im);
}

}  // namespace gen
