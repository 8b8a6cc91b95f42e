/*
 * Builds a whole bitmap file in memory and can then write it to disk. Each encoder checks its
 * arguments, lets WriteHeaders size the zero-filled vector and fill in both headers, then copies
 * the rows in reverse order from the returned offset. Refused input gives an empty vector, which
 * SaveFile turns into false, so the two can be chained without a test between them.
 */
#include "platform/image/bmp_write.h"

#include <cstdio>
#include <cstring>

namespace plat::bmp {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// The largest 24-bit picture takes 32768 * 3 * 32768 = 3221225472 pixel bytes, still below 2^32
// with the headers added.
constexpr int kMaxSide = 1 << 15;  // keeps every size field well inside 32 bits

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lays out both headers; returns the offset of the pixel rows.
size_t WriteHeaders(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t colorCount,
                    uint32_t stride) {
  const uint32_t tableBytes = colorCount * 4;
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
  const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
  // The zero fill matters later: row padding and the fourth byte of each colour entry are not
  // written again.
  out.assign(offset + imageBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, offset + imageBytes);
  Put32(out, 10, offset);
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));  // positive: bottom-up
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<uint32_t>(bits));
  Put32(out, 30, 0);  // BI_RGB
  Put32(out, 34, imageBytes);
  Put32(out, 38, 2835);  // 72 dpi
  Put32(out, 42, 2835);
  Put32(out, 46, colorCount);
  Put32(out, 50, 0);
  return offset;
}

bool SizeOk(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace

std::vector<uint8_t> Encode8(int width, int height, const uint8_t* pixels,
                             const std::vector<Rgb>& colors) {
  std::vector<uint8_t> out;
  if (!SizeOk(width, height) || !pixels || colors.empty() || colors.size() > 256) return out;
  // Rounds up to a multiple of four: width 5 gives (5 + 3) & ~3 = 8, and width 8 stays 8.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3u) & ~3u;
  const size_t offset = WriteHeaders(out, width, height, 8, static_cast<uint32_t>(colors.size()), stride);
  for (size_t i = 0; i < colors.size(); ++i) {
    uint8_t* e = &out[kFileHeaderSize + kInfoHeaderSize + 4 * i];
    e[0] = colors[i].b;
    e[1] = colors[i].g;
    e[2] = colors[i].r;
  }
  for (int y = 0; y < height; ++y) {
    // Flips the picture: with height 3, source row 0 lands in stored row 2.
    std::memcpy(&out[offset + static_cast<size_t>(height - 1 - y) * stride],
                pixels + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  }
  return out;
}

std::vector<uint8_t> Encode24(int width, int height, const uint8_t* rgb) {
  std::vector<uint8_t> out;
  if (!SizeOk(width, height) || !rgb) return out;
  const uint32_t stride = (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
  const size_t offset = WriteHeaders(out, width, height, 24, 0, stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgb + static_cast<size_t>(y) * width * 3;
    uint8_t* dst = &out[offset + static_cast<size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      // The file stores blue, green, red, so the outer two bytes of each triple change places.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return out;
}

bool SaveFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  std::FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes, so a write error may show only here; it runs even after a
  // short write, to release the handle.
  const bool closed = std::fclose(f) == 0;
  return wrote && closed;
}

}  // namespace plat::bmp
