#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "gfx/dd_batch.h"
#include "gfx_fixture.h"
#include "platform/fault.h"
#include "platform/present/present.h"

namespace {

const Mode kDD32 = kModes[2], kD3D32 = kModes[5];

class BlitTest : public GfxTest {
 protected:
  // A 32 x 32 picture whose row y, column x has index 100 + x + 32 * (y % 4).
  void StartWithGrid(const Mode& m) {
    WriteFile("bmp/Grid.bmp", Picture8(32, 32, [](int x, int y) { return 100 + x + 32 * (y % 4); }));
    ASSERT_TRUE(Start(m));
    ASSERT_EQ(DDCreateSurfaceFromFile(&grid, "bmp\\Grid.bmp", 1, g_Bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  }
  void TearDown() override {
    DDReleaseSurface(&grid);
    GfxTest::TearDown();
  }
  // Screen row y from x0 for n pixels as source columns of the grid's row 0 (-1: background).
  std::vector<int> Columns(int x0, int y, int n) {
    std::vector<int> out;
    for (int x = x0; x < x0 + n; ++x) {
      int col = -2;
      if (Frame(x, y) == ShownEntry(16)) col = -1;
      for (int c = 0; c < 32; ++c)
        if (Frame(x, y) == ShownEntry(100 + c)) col = c;
      out.push_back(col);
    }
    return out;
  }
  SurfaceDesc grid;
};

std::vector<int> Span(int from, int n, int step = 1) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i * step);
  return v;
}
std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ClipCase {
  const char* name;
  int dx, dy, dw, dh, sx, sy, sw, sh;
  int x0, y, n;            // screen span checked
  std::vector<int> cols;   // expected source columns (-1 background)
  std::vector<int> colsD3D;  // when the back ends differ
};

// Clipping and stretching come out alike on both back ends, but for a mirrored source.
TEST_F(BlitTest, ClipAndStretchTable) {
  const std::vector<int> none(12, -1);
  const ClipCase cases[] = {
      {"left edge", -10, 0, 32, 32, 0, 0, 32, 32, 0, 0, 23, Cat(Span(10, 22), {-1}), {}},
      {"right edge", 630, 0, 32, 32, 0, 0, 32, 32, 628, 0, 12, Cat({-1, -1}, Span(0, 10)), {}},
      {"source cut at its left edge", 100, 0, 20, 32, -5, 0, 20, 32, 99, 0, 17, Cat(Cat({-1}, Span(0, 15)), {-1}), {}},
      {"wholly outside", 700, 0, 32, 32, 0, 0, 32, 32, 600, 0, 12, none, {}},
      {"top edge", 0, -10, 32, 32, 0, 0, 32, 32, 0, 2, 3, {0, 1, 2}, {}},  // row 2 is source row 12
      {"stretch x2", 200, 0, 32, 32, 0, 0, 16, 32, 200, 0, 8, {0, 0, 1, 1, 2, 2, 3, 3}, {}},
      {"shrink x1/2", 300, 0, 16, 32, 0, 0, 32, 32, 300, 0, 5, {1, 3, 5, 7, 9}, {}},
      {"stretched source cut", 400, 0, 64, 32, -8, 0, 32, 32, 400, 0, 50, Cat(Span(0, 48, 0), {-1, -1}), {}},
      {"stretched at the left edge", -20, 0, 64, 32, 0, 0, 32, 32, 0, 0, 4, {10, 10, 11, 11}, {}},
      {"mirrored", 500, 0, 32, 32, 32, 0, -32, 32, 500, 0, 4, {-1, -1, -1, -1}, {31, 30, 29, 28}},
  };
  for (const Mode& m : {kDD32, kD3D32}) {
    for (const ClipCase& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.name);
      StartWithGrid(m);
      const int r = DDBltEx(&g_BackBuffer, c.dx, c.dy, c.dw, c.dh, &grid, c.sx, c.sy, c.sw, c.sh, 0);
      Present();
      std::vector<int> want = m.d3d && !c.colsD3D.empty() ? c.colsD3D : c.cols;
      if (std::string(c.name) == "stretched source cut") {
        want.clear();
        for (int j = 0; j < 48; ++j) want.push_back(j / 2);
        want.insert(want.end(), {-1, -1});
      }
      if (std::string(c.name) == "wholly outside") {
        EXPECT_EQ(r, 0);
      }
      EXPECT_EQ(Columns(c.x0, c.y, c.n), want);
      DDReleaseSurface(&grid);
      DDRelease();
    }
  }
}

