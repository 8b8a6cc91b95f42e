/*
 * Copies and stretches bitmap blocks onto a surface's pixels. Both blits first turn the source
 * block into a temporary buffer in the surface's format, so the final copy or stretch works
 * between like formats. Text calls pass through one hook table shared by all DCs, and the display
 * queries consult fault points.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fault.h"
#include "platform/sysinfo.h"
#include "platform/pixel/ops.h"

namespace plat::gdi {
namespace {

TextHooks s_hooks;

// The block (sx, sy, w, h) of bmp, clipped to it, in the target's format. False when empty.
bool BlockInFormat(const image::Bitmap& bmp, int sx, int sy, int w, int h, pix::Format fmt,
                   const pix::PaletteEntry* dcPalette, pix::Buffer* out, Rect* got) {
  // The clipped rectangle stays in bitmap coordinates, so the caller can tell how much was cut off
  // the left and top.
  const Rect r = pix::Intersect(Rect{sx, sy, sx + w, sy + h}, Rect{0, 0, bmp.width, bmp.height});
  if (pix::IsEmpty(r)) return false;
  const int bw = r.right - r.left, bh = r.bottom - r.top;
  pix::Buffer raw;
  if (!raw.Allocate(bw, bh, bmp.Indexed() ? pix::Format::Index8 : pix::Format::X8R8G8B8)) return false;
  for (int y = 0; y < bh; ++y) {
    const size_t base = size_t(r.top + y) * size_t(bmp.width) + size_t(r.left);
    if (bmp.Indexed())
      std::memcpy(raw.Row(y), &bmp.indices[base], size_t(bw));
    else
      std::memcpy(raw.Row(y), &bmp.rgb[base], size_t(bw) * 4);
  }
  if (!out->Allocate(bw, bh, fmt)) return false;
  const std::vector<pix::PaletteEntry> table = bmp.Palette256();
  // Indexed pixels are read through the bitmap's own colour table; for true-colour pixels the DC's
  // palette is passed instead, for matching into an 8-bit surface.
  pix::Convert(*out, 0, 0, raw, raw.Bounds(), bmp.Indexed() ? table.data() : dcPalette);
  *got = r;
  return true;
}

}  // namespace

bool Dc::BitBlt(int dx, int dy, int w, int h, const image::Bitmap& bmp, int sx, int sy) {
  if (!pixels_ || pixels_->Empty()) return false;
  pix::Buffer block;
  Rect got;
  if (!BlockInFormat(bmp, sx, sy, w, h, pixels_->GetFormat(), palette_, &block, &got)) return true;
  // The destination shifts by whatever clipping removed: with sx = -3, got.left is 0, so drawing
  // starts at dx + 3.
  pix::Copy(*pixels_, dx + (got.left - sx), dy + (got.top - sy), block, block.Bounds());
  return true;
}

bool Dc::StretchBlt(int dx, int dy, int dw, int dh, const image::Bitmap& bmp, int sx, int sy, int sw, int sh) {
  if (!pixels_ || pixels_->Empty() || sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return false;
  const bool mirrorX = dw < 0, mirrorY = dh < 0;
  // Right and bottom are exclusive, hence the + 1 when mirrored: dx = 9, dw = -10 gives left 0 and
  // right 10.
  const Rect to{mirrorX ? dx + dw + 1 : dx, mirrorY ? dy + dh + 1 : dy, mirrorX ? dx + 1 : dx + dw,
                mirrorY ? dy + 1 : dy + dh};
  // Sampling must see the whole source rectangle, so the block is not clipped to the bitmap.
  if (sx < 0 || sy < 0 || sx + sw > bmp.width || sy + sh > bmp.height) return false;
  pix::Buffer block;
  Rect got;
  if (!BlockInFormat(bmp, sx, sy, sw, sh, pixels_->GetFormat(), palette_, &block, &got)) return true;
  pix::Stretch(*pixels_, to, block, block.Bounds(), {}, mirrorX, mirrorY);
  return true;
}

bool Dc::TextOut(int x, int y, const char* cp932, int count) {
  return s_hooks.textOut ? s_hooks.textOut(*this, x, y, cp932, count) : false;
}

bool Dc::GetTextExtent(const char* cp932, int count, int* width, int* height) {
  return s_hooks.textExtent ? s_hooks.textExtent(*this, cp932, count, width, height) : false;
}

// Replaces both hooks together; a default TextHooks makes the text calls return false again.
void SetTextHooks(const TextHooks& hooks) { s_hooks = hooks; }

int32_t ChangeDisplayFrequency(int, bool testOnly) {
  return (testOnly ? fault::Hit("display.change.test") : fault::Hit("display.change.apply")) ? kDispChangeFailed : kDispChangeOk;
}

int DesktopBpp() {
  int64_t v = 0;
  return fault::Value("gdi.desktop_bpp", &v) ? int(v) : QueryDisplayInfo().bitsPerPixel;
}

}  // namespace plat::gdi
