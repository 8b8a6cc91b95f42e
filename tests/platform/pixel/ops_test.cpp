/*
 * Checks the pixel operations, fill, copy, stretch, blend and conversion, against results computed
 * pixel by pixel or given as worked numbers. The clipping, copying and stretching tests run once
 * for each pixel format, on pictures whose values tell where a pixel came from. The later tests
 * cover the variants that write just what differs: they run beside the plain operation, which
 * supplies the expected pixels and tells whether anything changed. Rectangles hold left, top,
 * right and bottom, the last two exclusive, and 32-bit colours have alpha in the top byte.
 */
#include "platform/pixel/ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plat::pix {
namespace {

constexpr Format kAll[] = {Format::Index8, Format::R5G6B5, Format::A1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8};

// A w x h buffer whose pixel (x, y) holds a distinct value v(x, y) = 1 + x + 16 * y (within every format).
Buffer Numbered(int w, int h, Format f) {
  Buffer b;
  EXPECT_TRUE(b.Allocate(w, h, f));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, uint32_t(1 + x + 16 * y));
  return b;
}

// Repeats the formula of Numbered, so an expected value names the source pixel. Up to 16 columns
// the values differ; in wider pictures (16, 0) and (0, 1) both give 17.
uint32_t V(int x, int y) { return uint32_t(1 + x + 16 * y); }

class EveryFormat : public ::testing::TestWithParam<Format> {};

TEST_P(EveryFormat, FillIsClippedToTheBuffer) {
  Buffer b;
  ASSERT_TRUE(b.Allocate(8, 4, GetParam()));
  // Clipped to 8 x 4 this leaves columns 0 to 2 and rows 1 to 3.
  Fill(b, Rect{-10, 1, 3, 99}, 0x5A);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.Get(x, y), (y >= 1 && x < 3) ? 0x5Au : 0u) << x << "," << y;
}

TEST_P(EveryFormat, CopyClipsBothSidesAndKeepsPixelsAligned) {
  const Buffer src = Numbered(6, 5, GetParam());
  Buffer dst;
  ASSERT_TRUE(dst.Allocate(8, 8, GetParam()));
  // Source rectangle starts left of the source and the destination starts above the target.
  Copy(dst, 3, -2, src, Rect{-2, 0, 4, 5});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // dst (x, y) <- src (x - 3 - 2, y + 2) when that lies inside the source and the rectangle.
      const int sx = x - 5, sy = y + 2;
      // Cutting two columns off the left of the source moves the target right by two, to column 5,
      // and two rows fall above the target: dst (5, 0) holds src (0, 2), 1 + 0 + 32 = 33. The
      // bound is the rectangle's 4 columns, not the source's 6; sy needs no lower check as it
      // starts at 2.
      const bool in = sx >= 0 && sx < 4 && sy < 5;
      EXPECT_EQ(dst.Get(x, y), in ? V(sx, sy) : 0u) << x << "," << y;
    }
}

TEST_P(EveryFormat, KeyedCopySkipsOnlyTheKeyValue) {
  Buffer src = Numbered(4, 1, GetParam());
  Buffer dst;
  ASSERT_TRUE(dst.Allocate(4, 1, GetParam()));
  // The target starts with a value that the source lacks, so a skipped pixel is seen to keep it.
  Fill(dst, dst.Bounds(), 0x77);
  Copy(dst, 0, 0, src, src.Bounds(), CopyKey{true, V(2, 0)});
  EXPECT_EQ(dst.Get(0, 0), V(0, 0));
  EXPECT_EQ(dst.Get(1, 0), V(1, 0));
  EXPECT_EQ(dst.Get(2, 0), 0x77u);
  EXPECT_EQ(dst.Get(3, 0), V(3, 0));
}

TEST_P(EveryFormat, StretchDoublesHalvesAndMirrors) {
  const Buffer src = Numbered(4, 2, GetParam());
  Buffer dst;
  ASSERT_TRUE(dst.Allocate(8, 2, GetParam()));
  Stretch(dst, Rect{0, 0, 8, 1}, src, Rect{0, 0, 4, 1});
  // A target column takes the source pixel under its centre, (2x + 1) * 4 / 16: x = 3 gives 28 /
  // 16 = 1.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, 0), V(x / 2, 0)) << x;
  // Halving takes the second of each pair (sample centre 2j + 1).
  Stretch(dst, Rect{0, 1, 2, 2}, src, Rect{0, 1, 4, 2});
  EXPECT_EQ(dst.Get(0, 1), V(1, 1));
  EXPECT_EQ(dst.Get(1, 1), V(3, 1));
  // Mirrored 1:1 takes columns from the far end.
  Stretch(dst, Rect{4, 1, 8, 2}, src, Rect{0, 1, 4, 2}, {}, true);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(dst.Get(4 + j, 1), V(3 - j, 1)) << j;
}

