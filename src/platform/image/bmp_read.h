// Windows BMP reader: 1/4/8-bit indexed (8 and 4 also run-length coded), 16-bit (5-5-5 or bit
// fields), 24-bit, 32-bit (BI_RGB or bit fields), bottom-up or top-down, colour tables of any
// length up to the depth's. Files are untrusted: every size is checked against the bytes present,
// and pictures over 2^25 pixels are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel/buffer.h"
#include "platform/pixel/format.h"

namespace plat::image {

struct Bitmap {
  int width = 0, height = 0;  // height always positive
  int bitCount = 0;           // depth the file stores: 1, 4, 8, 16, 24, 32
  bool topDown = false;       // the file stored its rows top first (rows here are always top first)
  // Colour table as stored (depths <= 8; may hold fewer than 2^bitCount entries; flags 0).
  std::vector<pix::PaletteEntry> colors;
  // Depths <= 8: one index per pixel, width * height, row 0 at the top. An index may point past
  // a short colour table; Rgb() gives black for it.
  std::vector<uint8_t> indices;
  // Depths > 8: 0x00RRGGBB per pixel, width * height, row 0 at the top.
  std::vector<uint32_t> rgb;

  bool Indexed() const { return bitCount <= 8; }
  // The pixel's colour as 0x00RRGGBB.
  uint32_t Rgb(int x, int y) const;
  // The colour table padded with black to 256 entries.
  std::vector<pix::PaletteEntry> Palette256() const;
};

// Damaged: run-length codes that draw or move past the picture.
enum class BmpError { None, Io, NotBmp, Truncated, Unsupported, TooLarge, Damaged };

// Decodes a whole file image. False (out unchanged) on any error.
bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out, BmpError* err = nullptr);
// Reads a program path (CP932, '\') and decodes it. Fault "bmp.load" fails it as Io.
bool LoadBmp(const char* programPath, Bitmap* out, BmpError* err = nullptr);

// The bitmap as a pixel buffer: Index8 for indexed depths, X8R8G8B8 otherwise.
bool ToBuffer(const Bitmap& bmp, pix::Buffer* out);

}  // namespace plat::image
