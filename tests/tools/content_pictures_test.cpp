// The generated pictures: sizes, depth, one shared colour table, the key rules and every cell the
// program draws from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content_support.h"
#include "platform/image/bmp_read.h"

using namespace content_test;

namespace {

// Keeps the raw file next to the decoded bitmap, because some header fields can only be checked in
// the bytes. At does no range check, so test a box with Inside before reading it.
struct Picture {
  plat::image::Bitmap bmp;
  std::vector<uint8_t> raw;
  bool ok = false;
  uint8_t At(int x, int y) const { return bmp.indices[size_t(y) * bmp.width + x]; }
};

// Each file is read and decoded once per run. A failed load is cached as well, with ok still
// false, so callers have to check ok before using the pixels. The references stay valid while
// other pictures are loaded, because a std::map does not move its elements; the tests rely on this
// when they hold the palette and a second picture together.
const Picture& Load(const std::string& name) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Picture& p = cache[name];
  if (ReadAll(GamePath("bmp/" + name), &p.raw))
    p.ok = plat::image::DecodeBmp(p.raw.data(), p.raw.size(), &p.bmp) && p.bmp.bitCount == 8;
  return p;
}

// Top left corner and size in pixels; the right and bottom edges are exclusive.
struct Box {
  int x, y, w, h;
};

// Empty boxes are refused too, so a wrong size in a table cannot pass as an area with nothing to
// check. A box may end exactly at the picture's edge.
bool Inside(const Picture& p, Box b) {
  return b.x >= 0 && b.y >= 0 && b.w > 0 && b.h > 0 && b.x + b.w <= p.bmp.width && b.y + b.h <= p.bmp.height;
}

// Index 0 is the transparent colour; any other index counts as drawn, whatever its colour.
int OpaqueCount(const Picture& p, Box b) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) n += p.At(x, y) != 0;
  return n;
}

// A rectangle the program draws from: inside the picture and not blank.
void ExpectDrawn(const Picture& p, Box b, const std::string& what) {
  ASSERT_TRUE(Inside(p, b)) << what << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h;
  EXPECT_GT(OpaqueCount(p, b), 0) << what << " is blank";
}

// The ASSERT leaves just this helper, so the calling test carries on with its next box. The same
// holds for ExpectDrawn.
void ExpectBlank(const Picture& p, Box b, const std::string& what) {
  ASSERT_TRUE(Inside(p, b)) << what;
  EXPECT_EQ(OpaqueCount(p, b), 0) << what << " must be transparent";
}

// Reads b from right to left: in 16-pixel boxes column 0 of a is compared with column 15 of b. The
// loops run over a's size, so both boxes must have the same width and height.
bool Mirrored(const Picture& p, Box a, Box b) {
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (p.At(a.x + x, a.y + y) != p.At(b.x + b.w - 1 - x, b.y + y)) return false;
  return true;
}

// File names on disk are UTF-8; this file's narrow literals are CP932, so these are u8 literals.
const char8_t* const kBackgrounds[] = {
    u8"背景＿草原.bmp", u8"背景＿森.bmp", u8"背景＿水中.bmp", u8"背景＿廃墟.bmp", u8"背景＿宇宙.bmp", u8"背景＿洞窟.bmp",
    u8"背景＿城.bmp",   u8"背景＿闇.bmp", u8"背景＿光.bmp",   u8"背景＿パズル.bmp", u8"Back_Grass.bmp", u8"Back_Forest.bmp",
    u8"Back_Underwater.bmp", u8"Back_Ruin.bmp", u8"Back_Space.bmp", u8"Back_Cave.bmp", u8"Back_Castle.bmp",
    u8"Back_Dark.bmp", u8"Back_Light.bmp", u8"Back_Puzzle.bmp"};

}  // namespace

