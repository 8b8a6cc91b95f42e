// Character1..4.bmp: 52 chara graphics (13 per sheet), art facing left.
// Per graphic row: columns 0-3 frames (stand, walk, attack, attack), 4-7 the invulnerable look,
// 8-11 the hero's flying frames (graphic 1) or the solid look, 12-15 those with the invulnerable look,
// and at x 512 the editor's 16 x 16 chips (column 528 mirrors 512; lower row the solid look).
#include <cmath>

#include "gen.h"
#include "sprites.h"

namespace gen {
namespace {

using namespace pal;

// The invulnerable look: brighter colours inside a shining gold rim with sparkles.
void Invulnerable(Image& c) {
  Image out = c;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t v = c.Get(x, y);
      if (v != kOutline) continue;
      const bool rim = c.Get(x - 1, y) == kKey || c.Get(x + 1, y) == kKey || c.Get(x, y - 1) == kKey ||
                       c.Get(x, y + 1) == kKey;
      if (rim) out.Set(x, y, (x + y) % 3 ? Shade(kGold, 7) : kWhite);
    }
  Outline(out, 0, 0, 32, 32, Shade(kOrange, 3));
  for (int n = 0; n < 4; ++n) {
    const int x = 3 + Rand(91, n, 0, 26), y = 3 + Rand(91, n, 1, 26);
    if (out.Get(x, y) != kKey) continue;
    out.Set(x, y, kWhite), out.Set(x - 1, y, Shade(kGold, 7)), out.Set(x + 1, y, Shade(kGold, 7));
    out.Set(x, y - 1, Shade(kGold, 7)), out.Set(x, y + 1, Shade(kGold, 7));
  }
  c = out;
}

void Solid(Image& c) {
  Recolor(c, 0, 0, 32, 32, kSlate, 1, 6);
  // A riveted plate on top: the surface others stand on.
  ShadedBox(c, 1, 0, 30, 5, kSteel, 4);
  c.Fill(1, 5, 30, 1, kOutline);
  c.Set(3, 2, Shade(kSteel, 7)), c.Set(28, 2, Shade(kSteel, 7));
}

}  // namespace

bool WriteCharas(const std::string& bmpDir) {
  for (int sheetNo = 0; sheetNo < 4; ++sheetNo) {
    Image sheet(544, 416);
    for (int row = 0; row < 13; ++row) {
      const int g = sheetNo * 13 + row;
      const int y = row * 32;
      if (g == 0) {
        DrawEraserMark(sheet, 0, 0);
        continue;
      }
      for (int f = 0; f < 4; ++f) {
        Image c(32, 32);
        DrawCharaFrame(c, g, f, false);
        sheet.Blit(c, 0, 0, 32, 32, f * 32, y, false);
        Image inv = c;
        Invulnerable(inv);
        sheet.Blit(inv, 0, 0, 32, 32, (f + 4) * 32, y, false);
        Image alt(32, 32);
        if (g == 1) DrawCharaFrame(alt, g, f, true);
        else alt = c, Solid(alt);
        sheet.Blit(alt, 0, 0, 32, 32, (f + 8) * 32, y, false);
        Image altInv = alt;
        Invulnerable(altInv);
        sheet.Blit(altInv, 0, 0, 32, 32, (f + 12) * 32, y, false);
      }
      // Editor chips: frame 0 of the normal and of the second group, each with its mirror at 528.
      for (int solid = 0; solid < 2; ++solid) {
        Image chip(16, 16);
        Shrink(sheet, solid * 256, y, 32, 32, chip, 0, 0);
        const int cy = (2 * row + solid) * 16;
        sheet.Blit(chip, 0, 0, 16, 16, 512, cy, false);
        sheet.Blit(chip, 0, 0, 16, 16, 528, cy, false, true);
      }
    }
    if (!SaveBmp(bmpDir + "/Character" + std::to_string(sheetNo + 1) + ".bmp", sheet)) return false;
  }
  return true;
}

}  // namespace gen
