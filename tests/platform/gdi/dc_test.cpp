/*
 * Draws through Dc into small pixel buffers and reads single pixels back to check format
 * conversion, clipping, mirroring and text output. A Buffer is allocated in a chosen format, a Dc
 * is set up over it with a screen palette or null, and results are read from the Buffer itself.
 * Text hooks and armed faults are set through free functions rather than on a Dc, so their order
 * within a test matters.
 */
#include "platform/gdi/dc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"

namespace plat::gdi {
namespace {

image::Bitmap Rgb24(int w, int h, std::vector<uint32_t> px) {
  image::Bitmap b;
  b.width = w;
  b.height = h;
  b.bitCount = 24;
  b.rgb = std::move(px);
  return b;
}

image::Bitmap Indexed(int w, int h, int bits, std::vector<uint8_t> idx, std::vector<pix::PaletteEntry> table) {
  image::Bitmap b;
  b.width = w;
  b.height = h;
  b.bitCount = bits;
  b.indices = std::move(idx);
  b.colors = std::move(table);
  return b;
}

TEST(DcBitBlt, ConvertsToTheSurfaceFormat) {
  std::vector<pix::PaletteEntry> screen(256);
  screen[9] = {0xFF, 0x80, 0x40, 0};  // the nearest entry for the colour below
  screen[10] = {0, 0, 0xFF, 0};
  // This colour is off entry 9 by 2 in green and 1 in blue, so the Index8 case needs a nearest
  // match, not an exact one.
  const image::Bitmap rgb = Rgb24(1, 1, {0xFF8241});
  const image::Bitmap four = Indexed(1, 1, 4, {2}, {{0, 0, 0, 0}, {1, 1, 1, 0}, {0xFF, 0x80, 0x40, 0}});
  struct Case {
    pix::Format f;
    const image::Bitmap* bmp;
    uint32_t want;
  } cases[] = {
      {pix::Format::R5G6B5, &rgb, 0xFC08},        // R2: 255 >> 3, 130 >> 2, 65 >> 3
      {pix::Format::X8R8G8B8, &rgb, 0x00FF8241},  // top byte 0
      {pix::Format::Index8, &rgb, 9},             // nearest palette entry
      {pix::Format::X8R8G8B8, &four, 0x00FF8040},
      {pix::Format::R5G6B5, &four, 0xFC08},
  };
  for (const Case& c : cases) {
    pix::Buffer px;
    ASSERT_TRUE(px.Allocate(2, 1, c.f));
    Dc dc(&px, screen.data());
    ASSERT_TRUE(dc.BitBlt(1, 0, 1, 1, *c.bmp, 0, 0));
    EXPECT_EQ(px.Get(1, 0), c.want) << pix::FormatName(c.f);
    EXPECT_EQ(px.Get(0, 0), 0u);
  }
}

TEST(DcBitBlt, EightBitIntoEightBitCopiesIndicesAndClips) {
  const image::Bitmap bmp = Indexed(3, 2, 8, {1, 2, 3, 4, 5, 6}, {});  // no colour table at all
  pix::Buffer px;
  ASSERT_TRUE(px.Allocate(3, 3, pix::Format::Index8));
  Dc dc(&px, nullptr);
  // With x = -1 the first source column falls off the left edge, so columns 1 and 2 land at x = 0
  // and 1, and x = 2 stays 0.
  ASSERT_TRUE(dc.BitBlt(-1, 1, 3, 2, bmp, 0, 0));
  const uint8_t want[3][3] = {{0, 0, 0}, {2, 3, 0}, {5, 6, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px.Get(x, y), want[y][x]) << x << "," << y;
}

TEST(DcStretchBlt, NegativeExtentFlipsEachCellInPlace) {
  std::vector<uint32_t> row;
  for (uint32_t x = 0; x < 8; ++x) row.push_back(x + 1);
  const image::Bitmap bmp = Rgb24(8, 1, row);
  pix::Buffer px;
  ASSERT_TRUE(px.Allocate(8, 1, pix::Format::X8R8G8B8));
  Dc dc(&px, nullptr);
  const int W = 4;
  // A width of -4 from x = 3 fills 3 down to 0, so source 1 2 3 4 becomes 4 3 2 1; the second cell
  // starts at x = 7 in the same way.
  for (int cell = 0; cell < 2; ++cell) ASSERT_TRUE(dc.StretchBlt(cell * W + W - 1, 0, -W, 1, bmp, cell * W, 0, W, 1));
  const uint32_t want[] = {4, 3, 2, 1, 8, 7, 6, 5};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px.Get(x, 0), want[x]) << x;
  // Source rectangles must lie inside the bitmap.
  EXPECT_FALSE(dc.StretchBlt(0, 0, 4, 1, bmp, 6, 0, 4, 1));
}

bool s_called = false;
bool FakeTextOut(Dc& dc, int x, int y, const char* s, int n) {
  s_called = true;
  // For "A" with length 1 this stores 1 + 65 = 66, so one pixel shows that position, text and
  // length all arrived.
  dc.Pixels().Set(x, y, uint32_t(n) + uint8_t(s[0]));
  return true;
}

TEST(DcText, GoesThroughTheRegisteredEngine) {
  pix::Buffer px;
  ASSERT_TRUE(px.Allocate(4, 4, pix::Format::X8R8G8B8));
  Dc dc(&px, nullptr);
  SetTextHooks({});
  EXPECT_FALSE(dc.TextOut(0, 0, "A", 1));
  SetTextHooks({&FakeTextOut, nullptr});
  EXPECT_TRUE(dc.TextOut(2, 3, "A", 1));
  EXPECT_TRUE(s_called);
  EXPECT_EQ(px.Get(2, 3), uint32_t('A' + 1));
  int w = 0, h = 0;
  EXPECT_FALSE(dc.GetTextExtent("A", 1, &w, &h));
  SetTextHooks({});
}

TEST(Display, DesktopDepthAndFrequencyChangesAreInjectable) {
  EXPECT_EQ(DesktopBpp(), 32);
  fault::ArmValue("gdi.desktop_bpp", 16);
  EXPECT_EQ(DesktopBpp(), 16);
  EXPECT_EQ(ChangeDisplayFrequency(60, true), kDispChangeOk);
  fault::Arm("display.change.test");
  EXPECT_EQ(ChangeDisplayFrequency(60, true), kDispChangeFailed);
  // This fault must leave the call with true alone and fail the one with false, which tells the
  // two faults apart.
  fault::Arm("display.change.apply");
  EXPECT_EQ(ChangeDisplayFrequency(60, true), kDispChangeOk);
  EXPECT_EQ(ChangeDisplayFrequency(60, false), kDispChangeFailed);
}

}  // namespace
}  // namespace plat::gdi
