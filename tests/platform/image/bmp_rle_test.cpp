// Run-length coded bitmaps (BI_RLE8, BI_RLE4): hand-made codes, damaged codes, and files that
// ImageMagick writes when it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/bmp_bytes.h"
#include "platform/image/bmp_read.h"
#include "platform/image/bmp_write.h"
#include "support/temp_dir.h"

namespace plat::image {
namespace {

using test::BmpDesc;
using test::MakeBmp;

BmpDesc Rle(int bitCount, int width, int height, std::vector<uint8_t> codes) {
  BmpDesc s;
  s.width = width;
  s.height = height;
  s.bitCount = bitCount;
  s.compression = bitCount == 8 ? 1 : 2;
  for (uint32_t i = 0; i < 16; ++i) s.table.push_back(i * 0x111111);
  s.codes = std::move(codes);
  return s;
}

// Decodes from a heap copy of exactly `n` bytes, so a read past the end trips the sanitizer.
bool DecodePrefix(const std::vector<uint8_t>& file, size_t n, Bitmap* out, BmpError* err = nullptr) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
  if (n) std::memcpy(copy.get(), file.data(), n);
  return DecodeBmp(copy.get(), n, out, err);
}

// A 6 x 4 RLE8 picture that uses every kind of code; rows are stored bottom first.
const std::vector<uint8_t> kEveryCode8 = {
    0x03, 0x05,                          // bottom row: three 5s
    0x00, 0x03, 0x01, 0x02, 0x03, 0x00,  // then 1 2 3 as they are, padded to an even count
    0x00, 0x00,                          // end of line
    0x02, 0x07,                          // second row from the bottom: 7 7
    0x00, 0x02, 0x02, 0x01,              // move 2 right and 1 up
    0x02, 0x09,                          // 9 9 at columns 4 and 5 of the next row
    0x00, 0x00,                          // end of line
    0x01, 0x04,                          // top row: one 4
    0x00, 0x01,                          // end of bitmap: the rest stays 0
};
const std::vector<uint8_t> kEveryCode8Pixels = {
    4, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 9, 9,  //
    7, 7, 0, 0, 0, 0,  //
    5, 5, 5, 1, 2, 3,
};

TEST(BmpRle, DecodesEveryKindOfCode) {
  const std::vector<uint8_t> file8 = MakeBmp(Rle(8, 6, 4, kEveryCode8));
  Bitmap b;
  ASSERT_TRUE(DecodePrefix(file8, file8.size(), &b));
  EXPECT_EQ(b.bitCount, 8);
  EXPECT_FALSE(b.topDown);
  EXPECT_EQ(b.indices, kEveryCode8Pixels);
  EXPECT_EQ(b.Rgb(5, 3), 0x333333u);

  // RLE4: a run alternates the two nibbles of its byte; an absolute run of 5 takes 3 bytes and a pad.
  const std::vector<uint8_t> codes4 = {0x07, 0x12, 0x00, 0x00,                          //
                                       0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x02, 0xAB,  //
                                       0x00, 0x01};
  const std::vector<uint8_t> file4 = MakeBmp(Rle(4, 7, 2, codes4));
  ASSERT_TRUE(DecodePrefix(file4, file4.size(), &b));
  EXPECT_EQ(b.bitCount, 4);
  EXPECT_EQ(b.indices, (std::vector<uint8_t>{3, 4, 5, 6, 7, 10, 11, 1, 2, 1, 2, 1, 2, 1}));

  // Codes that end every row but leave out the end of bitmap are whole; runs into a row's pad
  // (RLE8 rows of 2 are padded to 4, RLE4 rows of 3 to 8) lose the pixels past the right edge.
  const std::vector<uint8_t> noEnd = MakeBmp(Rle(8, 2, 2, {0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 2, 3, 4, 5, 0x00, 0x00}));
  ASSERT_TRUE(DecodePrefix(noEnd, noEnd.size(), &b));
  EXPECT_EQ(b.indices, (std::vector<uint8_t>{2, 3, 1, 1}));
  const std::vector<uint8_t> pad4 = MakeBmp(Rle(4, 3, 1, {0x08, 0x56, 0x00, 0x01}));
  ASSERT_TRUE(DecodePrefix(pad4, pad4.size(), &b));
  EXPECT_EQ(b.indices, (std::vector<uint8_t>{5, 6, 5}));

  // The largest picture a file may hold, 2^25 pixels, from four bytes of codes.
  const std::vector<uint8_t> largest = MakeBmp(Rle(8, 8192, 4096, {0x01, 0x06, 0x00, 0x01}));
  ASSERT_TRUE(DecodePrefix(largest, largest.size(), &b));
  EXPECT_EQ(b.indices.size(), size_t(1) << 25);
  EXPECT_EQ(b.indices[(size_t(4095) << 13)], 6);
}

TEST(BmpRle, RefusesCodesThatLeaveThePictureOrEndEarly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> codes;  // for a 5 x 2 RLE8 picture: rows of 8 with their pad
    BmpError want;
  } cases[] = {
      {"run past the row's pad", {0x09, 0x01, 0x00, 0x01}, BmpError::Damaged},
      {"run after a full row and pad", {0x08, 0x01, 0x01, 0x01, 0x00, 0x01}, BmpError::Damaged},
      {"absolute past the row's pad", {0x00, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0x00, 0x01}, BmpError::Damaged},
      {"move past the row's pad", {0x00, 0x02, 0x09, 0x00, 0x00, 0x01}, BmpError::Damaged},
      {"move past the top", {0x00, 0x02, 0x00, 0x03, 0x00, 0x01}, BmpError::Damaged},
      {"run above the top row", {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01}, BmpError::Damaged},
      {"codes end mid-picture", {0x05, 0x01, 0x00, 0x00}, BmpError::Truncated},
      {"move cut short", {0x00, 0x02, 0x01}, BmpError::Truncated},
      {"absolute cut short", {0x00, 0x04, 0x01, 0x02}, BmpError::Truncated},
      {"no codes", {}, BmpError::Truncated},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = MakeBmp(Rle(8, 5, 2, c.codes));
    Bitmap b;
    BmpError err = BmpError::None;
    EXPECT_FALSE(DecodePrefix(file, file.size(), &b, &err)) << c.what;
    EXPECT_EQ(err, c.want) << c.what;
    EXPECT_EQ(b.width, 0) << c.what;
  }
  // A cut file either fails or, when the cut only loses its end of bitmap, gives the same picture.
  const std::vector<uint8_t> file = MakeBmp(Rle(8, 6, 4, kEveryCode8));
  for (size_t n = 0; n < file.size(); ++n) {
    Bitmap b;
    if (DecodePrefix(file, n, &b)) {
      EXPECT_EQ(b.indices, kEveryCode8Pixels) << n;
    }
  }
}

