/*
 * Checks the CP932 text engine: splitting bytes into characters, packing colours into pixels, and
 * measuring and drawing text with two kinds of face. The built-in face has glyphs whose shape
 * follows from the character code, so its tests can name exact pixels. The system face comes from
 * an installed font, so its tests mostly check bounds and relations instead. Drawing goes into a
 * Canvas filled with a guard byte, and a pixel counts as drawn once it no longer holds that
 * pattern. The same canvas shows whether a draw ran over the end of a row.
 */
#include "platform/text_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace {

using plat::TextFace;
using plat::TextFormat;
using plat::TextTarget;

// "ＭＳ Ｐゴシック" and "あ" as CP932 bytes.
const std::string kSystemFace = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
const std::string kHiraganaA = "\x82\xa0";
const std::string kKanjiSun = "\x93\xfa";  // 日

// A pixel buffer with a few padding bytes per row and a guard pattern everywhere.
struct Canvas {
  // No test may draw with a pixel made only of this byte, since Inked would take such a pixel for
  // an untouched one.
  static constexpr uint8_t kGuard = 0xA5;
  TextFormat format;
  // The pitch is six bytes more than the pixels of a row need, so code that steps by width instead
  // of pitch lands in the wrong place.
  int w, h, bpp, pitch;
  std::vector<uint8_t> bytes;

  Canvas(TextFormat f, int width, int height)
      : format(f), w(width), h(height), bpp(plat::TextBytesPerPixel(f)), pitch(width * bpp + 6),
        bytes(static_cast<size_t>(pitch) * height, kGuard) {}

  // The target points into this canvas's own bytes, so the canvas must outlive each draw that uses
  // it.
  TextTarget Target() { return TextTarget{bytes.data(), pitch, w, h, format}; }

  // Copies only the bytes of one pixel into a zeroed value, so on a little-endian machine an
  // R5G6B5 pixel reads as 0x0000F800 and compares directly with the colour passed to DrawLine. The
  // caller keeps x and y inside the canvas, as nothing is checked here.
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bpp], bpp);
    return v;
  }
  // The value At returns for an untouched pixel: 0xA5 at one byte per pixel, 0xA5A5 at two.
  uint32_t Guard() const {
    uint32_t v = 0;
    std::memset(&v, kGuard, bpp);
    return v;
  }
  bool Inked(int x, int y) const { return At(x, y) != Guard(); }
  int InkCount() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Inked(x, y);
    return n;
  }
  // Looks at the bytes between the last pixel of each row and the pitch, where a glyph clipped too
  // late at the right edge would show.
  bool PaddingIntact() const {
    for (int y = 0; y < h; ++y)
      for (int i = w * bpp; i < pitch; ++i)
        if (bytes[static_cast<size_t>(y) * pitch + i] != kGuard) return false;
    return true;
  }
};