TEST_F(BlitTest, MirrorCellsOfAnAliasSheet) {
  ASSERT_TRUE(Start(kD3D32));
  SurfaceDesc base, sheet;
  sheet.lpAlias = &base;
  sheet.nMirrorWidth = 32;
  struct {
    int sx, sw, wantSx, wantSw;
  } cases[] = {{64, 32, 96, -32}, {72, 16, 88, -16}, {0, 64, 0, 64}};
  for (auto& c : cases) {
    int sx = c.sx, sy = 0, sw = c.sw, sh = 32;
    DDMirrorSource(&sheet, &sx, &sy, &sw, &sh);
    EXPECT_EQ(sx, c.wantSx);
    EXPECT_EQ(sw, c.wantSw);
    EXPECT_EQ(sh, 32);
  }
  DDRelease();
  ASSERT_TRUE(Start(kDD32));
  int sx = 64, sy = 0, sw = 32, sh = 32;
  DDMirrorSource(&sheet, &sx, &sy, &sw, &sh);
  EXPECT_EQ(sw, 32) << "DirectDraw rows are real mirrored surfaces";
}

struct KeyCase {
  int d3d, keyed, flags;
  std::vector<int> shown;  // 0 the transparent colour, -1 the background, else the entry
};

// Which pixels an opaque or keyed copy shows, for keyed and unkeyed pictures that contain the
// transparent colour, at 32 and 16 bits.
TEST_F(BlitTest, KeyMatrixOnTheScreen) {
  WriteFile("bmp/Key.bmp", Picture8(4, 1, [](int x, int) { return x % 2 ? 5 + x : 0; }));
  const KeyCase cases[] = {
      {0, 1, 1, {-1, 6, -1, 8}}, {0, 1, 0, {0, 6, 0, 8}}, {0, 0, 0, {0, 6, 0, 8}},
      {1, 1, 1, {-1, 6, -1, 8}}, {1, 1, 0, {0, 6, 0, 8}},
      {1, 0, 0, {-1, 6, -1, 8}},  // every file texture is keyed by the loader
  };
  for (int bpp : {32, 16}) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << bpp << " d3d " << c.d3d << " keyed " << c.keyed << " flags " << c.flags);
      ASSERT_TRUE(Start(Mode{"", c.d3d, 0, bpp}));
      SurfaceDesc pic;
      ASSERT_EQ(DDCreateSurfaceFromFile(&pic, "bmp\\Key.bmp", c.keyed, bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
      DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
      DDBlt(&g_BackBuffer, 10, 10, 4, 1, &pic, 0, 0, c.flags);
      Present();
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Frame(10 + x, 10), ShownEntry(c.shown[x] < 0 ? 16 : c.shown[x])) << x;
      DDReleaseSurface(&pic);
      DDRelease();
    }
  }
}

