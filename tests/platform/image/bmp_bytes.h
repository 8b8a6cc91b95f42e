// Bytes of small BMP files for tests (a 40-byte header, optional bit fields and colour table).
#pragma once

#include <cstdint>
#include <vector>

namespace plat::image::test {

// Builds a BMP file: `rows` are the stored rows in file order, unpadded (padding is added here).
struct BmpDesc {
  int width = 1, height = 1;  // height as stored (negative: top-down)
  int bitCount = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> table;  // 0x00RRGGBB entries
  std::vector<uint32_t> masks;  // bit fields (written after the header)
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t> codes;  // run-length pixel data, written as it is after the rows
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

inline std::vector<uint8_t> MakeBmp(const BmpDesc& s) {
  std::vector<uint8_t> v = {'B', 'M'};
  const uint32_t off = 14 + 40 + uint32_t(s.masks.size() * 4 + s.table.size() * 4);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, off);
  Put32(v, 40);
  Put32(v, uint32_t(s.width));
  Put32(v, uint32_t(s.height));
  Put16(v, 1);
  Put16(v, uint32_t(s.bitCount));
  Put32(v, s.compression);
  for (int i = 0; i < 3; ++i) Put32(v, 0);
  Put32(v, s.clrUsed);
  Put32(v, 0);
  for (uint32_t m : s.masks) Put32(v, m);
  for (uint32_t c : s.table) Put32(v, c);
  const size_t stride = ((size_t(s.width) * size_t(s.bitCount) + 31) / 32) * 4;
  for (const auto& r : s.rows) {
    std::vector<uint8_t> row = r;
    row.resize(stride, 0);
    v.insert(v.end(), row.begin(), row.end());
  }
  v.insert(v.end(), s.codes.begin(), s.codes.end());
  return v;
}

}  // namespace plat::image::test
