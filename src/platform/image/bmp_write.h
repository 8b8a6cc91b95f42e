// Writes uncompressed Windows bitmaps: 8-bit with a colour table, or 24-bit.
// Rows are stored bottom-up and padded to four bytes; pixels are given top-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::bmp {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// 8-bit: `pixels` holds height rows of `width` indices, top row first. `colors` is the colour
// table (1..256 entries). Empty result when the sizes are out of range.
std::vector<uint8_t> Encode8(int width, int height, const uint8_t* pixels,
                             const std::vector<Rgb>& colors);

// 24-bit: `rgb` holds height rows of width r,g,b triples, top row first.
std::vector<uint8_t> Encode24(int width, int height, const uint8_t* rgb);

// Writes encoded bytes to a host path (UTF-8, '/'). False when the file cannot be written whole.
bool SaveFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);

}  // namespace plat::bmp
