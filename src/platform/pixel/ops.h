// Drawing operations of the software pixel core. Every operation clips to both buffers and is
// specialised per format inside (no per-pixel format switch). Colours given as `raw` are pixel
// values of the destination's format; colours given as `argb` are ARGB8888.
#pragma once

#include <cstdint>

#include "platform/pixel/buffer.h"

namespace plat::pix {

// Fills r (clipped to dst) with the raw pixel value.
void Fill(Buffer& dst, const Rect& r, uint32_t raw);

struct CopyKey {
  bool enabled = false;
  uint32_t value = 0;  // source pixel value; compared under KeyMask (R5)
};

// Unscaled copy of src's rectangle `from` to (dx, dy) of dst, same format: source pixel (x, y)
// goes to (dx + x - from.left, dy + y - from.top). Pixels outside either buffer are left out;
// keyed pixels are skipped.
void Copy(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from, CopyKey key = {});

// Stretch copy, same format, R3 sampling: destination column j of a dw-wide rectangle takes
// source column s0 + floor((j + 0.5) * sw / dw); mirrorX takes it from the far end
// (s1 - 1 - that offset). Rows likewise. `to` may reach outside dst (clipped pixel by pixel,
// sampling unchanged); source samples outside src are skipped.
void Stretch(Buffer& dst, const Rect& to, const Buffer& src, const Rect& from, CopyKey key = {},
             bool mirrorX = false, bool mirrorY = false);

// Copy with format conversion (R1 expansion, R2 reduction). Index8 sources need a palette
// (256 entries); Index8 destinations take the nearest palette entry unless the source is
// Index8 too (then indices are copied). Writing into X8R8G8B8 leaves a top byte of 0 (R5).
void Convert(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from,
             const PaletteEntry* palette = nullptr);

// R4 blend of one ARGB colour over r of dst (colour formats only; alpha channel blended too).
void BlendFill(Buffer& dst, const Rect& r, uint32_t argb);

// The whole buffer as ARGB8888 rows of `outPitch` bytes: Index8 through palette (R8), 16-bit
// fields expanded by R1, 32-bit as is with an opaque top byte.
void ToArgbFrame(const Buffer& src, const PaletteEntry* palette, uint32_t* out, int outPitchBytes);
// The same into a frame that holds an earlier picture of the same size, writing only the pixels
// that differ; true when any did.
bool ToArgbFrameChanged(const Buffer& src, const PaletteEntry* palette, uint32_t* frame, int framePitchBytes);

// Copy's unkeyed result, writing only the rows that differ; true when any row did (always true
// within one buffer, which is copied as Copy does).
bool CopyChanged(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from);

// Index of the first palette entry with exactly this RGB, else the nearest by squared distance.
uint8_t NearestIndex(const PaletteEntry* palette, uint32_t rgb);

}  // namespace plat::pix
