// Device context on a surface's pixels: the GDI-like operations the graphics library uses
// (copying decoded bitmaps with colour conversion, mirrored stretches of cells, text).
// Obtained from plat::dd::Surface::GetDC or plat::d3d::Surface::GetDC; valid until ReleaseDC.
#pragma once

#include <cstdint>

#include "platform/image/bmp_read.h"
#include "platform/pixel/buffer.h"

namespace plat::gdi {

enum BkMode : int { kBkTransparent = 1, kBkOpaque = 2 };

class Dc {
 public:
  Dc(pix::Buffer* pixels, const pix::PaletteEntry* palette) : pixels_(pixels), palette_(palette) {}

  // The pixels drawn into (the text engine renders glyphs here).
  pix::Buffer& Pixels() { return *pixels_; }
  // The 256-entry palette of an 8-bit surface (the primary's palette), or null.
  const pix::PaletteEntry* Palette() const { return palette_; }

  // Copies the w x h block at (sx, sy) of bmp to (dx, dy), converting to the surface format:
  // 8-bit bitmaps into 8-bit surfaces copy indices; other bitmaps into 8-bit surfaces take the
  // nearest palette entry; 16-bit targets get R2 fields; 32-bit targets a top byte of 0.
  // Clipped to both. Returns false for an empty DC.
  bool BitBlt(int dx, int dy, int w, int h, const image::Bitmap& bmp, int sx, int sy);
  // Stretch copy with R3 sampling. A negative dw (or dh) mirrors: the origin (dx, dy) is then the
  // first pixel drawn and the rectangle runs left (up) from it, so (x + W - 1, y, -W, H) flips
  // the cell at x in place. Source extents must be positive.
  bool StretchBlt(int dx, int dy, int dw, int dh, const image::Bitmap& bmp, int sx, int sy, int sw, int sh);

  // Text state, kept for the text engine.
  void SetBkMode(int mode) { bkMode_ = mode; }
  int BkMode() const { return bkMode_; }
  void SetTextColor(uint32_t colorRef) { textColor_ = colorRef; }  // 0x00BBGGRR
  uint32_t TextColor() const { return textColor_; }
  // Text through the engine registered with SetTextHooks (false when none is registered).
  bool TextOut(int x, int y, const char* cp932, int count);
  bool GetTextExtent(const char* cp932, int count, int* width, int* height);

 private:
  pix::Buffer* pixels_;
  const pix::PaletteEntry* palette_;
  int bkMode_ = kBkOpaque;
  uint32_t textColor_ = 0;
};

// The text engine draws on DCs through these (registered once at start-up).
struct TextHooks {
  bool (*textOut)(Dc& dc, int x, int y, const char* cp932, int count) = nullptr;
  bool (*textExtent)(Dc& dc, const char* cp932, int count, int* width, int* height) = nullptr;
};
void SetTextHooks(const TextHooks& hooks);

// Display settings change to a refresh rate (a no-op here). testOnly: only whether it would
// work. Returns kDispChangeOk or kDispChangeFailed (faults "display.change.test" and
// "display.change.apply").
enum : int32_t { kDispChangeOk = 0, kDispChangeFailed = -1 };
int32_t ChangeDisplayFrequency(int hz, bool testOnly);

// Colour depth of the desktop as the host reports it (bytes per pixel x 8; headless 32), unless fault
// value "gdi.desktop_bpp" says otherwise.
int DesktopBpp();

}  // namespace plat::gdi
