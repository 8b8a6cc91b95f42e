/*
 * These tests check how a picture is fitted into a window and what the headless host records when
 * a frame is presented. The scaling tests compare the rectangle a picture is drawn into with the
 * mapping that takes a window point back to a picture pixel. The frame tests fill a buffer, pass
 * it to PresentFrame and read the count, hash and kept pixels back from the headless recorder.
 * That recorder is shared by all tests in the process, so tests that present clear it first, and
 * those that change its settings set them again at the end. The remaining tests cover the hash
 * itself and the image dumps.
 */
#include "platform/present/present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/clock.h"
#include "platform/host/headless/frames.h"
#include "platform/pixel/ops.h"
#include "support/temp_dir.h"

namespace plat::present {
namespace {

// The picture takes the smaller of the two window scales and splits the space left over evenly.
// For 1280x720 the scales are 2 and 1.5, so the picture is 960 wide and the spare 320 columns give
// 160 on each side. Right and bottom are exclusive edges, hence 160 + 960 = 1120. A window without
// width gives an empty rectangle.
TEST(PresentScaling, PictureKeepsItsAspectAndIsCentred) {
  struct Case {
    int winW, winH;
    Rect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 720, {160, 0, 1120, 720}},   // pillarbox
      {800, 800, {0, 100, 800, 700}},     // letterbox
      {1920, 1080, {240, 0, 1680, 1080}},
      {1024, 768, {0, 0, 1024, 768}},     // a 4:3 desktop: filled
      {1280, 1024, {0, 32, 1280, 992}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rect r = PictureRect(c.winW, c.winH, 640, 480);
    EXPECT_EQ(r.left, c.want.left) << c.winW << "x" << c.winH;
    EXPECT_EQ(r.top, c.want.top) << c.winW << "x" << c.winH;
    EXPECT_EQ(r.right, c.want.right) << c.winW << "x" << c.winH;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.winW << "x" << c.winH;
  }
}

// Subtracts the bar, divides by the scale and rounds down: window point (162, 3) gives 2 / 1.5 = 1
// and 3 / 1.5 = 2. A point in a bar returns false but still writes the nearest picture pixel.
TEST(PresentScaling, WindowPixelsMapBackToPicturePixels) {
  struct Case {
    int wx, wy;
    int px, py;
    bool inside;
  } cases[] = {
      {160, 0, 0, 0, true},        // the picture's top-left
      {1119, 719, 639, 479, true}, // its bottom-right
      {161, 1, 0, 0, true},        // 1.5 window pixels per picture pixel
      {162, 3, 1, 2, true},
      {159, 10, 0, 6, false},      // in the bar left of it: clamped
      {1120, 10, 639, 6, false},
      {640, 360, 320, 240, true},
  };
  for (const Case& c : cases) {
    // Starting from -1, which no case expects, shows up a call that leaves the outputs unwritten.
    int px = -1, py = -1;
    EXPECT_EQ(WindowToPicture(c.wx, c.wy, 1280, 720, 640, 480, &px, &py), c.inside) << c.wx << "," << c.wy;
    EXPECT_EQ(px, c.px) << c.wx << "," << c.wy;
    EXPECT_EQ(py, c.py) << c.wx << "," << c.wy;
  }
  int px = -1, py = -1;
  EXPECT_TRUE(WindowToPicture(10, 20, &px, &py));  // headless: the window is the picture
  EXPECT_EQ(px, 10);
  EXPECT_EQ(py, 20);
}

// The mouse maps through the same rectangle the picture is drawn into, at every window size.
TEST(PresentScaling, MouseAndPictureShareOneRectangle) {
  struct Case {
    int winW, winH, wx, wy;
    int px, py;
  } cases[] = {
      {640, 480, 300, 200, 300, 200},     // unscaled
      {640, 480, 639, 479, 639, 479},
      {1024, 768, 480, 320, 300, 200},    // full screen on a 1024 x 768 desktop
      {1024, 768, 1023, 767, 639, 479},
      {1280, 1024, 600, 432, 300, 200},   // letterboxed: 32 rows above
      {1280, 1024, 600, 31, 300, 0},      // in the bar: clamped
  };
  for (const Case& c : cases) {
    const Rect r = PictureRect(c.winW, c.winH, 640, 480);
    int px = -1, py = -1;
    // The return value is ignored because one case lies in the bar, where only the clamped
    // position matters.
    WindowToPicture(c.wx, c.wy, c.winW, c.winH, 640, 480, &px, &py);
    EXPECT_EQ(px, c.px) << c.winW << "x" << c.winH << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(py, c.py) << c.winW << "x" << c.winH << " at " << c.wx << "," << c.wy;
    // The picture pixel the mouse lands on is drawn under the mouse.
    if (c.wy >= r.top) {
      // Checks that the window point lies between the drawn start of its pixel and that of the
      // next. At 1024x768, x = 480 gives pixel 300: 300 * 1024 / 640 = 480, and pixel 301 starts
      // at 481. The point in the bar is left out, since its clamped pixel is drawn further down.
      EXPECT_LE(r.left + px * (r.right - r.left) / 640, c.wx);
      EXPECT_LE(r.top + py * (r.bottom - r.top) / 480, c.wy);
      EXPECT_GT(r.left + (px + 1) * (r.right - r.left) / 640, c.wx);
      EXPECT_GT(r.top + (py + 1) * (r.bottom - r.top) / 480, c.wy);
    }
  }
}

TEST(PresentFrames, SixteenBitExpandsAndEightBitUsesThePaletteGiven) {
  headless::ClearFrames();
  pix::Buffer f16;
  ASSERT_TRUE(f16.Allocate(4, 2, pix::Format::R5G6B5));
  // The fields of 0x8410 are 16, 32 and 16. Scaled to 255 and rounded down they give 16 * 255 / 31
  // = 131 (0x83) and 32 * 255 / 63 = 129 (0x81); repeating the high bits would give 0x84 and 0x82
  // instead.
  f16.Set(1, 1, 0x8410);
  PresentFrame(f16, nullptr);
  ASSERT_EQ(headless::PresentCount(), 1);
  EXPECT_EQ(headless::LastFrame()->At(1, 1), 0xFF838183u);  // R1 per field
  // Pixels lie row by row without gaps: row 1 of a picture 4 wide, column 1, is index 5.
  EXPECT_EQ(LastFrame()[5], 0xFF838183u);

  pix::Buffer f8;
  ASSERT_TRUE(f8.Allocate(4, 2, pix::Format::Index8));
  f8.Set(2, 0, 200);
  std::vector<pix::PaletteEntry> pal(256);
  // The entry's first three values become red, green and blue. The fourth does not reach the
  // frame, whose alpha is always 0xFF here.
  pal[200] = {1, 2, 3, 0};
  PresentFrame(f8, pal.data());
  EXPECT_EQ(headless::LastFrame()->At(2, 0), 0xFF010203u);
  pal[200] = {9, 9, 9, 0};
  // Index 200 has to be looked up again in the changed palette, so the refresh works from the
  // indexed picture and not from the colours already made.
  RefreshPalette(pal.data());
  EXPECT_EQ(headless::PresentCount(), 2);  // not a present
  EXPECT_EQ(headless::LastFrame()->At(2, 0), 0xFF090909u);
  EXPECT_EQ(headless::KeptFrame(1)->At(2, 0), 0xFF010203u);  // what was presented stays
  // A refresh after a non-indexed present changes nothing.
  PresentFrame(f16, nullptr);
  RefreshPalette(pal.data());
  EXPECT_EQ(headless::LastFrame()->At(1, 1), 0xFF838183u);
}

TEST(PresentFrames, HashesForEveryPresentPixelsForTheLastFew) {
  headless::ClearFrames();
  headless::SetKeepFrames(2);
  pix::Buffer f;
  ASSERT_TRUE(f.Allocate(2, 2, pix::Format::X8R8G8B8));
  for (uint32_t i = 0; i < 4; ++i) {
    // Frames 0 and 2 have equal pixels, as do 1 and 3. With two frames kept, 0 and 1 lose their
    // pixels but their hashes can still be compared.
    f.Set(0, 0, i % 2);
    PresentFrame(f, nullptr);
  }
  EXPECT_EQ(headless::PresentCount(), 4);
  EXPECT_EQ(headless::FrameHash(0), headless::FrameHash(2));
  EXPECT_NE(headless::FrameHash(0), headless::FrameHash(1));
  EXPECT_EQ(headless::KeptFrame(1), nullptr);
  ASSERT_NE(headless::KeptFrame(3), nullptr);
  EXPECT_EQ(headless::KeptFrame(3)->At(0, 0), 0xFF000001u);
  // The setting outlives the test; left at 2, later tests would find fewer kept frames.
  headless::SetKeepFrames(8);
}

TEST(PresentFrames, HashTellsEveryWordAndItsPlace) {
  // Seven words: every lane of the hash and a tail past the last whole group of four.
  const std::vector<uint32_t> base = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u,
                                      0xFFD0E0F0u, 0xFF000000u, 0xFFFFFFFFu};
  const uint64_t h = headless::HashArgb(base.data(), base.size());
  // The copy has the same words at another address, so the hash may depend on contents alone.
  EXPECT_EQ(headless::HashArgb(std::vector<uint32_t>(base).data(), base.size()), h);
  std::vector<uint64_t> seen = {h};
  for (size_t i = 0; i < base.size(); ++i) {
    std::vector<uint32_t> one = base;
    one[i] ^= 1;  // the lowest blue bit
    seen.push_back(headless::HashArgb(one.data(), one.size()));
    if (i + 1 < base.size()) {
      std::vector<uint32_t> swapped = base;
      // Neighbouring words in the base differ, so each swap makes a really different frame. It
      // would go unnoticed by a hash that merely summed the words.
      std::swap(swapped[i], swapped[i + 1]);
      seen.push_back(headless::HashArgb(swapped.data(), swapped.size()));
    }
  }
  seen.push_back(headless::HashArgb(base.data(), base.size() - 1));  // a word shorter
  // Both hold nothing but zeros, so only their length can tell them apart.
  const std::vector<uint32_t> blank4(4, 0), blank8(8, 0);
  seen.push_back(headless::HashArgb(blank4.data(), 4));
  seen.push_back(headless::HashArgb(blank8.data(), 8));
  // Sorting brings equal hashes side by side, so one pass finds any clash among the 17 collected
  // values.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two different frames hash alike";
}

// A caller that knows its pixels are the ones it presented last skips the look at them; the
// presenter still shows a picture anew when it is another buffer or another palette.
TEST(PresentFrames, APictureSaidToBeAsShownIsShownAnewUnlessItIsTheLastOne) {
  headless::ClearFrames();
  pix::Buffer a, b;
  ASSERT_TRUE(a.Allocate(4, 2, pix::Format::X8R8G8B8));
  ASSERT_TRUE(b.Allocate(4, 2, pix::Format::X8R8G8B8));
  a.Set(0, 0, 1);
  b.Set(0, 0, 2);
  PresentFrame(a, nullptr);
  // The last argument says the pixels are those presented last. It cannot hold here because `a`
  // was shown last, so `b` must be converted all the same.
  PresentFrame(b, nullptr, true);
  EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFF000002u) << "another buffer";
  b.Set(0, 0, 3);  // behind the caller's word: the last picture stands
  // The present is still counted, but it repeats the picture of the previous one: the 3 written
  // above stays unseen until a present without the flag.
  PresentFrame(b, nullptr, true);
  EXPECT_EQ(headless::PresentCount(), 3);
  EXPECT_EQ(headless::FrameHash(2), headless::FrameHash(1));
  PresentFrame(b, nullptr);
  EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFF000003u);

  pix::Buffer c;
  ASSERT_TRUE(c.Allocate(4, 2, pix::Format::Index8));
  c.Set(1, 1, 9);
  std::vector<pix::PaletteEntry> pal(256);
  pal[9] = {1, 2, 3, 0};
  PresentFrame(c, pal.data());
  pal[9] = {4, 5, 6, 0};
  // The palette sits at the same address as before with other contents, so comparing pointers
  // would miss the change.
  PresentFrame(c, pal.data(), true);
  EXPECT_EQ(headless::LastFrame()->At(1, 1), 0xFF040506u) << "another palette";
  pal[9] = {7, 8, 9, 0};
  RefreshPalette(pal.data());
  PresentFrame(c, pal.data(), true);
  EXPECT_EQ(headless::LastFrame()->At(1, 1), 0xFF070809u) << "the refreshed palette";
  std::vector<uint32_t> unpaletted(8);
  // The expected colour is taken from the converter itself, so the test does not fix what a null
  // palette yields. Rows are 4 pixels of 4 bytes, which puts (1, 1) at index 5.
  pix::ToArgbFrame(c, nullptr, unpaletted.data(), 4 * 4);
  PresentFrame(c, nullptr, true);
  EXPECT_EQ(headless::LastFrame()->At(1, 1), unpaletted[5]) << "no palette";
}