// A result of 0 is reserved for the end of the text. Broken sequences give 1, so a loop that adds
// the length moves on past them.
TEST(Cp932CharLength, SplitsAnyByteSequence) {
  struct Case {
    std::string text;
    size_t at;
    size_t length;
  } cases[] = {
      {"A", 0, 1},
      {kHiraganaA, 0, 2},
      {"\x82", 0, 1},          // lone lead byte at the end
      {"\x82\x20", 0, 1},      // lead byte followed by a byte that cannot trail
      {"\x82\x7f", 0, 1},
      {"\xe0\x40", 0, 2},
      {"\xb6\x82", 0, 1},      // half-width katakana is a single byte
      {"\xb6\x82", 1, 1},
      {"ab", 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Cp932CharLength(c.text, c.at), c.length) << c.text << " @" << c.at;
}

// The colour F8 84 0F loses low bits in the 16-bit formats: in R5G6B5 it becomes 31, 33 and 1,
// together 0xFC21. The formats with alpha come out opaque, and Index8 gives 0.
TEST(TextPixelFromRgb, PacksEveryFormat) {
  struct Case {
    TextFormat format;
    uint32_t pixel;
  } cases[] = {
      {TextFormat::Index8, 0},
      {TextFormat::R5G6B5, 0xF8u >> 3 << 11 | 0x84u >> 2 << 5 | 0x0Fu >> 3},
      {TextFormat::A1R5G5B5, 0x8000u | 0xF8u >> 3 << 10 | 0x84u >> 3 << 5 | 0x0Fu >> 3},
      {TextFormat::X8R8G8B8, 0x00F8840Fu},
      {TextFormat::A8R8G8B8, 0xFFF8840Fu},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::TextPixelFromRgb(c.format, 0xF8, 0x84, 0x0F), c.pixel);
}

// Single bytes are half the height wide and double-byte characters the full height, so "A", a
// hiragana and "B" make 8 + 16 + 8 = 32. A lone lead byte takes a single cell, control bytes take
// no width, and the height stays 16 even for empty text.
TEST(BuiltinFace, MeasuresSingleAndDoubleByteCharacters) {
  auto face = TextFace::OpenBuiltin(16);
  struct Case {
    std::string text;
    int width;
  } cases[] = {
      {"", 0}, {"AB", 16}, {kHiraganaA, 16}, {"A" + kHiraganaA + "B", 32}, {"\x82", 8}, {"\x01\x02", 0}, {" ", 8},
  };
  for (const Case& c : cases) {
    plat::TextSize size = face->Measure(c.text);
    EXPECT_EQ(size.cx, c.width) << c.text;
    EXPECT_EQ(size.cy, 16);
  }
}

TEST(BuiltinFace, DrawsTheSameGlyphInEveryFormat) {
  const TextFormat formats[] = {TextFormat::Index8, TextFormat::R5G6B5, TextFormat::A1R5G5B5, TextFormat::X8R8G8B8,
                                TextFormat::A8R8G8B8};
  // One colour for each entry of formats, in the same order; none of them equals the guard
  // pattern.
  const uint32_t pixels[] = {255, 0xF800, 0xFC00, 0x00FF0000, 0xFFFF0000};
  auto face = TextFace::OpenBuiltin(16);
  for (int f = 0; f < 5; ++f) {
    Canvas canvas(formats[f], 40, 24);
    EXPECT_EQ(face->DrawLine(canvas.Target(), 3, 2, "A", pixels[f]), 8);
    // 'A' (0x41): outline of columns 0..6, rows 0..15, bits 0 and 6 of the code inside row 2 (bit 6 is column 7,
    // beyond the three inner columns that carry bits 0..4).
    EXPECT_EQ(canvas.At(3, 2), pixels[f]);
    EXPECT_EQ(canvas.At(9, 17), pixels[f]);
    EXPECT_TRUE(canvas.Inked(4, 4));
    EXPECT_FALSE(canvas.Inked(5, 5));
    EXPECT_FALSE(canvas.Inked(10, 2)) << "the last column of a cell stays blank";
    EXPECT_FALSE(canvas.Inked(3, 18));
    // Two rows of 7, the 14 rows between them with two side pixels each, and one dot for bit 0
    // make 43, so a single stray pixel fails the test.
    EXPECT_EQ(canvas.InkCount(), 7 * 2 + 14 * 2 + 1);
    EXPECT_TRUE(canvas.PaddingIntact());
  }
}

TEST(BuiltinFace, ClipsToTheTargetAndTheClipRectangle) {
  auto face = TextFace::OpenBuiltin(16);
  // The unclipped drawing at the origin serves as the reference: each clipped drawing below must
  // match it, shifted by the case's position and cut to the visible part.
  Canvas whole(TextFormat::X8R8G8B8, 64, 32);
  face->DrawLine(whole.Target(), 0, 0, "AB", 1);

  struct Case {
    int x, y;
    plat::Rect clip;
    // For the first case the 16 by 16 text starts at -5, -3, which leaves columns 0 to 10 and rows
    // 0 to 12; the ends are exclusive, hence 11 and 13.
    int dx0, dy0, dx1, dy1;  // the visible part of the unclipped drawing, in target pixels
  } cases[] = {
      {-5, -3, {0, 0, 64, 32}, 0, 0, 11, 13},
      {60, 20, {0, 0, 64, 32}, 60, 20, 64, 32},
      {10, 10, {12, 12, 20, 18}, 12, 12, 20, 18},
      {10, 10, {30, 0, 20, 32}, 0, 0, 0, 0},  // empty clip
  };
  for (const Case& c : cases) {
    Canvas canvas(TextFormat::X8R8G8B8, 64, 32);
    face->DrawLine(canvas.Target(), c.x, c.y, "AB", 1, &c.clip);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= c.dx0 && x < c.dx1 && y >= c.dy0 && y < c.dy1;
        // Maps the target pixel back into the reference drawing. The range test in the next
        // statement must come before Inked, which would otherwise read outside the reference's
        // bytes.
        const int sx = x - c.x, sy = y - c.y;
        const bool ink = sx >= 0 && sx < 64 && sy >= 0 && sy < 32 && whole.Inked(sx, sy);
        ASSERT_EQ(canvas.Inked(x, y), inside && ink) << x << "," << y << " from " << c.x << "," << c.y;
      }
    }
    EXPECT_TRUE(canvas.PaddingIntact());
  }
}

TEST(BuiltinFace, DrawLinesBreaksAtLineFeeds) {
  auto face = TextFace::OpenBuiltin(16);
  Canvas canvas(TextFormat::Index8, 40, 60);
  // The last argument is the distance between lines, so "B" starts at row 2 + 20 = 22. The final
  // line feed opens a third line at row 42, which stays empty.
  face->DrawLines(canvas.Target(), 1, 2, "A\nB\n", 7, 20);
  EXPECT_EQ(canvas.At(1, 2), 7u);
  EXPECT_EQ(canvas.At(1, 22), 7u);
  EXPECT_FALSE(canvas.Inked(9, 2)) << "the line feed draws nothing";
  EXPECT_FALSE(canvas.Inked(1, 42));
}

