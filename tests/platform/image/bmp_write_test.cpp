/*
 * Encodes tiny pictures and checks the resulting BMP bytes field by field, without going through
 * the BMP reader. Encode8 and Encode24 return the whole file as a byte vector, empty when they
 * refuse the input. U16 and U32 pick header fields out of it at fixed offsets, and the pixel loops
 * work out where each stored row begins. SaveFile is checked last, with one such vector.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <filesystem>
#include <unistd.h>

#include "platform/image/bmp_write.h"

namespace {

// Reads little-endian, and at + 3 must lie inside b. The last byte is cast before its shift
// because it would otherwise be promoted to int, where 0x80 << 24 does not fit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Distinct value per pixel so that a swapped row or column shows.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 31 + 1); }

}  // namespace

TEST(BmpWrite, EightBitHeadersPaddingAndBottomUpRows) {
  std::vector<plat::bmp::Rgb> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9};
  // These widths need 3, 2, 1, 0, 3 and 3 bytes of padding, so each remainder modulo 4 is covered.
  for (int width : {1, 2, 3, 4, 5, 17}) {
    SCOPED_TRACE(width);
    const int height = 3;
    std::vector<uint8_t> px(width * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px[y * width + x] = Pattern(x, y);
    const auto b = plat::bmp::Encode8(width, height, px.data(), colors);
    const uint32_t stride = (width + 3) / 4 * 4;
    ASSERT_EQ(b.size(), 14u + 40 + 1024 + stride * height);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 14u + 40 + 1024);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 18)), width);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 22)), height);
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 8u);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), stride * height);
    EXPECT_EQ(U32(b, 46), 256u);
    // Colour table entries are B, G, R, 0.
    EXPECT_EQ(b[54 + 4 * 200 + 0], 9);
    EXPECT_EQ(b[54 + 4 * 200 + 1], 55);
    EXPECT_EQ(b[54 + 4 * 200 + 2], 200);
    EXPECT_EQ(b[54 + 4 * 200 + 3], 0);
    for (int y = 0; y < height; ++y) {
      // Rows are stored bottom first: with a height of 3, y = 0 is found two strides after the
      // pixel offset.
      const size_t row = U32(b, 10) + (height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) EXPECT_EQ(b[row + x], Pattern(x, y)) << x << "," << y;
      for (uint32_t x = width; x < stride; ++x) EXPECT_EQ(b[row + x], 0);
    }
  }
}

TEST(BmpWrite, ShortColourTableIsCountedInHeaderAndOffset) {
  // Two entries take 8 bytes, so the pixels start at 62, and the row of 2 is padded to 4, which
  // makes 66 bytes.
  const uint8_t px[2] = {0, 1};
  const auto b = plat::bmp::Encode8(2, 1, px, {{1, 2, 3}, {4, 5, 6}});
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(U32(b, 46), 2u);
  EXPECT_EQ(U32(b, 10), 14u + 40 + 8);
  EXPECT_EQ(b.size(), 14u + 40 + 8 + 4);
}

TEST(BmpWrite, TwentyFourBitStoresBgrBottomUpPadded) {
  for (int width : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(width);
    const int height = 2;
    // Each channel adds its number to the pattern, so red and blue differ by 2 and a swap of the
    // two shows.
    std::vector<uint8_t> rgb(width * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) rgb[(y * width + x) * 3 + c] = static_cast<uint8_t>(Pattern(x, y) + c);
    const auto b = plat::bmp::Encode24(width, height, rgb.data());
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    ASSERT_EQ(b.size(), 54u + stride * height);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 46), 0u);
    EXPECT_EQ(U32(b, 34), stride * height);
    for (int y = 0; y < height; ++y) {
      const size_t row = 54 + (height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(b[row + 3 * x + 0], Pattern(x, y) + 2);  // blue
        EXPECT_EQ(b[row + 3 * x + 2], Pattern(x, y) + 0);  // red
      }
      for (uint32_t i = width * 3; i < stride; ++i) EXPECT_EQ(b[row + i], 0);
    }
  }
}

TEST(BmpWrite, RefusesBadSizesAndTables) {
  const uint8_t px[4] = {};
  const std::vector<plat::bmp::Rgb> one(1);
  EXPECT_TRUE(plat::bmp::Encode8(0, 1, px, one).empty());
  EXPECT_TRUE(plat::bmp::Encode8(1, -1, px, one).empty());
  EXPECT_TRUE(plat::bmp::Encode8(1, 1, nullptr, one).empty());
  EXPECT_TRUE(plat::bmp::Encode8(1, 1, px, {}).empty());
  EXPECT_TRUE(plat::bmp::Encode8(1, 1, px, std::vector<plat::bmp::Rgb>(257)).empty());
  // The pixel array has just 4 bytes, so this width has to be refused before any pixel is read.
  EXPECT_TRUE(plat::bmp::Encode8(1 << 16, 1, px, one).empty());
  EXPECT_TRUE(plat::bmp::Encode24(1, 0, px).empty());
}

TEST(BmpWrite, SaveFileWritesBytesAndFailsOnBadPath) {
  const uint8_t px[1] = {0};
  const auto b = plat::bmp::Encode8(1, 1, px, std::vector<plat::bmp::Rgb>(1));
  // The process id in the name keeps test runs at the same time from writing to one file.
  const auto path = std::filesystem::temp_directory_path() / ("bmp_write_test_" + std::to_string(getpid()) + ".bmp");
  ASSERT_TRUE(plat::bmp::SaveFile(path.string(), b));
  EXPECT_EQ(std::filesystem::file_size(path), b.size());
  std::filesystem::remove(path);
  EXPECT_FALSE(plat::bmp::SaveFile("/nonexistent-dir/x.bmp", b));
  // The encoders return an empty vector on refusal, so a failed encode is not saved as an empty
  // file.
  EXPECT_FALSE(plat::bmp::SaveFile(path.string(), {}));
}
