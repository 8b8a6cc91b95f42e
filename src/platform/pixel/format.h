// Pixel formats of the software pixel core and the colour rules every back end shares.
//   R1  n-bit field -> 8 bits: f * 255 / max (integer).
//   R2  8 bits -> n-bit field: v >> (8 - n). R2(R1(f)) == f for 5 and 6 bits.
//   R4  blend: c' = (src * a + dst * (255 - a) + 127) / 255, alpha channel alike.
//   R5  colour keys compare pixel values; at 32 bits only the RGB bits.
#pragma once

#include <cstdint>

namespace plat::pix {

enum class Format : uint8_t { Index8, R5G6B5, A1R5G5B5, X8R8G8B8, A8R8G8B8 };
constexpr int kFormatCount = 5;

constexpr int BytesPerPixel(Format f) {
  return f == Format::Index8 ? 1 : (f == Format::R5G6B5 || f == Format::A1R5G5B5) ? 2 : 4;
}
constexpr int BitsPerPixel(Format f) { return BytesPerPixel(f) * 8; }
constexpr bool HasAlpha(Format f) { return f == Format::A1R5G5B5 || f == Format::A8R8G8B8; }
const char* FormatName(Format f);  // "X8R8G8B8", "R5G6B5", ...

// Shifts and field maxima of a layout (the shape of the program's RGBFormat record).
struct Layout {
  int32_t shiftR, shiftG, shiftB, shiftA;
  int32_t maxR, maxG, maxB, maxA;
};
constexpr Layout LayoutOf(Format f) {
  switch (f) {
    case Format::R5G6B5: return {11, 5, 0, 16, 31, 63, 31, 0};
    case Format::A1R5G5B5: return {10, 5, 0, 15, 31, 31, 31, 1};
    case Format::X8R8G8B8: return {16, 8, 0, 24, 255, 255, 255, 0};
    case Format::A8R8G8B8: return {16, 8, 0, 24, 255, 255, 255, 255};
    default: return {0, 0, 0, 0, 0, 0, 0, 0};
  }
}

// One palette entry in the order red, green, blue, flags (the program's palette layout).
struct PaletteEntry {
  uint8_t r = 0, g = 0, b = 0, flags = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

// R1: field value f of a field whose largest value is max, as 8 bits.
constexpr uint32_t Expand(uint32_t f, uint32_t max) { return max ? f * 255u / max : 0u; }
// R2: 8-bit channel v reduced to a field of `bits` bits.
constexpr uint32_t Reduce(uint32_t v, int bits) { return bits >= 8 ? v : v >> (8 - bits); }

// Pixel value <-> ARGB8888 for the formats with colour (Index8 has no colour of its own).
constexpr uint32_t ToArgb(Format f, uint32_t p) {
  switch (f) {
    case Format::R5G6B5:
      return 0xFF000000u | Expand((p >> 11) & 31, 31) << 16 | Expand((p >> 5) & 63, 63) << 8 | Expand(p & 31, 31);
    case Format::A1R5G5B5:
      return ((p & 0x8000u) ? 0xFF000000u : 0u) | Expand((p >> 10) & 31, 31) << 16 |
             Expand((p >> 5) & 31, 31) << 8 | Expand(p & 31, 31);
    case Format::X8R8G8B8: return 0xFF000000u | (p & 0xFFFFFFu);
    case Format::A8R8G8B8: return p;
    default: return 0;
  }
}
constexpr uint32_t FromArgb(Format f, uint32_t argb) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  switch (f) {
    case Format::R5G6B5: return Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5);
    case Format::A1R5G5B5: return Reduce(a, 1) << 15 | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 | Reduce(b, 5);
    case Format::X8R8G8B8: return argb & 0xFFFFFFu;
    case Format::A8R8G8B8: return argb;
    default: return 0;
  }
}

// R4 on one 8-bit channel.
constexpr uint32_t Blend8(uint32_t src, uint32_t dst, uint32_t a) { return (src * a + dst * (255 - a) + 127) / 255; }
// R4 on ARGB8888 values with the source's alpha (alpha channel blended too).
constexpr uint32_t BlendArgb(uint32_t src, uint32_t dst) {
  const uint32_t a = src >> 24;
  return Blend8(src >> 24, dst >> 24, a) << 24 | Blend8((src >> 16) & 255, (dst >> 16) & 255, a) << 16 |
         Blend8((src >> 8) & 255, (dst >> 8) & 255, a) << 8 | Blend8(src & 255, dst & 255, a);
}

// R5: the bits a colour key compares.
constexpr uint32_t KeyMask(Format f) {
  return f == Format::Index8 ? 0xFFu : BytesPerPixel(f) == 2 ? 0xFFFFu : 0xFFFFFFu;
}

}  // namespace plat::pix
