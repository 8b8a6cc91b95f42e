#include "platform/image/bmp_read.h"

#include <algorithm>
#include <cstring>

#include "platform/fault.h"
#include "platform/file.h"

namespace plat::image {
namespace {

constexpr size_t kMaxFileBytes = size_t(256) << 20;
// A picture from a file is at most 2^25 pixels (8192 x 4096); a bigger one takes gigabytes once
// the back ends have made their textures and copies of it.
constexpr int64_t kMaxFilePixels = int64_t(1) << 25;

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

bool Fail(BmpError* err, BmpError e) {
  if (err) *err = e;
  return false;
}

// One channel of a bit-field pixel: the field under mask, expanded to 8 bits (R1).
struct Field {
  int shift = 0;
  uint32_t max = 0;
  explicit Field(uint32_t mask = 0) {
    if (!mask) return;
    while (!(mask & 1u)) {
      mask >>= 1;
      ++shift;
    }
    max = mask;
  }
  uint32_t Get(uint32_t p) const { return max ? ((p >> shift) & max) * 255u / max : 0u; }
};

// Run-length pixels (BI_RLE8 at 8 bits, BI_RLE4 at 4), rows stored bottom-up; `indices` holds
// width x height zeroes, row 0 at the top, and keeps 0 where the codes never reach. Codes may
// cover a row's pad to four bytes, as some writers code the pad too; those pixels are dropped.
BmpError DecodeRle(const uint8_t* p, const uint8_t* end, int bitCount, size_t width, size_t height,
                   uint8_t* indices) {
  const size_t padded = (width * size_t(bitCount) + 31) / 32 * 32 / size_t(bitCount);
  size_t x = 0, y = 0;  // y counts stored rows, from the bottom
  auto put = [&](size_t n, auto pixel) {
    if (y >= height || n > padded - x) return false;
    uint8_t* row = indices + (height - 1 - y) * width;
    for (size_t i = 0; i < n && x + i < width; ++i) row[x + i] = pixel(i);
    x += n;
    return true;
  };
  while (end - p >= 2) {
    const size_t n = p[0];
    const uint8_t code = p[1];
    p += 2;
    if (n > 0) {  // a run of one byte: one index, or two alternating nibbles
      const auto pixel = [&](size_t i) -> uint8_t {
        return bitCount == 8 ? code : (i & 1) ? code & 15 : code >> 4;
      };
      if (!put(n, pixel)) return BmpError::Damaged;
    } else if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      return BmpError::None;
    } else if (code == 2) {  // move right and up
      if (end - p < 2) return BmpError::Truncated;
      const size_t dx = p[0], dy = p[1];
      p += 2;
      if (dx > padded - x || dy > height - y) return BmpError::Damaged;
      x += dx;
      y += dy;
    } else {  // absolute: `code` pixels as stored, padded to an even byte count
      const size_t bytes = bitCount == 8 ? code : (size_t(code) + 1) / 2;
      if (size_t(end - p) < bytes) return BmpError::Truncated;
      const uint8_t* src = p;
      const auto pixel = [&](size_t i) -> uint8_t {
        return bitCount == 8 ? src[i] : (i & 1) ? src[i >> 1] & 15 : src[i >> 1] >> 4;
      };
      if (!put(code, pixel)) return BmpError::Damaged;
      p += std::min(bytes + (bytes & 1), size_t(end - p));
    }
  }
  // Codes that end without their end-of-bitmap are whole only when every row was ended.
  return y >= height ? BmpError::None : BmpError::Truncated;
}

}  // namespace

uint32_t Bitmap::Rgb(int x, int y) const {
  const size_t i = size_t(y) * size_t(width) + size_t(x);
  if (!Indexed()) return rgb[i];
  const uint8_t k = indices[i];
  if (k >= colors.size()) return 0;
  return uint32_t(colors[k].r) << 16 | uint32_t(colors[k].g) << 8 | colors[k].b;
}

std::vector<pix::PaletteEntry> Bitmap::Palette256() const {
  std::vector<pix::PaletteEntry> pal(256);
  for (size_t i = 0; i < colors.size() && i < 256; ++i) pal[i] = colors[i];
  return pal;
}

bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out, BmpError* err) {
  if (err) *err = BmpError::None;
  if (!data || size < 14 + 12) return Fail(err, size < 2 ? BmpError::NotBmp : BmpError::Truncated);
  if (data[0] != 'B' || data[1] != 'M') return Fail(err, BmpError::NotBmp);
  const uint32_t offBits = U32(data + 10);
  const uint32_t hdrSize = U32(data + 14);
  if (hdrSize != 12 && hdrSize < 40) return Fail(err, BmpError::Unsupported);
  if (size - 14 < hdrSize) return Fail(err, BmpError::Truncated);
  const uint8_t* h = data + 14;

  int64_t width, height;
  uint32_t bitCount, compression = 0, clrUsed = 0;
  size_t entrySize = 4;
  if (hdrSize == 12) {  // core header: 16-bit sizes, 3-byte colour entries
    width = int64_t(U16(h + 4));
    height = int64_t(U16(h + 6));
    bitCount = U16(h + 10);
    entrySize = 3;
  } else {
    width = S32(h + 4);
    height = S32(h + 8);
    bitCount = U16(h + 14);
    compression = U32(h + 16);
    clrUsed = U32(h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return Fail(err, BmpError::Unsupported);
  if (width > pix::kMaxSide || height > pix::kMaxSide || width * height > kMaxFilePixels)
    return Fail(err, BmpError::TooLarge);
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return Fail(err, BmpError::Unsupported);

  // Bit fields: after a 40-byte header as three masks, inside larger headers.
  size_t tableStart = 14 + hdrSize;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == 3) {
    if (bitCount != 16 && bitCount != 32) return Fail(err, BmpError::Unsupported);
    if (hdrSize != 40 && hdrSize < 52) return Fail(err, BmpError::Unsupported);
    const uint8_t* m = h + 40;
    if (hdrSize == 40) {
      if (size < tableStart + 12) return Fail(err, BmpError::Truncated);
      tableStart += 12;
    }
    masks[0] = U32(m);
    masks[1] = U32(m + 4);
    masks[2] = U32(m + 8);
  } else if (compression == 1 || compression == 2) {
    // Run-length codes exist for one depth each and only for pictures stored bottom-up.
    if (bitCount != (compression == 1 ? 8u : 4u) || topDown) return Fail(err, BmpError::Unsupported);
  } else if (compression != 0) {
    return Fail(err, BmpError::Unsupported);  // embedded formats
  } else if (bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bitCount == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }

  if (offBits < tableStart || offBits > size) return Fail(err, BmpError::Truncated);
  const bool rle = compression == 1 || compression == 2;
  const uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
  if (!rle && stride * uint64_t(height) > size - offBits) return Fail(err, BmpError::Truncated);

  Bitmap bmp;
  bmp.width = int(width);
  bmp.height = int(height);
  bmp.bitCount = int(bitCount);
  bmp.topDown = topDown;
  if (bitCount <= 8) {
    // The table holds clrUsed entries (0: all of the depth's), cut to what lies before the pixels.
    size_t count = size_t(1) << bitCount;
    if (clrUsed != 0 && clrUsed < count) count = clrUsed;
    const size_t room = (offBits - tableStart) / entrySize;
    if (count > room) count = room;
    bmp.colors.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + tableStart + i * entrySize;
      bmp.colors[i] = pix::PaletteEntry{e[2], e[1], e[0], 0};
    }
  }

  const size_t w = size_t(width);
  const Field fr(masks[0]), fg(masks[1]), fb(masks[2]);
  if (bitCount <= 8)
    bmp.indices.resize(w * size_t(height));
  else
    bmp.rgb.resize(w * size_t(height));
  if (rle) {
    const BmpError e = DecodeRle(data + offBits, data + size, int(bitCount), w, size_t(height), bmp.indices.data());
    if (e != BmpError::None) return Fail(err, e);
  }
  for (int64_t y = 0; y < height && !rle; ++y) {
    const uint8_t* row = data + offBits + size_t(topDown ? y : height - 1 - y) * stride;
    const size_t base = size_t(y) * w;
    switch (bitCount) {
      case 1:
        for (size_t x = 0; x < w; ++x) bmp.indices[base + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        break;
      case 4:
        for (size_t x = 0; x < w; ++x) bmp.indices[base + x] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        break;
      case 8: std::memcpy(&bmp.indices[base], row, w); break;
      case 16:
        for (size_t x = 0; x < w; ++x) {
          const uint32_t p = U16(row + 2 * x);
          bmp.rgb[base + x] = fr.Get(p) << 16 | fg.Get(p) << 8 | fb.Get(p);
        }
        break;
      case 24:
        for (size_t x = 0; x < w; ++x) {
          const uint8_t* p = row + 3 * x;
          bmp.rgb[base + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        break;
      case 32:
        for (size_t x = 0; x < w; ++x) {
          const uint32_t p = U32(row + 4 * x);
          bmp.rgb[base + x] = fr.Get(p) << 16 | fg.Get(p) << 8 | fb.Get(p);
        }
        break;
    }
  }
  *out = std::move(bmp);
  return true;
}

bool LoadBmp(const char* programPath, Bitmap* out, BmpError* err) {
  if (!programPath || !*programPath || fault::Hit("bmp.load")) return Fail(err, BmpError::Io);
  std::vector<uint8_t> bytes;
  if (!ReadFile(programPath, &bytes, kMaxFileBytes)) return Fail(err, BmpError::Io);
  return DecodeBmp(bytes.data(), bytes.size(), out, err);
}

bool ToBuffer(const Bitmap& bmp, pix::Buffer* out) {
  if (!out->Allocate(bmp.width, bmp.height, bmp.Indexed() ? pix::Format::Index8 : pix::Format::X8R8G8B8))
    return false;
  for (int y = 0; y < bmp.height; ++y) {
    const size_t base = size_t(y) * size_t(bmp.width);
    if (bmp.Indexed())
      std::memcpy(out->Row(y), &bmp.indices[base], size_t(bmp.width));
    else
      std::memcpy(out->Row(y), &bmp.rgb[base], size_t(bmp.width) * 4);
  }
  return true;
}

}  // namespace plat::image