TEST(PresentFrames, CaptureOffStillCountsPresentsAndMovesTheClock) {
  headless::ClearFrames();
  pix::Buffer f;
  ASSERT_TRUE(f.Allocate(2, 2, pix::Format::X8R8G8B8));
  PresentFrame(f, nullptr);
  headless::SetCaptureFrames(false);
  EXPECT_EQ(headless::LastFrame(), nullptr);  // the kept frames go
  const uint32_t t0 = TimeMs();
  for (uint32_t i = 1; i <= 3; ++i) {
    f.Set(0, 0, i);
    PresentFrame(f, nullptr);
  }
  // A frame lasts 16.67 ms. Counting 16 for each would give 48, so the fraction has to carry over
  // from frame to frame.
  EXPECT_EQ(TimeMs() - t0, 50u);  // three frames at 60 a second
  EXPECT_EQ(headless::PresentCount(), 4);
  EXPECT_NE(headless::FrameHash(0), 0u);
  // Frame 1 was presented with capture off, so its hash reads as 0, while frame 0 keeps the one it
  // got before.
  EXPECT_EQ(headless::FrameHash(1), 0u);
  EXPECT_EQ(headless::KeptFrame(3), nullptr);
  EXPECT_EQ(headless::LastFrame(), nullptr);
  // Capture is on again for later tests too. Numbering went on meanwhile, so the next frame is
  // number 4.
  headless::SetCaptureFrames(true);
  f.Set(0, 0, 9);
  PresentFrame(f, nullptr);
  EXPECT_NE(headless::FrameHash(4), 0u);
  ASSERT_NE(headless::LastFrame(), nullptr);
  EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFF000009u);
}