// ImageMagick's convert when it is the real one: it has to write an RLE8 file we can check.
bool ConvertToRle(const std::string& from, const std::string& to) {
  const std::string cmd = "convert '" + from + "' -compress RLE 'BMP3:" + to + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(to, std::ios::binary);
  std::vector<uint8_t> head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return head.size() > 34 && head[0] == 'B' && head[1] == 'M' && head[30] == 1;
}

TEST(BmpRle, ReadsWhatImageMagickWrites) {
  // Long runs (split at 255), short runs, single pixels (absolute runs of odd and even length), odd width.
  const int w = 301, h = 9;
  std::vector<uint8_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(y) * w + x] = uint8_t(x < 270 ? y % 3 : x < 290 ? 3 + (x * 7 + y) % 29 : 32 + (x / 2) % 4);
  std::vector<bmp::Rgb> colors;
  for (int i = 0; i < 36; ++i) colors.push_back({uint8_t(i * 7), uint8_t(255 - i * 5), uint8_t(i * 13 % 256)});
  TempDir dir;
  ASSERT_TRUE(bmp::SaveFile(dir / "plain.bmp", bmp::Encode8(w, h, px.data(), colors)));
  if (!ConvertToRle(dir / "plain.bmp", dir / "rle.bmp")) GTEST_SKIP() << "no working ImageMagick convert";

  Bitmap plain, rle;
  ASSERT_TRUE(LoadBmp("plain.bmp", &plain));
  BmpError err = BmpError::None;
  ASSERT_TRUE(LoadBmp("rle.bmp", &rle, &err)) << int(err);
  ASSERT_EQ(rle.width, w);
  ASSERT_EQ(rle.height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(rle.Rgb(x, y), plain.Rgb(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace plat::image