TEST(ContentPictures, EveryFileIsEightBitWithThePaletteTableAndItsSize) {
  struct Row {
    std::string file;
    int minW, minH;
    // Fixed sizes are for sheets that must match to the pixel; for the others the numbers are a
    // lower bound and a larger picture is fine.
    bool exact;
  };
  std::vector<Row> rows = {
      {"Palette.bmp", 16, 24, false},   {"Debug.bmp", 128, 256, true},     {"Font32.bmp", 512, 512, true},
      {"Font16.bmp", 256, 256, true},   {"Font10.bmp", 160, 160, true},    {"Block.bmp", 320, 416, false},
      {"Character1.bmp", 544, 416, false}, {"Character2.bmp", 544, 416, false}, {"Character3.bmp", 544, 416, false},
      {"Character4.bmp", 544, 416, false}, {"Shot.bmp", 96, 480, false},   {"Item.bmp", 384, 416, false},
      {"Accessory.bmp", 416, 256, false}, {"Window.bmp", 640, 480, false}, {"Title.bmp", 640, 480, true},
      {"FontSP.bmp", 640, 400, false}};
  // Backgrounds may have any size, so 1 by 1 merely asks for a picture that is not empty.
  for (const char8_t* b : kBackgrounds) rows.push_back({Utf8(b), 1, 1, false});
  const Picture& pal = Load("Palette.bmp");
  ASSERT_TRUE(pal.ok);
  ASSERT_EQ(pal.bmp.colors.size(), 256u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const Picture& p = Load(r.file);
    ASSERT_TRUE(p.ok) << "missing, unreadable or not 8-bit";
    // Offset 30 of a BMP file holds the compression type, where 0 means plain pixels; offset 2
    // holds the size of the whole file.
    EXPECT_EQ(U32(p.raw, 30), 0u) << "compressed";
    EXPECT_EQ(U32(p.raw, 2), p.raw.size()) << "file size field";
    EXPECT_FALSE(p.bmp.topDown);
    if (r.exact) {
      EXPECT_EQ(p.bmp.width, r.minW);
      EXPECT_EQ(p.bmp.height, r.minH);
    } else {
      EXPECT_GE(p.bmp.width, r.minW);
      EXPECT_GE(p.bmp.height, r.minH);
    }
    // Whole-cell mirroring needs whole 32-px cells on the chara sheets.
    if (r.file.rfind("Character", 0) == 0) {
      EXPECT_EQ(p.bmp.width % 32, 0);
    }
    ASSERT_EQ(p.bmp.colors.size(), 256u);
    // An index must mean the same colour in each picture, so the tables are compared entry by
    // entry with the one in Palette.bmp.
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(p.bmp.colors[i].r, pal.bmp.colors[i].r) << "entry " << i;
      EXPECT_EQ(p.bmp.colors[i].g, pal.bmp.colors[i].g) << "entry " << i;
      EXPECT_EQ(p.bmp.colors[i].b, pal.bmp.colors[i].b) << "entry " << i;
    }
  }
}

TEST(ContentPictures, PaletteBlockMatchesTableAndKeyColourIsUnique) {
  const Picture& p = Load("Palette.bmp");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.At(0, 0), 0) << "the transparent colour is entry 0";
  // The colour block is 16 by 16 pixels and starts at row 8, one pixel per entry: entry 200 lies
  // at (200 % 16, 8 + 200 / 16) = (8, 20).
  for (int i = 0; i < 256; ++i) EXPECT_EQ(p.At(i % 16, 8 + i / 16), i) << "block entry " << i;
  const auto& c = p.bmp.colors;
  // These drop the low bits as a 16-bit or 15-bit screen does. Two colours that differ at 24 bits
  // can become one: (7, 3, 7) turns into 0 in both formats, just like black.
  auto to565 = [&](int i) { return (c[i].r >> 3) << 11 | (c[i].g >> 2) << 5 | (c[i].b >> 3); };
  auto to555 = [&](int i) { return (c[i].r >> 3) << 10 | (c[i].g >> 3) << 5 | (c[i].b >> 3); };
  for (int i = 1; i < 256; ++i) {
    EXPECT_NE(to565(i), to565(0)) << "entry " << i << " would turn transparent at 16 bits";
    EXPECT_NE(to555(i), to555(0)) << "entry " << i << " would turn transparent at 15 bits";
    // Compares each pair once, from entry 1 up, since entry 0 was handled above. At 15 bits green
    // has one bit less, and there only a clash with the transparent colour is ruled out.
    for (int j = 1; j < i; ++j) EXPECT_NE(to565(i), to565(j)) << "entries " << j << " and " << i << " merge at 16 bits";
  }
}

TEST(ContentPictures, ColoursTheProgramDrawsWithContrast) {
  const Picture& p = Load("Palette.bmp");
  ASSERT_TRUE(p.ok);
  // Weighted brightness in whole numbers. The weights add up to 1000, so the result stays within
  // 0..255.
  auto luma = [&](int i) {
    const auto& e = p.bmp.colors[i];
    return (e.r * 299 + e.g * 587 + e.b * 114) / 1000;
  };
  EXPECT_LT(luma(16), 24) << "16 is the darkness and fade colour";
  EXPECT_GE(luma(255), 240) << "255 is the font colour";
  // Frames, cursors and hover marks must stand out on the screen and panel backgrounds.
  for (int bg : {16, 114})
    for (int fg : {31, 39, 64, 76, 255}) EXPECT_GE(luma(fg) - luma(bg), 60) << fg << " on " << bg;
}

