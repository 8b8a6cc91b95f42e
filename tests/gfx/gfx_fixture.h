// A small game directory of generated pictures, a headless window and the graphics start-up in
// any of the seven display modes, with helpers to read what was presented and reported.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "platform/image/bmp_write.h"
#include "platform/message.h"
#include "platform/pixel/format.h"
#include "support/temp_dir.h"

struct Mode {
  const char* name;
  int d3d, windowed, bpp;
};

// The seven display modes the program runs in.
extern const Mode kModes[7];
inline std::string ModeName(const ::testing::TestParamInfo<Mode>& info) { return info.param.name; }

// Colour of palette entry i in the test palette (entry 0 is the transparent colour, magenta).
plat::bmp::Rgb TestColour(int i);
std::vector<plat::bmp::Rgb> TestPalette();

// The 8-bit palette picture: 16 x 24, pixel (i % 16, 8 + i / 16) has index i, rows 0-7 index 0.
std::vector<uint8_t> PalettePicture(int width = 16, int height = 24);
// An 8-bit picture with the test palette; pixel(x, y) gives the index.
template <class F>
std::vector<uint8_t> Picture8(int w, int h, F pixel) {
  std::vector<uint8_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint8_t(pixel(x, y));
  return plat::bmp::Encode8(w, h, px.data(), TestPalette());
}

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes bytes under the game directory (host path, '/').
  void WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes);
  // Writes every picture of the bitmap list (small sizes of the right shapes).
  void WriteBitmapListFiles();
  // The start-up's graphics steps: DDInit, aliases, palette, transparent colour.
  bool Start(const Mode& m);

  // The colour the screen shows for an 8-bit colour drawn in the current mode.
  uint32_t Shown(uint32_t rgb) const;
  uint32_t ShownEntry(int i) const;
  // Presents the back buffer with the active back end and returns the shown pixel.
  void Present();
  uint32_t Frame(int x, int y) const;

  std::string Reported() const;   // "Report.txt"
  std::string DebugText() const;  // the debug log
  // Pixel of a surface through a SurfaceLock.
  static uint32_t PixelOf(SurfaceDesc* sd, int x, int y);

  TempDir dir;
  plat::Window* window = nullptr;
  Mode mode{};
};

class GfxModeTest : public GfxTest, public ::testing::WithParamInterface<Mode> {};
