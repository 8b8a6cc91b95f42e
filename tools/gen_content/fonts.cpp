// Bitmap-font sheets: 16 x 16 cells, one per byte value, hiragana for the katakana codes in the
// rows the printer maps them to. Glyphs are rasterised monochrome from Debian's Japanese fonts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <iconv.h>

#include <cstring>
#include <memory>

#include "gen.h"

namespace gen {
namespace {

// Full-width forms of the half-width katakana 0xA1..0xDF, and the hiragana shown for 0xA6..0xDD.
const char* const kKatakana =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
const char* const kHiragana =
    "をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";

// Splits UTF-8 text into code points.
std::vector<uint32_t> Decode(const char* s) {
  std::vector<uint32_t> out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
    uint32_t c = *p;
    int n = 0;
    if (c >= 0xF0) c &= 0x07, n = 3;
    else if (c >= 0xE0) c &= 0x0F, n = 2;
    else if (c >= 0xC0) c &= 0x1F, n = 1;
    ++p;
    for (; n > 0 && *p; --n, ++p) c = c << 6 | (*p & 0x3F);
    out.push_back(c);
  }
  return out;
}

std::string Encode(uint32_t c) {
  std::string s;
  if (c < 0x80) s += char(c);
  else if (c < 0x800) s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
  else s += char(0xE0 | c >> 12), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
  return s;
}

// JIS X 0208 code (row << 8 | cell, 0x2121..) of a character, 0 when it has none.
uint32_t JisCode(uint32_t cp) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == iconv_t(-1)) return 0;
  std::string in = Encode(cp);
  char out[8] = {};
  char* ip = in.data();
  char* op = out;
  size_t il = in.size(), ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1) || op - out != 2) return 0;
  const unsigned char a = out[0], b = out[1];
  if (a < 0xA1 || b < 0xA1) return 0;
  return uint32_t(a & 0x7F) << 8 | (b & 0x7F);
}

// The character drawn in cell `code` of a sheet (0: none).
uint32_t CellChar(int code, bool fullWidthAscii) {
  static const std::vector<uint32_t> kata = Decode(kKatakana), hira = Decode(kHiragana);
  const int row = code / 16, col = code % 16;
  if (code >= 0x21 && code <= 0x7E) return fullWidthAscii ? 0xFF01 + (code - 0x21) : uint32_t(code);
  if (code >= 0xA1 && code <= 0xDF) return kata[code - 0xA1];
  if (row == 0 && col >= 6) return hira[code + 0xA0 - 0xA6];        // 0xA6..0xAF
  if (row == 1) return hira[code + 0xA0 - 0xA6];                    // 0xB0..0xBF
  if (row == 8) return hira[code - 0x80 + 0xC0 - 0xA6];             // 0xC0..0xCF
  if (row == 9 && col <= 13) return hira[code - 0x80 + 0xC0 - 0xA6];  // 0xD0..0xDD
  return 0;
}

struct Face {
  FT_Face face = nullptr;
  bool jis = false;  // a bitmap font indexed by JIS X 0208 codes
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

const char* FindFile(const std::vector<const char*>& candidates) {
  for (const char* p : candidates)
    if (std::FILE* f = std::fopen(p, "rb")) {
      std::fclose(f);
      return p;
    }
  return nullptr;
}

// Draws one glyph into the cell (false when the font has none).
bool DrawGlyph(Face& f, uint32_t cp, Image& sheet, int cx, int cy, int cw, int ch, int baseline, int bold) {
  uint32_t code = cp;
  if (f.jis) {
    code = JisCode(cp);
    if (!code) return false;
  }
  const FT_UInt index = FT_Get_Char_Index(f.face, code);
  if (!index) return false;
  if (FT_Load_Glyph(f.face, index, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
  const FT_GlyphSlot g = f.face->glyph;
  if (g->format == FT_GLYPH_FORMAT_OUTLINE && bold) FT_Outline_Embolden(&g->outline, bold);
  if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO)) return false;
  const FT_Bitmap& bm = g->bitmap;
  const int adv = int(g->advance.x >> 6);
  int ox = cx + (cw - adv) / 2 + g->bitmap_left;
  if (cp == 0x309B || cp == 0x309C) ox = cx;  // voicing marks hug the previous cell
  const int oy = cy + baseline - g->bitmap_top;
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      const unsigned char* row = bm.buffer + y * bm.pitch;
      const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] > 127;
      const int px = ox + int(x), py = oy + int(y);
      if (on && px >= cx && py >= cy && px < cx + cw && py < cy + ch) sheet.Set(px, py, pal::kWhite);
    }
  return true;
}