TEST(ContentPictures, OpaquePicturesNeverUseTheKeyColour) {
  // Only the flag panel of FontSP.bmp is listed, as the captions on the rest of that sheet may
  // have transparent surroundings. The backgrounds are added below with their full size.
  std::vector<std::pair<std::string, Box>> areas = {{"Window.bmp", {0, 0, 640, 480}},
                                                    {"Title.bmp", {0, 0, 640, 480}},
                                                    {"FontSP.bmp", {0, 352, 528, 48}}};
  for (const char8_t* b : kBackgrounds) {
    const Picture& p = Load(Utf8(b));
    ASSERT_TRUE(p.ok);
    areas.push_back({Utf8(b), {0, 0, p.bmp.width, p.bmp.height}});
  }
  for (const auto& [file, box] : areas) {
    const Picture& p = Load(file);
    ASSERT_TRUE(p.ok) << file;
    ASSERT_TRUE(Inside(p, box)) << file;
    // Counts the transparent pixels instead of stopping at the first, so a failure tells how large
    // the hole is.
    int keyed = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) keyed += p.At(x, y) == 0;
    EXPECT_EQ(keyed, 0) << file;
  }
}

TEST(ContentPictures, FontSheetsHoldEveryPrintedGlyph) {
  struct Sheet {
    const char* file;
    int cw, ch;
    bool kana;
  };
  const Sheet sheets[] = {{"Debug.bmp", 8, 16, false}, {"Font10.bmp", 10, 10, true}, {"Font16.bmp", 16, 16, true},
                          {"Font32.bmp", 32, 32, true}};
  const std::string ascii = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz()!?,.%-/";
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.file);
    const Picture& p = Load(s.file);
    ASSERT_TRUE(p.ok);
    // Sheets have 16 glyphs per row, placed by character code. 'A' is 65, so column 1 and row 4,
    // which in Font16.bmp is the box at (16, 64).
    auto cell = [&](int code) { return Box{(code % 16) * s.cw, (code / 16) * s.ch, s.cw, s.ch}; };
    ExpectBlank(p, cell(' '), "space");
    // The debug sheet has to hold just the digits and the letters F, P and S; the other sheets
    // need the full set and the kana.
    const std::string printed = s.kana ? ascii : std::string("0123456789FPS");
    // The cast keeps a code above 127 from turning negative where char is signed, which would give
    // a box outside the sheet.
    for (char c : printed) ExpectDrawn(p, cell(uint8_t(c)), std::string("glyph ") + c);
    if (!s.kana) continue;
    for (int code = 0xA1; code <= 0xDF; ++code) ExpectDrawn(p, cell(code), "katakana " + std::to_string(code));
    // Hiragana shown for 0xA6..0xBF (rows 0-1) and 0xC0..0xDD (rows 8-9).
    for (int code = 0xA6; code <= 0xBF; ++code) ExpectDrawn(p, cell(code - 0xA0), "hiragana " + std::to_string(code));
    for (int code = 0xC0; code <= 0xDD; ++code) ExpectDrawn(p, cell(code - 0x40), "hiragana " + std::to_string(code));
  }
}

TEST(ContentPictures, BlockSheetHasTilesPalettePicturesAndChips) {
  const Picture& p = Load("Block.bmp");
  ASSERT_TRUE(p.ok);
  // Graphics run down columns of 13. The sheet holds three such groups side by side: tiles from x
  // 0, palette pictures from x 128 and half-size chips from x 256. Block 14 is in column 1, row 1
  // of each: (32, 32), (160, 32) and (272, 16).
  for (int g = 1; g <= 51; ++g) {
    const std::string n = "block " + std::to_string(g);
    ExpectDrawn(p, {(g / 13) * 32, (g % 13) * 32, 32, 32}, n + " tile");
    ExpectDrawn(p, {(4 + g / 13) * 32, (g % 13) * 32, 32, 32}, n + " palette picture");
    ExpectDrawn(p, {(16 + g / 13) * 16, (g % 13) * 16, 16, 16}, n + " chip");
  }
  // Entry 0 of the editor's palette shows an eraser mark.
  ExpectDrawn(p, {128, 0, 32, 32}, "eraser entry");
}

