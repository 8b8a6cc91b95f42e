/*
 * Builds small BMP files in memory, decodes them and checks the pixels, colour tables and error
 * codes that come back. A BmpDesc goes through MakeBmp to become file bytes, Decode copies those
 * to the heap and hands them to DecodeBmp, and the resulting Bitmap is read through Rgb, its
 * arrays or ToBuffer. Good pictures cover row order, padding, depths and bit fields; bad ones
 * cover cut files, refused headers and overwritten header bytes. The 12-byte header is written by
 * hand, since MakeBmp makes only 40-byte ones.
 */
#include "platform/image/bmp_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/image/bmp_bytes.h"
#include "platform/fault.h"

namespace plat::image {
namespace {

using test::BmpDesc;
using test::MakeBmp;

// Decodes from a heap copy of exactly `n` bytes, so any read past the end trips the sanitizer.
bool DecodePrefix(const std::vector<uint8_t>& file, size_t n, Bitmap* out, BmpError* err) {
  // The caller keeps n within file.size(), since memcpy reads that many bytes. For n = 0 one byte
  // is still allocated, so the decoder gets a valid pointer with a size of 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
  if (n) std::memcpy(copy.get(), file.data(), n);
  return DecodeBmp(copy.get(), n, out, err);
}

bool Decode(const std::vector<uint8_t>& file, Bitmap* out, BmpError* err = nullptr) {
  return DecodePrefix(file, file.size(), out, err);
}

TEST(BmpRead, TwentyFourBitBottomUpWithRowPadding) {
  // Each row is 9 bytes of pixels that MakeBmp pads to 12, so a decoder stepping by 9 would start
  // the second stored row, the top of the picture, three bytes early.
  BmpDesc s;
  s.width = 3;
  s.height = 2;
  // Stored bottom row first, B G R bytes.
  s.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90}};
  Bitmap b;
  ASSERT_TRUE(Decode(MakeBmp(s), &b));
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_FALSE(b.topDown);
  EXPECT_EQ(b.Rgb(0, 0), 0x302010u);  // top row is the last stored
  EXPECT_EQ(b.Rgb(2, 0), 0x908070u);
  EXPECT_EQ(b.Rgb(0, 1), 0x030201u);
  EXPECT_EQ(b.Rgb(2, 1), 0x090807u);
}

TEST(BmpRead, IndexedDepthsTopDownAndShortTables) {
  // The leftmost pixel sits in the highest bits: 0x21 holds 2 and then 1.
  struct Case {
    int bitCount;
    std::vector<uint8_t> row;  // one stored row of 4 pixels
    std::vector<uint8_t> want;
  } cases[] = {
      {1, {0b10100000}, {1, 0, 1, 0}},
      {4, {0x21, 0x0F}, {2, 1, 0, 15}},
      {8, {3, 0, 200, 1}, {3, 0, 200, 1}},
  };
  for (const Case& c : cases) {
    BmpDesc s;
    s.width = 4;
    s.height = -2;  // top-down
    s.bitCount = c.bitCount;
    // One bit allows two colours, so there the third entry is dropped; at 4 and 8 bits all three
    // stay, and index 3 is the first without an entry.
    s.table = {0x000000, 0xFF0000, 0x00FF00};  // 3 entries only
    s.clrUsed = 3;
    s.rows = {c.row, std::vector<uint8_t>(c.row.size(), 0)};
    Bitmap b;
    ASSERT_TRUE(Decode(MakeBmp(s), &b)) << c.bitCount;
    EXPECT_TRUE(b.topDown);
    // A table never holds more entries than the depth has values.
    ASSERT_EQ(b.colors.size(), c.bitCount == 1 ? 2u : 3u);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.indices[size_t(x)], c.want[size_t(x)]) << c.bitCount << " x " << x;
    EXPECT_EQ(b.indices[4], 0);  // second row
    // Indices past the short table read black; the padded table is 256 long.
    for (int x = 0; x < 4; ++x) {
      if (c.want[size_t(x)] >= 3) {
        EXPECT_EQ(b.Rgb(x, 0), 0u);
      }
    }
    EXPECT_EQ(b.Palette256().size(), 256u);
  }
}

TEST(BmpRead, SixteenAndThirtyTwoBitFields) {
  // Pixel bytes are little-endian, so {0x10, 0x42} is 0x4210, or 16 in each 5-bit field. Fields
  // are scaled to 0..255 and rounded down: 16 * 255 / 31 gives 131, where repeating the top bits
  // would give 132.
  struct Case {
    int bitCount;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> px;
    uint32_t want;
  } cases[] = {
      {16, 0, {}, {0x00, 0x7C}, 0xFF0000},                          // 5-5-5: red 31
      {16, 0, {}, {0x10, 0x42}, 0x838383u},  // 16, 16, 16 -> 131 each (R1)
      {16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, 0x00FF00},   // 5-6-5 green 63
      {32, 0, {}, {0x56, 0x34, 0x12, 0xAA}, 0x123456},              // B G R X
      {32, 3, {0xFF, 0xFF00, 0xFF0000}, {0x12, 0x34, 0x56, 0}, 0x123456},  // R in the low byte
  };
  for (const Case& c : cases) {
    BmpDesc s;
    s.bitCount = c.bitCount;
    s.compression = c.compression;
    s.masks = c.masks;
    s.rows = {c.px};
    Bitmap b;
    ASSERT_TRUE(Decode(MakeBmp(s), &b)) << c.bitCount << "/" << c.compression;
    EXPECT_EQ(b.Rgb(0, 0), c.want) << c.bitCount << "/" << c.compression;
  }
}