// GoogleTest accepts letters, digits and underscores in these suffixes, so FormatName must give
// distinct names made of them.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(kAll),
                         [](const auto& info) { return std::string(FormatName(info.param)); });

TEST(PixelKey, ThirtyTwoBitKeysCompareColourBitsOnly) {
  Buffer src, dst;
  ASSERT_TRUE(src.Allocate(2, 1, Format::X8R8G8B8));
  ASSERT_TRUE(dst.Allocate(2, 1, Format::X8R8G8B8));
  src.Set(0, 0, 0xFF00FF00u);  // the key's colour with a top byte
  src.Set(1, 0, 0x0000FF01u);
  // Without their top bytes 0xFF00FF00 and the key are equal, so that pixel is skipped and the
  // target keeps its 0; the neighbour differs by 1 in blue and is copied.
  Copy(dst, 0, 0, src, src.Bounds(), CopyKey{true, 0x0000FF00u});
  EXPECT_EQ(dst.Get(0, 0), 0u);
  EXPECT_EQ(dst.Get(1, 0), 0x0000FF01u);
}

TEST(PixelRules, ExpansionAndReductionRoundTripFiveAndSixBits) {
  for (uint32_t f = 0; f < 32; ++f) EXPECT_EQ(Reduce(Expand(f, 31), 5), f);
  for (uint32_t f = 0; f < 64; ++f) EXPECT_EQ(Reduce(Expand(f, 63), 6), f);
  EXPECT_EQ(Expand(16, 31), 131u);  // 16 * 255 / 31, integer
  EXPECT_EQ(ToArgb(Format::R5G6B5, 0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(ToArgb(Format::A1R5G5B5, 0x7FFF), 0x00FFFFFFu);
  // Alpha 0x80 sets the top bit, red 255 becomes 31, green 128 becomes 16 and blue stays 0: 1
  // 11111 10000 00000 is 0xFE00.
  EXPECT_EQ(FromArgb(Format::A1R5G5B5, 0x80FF8000u), 0xFE00u);
  EXPECT_EQ(FromArgb(Format::R5G6B5, 0x00FF8000u), 0xFC00u);
}

TEST(PixelRules, BlendRoundsToNearest) {
  struct Case {
    uint32_t src, dst, want;
  } cases[] = {
      {0x00FFFFFFu, 0xFF102030u, 0xFF102030u},  // alpha 0 keeps the target
      {0xFFFFFFFFu, 0xFF102030u, 0xFFFFFFFFu},  // alpha 255 replaces it
      {0x80000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},  // (255 * 127 + 127) / 255 = 127
  };
  for (const Case& c : cases) {
    const uint32_t got = BlendArgb(c.src, c.dst);
    EXPECT_EQ(got & 0xFFFFFFu, c.want & 0xFFFFFFu) << std::hex << c.src;
  }
  // Alpha is blended like a colour channel, with the source alpha weighing itself: (16384 + 32385
  // + 127) / 255 = 191.
  EXPECT_EQ(BlendArgb(0x80000000u, 0xFFFFFFFFu) >> 24, (128u * 128 + 255 * 127 + 127) / 255);
}

TEST(PixelConvert, IndexedThroughPaletteAndTopByteZero) {
  std::vector<PaletteEntry> pal(256);
  pal[3] = {0xFF, 0x80, 0x00, 0};
  Buffer src, d32, d16, d8;
  ASSERT_TRUE(src.Allocate(1, 1, Format::Index8));
  src.Set(0, 0, 3);
  ASSERT_TRUE(d32.Allocate(1, 1, Format::X8R8G8B8));
  ASSERT_TRUE(d16.Allocate(1, 1, Format::R5G6B5));
  ASSERT_TRUE(d8.Allocate(1, 1, Format::Index8));
  Convert(d32, 0, 0, src, src.Bounds(), pal.data());
  Convert(d16, 0, 0, src, src.Bounds(), pal.data());
  Convert(d8, 0, 0, src, src.Bounds(), pal.data());
  EXPECT_EQ(d32.Get(0, 0), 0x00FF8000u);
  EXPECT_EQ(d16.Get(0, 0), 0xFC00u);
  EXPECT_EQ(d8.Get(0, 0), 3u);
}

TEST(PixelConvert, FrameToArgbPerFormat) {
  std::vector<PaletteEntry> pal(256);
  pal[7] = {1, 2, 3, 0};
  struct Case {
    Format f;
    uint32_t raw, want;
  } cases[] = {
      {Format::Index8, 7, 0xFF010203u},
      {Format::R5G6B5, 0x8410, 0xFF838183u},    // fields 16, 32, 16 -> 131, 129, 131 (R1)
      {Format::A1R5G5B5, 0x4210, 0xFF838383u},  // alpha bit clear: shown opaque
      {Format::X8R8G8B8, 0x00123456u, 0xFF123456u},
      {Format::A8R8G8B8, 0x00123456u, 0xFF123456u},
  };
  for (const Case& c : cases) {
    Buffer b;
    ASSERT_TRUE(b.Allocate(3, 2, c.f));
    Fill(b, b.Bounds(), c.raw);
    std::vector<uint32_t> out(6);
    ToArgbFrame(b, pal.data(), out.data(), 3 * 4);
    for (uint32_t v : out) EXPECT_EQ(v, c.want) << FormatName(c.f);
  }
}

TEST(PixelBuffer, RefusesAbsurdSizes) {
  Buffer b;
  EXPECT_FALSE(b.Allocate(0, 10, Format::Index8));
  EXPECT_FALSE(b.Allocate(10, -1, Format::Index8));
  EXPECT_FALSE(b.Allocate(kMaxSide + 1, 1, Format::Index8));
  // Each side alone is within the limit; it is the total size that is refused.
  EXPECT_FALSE(b.Allocate(kMaxSide, kMaxSide, Format::A8R8G8B8));
  EXPECT_TRUE(b.Empty());
  EXPECT_TRUE(b.Allocate(3, 1, Format::R5G6B5));
  EXPECT_EQ(b.Pitch(), 8);  // rows padded to 4 bytes
}

}  // namespace
}  // namespace plat::pix