TEST(ContentPictures, CharaSheetsHaveEveryFrameLookAndMirroredChips) {
  for (int sheet = 0; sheet < 4; ++sheet) {
    const Picture& p = Load("Character" + std::to_string(sheet + 1) + ".bmp");
    ASSERT_TRUE(p.ok);
    for (int row = 0; row < 13; ++row) {
      // Numbers run on across the sheets, 13 to each: chara 14 is row 1 of Character2.bmp. Number
      // 0 is skipped, so the first row of the first sheet may stay empty.
      const int g = sheet * 13 + row;
      if (g == 0) continue;
      const std::string n = "chara " + std::to_string(g);
      for (int col = 0; col < 16; ++col) ExpectDrawn(p, {col * 32, row * 32, 32, 32}, n + " column " + std::to_string(col));
      for (int solid = 0; solid < 2; ++solid) {
        // The chips sit right of the 16 frames, at x 512 and 528. Two chip rows share the height
        // of one frame row: for row 1 they are at y 32 and 48.
        const Box left{512, (2 * row + solid) * 16, 16, 16}, right{528, (2 * row + solid) * 16, 16, 16};
        ExpectDrawn(p, left, n + " chip");
        EXPECT_TRUE(Mirrored(p, left, right)) << n << ": the right chip must mirror the left one";
      }
    }
  }
}

TEST(ContentPictures, ItemSheetHasBlinkFramesMarkersAndAnEmptyGraphicZero) {
  const Picture& p = Load("Item.bmp");
  ASSERT_TRUE(p.ok);
  for (int g = 0; g <= 51; ++g) {
    const std::string n = "item " + std::to_string(g);
    for (int f = 0; f < 2; ++f) {
      // Each group of 13 graphics takes two frame columns, one per blink frame: item 14, frame 1
      // is at ((1 + 2) * 32, 32) = (96, 32).
      const Box frame{(f + 2 * (g / 13)) * 32, (g % 13) * 32, 32, 32};
      // Markers start at x 256, behind the frames, with the two of an item side by side: the
      // second marker of item 14 is at (9 * 32 + 16, 16) = (304, 16).
      const Box marker{((g / 13) + 8) * 32 + 16 * f, (g % 13) * 16, 16, 16};
      if (g == 0) {
        // Graphic 0 means no picture, so drawing it must leave the background untouched.
        ExpectBlank(p, frame, n + " frame");
        ExpectBlank(p, marker, n + " marker");
      } else {
        ExpectDrawn(p, frame, n + " frame");
        ExpectDrawn(p, marker, n + " marker");
      }
    }
  }
}

TEST(ContentPictures, ShotSheetHasSwordFramesAndBulletsForBothFacings) {
  const Picture& p = Load("Shot.bmp");
  ASSERT_TRUE(p.ok);
  for (int f = 0; f < 3; ++f) {
    // The facings are stacked here, the right one 24 pixels below the left. Bullets have them side
    // by side instead.
    const Box left{f * 32, 0, 32, 24}, right{f * 32, 24, 32, 24};
    ExpectDrawn(p, left, "sword frame " + std::to_string(f));
    EXPECT_TRUE(Mirrored(p, left, right)) << "sword frame " << f;
  }
  for (int g = 0; g <= 26; ++g)
    for (int f = 0; f < 2; ++f) {
      // The two sword rows take 48 pixels, which is 3 bullet rows, so bullet 0 starts at y 48 and
      // bullet 26 ends at y 480. The right facing lies two columns after the left.
      const Box left{f * 16, (g + 3) * 16, 16, 16}, right{(f + 2) * 16, (g + 3) * 16, 16, 16};
      ExpectDrawn(p, left, "bullet " + std::to_string(g));
      EXPECT_TRUE(Mirrored(p, left, right)) << "bullet " << g << " frame " << f;
    }
}