TEST(BmpRead, EveryTruncationFailsCleanly) {
  // Rows of 5 are padded to 8, so the file is 54 + 1024 + 24 = 1102 bytes. The longest prefix
  // lacks just one padding byte and must still be refused.
  BmpDesc s;
  s.width = 5;
  s.height = 3;
  s.bitCount = 8;
  s.table = std::vector<uint32_t>(256, 0x123456);
  s.rows = std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(5, 7));
  const std::vector<uint8_t> file = MakeBmp(s);
  for (size_t n = 0; n < file.size(); ++n) {
    Bitmap b;
    BmpError err = BmpError::None;
    EXPECT_FALSE(DecodePrefix(file, n, &b, &err)) << n;
    EXPECT_NE(err, BmpError::None) << n;
    EXPECT_EQ(b.width, 0);  // output untouched
  }
  Bitmap b;
  EXPECT_TRUE(Decode(file, &b));
}

TEST(BmpRead, RefusesMalformedHeaders) {
  // Starts from a valid 2 x 2 picture at 24 bits, so the edit alone is what makes the file bad.
  auto with = [](auto edit) {
    BmpDesc s;
    s.width = 2;
    s.height = 2;
    s.rows = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    edit(s);
    return MakeBmp(s);
  };
  // The two TooLarge files carry no rows either, so the size limit has to be tested before the
  // data length, or they would report Truncated. 8192 x 4097 is 2^25 + 8192 pixels, one row over
  // the limit.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    BmpError want;
  } cases[] = {
      {"magic", [] { auto f = MakeBmp(BmpDesc{}); f[0] = 'X'; return f; }(), BmpError::NotBmp},
      {"zero width", with([](BmpDesc& s) { s.width = 0; s.rows.clear(); }), BmpError::Unsupported},
      {"depth 2", with([](BmpDesc& s) { s.bitCount = 2; }), BmpError::Unsupported},
      {"run-length at 24", with([](BmpDesc& s) { s.compression = 1; }), BmpError::Unsupported},
      {"RLE4 at 8", with([](BmpDesc& s) { s.bitCount = 8; s.compression = 2; }), BmpError::Unsupported},
      {"RLE8 top-down", with([](BmpDesc& s) { s.bitCount = 8; s.compression = 1; s.height = -2; }), BmpError::Unsupported},
      {"fields at 24", with([](BmpDesc& s) { s.compression = 3; s.masks = {1, 2, 4}; }), BmpError::Unsupported},
      {"huge", with([](BmpDesc& s) { s.width = 1 << 20; s.height = 1 << 20; s.rows.clear(); }), BmpError::TooLarge},
      // Over 2^25 pixels: as 1-bit only 4 MB on disk, but gigabytes once on the screen.
      {"8192 x 4097", with([](BmpDesc& s) { s.width = 8192; s.height = 4097; s.bitCount = 1; s.rows.clear(); }), BmpError::TooLarge},
      {"rows missing", with([](BmpDesc& s) { s.height = 40; }), BmpError::Truncated},
  };
  for (const Case& c : cases) {
    Bitmap b;
    BmpError err = BmpError::None;
    EXPECT_FALSE(Decode(c.file, &b, &err)) << c.what;
    EXPECT_EQ(err, c.want) << c.what;
  }
  // Pixel offset pointing into the header or past the end.
  for (uint32_t off : {10u, 0xFFFFFFF0u}) {
    // Bytes 10 to 13 hold the pixel offset, normally 54 here. The two rows take 16 bytes, and
    // 0xFFFFFFF0 + 16 wraps to 0 in 32 bits, so a bounds check done in that width would let the
    // large offset through.
    auto f = with([](BmpDesc&) {});
    std::memcpy(&f[10], &off, 4);
    Bitmap b;
    BmpError err = BmpError::None;
    EXPECT_FALSE(Decode(f, &b, &err)) << off;
    EXPECT_EQ(err, BmpError::Truncated);
  }
}

TEST(BmpRead, ColourTableIsCutAtThePixels) {
  // clrUsed claims 256 entries but only 2 lie before the pixel data.
  BmpDesc s;
  // The pixels start at 54 + 2 * 4 = 62, which leaves room for two entries whatever clrUsed says;
  // index 255 then has no entry and reads black.
  s.width = 4;
  s.bitCount = 8;
  s.clrUsed = 256;
  s.table = {0x010203, 0x040506};
  s.rows = {{0, 1, 2, 255}};
  Bitmap b;
  ASSERT_TRUE(Decode(MakeBmp(s), &b));
  EXPECT_EQ(b.colors.size(), 2u);
  EXPECT_EQ(b.Rgb(1, 0), 0x040506u);
  EXPECT_EQ(b.Rgb(3, 0), 0u);
}