namespace plat::pix {
namespace {

TEST(PixelConvert, IntoEightBitsTakesTheNearestEntryForEveryColour) {
  // The grey filler is far from the test colours, so the first three entries win. 0xFF0808 has no
  // exact entry: it is 15, 8 and 8 away from entry 2 per channel, against 55, 192 and 192 from the
  // grey.
  std::vector<PaletteEntry> pal(256, PaletteEntry{200, 200, 200, 0});
  pal[0] = {0, 0, 0, 0};
  pal[1] = {0x00, 0x10, 0x01, 0};
  pal[2] = {0xF0, 0x00, 0x00, 0};
  Buffer src, dst;
  ASSERT_TRUE(src.Allocate(4, 1, Format::X8R8G8B8));
  ASSERT_TRUE(dst.Allocate(4, 1, Format::Index8));
  // 0x000000 and 0x001001 share a slot of the conversion's memo; both must come out right.
  const uint32_t colours[] = {0x000000, 0x001001, 0x000000, 0xFF0808};
  for (int x = 0; x < 4; ++x) src.Set(x, 0, colours[x]);
  Convert(dst, 0, 0, src, src.Bounds(), pal.data());
  const uint32_t want[] = {0, 1, 0, 2};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Get(x, 0), want[x]) << x;
}

// The copies that write only what differs must leave exactly what the plain copies leave, and
// say "changed" exactly when the plain result differs from what was there.
std::vector<PaletteEntry> Palette() {
  std::vector<PaletteEntry> pal(256);
  // Red equals the index, so no two entries are alike and a changed index changes the shown
  // colour.
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
  return pal;
}

struct Change {
  const char* name;
  int x, y;  // -1: the last column or row
  uint32_t xorMask;  // applied to the raw pixel; 0: nothing changed
};

// What changes between two frames: nothing, one pixel at either end or in the middle, or (at
// 32 bits) the top byte alone, which the picture as shown does not have.
constexpr Change kChanges[] = {
    {"nothing", 0, 0, 0},          {"top-left", 0, 0, 1},      {"bottom-right", -1, -1, 1},
    {"one in the middle", 37, 1, 0x10}, {"last of a long row", -1, 0, 2}, {"top byte", 5, 2, 0x5A000000u},
};

TEST(ChangedCopies, FrameConversionWritesWhatThePlainOneWritesAndTellsAChange) {
  const std::vector<PaletteEntry> pal = Palette();
  for (Format f : kAll)
    for (int w : {1, 63, 64, 67, 600, 1100}) {  // spans and blocks: whole, partial and over one
      const int h = 3;
      const Buffer first = Numbered(w, h, f);
      for (const Change& c : kChanges) {
        // A mask in the top byte has no bits to flip in pixels narrower than 4 bytes.
        if (c.xorMask >> 24 && BytesPerPixel(f) != 4) continue;
        Buffer next = Numbered(w, h, f);
        // Negative means last, and columns past the picture are cut to w - 1: at width 1 the 37 of
        // the table becomes 0.
        const int x = c.x < 0 ? w - 1 : std::min(c.x, w - 1), y = c.y < 0 ? h - 1 : c.y;
        next.Set(x, y, next.Get(x, y) ^ c.xorMask);
        std::vector<uint32_t> frame(size_t(w) * h), before(size_t(w) * h), want(size_t(w) * h);
        ToArgbFrame(first, pal.data(), frame.data(), w * 4);
        before = frame;
        ToArgbFrame(next, pal.data(), want.data(), w * 4);
        const bool changed = ToArgbFrameChanged(next, pal.data(), frame.data(), w * 4);
        EXPECT_EQ(changed, want != before) << int(f) << " w " << w << " " << c.name;
        EXPECT_EQ(frame, want) << int(f) << " w " << w << " " << c.name;
        // A second check that does not rest on the plain conversion: a mask below the top byte
        // shows, while no mask or the top byte alone does not.
        EXPECT_EQ(c.xorMask != 0 && c.xorMask >> 24 == 0, changed) << int(f) << " w " << w << " " << c.name;
      }
    }
}

TEST(ChangedCopies, FrameConversionIntoAFrameWithAPitch) {
  const Buffer pic = Numbered(5, 2, Format::R5G6B5);
  // Rows are 8 pixels apart but 5 are drawn; the marker value shows whether the 3 beyond are
  // touched.
  std::vector<uint32_t> frame(8 * 2, 0xDEADBEEFu), want(8 * 2, 0xDEADBEEFu);
  ToArgbFrame(pic, nullptr, want.data(), 8 * 4);
  EXPECT_TRUE(ToArgbFrameChanged(pic, nullptr, frame.data(), 8 * 4));
  EXPECT_EQ(frame, want) << "the pixels past each row stay";
  EXPECT_FALSE(ToArgbFrameChanged(pic, nullptr, frame.data(), 8 * 4));
  EXPECT_FALSE(ToArgbFrameChanged(Buffer{}, nullptr, frame.data(), 8 * 4));
}

TEST(ChangedCopies, CopyWritesOnlyDifferingRowsWithCopysResult) {
  struct Case {
    const char* name;
    int dx, dy;
    Rect from;
  } cases[] = {
      {"whole", 0, 0, {0, 0, 40, 6}},
      {"inside", 3, 1, {2, 1, 30, 5}},
      {"clipped on every side", -4, -2, {-3, -1, 50, 9}},
      {"outside", 100, 0, {0, 0, 40, 6}},
  };
  for (Format f : kAll)
    for (const Case& c : cases)
      for (const Change& ch : kChanges) {
        if (ch.xorMask >> 24) continue;
        const Buffer src = Numbered(40, 6, f);
        Buffer a, b;
        ASSERT_TRUE(a.Allocate(40, 6, f));
        ASSERT_TRUE(b.Allocate(40, 6, f));
        // Both targets first receive the copy's result and then the same spoiled pixel, so the
        // second copy has at most that pixel to put right.
        Copy(a, c.dx, c.dy, src, c.from);
        Copy(b, c.dx, c.dy, src, c.from);
        const int x = ch.x < 0 ? 39 : ch.x % 40, y = ch.y < 0 ? 5 : ch.y;
        a.Set(x, y, a.Get(x, y) ^ ch.xorMask);
        b.Set(x, y, b.Get(x, y) ^ ch.xorMask);
        const std::vector<uint8_t> before(a.Data(), a.Data() + a.SizeBytes());
        Copy(a, c.dx, c.dy, src, c.from);
        const bool changed = CopyChanged(b, c.dx, c.dy, src, c.from);
        const std::vector<uint8_t> plain(a.Data(), a.Data() + a.SizeBytes()),
            got(b.Data(), b.Data() + b.SizeBytes());
        EXPECT_EQ(got, plain) << int(f) << " " << c.name << " " << ch.name;
        // A spoiled pixel outside the copied area is left alone and reports no change. In the case
        // clipped on every side the area works out as columns 0 to 38 and rows 0 to 4, so (0, 0)
        // is repaired and (39, 5) is not.
        EXPECT_EQ(changed, plain != before) << int(f) << " " << c.name << " " << ch.name;
      }
}

TEST(ChangedCopies, CopyWithinOneBufferIsCopyAndCountsAsChanged) {
  Buffer a = Numbered(8, 8, Format::R5G6B5);
  Buffer b = Numbered(8, 8, Format::R5G6B5);
  Copy(a, 0, 2, a, Rect{0, 0, 8, 6});  // overlapping, moving down
  const Buffer view = b;              // the same storage
  // Source and target are one storage, so writing a row can alter a source row still to be read.
  // The answer here is true although no comparison backs it, and the pixels must match those Copy
  // left in the identical buffer.
  EXPECT_TRUE(CopyChanged(b, 0, 2, view, Rect{0, 0, 8, 6}));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.Get(x, y), a.Get(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace plat::pix
