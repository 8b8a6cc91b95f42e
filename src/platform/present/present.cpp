#include "platform/present/present.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host_api.h"
#include "platform/pixel/ops.h"

namespace plat::present {
namespace {

constexpr int kDefaultW = 640, kDefaultH = 480;

std::vector<uint32_t> s_last;
int s_w = 0, s_h = 0;
pix::Buffer s_lastIndexed;  // the last 8-bit picture as given, for palette changes (empty after others)
bool s_fullScreen = false;

// What the last picture was made from, for a caller that presents the same pixels again.
struct Source {
  const uint8_t* pixels = nullptr;
  pix::Format format = pix::Format::X8R8G8B8;
  bool hasPalette = false;
  pix::PaletteEntry palette[256];
};
Source s_source;

void KeepPalette(const pix::PaletteEntry* palette256) {
  s_source.hasPalette = palette256 != nullptr;
  if (palette256) std::memcpy(s_source.palette, palette256, sizeof s_source.palette);
}

bool SameSource(const pix::Buffer& picture, const pix::PaletteEntry* palette256) {
  if (picture.Data() != s_source.pixels || picture.Width() != s_w || picture.Height() != s_h ||
      picture.GetFormat() != s_source.format)
    return false;
  if (picture.GetFormat() != pix::Format::Index8) return true;
  if (!palette256 || !s_source.hasPalette) return !palette256 && !s_source.hasPalette;
  return std::memcmp(palette256, s_source.palette, sizeof s_source.palette) == 0;
}

void Show(bool counted, bool changed) { host::Current().present.show(s_last.data(), s_w, s_h, counted, changed); }

}  // namespace

void PresentFrame(const pix::Buffer& picture, const pix::PaletteEntry* palette256, bool asShown) {
  if (picture.Empty()) return;
  // A still frame (the same picture shown as last time) is not uploaded again (it still counts as
  // a present): that work kept an idle window at over 10% of a core.
  if (asShown && SameSource(picture, palette256)) {
    Show(true, false);
    return;
  }
  const int w = picture.Width(), h = picture.Height();
  if (picture.GetFormat() == pix::Format::Index8) {
    if (s_lastIndexed.Empty() || s_lastIndexed.Width() != w || s_lastIndexed.Height() != h)
      s_lastIndexed.Allocate(w, h, pix::Format::Index8);
    pix::Copy(s_lastIndexed, 0, 0, picture, picture.Bounds());
  } else {
    s_lastIndexed.Reset();
  }
  s_source.pixels = picture.Data();
  s_source.format = picture.GetFormat();
  KeepPalette(picture.GetFormat() == pix::Format::Index8 ? palette256 : nullptr);
  // The picture is compared as shown while it is converted, in one pass over both.
  if (w == s_w && h == s_h) {
    Show(true, pix::ToArgbFrameChanged(picture, palette256, s_last.data(), w * 4));
    return;
  }
  s_last.resize(size_t(w) * size_t(h));
  pix::ToArgbFrame(picture, palette256, s_last.data(), w * 4);
  s_w = w;
  s_h = h;
  Show(true, true);
}

void RefreshPalette(const pix::PaletteEntry* palette256) {
  if (s_lastIndexed.Empty() || !palette256) return;
  pix::ToArgbFrame(s_lastIndexed, palette256, s_last.data(), s_w * 4);
  KeepPalette(palette256);
  Show(false, true);
}

const std::vector<uint32_t>& LastFrame() { return s_last; }
int LastWidth() { return s_w; }
int LastHeight() { return s_h; }

void WaitForVerticalBlank() { host::Current().present.waitVerticalBlank(); }
bool VerticalBlankWaits() { return host::Current().present.blankWaits; }

void SetFullScreen(bool on) {
  s_fullScreen = on;
  host::Current().present.setFullScreen(on);
}
bool IsFullScreen() { return s_fullScreen; }

Rect PictureRect(int winW, int winH, int picW, int picH) {
  if (winW <= 0 || winH <= 0 || picW <= 0 || picH <= 0) return Rect{0, 0, 0, 0};
  int w, h;
  if (int64_t(winW) * picH <= int64_t(winH) * picW) {
    w = winW;
    h = int(int64_t(picH) * winW / picW);
  } else {
    h = winH;
    w = int(int64_t(picW) * winH / picH);
  }
  const int x = (winW - w) / 2, y = (winH - h) / 2;
  return Rect{x, y, x + w, y + h};
}

bool WindowToPicture(int winX, int winY, int winW, int winH, int picW, int picH, int* picX, int* picY) {
  const Rect r = PictureRect(winW, winH, picW, picH);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) {
    *picX = *picY = 0;
    return false;
  }
  const int64_t fx = int64_t(winX - r.left) * picW, fy = int64_t(winY - r.top) * picH;
  // Floor division, so pixels left of or above the picture map below 0 before clamping.
  const int64_t px = (fx >= 0 ? fx : fx - (w - 1)) / w, py = (fy >= 0 ? fy : fy - (h - 1)) / h;
  const bool inside = px >= 0 && py >= 0 && px < picW && py < picH;
  *picX = int(std::clamp<int64_t>(px, 0, picW - 1));
  *picY = int(std::clamp<int64_t>(py, 0, picH - 1));
  return inside;
}

bool WindowToPicture(int winX, int winY, int* picX, int* picY) {
  const int pw = s_w ? s_w : kDefaultW, ph = s_h ? s_h : kDefaultH;
  int ww = pw, wh = ph;
  host::Current().present.windowSize(&ww, &wh);
  return WindowToPicture(winX, winY, ww, wh, pw, ph, picX, picY);
}

}  // namespace plat::present