TEST(TextFaceCache, RasterisesEachCharacterOnce) {
  auto face = TextFace::OpenBuiltin(16);
  Canvas canvas(TextFormat::R5G6B5, 80, 16);
  face->DrawLine(canvas.Target(), 0, 0, "ABA" + kHiraganaA, 1);
  face->DrawLine(canvas.Target(), 0, 0, kHiraganaA + "BA", 1);
  // Measuring uses the same cache as drawing, so it adds nothing to the count here, yet rasterises
  // "A" anew once the cache is cleared.
  face->Measure("AB");
  EXPECT_EQ(face->RasterisedCount(), 3u);
  EXPECT_EQ(face->CachedGlyphs(), 3u);
  face->ClearCache();
  EXPECT_EQ(face->CachedGlyphs(), 0u);
  face->Measure("A");
  // The count runs on over ClearCache: three glyphs before it and one after.
  EXPECT_EQ(face->RasterisedCount(), 4u);
}

// Any byte string draws and measures alike, both faces; stage files feed this text.
TEST(TextFace, AcceptsAnyByteSequence) {
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  const std::string texts[] = {every, "ab\x82", "\x81", "\xfc\xfc\xfc", std::string("\x82\0\x82", 3), "\x80\xa0\xfd\xfe\xff"};
  std::string error;
  auto system = TextFace::Open(kSystemFace, 16, 0, &error);
  ASSERT_TRUE(system) << error;
  // The list holds raw pointers because an initializer list cannot hand out unique_ptrs by move;
  // each one is owned again at the top of the loop body.
  for (TextFace* face : {TextFace::OpenBuiltin(16).release(), system.release()}) {
    std::unique_ptr<TextFace> owned(face);
    for (const std::string& text : texts) {
      Canvas canvas(TextFormat::A8R8G8B8, 64, 20);
      const int width = face->Measure(text).cx;
      // The return value is the full advance, even where the text runs past the 64-pixel canvas
      // and is cut off.
      EXPECT_EQ(face->DrawLine(canvas.Target(), 2, 2, text, 0xFFFFFFFF), width);
      EXPECT_TRUE(canvas.PaddingIntact());
    }
  }
}

TEST(SystemFace, FindsAJapaneseFaceForTheSystemName) {
  // A face name that is not installed must still lead to a Japanese font, not to an error.
  for (const std::string& name : {kSystemFace, std::string(), std::string("NoSuchFaceAnywhere")}) {
    std::string error;
    auto face = TextFace::Open(name, 16, 0, &error);
    ASSERT_TRUE(face) << error;
    EXPECT_NE(face->FilePath().find("ipa"), std::string::npos) << face->FilePath();
    EXPECT_EQ(face->Height(), 16);
    EXPECT_EQ(face->Ascent(), 14);
  }
}

TEST(SystemFace, DrawsJapaneseProportionallyInsideTheCell) {
  std::string error;
  auto face = TextFace::Open(kSystemFace, 16, 0, &error);
  ASSERT_TRUE(face) << error;
  EXPECT_EQ(face->Measure(kKanjiSun).cx, 16);
  EXPECT_EQ(face->Measure(kKanjiSun).cy, 16);
  EXPECT_LT(face->Measure("i").cx, face->Measure("W").cx);
  EXPECT_LE(face->Measure(kHiraganaA).cx, 16);

  Canvas canvas(TextFormat::Index8, 48, 40);
  EXPECT_EQ(face->DrawLine(canvas.Target(), 10, 10, kHiraganaA + kKanjiSun, 255), face->Measure(kHiraganaA).cx + 16);
  int ink = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (!canvas.Inked(x, y)) continue;
      ++ink;
      // Each drawn pixel carries the exact colour, with no blended edge values.
      EXPECT_EQ(canvas.At(x, y), 255u);
      // Two characters of at most 16 pixels each, from 10, 10, must stay within columns 10 to 41
      // and rows 10 to 25.
      EXPECT_TRUE(x >= 10 && x < 42 && y >= 10 && y < 26) << x << "," << y;
    }
  }
  EXPECT_GT(ink, 20);
}

TEST(SystemFace, MissingFontIsAResultNotACrash) {
  // Arms the fault point by name, so opening fails even on a machine that has the font.
  plat::fault::Arm("text.font");
  std::string error;
  EXPECT_FALSE(TextFace::Open(kSystemFace, 16, 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(TextFace::Open(kSystemFace, 0, 0, &error));
}

}  // namespace
