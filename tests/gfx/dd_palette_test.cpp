#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "gfx_fixture.h"
#include <filesystem>

#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/pixel/format.h"

namespace {

class PaletteTest : public GfxModeTest {};

uint8_t R1(uint32_t v, int bits) { return uint8_t(plat::pix::Expand(plat::pix::Reduce(v, bits), (1u << bits) - 1)); }

// The base palette from the one palette picture in each mode: the colour table at 8 bits, the
// pixel block (field values at DirectDraw 16 bits) elsewhere, the table then the block under
// Direct3D; and the transparent colour from the top-left pixel.
TEST_P(PaletteTest, BasePaletteAndTransparentColour) {
  const Mode m = GetParam();
  ASSERT_TRUE(Start(m));
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const plat::bmp::Rgb c = TestColour(i);
    const PALETTEENTRY& e = g_PalBase[i];
    if (!m.d3d && m.bpp == 8) {
      EXPECT_EQ(e.r, c.r);
      EXPECT_EQ(e.b, c.b);
      EXPECT_EQ(e.flags, (i < 10 || i > 245) ? PC_EXPLICIT : PC_RESERVED);
    } else if (!m.d3d && m.bpp == 16) {
      EXPECT_EQ(e.r, c.r >> 3);
      EXPECT_EQ(e.g, c.g >> 2);
      EXPECT_EQ(e.b, c.b >> 3);
    } else if (m.bpp == 16) {
      // The block's 5-bit fields scaled back to 8 bits replace the table's colours.
      EXPECT_EQ(e.r, R1(c.r, 5));
      EXPECT_EQ(e.g, R1(c.g, 5));
      EXPECT_EQ(e.flags, 255);
    } else {
      EXPECT_EQ(e.r, c.r);
      EXPECT_EQ(e.g, c.g);
      EXPECT_EQ(e.b, c.b);
    }
    EXPECT_EQ(ShownEntry(i) == Shown(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b), true);
  }
  // The transparent colour (magenta) in the form each mode keeps.
  if (!m.d3d) {
    EXPECT_EQ(g_TransmitKey, m.bpp == 8 ? 0u : m.bpp == 16 ? 0xF81Fu : 0xFF00FFu);
    EXPECT_EQ(lpDDCon->rgbKey.rgbtRed, 255);
    EXPECT_EQ(lpDDCon->rgbKey.rgbtGreen, 0);
    EXPECT_EQ(lpDDCon->rgbKey.rgbtBlue, 255);
  } else {
    EXPECT_EQ(lpDTCon->dwKeyColor, 0xFFFF00FFu);
    EXPECT_EQ(lpDTCon->dwTransparentFill, 0u);
    EXPECT_EQ(lpDTCon->rgbTransmit.rgbtRed, 255);
    EXPECT_EQ(g_TransmitKey, m.bpp == 32 ? 0u : 0xFC1Fu);
    EXPECT_EQ(lpDTCon->wTransmit_16, m.bpp == 32 ? 0u : 0xFC1Fu);
    if (m.bpp == 16) {
      EXPECT_EQ(lpDTCon->rgbKey16.rgbtRed, 255);
      EXPECT_EQ(lpDTCon->rgbKey16.rgbtGreen, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteTest, ::testing::ValuesIn(kModes), ModeName);

class PalettePictures : public GfxTest {};

// A palette picture too small for the block, with a short colour table, is read within its
// bounds: the table gives what it has, missing entries are black (checked under ASan).
TEST_F(PalettePictures, SmallPicturesAndShortTablesStayInBounds) {
  std::vector<plat::bmp::Rgb> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = TestColour(i);
  std::vector<uint8_t> px(16 * 20, 0);
  for (int i = 0; i < 16 * 12; ++i) px[(8 + i / 16) * 16 + i % 16] = uint8_t(i % 16);
  WriteFile("bmp/Palette.bmp", plat::bmp::Encode8(16, 20, px.data(), colours));
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(Start(m));
    if (!m.d3d) {
      // Under 24 rows the colour table stands at every depth.
      EXPECT_EQ(g_PalBase[15].r, TestColour(15).r);
      EXPECT_EQ(g_PalBase[0].flags, PC_EXPLICIT);
    } else {
      // The block rows the picture has replace the table's entries (entry 20 holds index 4).
      EXPECT_EQ(g_PalBase[20].r, m.bpp == 32 ? TestColour(4).r : R1(TestColour(4).r, 5));
    }
    EXPECT_EQ(g_PalBase[200].r, 0);
    EXPECT_EQ(g_PalBase[200].g, 0);
    DDRelease();
  }
}

TEST_F(PalettePictures, RgbPalettePicturesKeyTheirTopLeftColourAtSixteenBits) {
  // A 24-bit palette picture: the loader's key at 16 bits used to stay black.
  std::vector<uint8_t> rgb(16 * 24 * 3);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 16; ++x) {
      const plat::bmp::Rgb c = y >= 8 ? TestColour((y - 8) * 16 + x) : TestColour(0);
      rgb[(y * 16 + x) * 3] = c.r;
      rgb[(y * 16 + x) * 3 + 1] = c.g;
      rgb[(y * 16 + x) * 3 + 2] = c.b;
    }
  WriteFile("bmp/Palette.bmp", plat::bmp::Encode24(16, 24, rgb.data()));
  WriteFile("bmp/Sprite.bmp", Picture8(2, 1, [](int x, int) { return x == 0 ? 0 : 255; }));
  ASSERT_TRUE(Start(kModes[4]));
  EXPECT_EQ(lpDTCon->rgbKey16.rgbtRed, 255);
  EXPECT_EQ(lpDTCon->rgbKey16.rgbtBlue, 255);
  SurfaceDesc sprite;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sprite, "bmp\\Sprite.bmp", 1, 16, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0);
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DDBlt(&g_BackBuffer, 0, 0, 2, 1, &sprite, 0, 0, 1);
  Present();
  EXPECT_EQ(Frame(0, 0), ShownEntry(16));
  DDReleaseSurface(&sprite);
}

