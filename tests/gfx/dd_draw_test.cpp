/*
 * Checks the drawing effects on two levels. The geometry helpers NumberDigits, FlipPhase and
 * CircleStrips are plain functions, tested against tables of worked numbers without a device. The
 * effects themselves run in each mode of kModes and are judged by single pixels read back from
 * g_BackBuffer. For that DrawModes paints a source of 64 differently coloured blocks and clears
 * the target to colour 70, so a pixel tells which block arrived or that nothing was drawn.
 */
#include "gfx/dd_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx_mode_fixture.h"

namespace {

// The shift is the width of the missing digits, or half of it when centred. With digits 10 wide, 7
// in three places moves by 2 * 10, centred by 10, and in two places centred by 5. Zero still gives
// one digit, a negative value gives a single 0, and a number longer than minDigits is neither cut
// nor moved.
TEST(NumberDigits, ShiftsShortNumbersRightOrToTheCentre) {
  struct Case {
    int value, minDigits;
    bool centre;
    std::vector<int> digits;
    int shift;
  } cases[] = {
      {7, 3, false, {7}, 2 * 10},
      {7, 3, true, {7}, 10},
      {7, 2, true, {7}, 5},
      {0, 0, false, {0}, 0},
      {1234, 2, false, {1, 2, 3, 4}, 0},
      {2147483647, 0, false, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}, 0},
      {-5, 1, false, {0}, 0},
  };
  for (const Case& c : cases) {
    // Ten places hold the longest case, 2147483647.
    int digits[10];
    // No row expects -1, so a shift that was not written shows up.
    int shift = -1;
    const int n = NumberDigits(c.value, c.minDigits, 10, c.centre, digits, &shift);
    EXPECT_EQ(std::vector<int>(digits, digits + n), c.digits) << c.value;
    EXPECT_EQ(shift, c.shift) << c.value << "/" << c.minDigits;
  }
}

// For size 64 a half is 32 phases. The inset grows from 0 to 31 with side 0, shrinks from 31 to 0
// with side 1, then does the same again on the way back to side 0, so the pattern repeats after
// 128. Phase 48 is 16 into the second half: 31 - 16 = 15. At phase 1 a size of 2 has already
// changed sides, a size of 3 has not.
TEST(FlipPhase, NarrowsAndWidensOverHalfTurns) {
  struct Case {
    int size, phase, inset, side;
  } cases[] = {
      {64, 0, 0, 0},  {64, 16, 16, 0}, {64, 31, 31, 0}, {64, 32, 31, 1}, {64, 48, 15, 1},
      {64, 63, 0, 1}, {64, 64, 0, 1},  {64, 96, 31, 0}, {64, 127, 0, 0}, {64, 128, 0, 0},
      {3, 1, 0, 0},   {2, 1, 0, 1},
  };
  for (const Case& c : cases) {
    int inset = -1, side = -1;
    ASSERT_TRUE(FlipPhase(c.size, c.phase, &inset, &side)) << c.size;
    EXPECT_EQ(inset, c.inset) << c.size << "@" << c.phase;
    EXPECT_EQ(side, c.side) << c.size << "@" << c.phase;
  }
  // A card without a half draws nothing (it used to divide by zero).
  int inset = 0, side = 0;
  EXPECT_FALSE(FlipPhase(1, 5, &inset, &side));
  EXPECT_FALSE(FlipPhase(0, 0, &inset, &side));
}