struct SheetDef {
  const char* file;
  int cellW, cellH;
  std::vector<const char*> fonts;
  int pixelSize;     // 0: the font's own bitmap strike
  int baseline;      // from the cell top
  bool asciiOnly;    // the debug sheet
  bool fullWidthAscii;
  int bold;                          // outline emboldening in 1/64 px
  const char* fallback = nullptr;    // half-width font for characters the main one lacks
};

bool OpenFace(FT_Library lib, const char* path, int pixelSize, Face* f, std::string* err) {
  if (!path || FT_New_Face(lib, path, 0, &f->face)) {
    *err = std::string("cannot open font ") + (path ? path : "(none)") + " (install the Japanese font packages)";
    return false;
  }
  f->jis = std::strstr(path, "shnmk") != nullptr;
  // The JIS bitmap font has one charmap of raw JIS codes; select it explicitly.
  if (f->jis && f->face->num_charmaps > 0) FT_Set_Charmap(f->face, f->face->charmaps[0]);
  if (pixelSize) FT_Set_Pixel_Sizes(f->face, 0, pixelSize);
  else if (f->face->num_fixed_sizes > 0) FT_Select_Size(f->face, 0);
  return true;
}

bool MakeSheet(FT_Library lib, const SheetDef& s, const std::string& bmpDir, std::string* err) {
  Face f, half;
  if (!OpenFace(lib, FindFile(s.fonts), s.pixelSize, &f, err)) return false;
  if (s.fallback && !OpenFace(lib, s.fallback, 0, &half, err)) return false;
  Image sheet(16 * s.cellW, 16 * s.cellH);
  for (int code = 0; code < 256; ++code) {
    if (s.asciiOnly && (code < 0x21 || code > 0x7E)) continue;
    const uint32_t cp = CellChar(code, s.fullWidthAscii);
    if (!cp) continue;
    const int cx = (code % 16) * s.cellW, cy = (code / 16) * s.cellH;
    if (!DrawGlyph(f, cp, sheet, cx, cy, s.cellW, s.cellH, s.baseline, s.bold) && s.fallback && code < 0x80)
      DrawGlyph(half, uint32_t(code), sheet, cx, cy, s.cellW, s.cellH, s.baseline, 0);
  }
  if (!SaveBmp(bmpDir + "/" + s.file, sheet)) {
    *err = std::string("cannot write ") + s.file;
    return false;
  }
  return true;
}

}  // namespace

bool WriteFontSheets(const std::string& bmpDir, std::string* err) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) {
    *err = "FreeType did not start";
    return false;
  }
  const char* shnmHalf = "/usr/share/fonts/X11/misc/shnm8x16a.pcf.gz";
  const char* shnmFull = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
  const char* misaki = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
  const char* ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  const SheetDef sheets[] = {
      {"Debug.bmp", 8, 16, {shnmHalf}, 0, 13, true, false, 0},
      {"Font10.bmp", 10, 10, {misaki}, 8, 8, false, true, 0},
      {"Font16.bmp", 16, 16, {shnmFull}, 0, 14, false, true, 0, shnmHalf},
      {"Font32.bmp", 32, 32, {ipa}, 28, 27, false, true, 80},
  };
  bool ok = true;
  for (const SheetDef& s : sheets) ok = ok && MakeSheet(lib, s, bmpDir, err);
  FT_Done_FreeType(lib);
  return ok;
}

}  // namespace gen