TEST(PresentFrames, PngDumpHasItsChunks) {
  TempDir dir;
  headless::Frame f;
  f.width = 3;
  f.height = 2;
  f.argb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0, 0, 0xFFFFFFFF};
  ASSERT_TRUE(headless::WritePng(f, dir / "f.png"));
  std::ifstream in(dir / "f.png", std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each of the two rows has one filter byte and three pixels of three bytes, alpha left out: 2 *
  // 10 = 20. The whole file then comes to 88 bytes.
  const size_t raw = 2 * (3 * 3 + 1);
  // Signature, IHDR, IDAT (zlib header, one stored block, Adler-32), IEND.
  ASSERT_EQ(png.size(), 8 + 25 + (12 + 2 + 5 + raw + 4) + 12);
  EXPECT_EQ(png[1], 'P');
  // IEND carries no data, so its CRC is the same in every PNG.
  EXPECT_EQ(std::vector<uint8_t>(png.end() - 4, png.end()), (std::vector<uint8_t>{0xAE, 0x42, 0x60, 0x82}));
  EXPECT_FALSE(headless::WritePng(f, dir / "no/such/dir/f.png"));
}

}  // namespace
}  // namespace plat::present

#include "platform/image/bmp_read.h"

namespace plat::present {
namespace {

TEST(PresentFrames, BmpDumpReadsBackExactly) {
  TempDir dir;
  headless::Frame f;
  f.width = 3;
  f.height = 2;
  // The rows differ and red and blue are told apart, so a flipped row order or swapped channels
  // would show.
  f.argb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203, 0xFF000000, 0xFFFFFFFF};
  ASSERT_TRUE(headless::WriteBmp(f, dir / "f.bmp"));
  image::Bitmap b;
  // The file is written through `dir` but loaded by its bare name, so the test relies on bare
  // names resolving inside the temporary directory while `dir` lives.
  ASSERT_TRUE(image::LoadBmp("f.bmp", &b));
  ASSERT_EQ(b.width, 3);
  // The colour read back is given an opaque alpha before comparing; this works because every pixel
  // of the frame is opaque.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Rgb(x, y) | 0xFF000000u, f.At(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace plat::present