TEST(CircleStrips, RadiusTenRowByRow) {
  // Target centre (100, 200), half size 50 x 50, radius 10, strips one row high, source width 640,
  // source centre (300, 250).
  const std::vector<CircleStrip> strips = CircleStrips(100, 200, 50, 50, 10, 1, 640, 300, 250);
  // Offsets 9 down to -9 draw; -10 has no width.
  ASSERT_EQ(strips.size(), 19u);
  // Strips are listed from the largest row offset to the smallest.
  EXPECT_EQ(strips.front().dy, 209);
  EXPECT_EQ(strips.back().dy, 191);
  for (const CircleStrip& s : strips) {
    EXPECT_EQ(s.h, 1);
    // Each strip lies at the same distance from both centres, so the disc is copied without
    // distortion.
    EXPECT_EQ(s.dx - 100, s.sx - 300);
    EXPECT_EQ(s.dy - 200, s.sy - 250);
    if (s.dy == 200) {
      // The centre row reaches 9 columns to the left, 100 - 9 = 91, and is 2 * 9 wide.
      EXPECT_EQ(s.w, 18);
      EXPECT_EQ(s.dx, 91);
    }
  }
}

TEST(CircleStrips, KeepsToTheSourceAndTheHalfHeight) {
  // Source columns limited to [max(scx - halfW, 0), min(scx + halfW, width)).
  for (const CircleStrip& s : CircleStrips(100, 100, 5, 50, 10, 1, 640, 2, 100)) {
    // Source centre 2 and half width 5 give columns from max(-3, 0) = 0 up to, but not including,
    // 7.
    EXPECT_GE(s.sx, 0);
    EXPECT_LE(s.sx + s.w, 7);
    // 100 - 2 = 98 holds for clipped strips too: cutting the left end moves the target along with
    // the source.
    EXPECT_EQ(s.dx - s.sx, 98);
  }
  // Row offsets limited to [-halfH, halfH).
  const std::vector<CircleStrip> rows = CircleStrips(0, 0, 50, 3, 10, 1, 640, 50, 50);
  // The radius alone would give 19 rows; the half height 3 leaves the offsets 2 to -3.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows.front().dy, 2);
  EXPECT_EQ(rows.back().dy, -3);
  // A radius of 0 or a strip height of 0 gives an empty list.
  EXPECT_TRUE(CircleStrips(0, 0, 50, 50, 0, 1, 640, 50, 50).empty());
  EXPECT_TRUE(CircleStrips(0, 0, 50, 50, 10, 0, 640, 50, 50).empty());
}

// A strip is moved or skipped at the edge, never shortened, so its height equals stripH in each
// combination.
TEST(CircleStrips, TallStripsStayInsideTheDiscForAnyHalfHeight) {
  for (int stripH : {2, 3, 4, 7, 16, 25}) {
    for (int halfH : {1, 4, 9, 10, 12, 40}) {
      for (int radius : {1, 5, 10, 17}) {
        for (const CircleStrip& s : CircleStrips(0, 0, 100, halfH, radius, stripH, 640, 200, 200)) {
          EXPECT_GT(s.w, 0);
          EXPECT_LE(s.w, 2 * radius);
          EXPECT_GE(s.dy, -halfH) << stripH << " " << halfH << " " << radius;
          EXPECT_EQ(s.h, stripH);
        }
      }
    }
  }
  // Strips of 4 rows from offset 6 upward: 6 is skipped, 2 is moved to 1 (inside the half height 5),
  // then -3, and -7 is moved to -5.
  const std::vector<CircleStrip> strips = CircleStrips(0, 0, 100, 5, 10, 4, 640, 200, 200);
  // The target centre is (0, 0), so dy is the offset itself.
  std::vector<int> offsets;
  for (const CircleStrip& s : strips) offsets.push_back(s.dy);
  EXPECT_EQ(offsets, (std::vector<int>{1, -3, -5}));
}

