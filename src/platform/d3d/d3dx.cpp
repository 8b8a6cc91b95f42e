/*
 * Creates device textures, either empty or filled from a bitmap file, after adjusting the
 * requested size to the configured caps. The device takes sizes exactly, so both creation paths
 * round first and then allocate. The file path decodes the bitmap before allocating, then writes
 * level 0 directly in the texture's format. Results go out through a pointer that is nulled early
 * and set only on success.
 */
#include "platform/d3d/d3dx.h"

#include <algorithm>

#include "platform/fault.h"
#include "platform/image/bmp_read.h"

namespace plat::d3dx {
namespace {

// Doubles from 1, so 600 gives 1024 and 512 stays 512. The cap at 1 << 30 keeps the shift from
// overflowing int.
int NextPow2(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// The bitmap unscaled at the top left of the level; key pixels and the rest stay ARGB 0.
template <class T, pix::Format F>
void Place(const image::Bitmap& bmp, pix::Buffer& px, uint32_t colorKey) {
  // A bitmap larger than the level is cropped at the right and bottom.
  const int w = std::min(bmp.width, px.Width()), h = std::min(bmp.height, px.Height());
  for (int y = 0; y < h; ++y) {
    T* out = reinterpret_cast<T*>(px.Row(y));
    for (int x = 0; x < w; ++x) {
      // Alpha is forced to 255 before the comparison, so a key matches only with 0xFF on top:
      // 0xFFFF00FF can match, 0x00FF00FF cannot. Key 0 turns keying off.
      const uint32_t argb = 0xFF000000u | bmp.Rgb(x, y);
      out[x] = (colorKey && argb == colorKey) ? T(0) : T(pix::FromArgb(F, argb));
    }
  }
}

}  // namespace

void RoundTextureSize(const d3d::Caps& caps, int* w, int* h) {
  if (caps.pow2) {
    if (*w > 0) *w = NextPow2(*w);
    if (*h > 0) *h = NextPow2(*h);
  }
  // Squaring comes last: the larger of two powers of two is still one, so 600 x 300 becomes 1024 x
  // 512, then 1024 x 1024.
  if (caps.squareOnly) *w = *h = std::max(*w, *h);
}

int32_t CreateTexture(d3d::Device* dev, int w, int h, uint32_t usage, pix::Format fmt, d3d::Pool pool,
                      d3d::Texture** out) {
  if (!out) return d3d::kErrInvalidCall;
  *out = nullptr;
  if (!dev) return d3d::kErrInvalidCall;
  if (fault::Hit("d3dx.create_texture")) return d3d::kErrInvalidCall;
  if (pool != d3d::Pool::SystemMem && fault::Hit("d3dx.create_texture.oom")) return d3d::kErrOutOfVideoMemory;
  RoundTextureSize(d3d::ConfiguredCaps(), &w, &h);
  return dev->CreateTexture(w, h, usage, fmt, pool, out);
}

int32_t CreateTextureFromFile(d3d::Device* dev, const char* programPath, int w, int h, uint32_t usage,
                              pix::Format fmt, d3d::Pool pool, uint32_t colorKey, d3d::Texture** out) {
  if (!out) return d3d::kErrInvalidCall;
  *out = nullptr;
  if (!dev) return d3d::kErrInvalidCall;
  if (fault::Hit("d3dx.texture_from_file")) return d3d::kErrInvalidData;
  image::Bitmap bmp;
  if (!image::LoadBmp(programPath, &bmp)) return d3d::kErrInvalidData;
  if (pool != d3d::Pool::SystemMem && fault::Hit("d3dx.texture_from_file.oom")) return d3d::kErrOutOfVideoMemory;
  // A missing side takes the bitmap's own size, which must happen before rounding.
  if (w <= 0) w = bmp.width;
  if (h <= 0) h = bmp.height;
  RoundTextureSize(d3d::ConfiguredCaps(), &w, &h);
  d3d::Texture* tex = nullptr;
  const int32_t hr = dev->CreateTexture(w, h, usage, fmt, pool, &tex);
  if (hr != d3d::kOk) return hr;
  pix::Buffer& px = tex->Level0()->Pixels();
  switch (fmt) {
    case pix::Format::R5G6B5: Place<uint16_t, pix::Format::R5G6B5>(bmp, px, colorKey); break;
    case pix::Format::A1R5G5B5: Place<uint16_t, pix::Format::A1R5G5B5>(bmp, px, colorKey); break;
    case pix::Format::X8R8G8B8: Place<uint32_t, pix::Format::X8R8G8B8>(bmp, px, colorKey); break;
    default: Place<uint32_t, pix::Format::A8R8G8B8>(bmp, px, colorKey); break;
  }
  *out = tex;
  return d3d::kOk;
}

}  // namespace plat::d3dx
