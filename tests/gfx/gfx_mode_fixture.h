// The graphics start-up in one of the display modes, with what the drawing tests read back: pixels
// without the bits that take no part in the picture, and the pixel a palette number gives.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx_fixture.h"

class StartedModeTest : public GfxTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(Start(GetParam()));
  }

  // The bits of a pixel that make its colour: no alpha bit, no top byte.
  static uint32_t ColourMask(SurfaceDesc* sd, int bytes) {
    if (bytes == 1) return 0xFFu;
    if (bytes == 4) return 0xFFFFFFu;
    const plat::pix::Format f =
        lpDTCon ? (sd == &g_BackBuffer ? lpDTCon->fmtBackBuffer : lpDTCon->fmtTexture) : plat::pix::Format::R5G6B5;
    return f == plat::pix::Format::A1R5G5B5 ? 0x7FFFu : 0xFFFFu;
  }

  // Every pixel of a w x h block that lies on the surface, row by row.
  std::vector<uint32_t> Block(SurfaceDesc* sd, int x0, int y0, int w, int h) {
    std::vector<uint32_t> out;
    SurfaceLock lock(sd);
    EXPECT_TRUE(lock.Locked());
    if (!lock.Locked()) return out;
    const uint32_t mask = ColourMask(sd, lock.m_nBytes);
    for (int y = std::max(y0, 0); y < std::min(y0 + h, sd->nHeight); ++y) {
      const uint8_t* row = lock.Row(y);
      for (int x = std::max(x0, 0); x < std::min(x0 + w, sd->nWidth); ++x) {
        uint32_t v = 0;
        std::memcpy(&v, row + x * lock.m_nBytes, lock.m_nBytes);
        out.push_back(v & mask);
      }
    }
    return out;
  }

  uint32_t Pixel(SurfaceDesc* sd, int x, int y) {
    const std::vector<uint32_t> one = Block(sd, x, y, 1, 1);
    return one.empty() ? 0 : one[0];
  }

  // The pixel a fill with palette number n leaves on a surface (its bottom-right pixel is used).
  uint32_t NumberPixel(int n, SurfaceDesc* sd = &g_BackBuffer) {
    DDFillRect(sd, sd->nWidth - 1, sd->nHeight - 1, 1, 1, n);
    return Pixel(sd, sd->nWidth - 1, sd->nHeight - 1);
  }

  void Clear(uint32_t number) { DDFillRect(&g_BackBuffer, 0, 0, 640, 480, number); }
};