// The effects drawn through the library: a source picture of numbered 8 x 8 blocks.
class DrawModes : public StartedModeTest {
 protected:
  // The base class comes first, because the surface and the pixel values need a started mode.
  void SetUp() override {
    StartedModeTest::SetUp();
    ASSERT_TRUE(DDCreateSurface(&src_, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // The blocks take the colours 1 to 64, row by row. 70, 75 and 76, used for background and
    // frames, lie outside that range, so they cannot be mistaken for a block.
    DDBeginFill();
    for (int by = 0; by < 8; ++by)
      for (int bx = 0; bx < 8; ++bx) DDFillRect(&src_, bx * 8, by * 8, 8, 8, 1 + by * 8 + bx);
    DDEndFill();
    // Converts each colour number once to the pixel value that the running mode stores, so the
    // tests compare without regard to depth.
    for (int n = 0; n < 80; ++n) numbers_.push_back(NumberPixel(n));
    Clear(70);
  }
  void TearDown() override {
    // Released ahead of the base class, since a surface that is still alive when the library is
    // released counts as a leak.
    DDReleaseSurface(&src_);
    StartedModeTest::TearDown();
  }
  // Uses the same numbering as the fill in SetUp, so the two must change together. Both arguments
  // run from 0 to 7.
  uint32_t Block(int bx, int by) const { return numbers_[1 + by * 8 + bx]; }
  SurfaceDesc src_;
  std::vector<uint32_t> numbers_;
};

TEST_P(DrawModes, FrameBandsLieOnTheOutline) {
  // The rectangle covers columns 10 to 39 and rows 20 to 59, and its band of 3 lies inside:
  // columns 10 to 12 and 37 to 39. (13, 23) is the first pixel within.
  DDDrawFrame(&g_BackBuffer, 10, 20, 30, 40, 3, 75);
  const uint32_t frame = numbers_[75], back = numbers_[70];
  EXPECT_EQ(Pixel(&g_BackBuffer, 10, 20), frame);
  EXPECT_EQ(Pixel(&g_BackBuffer, 39, 59), frame);
  EXPECT_EQ(Pixel(&g_BackBuffer, 12, 40), frame);
  EXPECT_EQ(Pixel(&g_BackBuffer, 37, 40), frame);
  EXPECT_EQ(Pixel(&g_BackBuffer, 13, 23), back);
  EXPECT_EQ(Pixel(&g_BackBuffer, 40, 20), back);
  EXPECT_EQ(Pixel(&g_BackBuffer, 9, 20), back);

  // Here the band lies outside the picture: 16 pixels from 100 end at 115, and a band of 2 reaches
  // from 98 to 117.
  DDBltFramed(&g_BackBuffer, 100, 100, 16, 16, &src_, 2, 76);
  EXPECT_EQ(Pixel(&g_BackBuffer, 100, 100), Block(0, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 115, 115), Block(1, 1));
  EXPECT_EQ(Pixel(&g_BackBuffer, 98, 98), numbers_[76]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 117, 117), numbers_[76]);
}

TEST_P(DrawModes, NumberFromADigitStrip) {
  // Digits are the blocks of the top row: digit d at (8d, 0).
  DDDrawNumber(&g_BackBuffer, 200, 10, 8, 8, &src_, 0, 0, 1, 7, 3, false);
  // Two missing digits of width 8 move the 7 to 200 + 16, and the empty places keep the
  // background.
  EXPECT_EQ(Pixel(&g_BackBuffer, 216, 10), Block(7, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 208, 10), numbers_[70]);
  DDDrawNumber(&g_BackBuffer, 200, 30, 8, 8, &src_, 0, 0, 1, 7, 3, true);
  // Centred, the shift is half of that: 200 + 8.
  EXPECT_EQ(Pixel(&g_BackBuffer, 208, 30), Block(7, 0));
  DDDrawNumber(&g_BackBuffer, 200, 50, 8, 8, &src_, 0, 0, 1, 1234, 2, false);
  // Four digits in two places start unshifted at 200, and digit k + 1 comes from block k + 1.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(&g_BackBuffer, 200 + 8 * k, 50), Block(k + 1, 0));
}

TEST_P(DrawModes, FlipSqueezesTheWholePicture) {
  // Phase 16 of a 64-wide card: picture A (block column 0..7 of row 0) squeezed to 32 at x + 16.
  DDBltFlip(&g_BackBuffer, 300, 100, 64, 8, &src_, 0, 0, &src_, 0, 8, 64, 8, 1, 16, 0);
  // 64 - 2 * 16 leaves 32 columns, 316 to 347; the pixels on either side stay background.
  EXPECT_EQ(Pixel(&g_BackBuffer, 315, 100), numbers_[70]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 316, 100), Block(0, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 347, 100), Block(7, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 348, 100), numbers_[70]);
  // Phase 48: picture B (row 1) 34 wide at x + 15.
  DDBltFlip(&g_BackBuffer, 300, 200, 64, 8, &src_, 0, 0, &src_, 0, 8, 64, 8, 1, 48, 0);
  // The inset is 15, so 64 - 2 * 15 = 34 columns remain, 315 to 348.
  EXPECT_EQ(Pixel(&g_BackBuffer, 314, 200), numbers_[70]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 315, 200), Block(0, 1));
  EXPECT_EQ(Pixel(&g_BackBuffer, 348, 200), Block(7, 1));
  EXPECT_EQ(Pixel(&g_BackBuffer, 349, 200), numbers_[70]);
  // Vertical squeeze and a card too thin to have a half.
  DDBltFlip(&g_BackBuffer, 400, 300, 8, 64, &src_, 0, 0, &src_, 0, 0, 8, 64, 1, 16, 1);
  // The last argument turns the squeeze to the height: the same inset of 16 now counts from row
  // 300.
  EXPECT_EQ(Pixel(&g_BackBuffer, 400, 315), numbers_[70]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 400, 316), Block(0, 0));
  EXPECT_EQ(DDBltFlip(&g_BackBuffer, 500, 300, 1, 8, &src_, 0, 0, &src_, 0, 0, 8, 8, 1, 5, 0), 0);
  EXPECT_EQ(Pixel(&g_BackBuffer, 500, 300), numbers_[70]);
}

