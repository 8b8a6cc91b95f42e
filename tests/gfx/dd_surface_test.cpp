/*
 * Creates surfaces from the bitmap list, from single files and blank, and checks their fields,
 * their pixels and the messages left when creation fails. Most tests write small pictures first,
 * start a mode, create the surfaces, and then read pixels directly with PixelOf or draw to the
 * back buffer, present and read Frame. Pictures hold palette numbers computed from the position,
 * so a wrong pixel tells where it came from. Failures are forced with armed faults, which must be
 * set before the call they are to break.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/diagnostics.h"
#include "gfx/dd_internal.h"
#include "gfx_fixture.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/image/bmp_bytes.h"
#include "platform/host/headless/headless.h"
#include "platform/present/present.h"

namespace {

// Ids run from 1 to kBitmapCount - 1; row 0 is left out.
std::vector<int> AllRows() {
  std::vector<int> ids;
  for (int i = 1; i < kBitmapCount; ++i) ids.push_back(i);
  return ids;
}

class TableTest : public GfxModeTest {};

// The whole table comes up from pictures in every mode: alias rows share their base's texture
// under Direct3D, every row is a surface of its own under DirectDraw.
TEST_P(TableTest, TheBitmapListCreatesEveryRow) {
  const Mode m = GetParam();
  WriteBitmapListFiles();
  // Rows 31 and 32 are blank and have no picture to take a size from, so the table must give one
  // before they are created.
  g_BitmapList[31].nWidth = g_BitmapList[32].nWidth = 40;
  g_BitmapList[31].nHeight = g_BitmapList[32].nHeight = 20;
  ASSERT_TRUE(Start(m));
  const std::vector<int> ids = AllRows();
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids.data(), int(ids.size())));
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  for (int id : ids) {
    SCOPED_TRACE(id);
    SurfaceDesc& sd = g_SurfaceTable[id];
    const bool blank = id >= 31;
    // File rows take the width of their picture, 64 for rows 27, 28 and 30 and 96 for the others;
    // blank rows take the 40 set above.
    EXPECT_EQ(sd.nWidth, blank ? 40 : id == 27 || id == 28 || id == 30 ? 64 : 96);
    if (m.d3d) {
      ASSERT_NE(sd.lpDT, nullptr);
      const bool alias = g_BitmapList[id].bAlias != 0;
      // An alias row still has its own lpDT, but the texture in it is null and lpAlias leads to
      // the row that owns one. Code that draws a row must therefore not take a null lpTexture for
      // a failed creation.
      EXPECT_EQ(sd.lpDT->lpTexture == nullptr, alias);
      EXPECT_EQ(sd.lpAlias != nullptr, alias);
      EXPECT_EQ(sd.lpDT->bRenderTarget, blank ? 1 : 0);
    } else {
      EXPECT_NE(DDSurfaceOf(&sd), nullptr);
      EXPECT_EQ(sd.nMirrorWidth, g_BitmapList[id].nMirrorWidth);
    }
  }
  // Releasing and creating an alias row again keeps its alias.
  DDReleaseSurface(&g_SurfaceTable[7]);
  // Row 6 is not in this list. The alias has to be found from the table and the surface already
  // standing there.
  const int seven[] = {7};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, seven, 1));
  if (m.d3d) {
    EXPECT_EQ(g_SurfaceTable[7].lpAlias, &g_SurfaceTable[6]);
  }
}

// A mirrored DirectDraw row holds every 32-pixel cell flipped; drawn from the Direct3D alias the
// same cells come out flipped too, pixel for pixel.
TEST_P(TableTest, MirroredRowsShowEachCellFlipped) {
  const Mode m = GetParam();
  // Row 0 holds 1 to 80 and row 1 holds 91 to 170, so each pixel has a number of its own, all fit
  // in 8 bits, and none is the transparent 0. The width is two whole cells and a part of 16
  // pixels.
  WriteFile("bmp/Character1.bmp", Picture8(80, 2, [](int x, int y) { return 1 + x + 90 * y; }));
  ASSERT_TRUE(Start(m));
  const int ids[] = {6, 7};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 2));
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DDBlt(&g_BackBuffer, 0, 10, 80, 2, &g_SurfaceTable[6], 0, 0, 1);
  // The game draws mirrored cells one at a time.
  for (int cell = 0; cell < 2; ++cell) DDBlt(&g_BackBuffer, cell * 32, 20, 32, 2, &g_SurfaceTable[7], cell * 32, 0, 1);
  Present();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Mirrors x inside its own cell: x = 0 gives 32 - 0 - 1 = 31, and x = 33 gives 64 - 1 - 1 =
      // 62.
      const int flipped = (x / 32 + 1) * 32 - x % 32 - 1;
      EXPECT_EQ(Frame(x, 20 + y), ShownEntry(1 + flipped + 90 * y)) << x << "," << y;
    }
    // The row that is not mirrored keeps its order, here in the part past the last whole cell:
    // column 70 holds 71.
    EXPECT_EQ(Frame(70, 10 + y), ShownEntry(71 + 90 * y));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TableTest, ::testing::ValuesIn(kModes), ModeName);

class Surfaces : public GfxTest {};

TEST_F(Surfaces, AMissingFileShowsItsBoxAndStopsAtThatRow) {
  for (const Mode& m : {kModes[2], kModes[5]}) {
    SCOPED_TRACE(m.name);
    WriteBitmapListFiles();
    std::filesystem::remove(dir / "bmp/Title.bmp");
    ASSERT_TRUE(Start(m));
    // The row that fails, 28, stands in the middle, so the test can tell rows made before it from
    // rows never reached.
    const int ids[] = {29, 28, 26};
    EXPECT_FALSE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 3));
    auto boxes = plat::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "bmp\\Title.bmp の読み込みに失敗！");
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_TRUE(g_SurfaceTable[29].lpDT || g_SurfaceTable[29].lpDDS) << "rows made before stay";
    EXPECT_FALSE(g_SurfaceTable[26].lpDT || g_SurfaceTable[26].lpDDS) << "rows after are not made";
    // The two back ends log the failure in different places: Direct3D in the report, DirectDraw in
    // the debug text.
    if (m.d3d) {
      EXPECT_NE(Reported().find("LoadImage Err bmp\\Title.bmp\n"), std::string::npos);
    } else {
      EXPECT_NE(DebugText().find("bmp\\Title.bmp\nLOADIMAGE_ERR\n"), std::string::npos) << DebugText();
    }
    DDRelease();
  }
}

TEST_F(Surfaces, SurfaceErrorResults) {
  EXPECT_TRUE(DDReportSurfaceError(0));
  // Five failing codes but three lines in the log: two of them return false without a message.
  for (int r : {1, 4, 8, 9, -2005530516}) EXPECT_FALSE(DDReportSurfaceError(r)) << r;
  EXPECT_EQ(DebugText(), "CREATESURFACE_ERR\nLOADIMAGE_ERR\nSETCOLORKEY_ERR\n");
}

TEST_F(Surfaces, BlankRowsWithoutMemoryShowTheOutOfMemoryBox) {
  ASSERT_TRUE(Start(kModes[5]));
  g_BitmapList[31].nWidth = g_BitmapList[31].nHeight = 8;
  // With this fault the row fails outright, while the .oom fault in the next test still ends in a
  // usable texture.
  plat::fault::Arm("d3dx.create_texture");
  const int ids[] = {31};
  EXPECT_FALSE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 1));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "メモリが不足しています！");
}

// Short of video memory, blank and file textures go to system memory and are drawn by the
// processor.
TEST_F(Surfaces, VideoMemoryShortMakesSystemTexturesThatStillDraw) {
  // Column 0 holds the transparent number 0, and columns 1 to 3 hold 51 to 53.
  WriteFile("bmp/Sprite.bmp", Picture8(4, 4, [](int x, int) { return x == 0 ? 0 : 50 + x; }));
  ASSERT_TRUE(Start(kModes[5]));
  ASSERT_TRUE(CreateReport("Report.txt"));
  // File textures and blank ones are created by different calls, so each needs a fault of its own.
  plat::fault::Arm("d3dx.texture_from_file.oom");
  plat::fault::Arm("d3dx.create_texture.oom");
  SurfaceDesc file, blank;
  ASSERT_EQ(DDCreateSurfaceFromFile(&file, "bmp\\Sprite.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
  ASSERT_TRUE(DDCreateSurface(&blank, 4, 4, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  EXPECT_EQ(Reported(),
            "VRAM不足のためシステムメモリにテクスチャを作成します。(bmp\\Sprite.bmp)\n"
            "VRAM不足のためシステムメモリにテクスチャを作成します。(空)\n");
  EXPECT_EQ(file.lpDT->memType, DTMEMORYTYPE_SYSTEM);
  // Direct3D has no render targets in system memory, so the fill of this surface below cannot go
  // through the device.
  EXPECT_EQ(blank.lpDT->bRenderTarget, 0);
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DDBlt(&g_BackBuffer, 10, 10, 4, 4, &file, 0, 0, 1);
  DDFillRect(&blank, 0, 0, 4, 4, 77);
  DDBlt(&g_BackBuffer, 20, 10, 4, 4, &blank, 0, 0, 0);
  Present();
  // Column 0 is transparent and lets the 16 underneath show; column 2 shows 50 + 2.
  EXPECT_EQ(Frame(10, 10), ShownEntry(16));
  EXPECT_EQ(Frame(12, 12), ShownEntry(52));
  EXPECT_EQ(Frame(21, 11), ShownEntry(77));
  DDReleaseSurface(&file);
  DDReleaseSurface(&blank);
}

TEST_F(Surfaces, SystemTextureFailureIsFatal) {
  ASSERT_TRUE(Start(kModes[5]));
  lpDTCon->strErrorText = "テクスチャの作成に失敗しました！";
  // Both creations must fail. With the .oom fault alone the surface would fall back to system
  // memory and succeed, as in the test above.
  plat::fault::Arm("d3dx.create_texture.oom");
  plat::fault::Arm("d3dx.create_texture", 1, 1);  // the system-memory texture after it
  SurfaceDesc blank;
  EXPECT_FALSE(DDCreateSurface(&blank, 4, 4, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  EXPECT_NE(Reported().find("D3DXCreateTexture Err hr = 8876086c\n"), std::string::npos) << Reported();
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "テクスチャの作成に失敗しました！");
  // The fatal error also asks the program to close. The whole queue is read and the flag kept, so
  // other messages before or after the close message do not matter.
  plat::Msg msg;
  bool closing = false;
  while (plat::PeekMessage(&msg, true)) closing |= msg.message == plat::kMsgClose;
  EXPECT_TRUE(closing);
  DDReleaseSurface(&blank);
}

// 24-bit pictures at 16 bits: the transparent colour becomes the key, and a colour that packs
// to the key moves one step and stays visible.
TEST_F(Surfaces, RgbPicturesAtSixteenBitsKeepTheirKey) {
  // The second colour is not the key, but its green is lost at 16 bits: 4 * 63 / 255 = 0, so it
  // packs to 0xF81F like magenta. Left there, it would turn transparent.
  const uint8_t rgb[] = {255, 0, 255, 255, 4, 255, 10, 20, 30, 0, 0, 0};
  WriteFile("bmp/Rgb.bmp", plat::bmp::Encode24(4, 1, rgb));
  ASSERT_TRUE(Start(kModes[1]));
  SurfaceDesc sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Rgb.bmp", 1, 16, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(PixelOf(&sd, 0, 0), g_TransmitKey);
  EXPECT_EQ(g_TransmitKey, 0xF81Fu);
  EXPECT_EQ(PixelOf(&sd, 1, 0), 0xF81Eu) << "packs to the key: one step down (blue at its maximum)";
  // Each channel is scaled and rounded down: red 310 / 255 = 1, green 1260 / 255 = 4, blue 930 /
  // 255 = 3, which gives 0x0883.
  EXPECT_EQ(PixelOf(&sd, 2, 0), uint32_t((10 * 31 / 255) << 11 | (20 * 63 / 255) << 5 | 30 * 31 / 255));
  DDReleaseSurface(&sd);
}

TEST_F(Surfaces, CopyingIntoASurfaceOfAnotherSizeCopiesNothing) {
  WriteFile("bmp/A.bmp", Picture8(4, 4, [](int, int) { return 9; }));
  ASSERT_TRUE(Start(kModes[0]));
  SurfaceDesc sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 6, 6, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  // The result is true although nothing is copied, so a caller learns of the size mismatch only
  // from the log. The surface keeps its 0 instead of the picture's 9.
  EXPECT_TRUE(CopyBitmap(&sd, "bmp\\A.bmp", 8, nullptr, 0, 0));
  EXPECT_EQ(PixelOf(&sd, 1, 1), 0u);
  EXPECT_NE(DebugText().find("CopyBitmap Err bmp\\A.bmp Surface(6,6) Bmp(4,4)\n"), std::string::npos);
  DDReleaseSurface(&sd);
}

// Pictures from outside in odd shapes are read within their bounds (checked under ASan).
TEST_F(Surfaces, OddPicturesAreReadWithinBounds) {
  // 1-bit and 4-bit pictures at 8 bits take the nearest base-palette entry.
  auto bits = [](int bpp, int w, int h, std::vector<std::vector<uint8_t>> rows, std::vector<plat::bmp::Rgb> colours) {
    plat::image::test::BmpDesc d;
    d.width = w;
    // A negative height in a bitmap header means that the first row stored is the top one.
    d.height = -h;  // top-down
    d.bitCount = bpp;
    d.clrUsed = uint32_t(colours.size());
    for (const plat::bmp::Rgb& c : colours) d.table.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    d.rows = std::move(rows);
    return plat::image::test::MakeBmp(d);
  };
  // The highest bit is the leftmost pixel: 0x40 is 0, 1, 0 and 0x80 is 1, 0, 0. Entry 1 is
  // TestColour(7), which the base palette holds at 7, so the nearest match is exact.
  WriteFile("bmp/One.bmp", bits(1, 3, 2, {{0x40}, {0x80}}, {TestColour(0), TestColour(7)}));
  // Two pixels to a byte, high half first: 0x12 is entries 1 and 2, which become 3 and 200.
  WriteFile("bmp/Four.bmp", bits(4, 3, 1, {{0x12, 0x00}}, {TestColour(0), TestColour(3), TestColour(200)}));
  // Six bytes, less than the 14-byte file header, so the loader must stop before it reads any size
  // or offset from it.
  WriteFile("bmp/Short.bmp", {'B', 'M', 0x10, 0, 0, 0});
  ASSERT_TRUE(Start(kModes[0]));
  SurfaceDesc one, four, bad;
  ASSERT_EQ(DDCreateSurfaceFromFile(&one, "bmp\\One.bmp", 0, 8, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(PixelOf(&one, 0, 0), 0u);
  EXPECT_EQ(PixelOf(&one, 1, 0), 7u);
  EXPECT_EQ(PixelOf(&one, 0, 1), 7u) << "top-down rows keep their order";
  ASSERT_EQ(DDCreateSurfaceFromFile(&four, "bmp\\Four.bmp", 0, 8, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(PixelOf(&four, 0, 0), 3u);
  EXPECT_EQ(PixelOf(&four, 1, 0), 200u);
  EXPECT_EQ(DDCreateSurfaceFromFile(&bad, "bmp\\Short.bmp", 0, 8, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0),
            LOADIMAGE_ERR);
  DDReleaseSurface(&one);
  DDReleaseSurface(&four);
}

// A processor write into a render target through the lock shows in a following device draw.
TEST_F(Surfaces, LockedRenderTargetWritesReachTheDevice) {
  // One mode with 16-bit textures and one with 32-bit, to take both branches of the write below.
  for (const Mode& m : {kModes[4], kModes[5]}) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(Start(m));
    SurfaceDesc rt;
    ASSERT_TRUE(DDCreateSurface(&rt, 8, 8, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    {
      SurfaceLock lock(&rt);
      ASSERT_TRUE(lock.Locked());
      // The pixel is written raw, so white has to be in the texture's own format, and the pointer
      // must match the pixel size. Index 3 in row 2 is the pixel (3, 2) read back from the frame.
      const uint32_t white = plat::pix::FromArgb(lpDTCon->fmtTexture, 0xFFFFFFFF);
      if (lock.m_nBytes == 4) reinterpret_cast<uint32_t*>(lock.Row(2))[3] = white;
      else reinterpret_cast<uint16_t*>(lock.Row(2))[3] = uint16_t(white);
      // Unlocked before the draw, so that the device sees the write. The destructor runs at the
      // end of the block after two unlocks and must do nothing more.
      lock.Unlock();
      lock.Unlock();  // harmless
    }
    DDBlt(&g_BackBuffer, 0, 0, 8, 8, &rt, 0, 0, 0);
    Present();
    // White has every field at its maximum and so expands to the same full value at both depths.
    EXPECT_EQ(Frame(3, 2), 0xFFFFFFu);
    DDReleaseSurface(&rt);
    DDRelease();
  }
}

}  // namespace