TEST_F(PalettePictures, MissingPalettePictureFailsSilently) {
  std::filesystem::remove(dir / "bmp/Palette.bmp");
  ASSERT_TRUE(DDInit(0, window, 640, 480, 32, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_FALSE(DDLoadPaletteFromFile(g_PalBase, "bmp\\Palette.bmp", 0));
  EXPECT_FALSE(DDSetTransmit("bmp\\Palette.bmp"));
  EXPECT_NE(DebugText().find("bmp\\Palette.bmp 作成失敗！\n"), std::string::npos);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
}

TEST_F(PalettePictures, TheEightBitScreenPaletteIsTheBasePalette) {
  ASSERT_TRUE(Start(kModes[0]));
  PALETTEENTRY hw[256];
  lpDDPalette->GetEntries(0, 256, hw);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(hw[i].g, TestColour(i).g) << i;
}

TEST_F(PalettePictures, PaletteIndexMapsFindEachPixelsEntry) {
  WriteFile("bmp/Pic.bmp", Picture8(4, 2, [](int x, int y) { return 10 + x + 4 * y; }));
  for (const Mode& m : {kModes[1], kModes[2], kModes[4], kModes[5]}) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(Start(m));
    SurfaceDesc sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Pic.bmp", 0, g_Bpp, 1, DTMEMORYTYPE_SYSTEM, 0, &sd, 0, 0, 0), 0);
    const uint8_t* map = m.d3d ? sd.lpDT->lpPalMap : sd.lpDDS->lpPalMap;
    ASSERT_NE(map, nullptr);
    SurfaceLock lock(&sd);
    EXPECT_EQ(map[0], 10);
    EXPECT_EQ(map[size_t(lock.m_nPitch) + 3], 17);
    lock.Unlock();
    DDReleaseSurface(&sd);
    DDRelease();
  }
}

}  // namespace