TEST_P(DrawModes, SplitMovesEachQuarterAwayFromTheCentre) {
  // The quarters are 16 x 16 and move 5 outward. The left one starts at 100 - 5 = 95 and ends at
  // 110, the right one starts at 116 + 5 = 121 and ends at 136, and rows behave alike. That leaves
  // 111 to 120 untouched.
  DDBltSplit(&g_BackBuffer, 100, 300, 32, 32, &src_, 0, 0, 5, 1);
  EXPECT_EQ(Pixel(&g_BackBuffer, 95, 295), Block(0, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 121, 295), Block(2, 0));
  EXPECT_EQ(Pixel(&g_BackBuffer, 95, 321), Block(0, 2));
  EXPECT_EQ(Pixel(&g_BackBuffer, 121, 321), Block(2, 2));
  EXPECT_EQ(Pixel(&g_BackBuffer, 136, 336), Block(3, 3));
  EXPECT_EQ(Pixel(&g_BackBuffer, 111, 311), numbers_[70]) << "the gap between the quarters";
}

TEST_P(DrawModes, CircleCopiesADisc) {
  DDBltCircle(&g_BackBuffer, 320, 240, 32, 32, 10, 1, &src_, 32, 32, 0);
  // Nine left of the source centre 32 is column 23, in block 2; row 32 is in block row 4.
  EXPECT_EQ(Pixel(&g_BackBuffer, 311, 240), Block(2, 4));  // centre row: 18 wide from x - 9
  EXPECT_EQ(Pixel(&g_BackBuffer, 328, 240), Block(5, 4));
  EXPECT_EQ(Pixel(&g_BackBuffer, 310, 240), numbers_[70]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 329, 240), numbers_[70]);
  EXPECT_EQ(Pixel(&g_BackBuffer, 320, 230), numbers_[70]) << "offset -10 draws nothing";
  // Nine rows above the centre the source row is 23, in block row 2.
  EXPECT_EQ(Pixel(&g_BackBuffer, 320, 231), Block(4, 2));
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawModes, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