TEST(ContentPictures, AccessoryPiecesAreInsideDrawnAndApart) {
  const Picture& p = Load("Accessory.bmp");
  ASSERT_TRUE(p.ok);
  // Lists the pieces with single positions; those that repeat at a regular step are added by the
  // loops below. A piece missing here is checked neither for content nor for overlap.
  std::vector<std::pair<std::string, Box>> pieces = {
      {"cursor", {0, 0, 32, 32}},         {"highlight", {64, 0, 32, 32}},   {"lives", {96, 0, 16, 16}},
      {"small cursor", {112, 0, 16, 16}}, {"pointer", {96, 32, 8, 8}},      {"points", {112, 32, 16, 16}},
      {"gauge bg", {0, 64, 50, 16}},      {"gauge", {0, 80, 50, 16}},       {"gauge low", {0, 96, 50, 16}},
      {"damage", {0, 112, 50, 2}},        {"heal", {0, 128, 50, 2}},        {"layer", {256, 160, 64, 64}},
      {"palette save", {320, 64, 48, 32}}, {"rename", {320, 96, 64, 16}}, {"minus", {384, 0, 16, 16}},
      {"plus", {384, 16, 16, 16}}};
  for (int m = 0; m < 5; ++m) pieces.push_back({"flight " + std::to_string(m), {m * 16, 32, 16, 16}});
  for (int n = 0; n < 4; ++n) {
    pieces.push_back({"scroll button " + std::to_string(n), {128 + 32 * n, 0, 32, 120}});
    pieces.push_back({"scroll bar " + std::to_string(n), {96, 128 + 32 * n, 160, 32}});
    pieces.push_back({"clipboard " + std::to_string(n), {384, 32 + 16 * n, 32, 16}});
    // The four tools form a 2 by 2 square: tool 3 is at (320 + 32, 32) = (352, 32).
    pieces.push_back({"tool " + std::to_string(n), {320 + 32 * (n % 2), 32 * (n / 2), 32, 32}});
  }
  for (int n = 0; n < 5; ++n) pieces.push_back({"command " + std::to_string(n), {256, 32 * n, 64, 32}});
  for (size_t i = 0; i < pieces.size(); ++i) {
    ExpectDrawn(p, pieces[i].second, pieces[i].first);
    for (size_t j = 0; j < i; ++j) {
      const Box a = pieces[i].second, b = pieces[j].second;
      // Boxes that merely touch do not overlap: "minus" ends at y 16, where "plus" begins, and 16
      // < 16 is false.
      const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
      EXPECT_FALSE(overlap) << pieces[i].first << " overlaps " << pieces[j].first;
    }
  }
  // The HP bars over actors use the gauges' top two rows across their whole width.
  for (Box strip : {Box{0, 64, 50, 2}, Box{0, 80, 50, 2}, Box{0, 96, 50, 2}, Box{0, 112, 50, 2}, Box{0, 128, 50, 2}})
    EXPECT_EQ(OpaqueCount(p, strip), 100) << "strip at y " << strip.y;
}

TEST(ContentPictures, FontSPCaptionsDigitsAndFlagPanel) {
  const Picture& p = Load("FontSP.bmp");
  ASSERT_TRUE(p.ok);
  // Captions need just one drawn pixel each to pass; the digits are checked separately below in
  // two strips of ten.
  const std::vector<std::pair<std::string, Box>> pieces = {
      {"logo", {0, 0, 640, 64}},          {"mode 0", {0, 128, 160, 32}},    {"mode 1", {0, 160, 160, 32}},
      {"mode 2", {0, 192, 160, 32}},      {"replay", {0, 224, 160, 32}},    {"quit", {0, 256, 160, 32}},
      {"stage card", {192, 128, 128, 32}}, {"user caption", {320, 128, 64, 32}}, {"start", {192, 160, 64, 32}},
      {"clear A", {192, 192, 128, 32}},   {"clear B", {320, 192, 128, 32}}, {"clear rate", {192, 224, 96, 32}},
      {"game over", {192, 256, 144, 32}}, {"flag panel", {0, 352, 528, 48}}, {"set mark", {528, 352, 16, 16}},
      {"initial mark", {528, 368, 16, 16}}};
  for (const auto& [what, box] : pieces) ExpectDrawn(p, box, what);
  for (int strip : {288, 320})
    for (int d = 0; d < 10; ++d) ExpectDrawn(p, {192 + 32 * d, strip, 32, 32}, "digit " + std::to_string(d));
  // The two clear faces differ, or the card turn shows nothing.
  bool differ = false;
  // Both loops stop at the first pixel that differs, which is enough to tell the faces apart.
  for (int y = 0; y < 32 && !differ; ++y)
    for (int x = 0; x < 128 && !differ; ++x) differ = p.At(192 + x, 192 + y) != p.At(320 + x, 192 + y);
  EXPECT_TRUE(differ);
}