TEST(BmpRead, LoadFailsForMissingFilesAndInjectedFault) {
  Bitmap b;
  BmpError err = BmpError::None;
  EXPECT_FALSE(LoadBmp("bmp\\does_not_exist.bmp", &b, &err));
  EXPECT_EQ(err, BmpError::Io);
  fault::Arm("bmp.load");
  EXPECT_FALSE(LoadBmp("anything.bmp", &b, &err));
  EXPECT_EQ(err, BmpError::Io);
}

TEST(BmpRead, ToBufferKeepsIndicesOrColours) {
  BmpDesc s;
  s.width = 2;
  s.bitCount = 8;
  s.table = {0, 0xFFFFFF};
  s.rows = {{1, 0}};
  Bitmap b;
  ASSERT_TRUE(Decode(MakeBmp(s), &b));
  pix::Buffer buf;
  ASSERT_TRUE(ToBuffer(b, &buf));
  EXPECT_EQ(buf.GetFormat(), pix::Format::Index8);
  EXPECT_EQ(buf.Get(0, 0), 1u);
  // The same Bitmap and Buffer are used again, so nothing of the indexed picture may remain: the
  // buffer has to change from Index8 to X8R8G8B8.
  s.bitCount = 24;
  s.table.clear();
  s.rows = {{1, 2, 3, 4, 5, 6}};
  ASSERT_TRUE(Decode(MakeBmp(s), &b));
  ASSERT_TRUE(ToBuffer(b, &buf));
  EXPECT_EQ(buf.GetFormat(), pix::Format::X8R8G8B8);
  EXPECT_EQ(buf.Get(1, 0), 0x060504u);
}

}  // namespace
}  // namespace plat::image

namespace plat::image {
namespace {

TEST(BmpRead, CorruptHeaderBytesNeverReadPastTheFile) {
  // Every header, bit-field and table byte of small files set to telling values; the decoder
  // must fail or give a picture whose arrays match its size (the sanitizer catches over-reads).
  test::BmpDesc descs[3];
  descs[0].width = 3;
  descs[0].height = 2;
  descs[0].bitCount = 8;
  descs[0].table = {0x112233, 0x445566};
  descs[0].rows = {{0, 1, 0}, {1, 0, 1}};
  descs[1].width = 2;
  descs[1].bitCount = 16;
  descs[1].compression = 3;
  descs[1].masks = {0xF800, 0x07E0, 0x001F};
  descs[1].rows = {{1, 2, 3, 4}};
  descs[2].width = 5;
  descs[2].height = -1;
  descs[2].bitCount = 1;
  descs[2].table = {0, 0xFFFFFF};
  descs[2].rows = {{0xA8}};
  for (const test::BmpDesc& desc : descs) {
    const std::vector<uint8_t> good = test::MakeBmp(desc);
    const size_t headerEnd = std::min<size_t>(good.size(), 14 + 40 + desc.masks.size() * 4 + desc.table.size() * 4);
    for (size_t at = 0; at < headerEnd; ++at) {
      // In the top byte of a 32-bit field, 0x7F gives a huge positive number and 0x80 or 0xFF a
      // negative one, which tries the size arithmetic at both ends.
      for (uint8_t v : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
        std::vector<uint8_t> bad = good;
        bad[at] = v;
        Bitmap b;
        if (!Decode(bad, &b)) continue;
        const size_t n = size_t(b.width) * size_t(b.height);
        EXPECT_EQ(b.Indexed() ? b.indices.size() : b.rgb.size(), n) << at << "=" << int(v);
        EXPECT_LE(b.colors.size(), size_t(256));
      }
    }
  }
}

// This header has 16-bit sizes and no colour count, so the count comes from the pixel offset: 32 -
// 14 - 12 leaves 6 bytes, or two entries of 3 bytes each.
TEST(BmpRead, CoreHeaderWithThreeByteTable) {
  std::vector<uint8_t> f = {'B', 'M'};
  test::Put32(f, 0);
  test::Put32(f, 0);
  test::Put32(f, 14 + 12 + 2 * 3);
  test::Put32(f, 12);
  test::Put16(f, 2);  // width
  test::Put16(f, 1);  // height
  test::Put16(f, 1);
  test::Put16(f, 8);
  f.insert(f.end(), {0x30, 0x20, 0x10, 0x03, 0x02, 0x01});  // B G R entries
  f.insert(f.end(), {1, 0, 0, 0});                          // one row, padded
  Bitmap b;
  ASSERT_TRUE(Decode(f, &b));
  EXPECT_EQ(b.colors.size(), 2u);
  EXPECT_EQ(b.Rgb(0, 0), 0x010203u);
  EXPECT_EQ(b.Rgb(1, 0), 0x102030u);
}

}  // namespace
}  // namespace plat::image