// A new blank surface is transparent under DirectDraw (entry 0) but holds the opaque key
// colour as a Direct3D render target; an opaque copy of a keyed picture into a render target
// keeps its transparent pixels transparent on both.
TEST_F(BlitTest, BlankTargetsAndCopiesIntoThem) {
  WriteFile("bmp/Key.bmp", Picture8(4, 1, [](int x, int) { return x % 2 ? 5 + x : 0; }));
  for (const Mode& m : {kDD32, kD3D32, kModes[1], kModes[4]}) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(Start(m));
    SurfaceDesc pic, fresh, copy;
    ASSERT_EQ(DDCreateSurfaceFromFile(&pic, "bmp\\Key.bmp", 1, g_Bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
    ASSERT_TRUE(DDCreateSurface(&fresh, 4, 1, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&copy, 4, 1, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRect(&copy, 0, 0, 4, 1, 0);
    DDBlt(&copy, 0, 0, 4, 1, &pic, 0, 0, 0);
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    DDBlt(&g_BackBuffer, 0, 0, 4, 1, &fresh, 0, 0, 1);
    DDBlt(&g_BackBuffer, 0, 5, 4, 1, &copy, 0, 0, 1);
    Present();
    EXPECT_EQ(Frame(1, 0), m.d3d ? ShownEntry(0) : ShownEntry(16));
    EXPECT_EQ(Frame(0, 5), ShownEntry(16));
    EXPECT_EQ(Frame(1, 5), ShownEntry(6));
    for (SurfaceDesc* sd : {&pic, &fresh, &copy}) DDReleaseSurface(sd);
    DDRelease();
  }
}

struct FillCase {
  int d3d;
  uint32_t number;
  int x, w;
  int keyedTarget;
  std::vector<int> shown;  // columns 0..3 of the target over the background (entry 16)
};

TEST_F(BlitTest, FillTable) {
  const FillCase cases[] = {
      {0, 0, 0, 4, 0, {0, 0, 0, 0}},     // the back buffer gets entry 0, the transparent colour
      {1, 0, 0, 4, 0, {-1, -1, -1, -1}}, // nothing under Direct3D
      {0, 0, 0, 4, 1, {-1, -1, -1, -1}}, // a keyed surface becomes transparent on both
      {1, 0, 0, 4, 1, {-1, -1, -1, -1}},
      {0, 9, -10, 12, 0, {9, 9, -1, -1}}, // cut at the left edge
      {1, 9, -10, 12, 0, {9, 9, -1, -1}},
      {0, 300, 0, 4, 0, {0, 0, 0, 0}},    // a number above 255 counts as 0
      {1, 300, 0, 4, 0, {-1, -1, -1, -1}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "d3d " << c.d3d << " number " << c.number << " x " << c.x << " keyed "
                                      << c.keyedTarget);
    ASSERT_TRUE(Start(Mode{"", c.d3d, 0, 32}));
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    if (c.keyedTarget) {
      SurfaceDesc sd;
      ASSERT_TRUE(DDCreateSurface(&sd, 4, 4, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
      DDFillRect(&sd, 0, 0, 4, 4, 20);
      DDBeginFill();  // a transparent fill of a keyed target happens at once, batch or not
      DDFillRect(&sd, c.x, 0, c.w, 4, c.number);
      DDBlt(&g_BackBuffer, 0, 0, 4, 4, &sd, 0, 0, 1);
      DDEndFill();
      DDReleaseSurface(&sd);
    } else {
      DDFillRect(&g_BackBuffer, c.x, 0, c.w, 4, c.number);
    }
    Present();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Frame(x, 1), ShownEntry(c.shown[x] < 0 ? 16 : c.shown[x])) << x;
    DDRelease();
  }
  EXPECT_NE(DebugText().find("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 300\n"), std::string::npos);
}

TEST_F(BlitTest, FillsWiderThanTheSurfaceAreCutAtBothEdges) {
  for (const Mode& m : {kDD32, kD3D32}) {
    ASSERT_TRUE(Start(m));
    SurfaceDesc sd;
    ASSERT_TRUE(DDCreateSurface(&sd, 6, 2, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRect(&sd, -5, -5, 20, 20, 33);
    for (int x : {0, 5}) EXPECT_EQ(PixelOf(&sd, x, 1) & 0xFFFFFF, ShownEntry(33)) << m.name << x;
    DDReleaseSurface(&sd);
    DDRelease();
  }
}

// At 16 bits under DirectDraw a fill gives exactly the pixel the palette picture holds.
TEST_F(BlitTest, SixteenBitFillsMatchThePalettePicture) {
  ASSERT_TRUE(Start(kModes[1]));
  SurfaceDesc pal, fill;
  ASSERT_EQ(DDCreateSurfaceFromFile(&pal, "bmp\\Palette.bmp", 0, 16, 1, DTMEMORYTYPE_SYSTEM, 0, nullptr, 0, 0, 0), 0);
  ASSERT_TRUE(DDCreateSurface(&fill, 1, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  for (int i = 1; i < 256; ++i) {
    DDFillRect(&fill, 0, 0, 1, 1, uint32_t(i));
    ASSERT_EQ(PixelOf(&fill, 0, 0), PixelOf(&pal, i % 16, 8 + i / 16)) << i;
  }
  DDReleaseSurface(&pal);
  DDReleaseSurface(&fill);
}

// Processor-path fills of system textures agree with the device's own conversion at 16 bits.
TEST_F(BlitTest, SystemTextureFillsMatchDeviceFills) {
  ASSERT_TRUE(Start(kModes[4]));
  SurfaceDesc sys, rt;
  ASSERT_TRUE(DDCreateSurface(&sys, 1, 1, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&rt, 1, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  for (int i = 1; i < 256; i += 7) {
    DDFillRect(&sys, 0, 0, 1, 1, uint32_t(i));
    DDFillRect(&rt, 0, 0, 1, 1, uint32_t(i));
    ASSERT_EQ(PixelOf(&sys, 0, 0), PixelOf(&rt, 0, 0)) << i;
  }
  DDReleaseSurface(&sys);
  DDReleaseSurface(&rt);
}

class BatchTest : public BlitTest {
 protected:
  void SetUp() override {
    BlitTest::SetUp();
    WriteFile("bmp/B.bmp", Picture8(4, 4, [](int, int) { return 90; }));
    StartWithGrid(kD3D32);
    ASSERT_EQ(DDCreateSurfaceFromFile(&other, "bmp\\B.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
    g_BatchStats = BatchStats{};
  }
  void TearDown() override {
    DDReleaseSurface(&other);
    BlitTest::TearDown();
  }
  SurfaceDesc other;
};

TEST_F(BatchTest, RunsFollowSourceChangesAndKeepSubmissionOrder) {
  DDBeginSprite(0);
  for (int i = 0; i < 10; ++i) DDBlt(&g_BackBuffer, 10 * i, 0, 4, 4, &grid, 0, 0, 1);
  EXPECT_EQ(g_BatchStats.spriteRuns, 0) << "queued, not drawn";
  DDEndSprite();
  EXPECT_EQ(g_BatchStats.spriteRuns, 1);
  EXPECT_EQ(g_BatchStats.spriteQuads, 10);

  g_BatchStats = BatchStats{};
  DDBeginSprite(1);
  for (int i = 0; i < 10; ++i) DDBlt(&g_BackBuffer, 200, 0, 4, 4, i % 2 ? &other : &grid, 0, 0, 1);
  DDEndSprite();
  EXPECT_EQ(g_BatchStats.spriteRuns, 10);
  Present();
  EXPECT_EQ(Frame(201, 1), ShownEntry(90)) << "the last quad submitted is on top";
}

TEST_F(BatchTest, ProcessorBlitsInsideABatchLandBeforeTheQueuedQuads) {
  SurfaceDesc sys;
  WriteFile("bmp/S.bmp", Picture8(4, 4, [](int, int) { return 70; }));
  ASSERT_EQ(DDCreateSurfaceFromFile(&sys, "bmp\\S.bmp", 1, 32, 0, DTMEMORYTYPE_SYSTEM, 0, nullptr, 0, 0, 0), 0);
  DDBeginSprite(0);
  DDBlt(&g_BackBuffer, 0, 0, 4, 4, &other, 0, 0, 1);
  DDBlt(&g_BackBuffer, 0, 0, 4, 4, &sys, 0, 0, 1);  // drawn now
  DDEndSprite();
  Present();
  EXPECT_EQ(Frame(1, 1), ShownEntry(90));
  DDReleaseSurface(&sys);
}

// A begin while the batch is open used to drop what was queued.
TEST_F(BatchTest, ANestedBeginDrawsWhatWasQueued) {
  DDBeginSprite(0);
  DDBlt(&g_BackBuffer, 0, 0, 4, 4, &other, 0, 0, 1);
  DDBeginSprite(0);
  DDBlt(&g_BackBuffer, 10, 0, 4, 4, &other, 0, 0, 1);
  DDEndSprite();
  DDBlt(&g_BackBuffer, 20, 0, 4, 4, &other, 0, 0, 1);  // after the first end: immediate
  DDEndSprite();
  Present();
  for (int x : {1, 11, 21}) EXPECT_EQ(Frame(x, 1), ShownEntry(90)) << x;
}

TEST_F(BatchTest, AFailedVertexBufferDropsOnlyTheRunsFirstRecord) {
  DDBeginSprite(0);
  for (int i = 0; i < 3; ++i) DDBlt(&g_BackBuffer, 10 * i, 0, 4, 4, &other, 0, 0, 1);
  plat::fault::Arm("d3d.create_vertex_buffer");
  DDEndSprite();
  Present();
  EXPECT_EQ(Frame(1, 1), ShownEntry(16));
  EXPECT_EQ(Frame(11, 1), ShownEntry(90));
  EXPECT_EQ(Frame(21, 1), ShownEntry(90));
  EXPECT_NE(Reported().find("CreateVertexBuffer Err\n"), std::string::npos);
}

// Runs longer than 16-bit indices reach are split (a 1-pixel background tiles 307,200 quads).
TEST_F(BatchTest, LongRunsAreSplit) {
  DDBeginSprite(0);
  for (int i = 0; i < kMaxRunQuads + 5; ++i) DDBlt(&g_BackBuffer, i % 640, i / 640, 1, 1, &other, 0, 0, 1);
  DDEndSprite();
  EXPECT_EQ(g_BatchStats.spriteRuns, 2);
  Present();
  const int last = kMaxRunQuads + 4;
  EXPECT_EQ(Frame(last % 640, last / 640), ShownEntry(90));
}

TEST_F(BatchTest, FillBatchDrawsInOrderByTarget) {
  DDBeginFill();
  DDFillRect(&g_BackBuffer, 0, 0, 8, 8, 40);
  DDFillRect(&g_BackBuffer, 4, 4, 8, 8, 41);
  EXPECT_EQ(g_BatchStats.fillRuns, 0);
  DDEndFill();
  EXPECT_EQ(g_BatchStats.fillRuns, 1);
  Present();
  EXPECT_EQ(Frame(1, 1), ShownEntry(40));
  EXPECT_EQ(Frame(5, 5), ShownEntry(41));
}

}  // namespace

namespace {

// One scripted scene drawn on both 32-bit back ends gives the same frame: the differences
// between them lie only where the table of differences says (none of them is used here).
TEST_F(BlitTest, DirectDrawAndDirect3DDrawTheSameScene) {
  WriteFile("bmp/Sheet.bmp", Picture8(64, 32, [](int x, int y) { return (x * 5 + y * 3) % 7 == 0 ? 0 : 20 + (x + 2 * y) % 200; }));
  std::vector<uint32_t> frames[2];
  for (const Mode& m : {kDD32, kD3D32}) {
    ASSERT_TRUE(Start(m));
    SurfaceDesc sheet;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sheet, "bmp\\Sheet.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    DDFillRect(&g_BackBuffer, 100, 100, 200, 50, 31);
    DDBeginSprite(0);
    for (int i = 0; i < 40; ++i) DDBlt(&g_BackBuffer, (i * 97) % 700 - 30, (i * 61) % 520 - 20, 32, 32, &sheet, (i % 2) * 32, 0, 1);
    DDEndSprite();
    DDBltEx(&g_BackBuffer, 300, 300, 96, 48, &sheet, 0, 0, 64, 32, 1);   // x1.5
    DDBltEx(&g_BackBuffer, 400, 300, 20, 10, &sheet, 0, 0, 64, 32, 1);   // shrunk
    DDBltEx(&g_BackBuffer, 500, 400, 64, 64, &sheet, -8, -4, 40, 40, 1);  // source cut
    // (A stretch cut by the screen's edge is not compared: DirectDraw rescales the part left
    // with truncated sizes, so its sampling steps differ from the device's quad.)
    Present();
    frames[m.d3d] = plat::present::LastFrame();
    DDReleaseSurface(&sheet);
    DDRelease();
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int differ = 0;
  int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
  for (size_t i = 0; i < frames[0].size(); ++i) {
    if ((frames[0][i] & 0xFFFFFF) == (frames[1][i] & 0xFFFFFF)) continue;
    ++differ;
    const int x = int(i % 640), y = int(i / 640);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  EXPECT_EQ(differ, 0) << "in " << x0 << "," << y0 << " - " << x1 << "," << y1;
  EXPECT_EQ(differ, 0);
}

}  // namespace
