/*
 * Runs a DirectDraw-like device whose surfaces are pixel buffers in ordinary memory, and hands the
 * primary surface's picture to the present layer. Palettes, clippers and surfaces hold a reference
 * on the device, while the device keeps plain pointers to its surfaces, the primary and a count of
 * video bytes, which the surface destructor keeps right. Blits check for lost surfaces, then for
 * locks and DCs, then the rectangles, before touching pixels, and end by presenting if the target
 * is the primary. Exclusive use needs the cooperative level first, then the display mode, then the
 * primary. Named faults can force the error results.
 */
#include "platform/dd/dd.h"

#include <algorithm>
#include <cstring>

#include "platform/fault.h"
#include "platform/pixel/ops.h"
#include "platform/present/present.h"

namespace plat::dd {
namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr uint8_t kGarbage = 0xA5;  // what a restored surface holds

// The fault table doubles as configuration: a value set under the name wins, otherwise def stands.
int64_t ConfigValue(fault::Name name, int64_t def) {
  int64_t v = 0;
  return fault::Value(name, &v) ? v : def;
}

// Depths other than 8 and 16 become 32-bit X8R8G8B8, which matters for the desktop depth, passed
// in unchecked.
pix::Format FormatForBpp(int bpp) {
  return bpp == 8 ? pix::Format::Index8 : bpp == 16 ? pix::Format::R5G6B5 : pix::Format::X8R8G8B8;
}

// Tests only for emptiness and negative corners; callers compare right and bottom with the surface
// size themselves.
bool ValidRect(const Rect& r) { return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top; }

}  // namespace

// ---- Clipper ----

Clipper::Clipper(Device* dev) : dev_(dev) { dev_->AddRef(); }
Clipper::~Clipper() { dev_->Release(); }

// Only the pointer is kept. Blt asks for the client rectangle each time, so a moved window needs
// no new call.
int32_t Clipper::SetWindow(Window* wnd) {
  if (fault::Hit("dd.clipper.set_hwnd")) return kErrGeneric;
  wnd_ = wnd;
  return kOk;
}

// ---- Palette ----

Palette::Palette(Device* dev, const pix::PaletteEntry* entries) : dev_(dev) {
  dev_->AddRef();
  // Copies the full table, so the caller must supply all 256 entries and may discard them
  // afterwards.
  std::memcpy(entries_, entries, sizeof(entries_));
}
Palette::~Palette() { dev_->Release(); }

int32_t Palette::SetEntries(int first, int count, const pix::PaletteEntry* entries) {
  // A range may end exactly at the table's end: first 250 with count 6 passes, with count 7 it
  // fails. A null pointer is accepted only with count 0.
  if (first < 0 || count < 0 || first + count > 256 || (!entries && count)) return kErrInvalidParams;
  if (count) std::memcpy(entries_ + first, entries, size_t(count) * sizeof(pix::PaletteEntry));
  // New colours change the picture without any pixel being written, so a palette attached to the
  // primary is passed on at once.
  if (attachedPrimary_) present::RefreshPalette(entries_);
  return kOk;
}

int32_t Palette::GetEntries(int first, int count, pix::PaletteEntry* out) const {
  if (first < 0 || count < 0 || first + count > 256 || (!out && count)) return kErrInvalidParams;
  if (count) std::memcpy(out, entries_ + first, size_t(count) * sizeof(pix::PaletteEntry));
  return kOk;
}

// ---- Surface ----

Surface::Surface(Device* dev, Memory mem, bool primary) : dev_(dev), memory_(mem), primary_(primary) {
  dev_->AddRef();
  dev_->Link(this);
}

Surface::~Surface() {
  // The DC was built on pixels_, so it goes while the buffer still exists.
  delete dc_;
  // A caller may still hold the back buffer through GetAttachedBackBuffer. Without this its IsLost
  // would follow a pointer to a destroyed front.
  if (backBuffer_) backBuffer_->frontOwner_ = nullptr;
  SafeRelease(backBuffer_);
  if (palette_) {
    palette_->attachedPrimary_ = nullptr;
    palette_->Release();
  }
  SafeRelease(clipper_);
  dev_->videoUsed_ -= videoBytes_;
  dev_->Unlink(this);
  // Comes last because it may destroy the device, which the two lines above still use.
  dev_->Release();
}

int32_t Surface::Lock(LockInfo* out) {
  if (!out) return kErrInvalidParams;
  if (lost_) return kErrSurfaceLost;
  if (locked_ || dc_) return kErrLocked;
  if (fault::Hit("dd.lock")) return kErrGeneric;
  locked_ = true;
  // Writes through the returned pointer cannot be observed, so the picture counts as changed from
  // here on.
  shownAsIs_ = false;
  out->pixels = pixels_.Data();
  out->pitch = pixels_.Pitch();
  out->width = pixels_.Width();
  out->height = pixels_.Height();
  out->format = pixels_.GetFormat();
  return kOk;
}

int32_t Surface::Unlock() {
  if (!locked_) return kErrNotLocked;
  locked_ = false;
  shownAsIs_ = false;
  return kOk;
}

int32_t Surface::IsLost() const {
  // A back buffer shares the fate of its front: either one being lost makes it lost.
  const Surface* owner = frontOwner_ ? frontOwner_ : this;
  return (lost_ || owner->lost_) ? kErrSurfaceLost : kOk;
}

// Gives back a usable surface but not its picture: every byte becomes kGarbage and the caller must
// redraw. Only this surface's flag is cleared, so a restored back buffer still reports lost until
// its front is restored too.
int32_t Surface::Restore() {
  if (!lost_) return kOk;
  std::memset(pixels_.Data(), kGarbage, pixels_.SizeBytes());
  lost_ = false;
  shownAsIs_ = false;
  return kOk;
}

int32_t Surface::SetColorKey(uint32_t key) {
  if (fault::Hit("dd.set_color_key")) return kErrGeneric;
  hasKey_ = true;
  key_ = key;
  return kOk;
}

int32_t Surface::ClearColorKey() {
  hasKey_ = false;
  return kOk;
}

void Surface::PresentIfPrimary() {
  if (!primary_) return;
  // The flag tells the present layer that the pixels are unchanged since the last call, so it is
  // passed before being set. Code that writes pixels_ must clear it, or the new picture would be
  // announced as the old one.
  present::PresentFrame(pixels_, palette_ ? palette_->Entries() : nullptr, shownAsIs_);
  shownAsIs_ = true;
}

int32_t Surface::BltFast(int dx, int dy, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (!src) return kErrInvalidParams;
  if (IsLost() || src->IsLost()) return kErrSurfaceLost;
  if (Busy() || src->Busy()) return kErrLocked;
  const Rect s = srcRect ? *srcRect : src->pixels_.Bounds();
  // Nothing is clipped or scaled here: on a 640-wide target a 100-wide source fits at dx 540 and
  // is refused at 541.
  if (!ValidRect(s) || s.right > src->Width() || s.bottom > src->Height() || dx < 0 || dy < 0 ||
      dx + (s.right - s.left) > Width() || dy + (s.bottom - s.top) > Height())
    return kErrInvalidRect;
  pix::CopyKey key;
  if (flags & kFastSrcKey) {
    // Asking for a keyed copy from a source without a key is an error, not an opaque copy.
    if (!src->hasKey_) return kErrNoColorKey;
    key = {true, src->key_};
  }
  pix::Copy(pixels_, dx, dy, src->pixels_, s, key);
  shownAsIs_ = false;
  PresentIfPrimary();
  return kOk;
}

// Turns screen coordinates into surface coordinates for a windowed primary. With the client area
// at (100, 50), a rectangle from (100, 50) to (740, 530) becomes (0, 0) to (640, 480). False
// leaves r untouched.
bool Surface::OffsetForWindow(Rect* r) const {
  if (!primary_ || !clipper_ || !clipper_->GetWindow()) return false;
  const Rect c = GetClientRectOnScreen(clipper_->GetWindow());
  r->left -= c.left;
  r->right -= c.left;
  r->top -= c.top;
  r->bottom -= c.top;
  return true;
}

int32_t Surface::Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (flags & kBltColorFill) return kErrInvalidParams;  // fills go through ColorFill
  if (!src) return kErrInvalidParams;
  if (IsLost() || src->IsLost()) return kErrSurfaceLost;
  if (Busy() || src->Busy()) return kErrLocked;
  Rect d = dstRect ? *dstRect : pixels_.Bounds();
  const Rect s = srcRect ? *srcRect : src->pixels_.Bounds();
  // Only emptiness is tested at this point, since a screen rectangle may have negative coordinates
  // until the window offset is taken off.
  if (d.right <= d.left || d.bottom <= d.top) return kErrInvalidRect;
  if (!ValidRect(s) || s.right > src->Width() || s.bottom > src->Height()) return kErrInvalidRect;
  // The call also moves d, so it must come first. Only a rectangle that was not moved has to lie
  // wholly inside the surface.
  if (!OffsetForWindow(&d) && (!ValidRect(d) || d.right > Width() || d.bottom > Height())) return kErrInvalidRect;
  pix::CopyKey key;
  if (flags & kBltKeySrc) {
    if (!src->hasKey_) return kErrNoColorKey;
    key = {true, src->key_};
  }
  const bool unscaled = d.right - d.left == s.right - s.left && d.bottom - d.top == s.bottom - s.top;
  // When nothing differed the flag is left alone rather than set, so an earlier ColorFill or Lock
  // still counts as a change. Keyed and scaled blits do not compare and always count as one.
  if (unscaled && primary_ && !key.enabled) {
    // The windowed frame's copy to the screen: a still frame writes nothing and is not looked at again.
    if (pix::CopyChanged(pixels_, d.left, d.top, src->pixels_, s)) shownAsIs_ = false;
  } else {
    if (unscaled)
      pix::Copy(pixels_, d.left, d.top, src->pixels_, s, key);
    else
      pix::Stretch(pixels_, d, src->pixels_, s, key);
    shownAsIs_ = false;
  }
  PresentIfPrimary();
  return kOk;
}

// Unlike the blits, a fill does not present, even on the primary.
int32_t Surface::ColorFill(const Rect* dstRect, uint32_t raw) {
  if (IsLost()) return kErrSurfaceLost;
  if (Busy()) return kErrLocked;
  Rect d = dstRect ? *dstRect : pixels_.Bounds();
  if (!ValidRect(d) || d.right > Width() || d.bottom > Height()) return kErrInvalidRect;
  pix::Fill(pixels_, d, raw);
  shownAsIs_ = false;
  return kOk;
}

int32_t Surface::GetAttachedBackBuffer(Surface** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (!backBuffer_ || fault::Hit("dd.get_attached")) return kErrGeneric;
  // The caller receives its own reference and must release it.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return kOk;
}

int32_t Surface::Flip() {
  if (!primary_ || !backBuffer_) return kErrNotFlippable;
  if (IsLost() || backBuffer_->IsLost()) return kErrSurfaceLost;
  if (Busy() || backBuffer_->Busy()) return kErrLocked;
  present::WaitForVerticalBlank();
  // The buffers change places, not the surface objects, so callers' pointers keep their roles and
  // the back buffer now holds the previous front picture. Both were allocated with one size and
  // format. The busy test above matters because a lock or DC refers to the buffer being swapped.
  std::swap(pixels_, backBuffer_->pixels_);
  shownAsIs_ = false;
  PresentIfPrimary();
  return kOk;
}

int32_t Surface::SetPalette(Palette* pal) {
  if (fault::Hit("dd.set_palette")) return kErrGeneric;
  // Taken before the old palette is released, so setting the same palette again cannot destroy it
  // in between. The back pointer is likewise cleared first and set afterwards.
  if (pal) pal->AddRef();
  if (palette_) {
    palette_->attachedPrimary_ = nullptr;
    palette_->Release();
  }
  palette_ = pal;
  if (pal && primary_) pal->attachedPrimary_ = this;
  return kOk;
}

int32_t Surface::SetClipper(Clipper* clip) {
  if (fault::Hit("dd.set_clipper")) return kErrGeneric;
  // As in SetPalette, the new reference comes first in case it is the same clipper.
  if (clip) clip->AddRef();
  SafeRelease(clipper_);
  clipper_ = clip;
  return kOk;
}

// The result is reset first, so fields a format does not set, such as the colour masks of Index8,
// keep their defaults.
int32_t Surface::GetPixelFormat(PixelFormatInfo* out) const {
  if (!out) return kErrInvalidParams;
  *out = PixelFormatInfo{};
  out->bitCount = uint32_t(pix::BitsPerPixel(Format()));
  switch (Format()) {
    case pix::Format::Index8: out->palettized = true; break;
    case pix::Format::R5G6B5: out->rMask = 0xF800; out->gMask = 0x07E0; out->bMask = 0x001F; break;
    case pix::Format::A1R5G5B5:
      out->rMask = 0x7C00; out->gMask = 0x03E0; out->bMask = 0x001F; out->aMask = 0x8000;
      break;
    case pix::Format::X8R8G8B8: out->rMask = 0xFF0000; out->gMask = 0xFF00; out->bMask = 0xFF; break;
    case pix::Format::A8R8G8B8:
      out->rMask = 0xFF0000; out->gMask = 0xFF00; out->bMask = 0xFF; out->aMask = 0xFF000000u;
      break;
  }
  return kOk;
}

int32_t Surface::GetDC(gdi::Dc** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (IsLost()) return kErrSurfaceLost;
  // One DC at a time, and never together with a lock. The surface owns the DC; callers hand it
  // back through ReleaseDC instead of deleting it.
  if (dc_ || locked_) return kErrLocked;
  if (fault::Hit("dd.get_dc")) return kErrGeneric;
  // An 8-bit surface's DC sees the palette of the primary (the screen's colours).
  const Palette* pal = palette_ ? palette_ : dev_->primary_ ? dev_->primary_->palette_ : nullptr;
  dc_ = new gdi::Dc(&pixels_, pal ? pal->Entries() : nullptr);
  shownAsIs_ = false;
  *out = dc_;
  return kOk;
}

int32_t Surface::ReleaseDC(gdi::Dc* dc) {
  if (!dc_ || dc != dc_) return kErrInvalidParams;
  delete dc_;
  dc_ = nullptr;
  shownAsIs_ = false;
  return kOk;
}

void Surface::MarkLost() { lost_ = true; }

// ---- Device ----

Device::Device() : videoTotal_(uint64_t(ConfigValue("dd.video_memory", int64_t(256) << 20))) {}

Device::~Device() {
  if (level_ == CoopLevel::ExclusiveFullScreen) present::SetFullScreen(false);
}

void Device::Link(Surface* s) { surfaces_.push_back(s); }

void Device::Unlink(Surface* s) {
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
  // Frees the place for a new CreatePrimary and keeps GetDC from reading the palette of a
  // destroyed surface.
  if (primary_ == s) primary_ = nullptr;
}

int32_t Device::SetCooperativeLevel(Window* wnd, CoopLevel level) {
  if (fault::Hit("dd.set_coop")) return kErrGeneric;
  wnd_ = wnd;
  level_ = level;
  // Windowed surfaces take the desktop's depth; in exclusive mode the format waits for
  // SetDisplayMode.
  if (level == CoopLevel::Normal) format_ = FormatForBpp(gdi::DesktopBpp());
  // Exclusive mode shows the picture on the whole desktop, letterboxed.
  present::SetFullScreen(level == CoopLevel::ExclusiveFullScreen);
  return kOk;
}

int32_t Device::SetDisplayMode(int w, int h, int bpp, int refreshHz) {
  if (fault::Hit("dd.set_display_mode")) return kErrGeneric;
  if (level_ != CoopLevel::ExclusiveFullScreen) return kErrNoExclusiveMode;
  if (w != kScreenW || h != kScreenH || (bpp != 8 && bpp != 16 && bpp != 32)) return kErrInvalidMode;
  // This fault is consulted only for an explicit rate, so a retry with 0 gets past it.
  if (refreshHz != 0 && fault::Hit("dd.set_display_mode.refresh")) return kErrInvalidMode;
  // Affects surfaces created from now on; existing ones keep their format.
  format_ = FormatForBpp(bpp);
  refresh_ = refreshHz;
  modeSet_ = true;
  return kOk;
}

int32_t Device::RestoreDisplayMode() {
  // While the level stays exclusive, CreatePrimary refuses until a mode is set again.
  modeSet_ = false;
  refresh_ = 0;
  format_ = FormatForBpp(gdi::DesktopBpp());
  return kOk;
}

int32_t Device::CreatePrimary(int backBuffers, Surface** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (primary_ || fault::Hit("dd.create_surface.primary")) return kErrGeneric;
  // Back buffers exist only in exclusive mode, and any positive count yields exactly one.
  const bool chain = level_ == CoopLevel::ExclusiveFullScreen && backBuffers > 0;
  if (level_ == CoopLevel::ExclusiveFullScreen && !modeSet_) return kErrNoExclusiveMode;
  // Only the back buffer is charged to video memory, not the primary: at 16 bits that is 640 * 480
  // * 2 = 614400 bytes.
  const uint64_t bytes = chain ? uint64_t(kScreenW) * kScreenH * uint64_t(pix::BytesPerPixel(format_)) : 0;
  if (videoUsed_ + bytes > videoTotal_) return kErrOutOfVideoMemory;
  Surface* p = new Surface(this, Memory::Video, true);
  if (!p->pixels_.Allocate(kScreenW, kScreenH, format_)) {
    p->Release();
    return kErrOutOfMemory;
  }
  if (chain) {
    Surface* b = new Surface(this, Memory::Video, false);
    if (!b->pixels_.Allocate(kScreenW, kScreenH, format_)) {
      b->Release();
      p->Release();
      return kErrOutOfMemory;
    }
    // Charged only once allocation has succeeded, and recorded on the surface, so its destructor
    // returns exactly what was taken.
    b->videoBytes_ = bytes;
    videoUsed_ += bytes;
    b->frontOwner_ = p;
    // The front takes over the creation reference of b and releases it in its destructor. The
    // pointer back holds no reference, which would otherwise keep both alive forever.
    p->backBuffer_ = b;
  }
  primary_ = p;
  *out = p;
  return kOk;
}

int32_t Device::CreateSurface(int w, int h, Memory mem, Surface** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (w <= 0 || h <= 0) return kErrInvalidParams;
  // Multiplied in 64 bits, as large sizes would overflow an int. With the default budget of
  // 268435456 bytes, 218 surfaces of 640 x 480 at 32 bits fit.
  const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(pix::BytesPerPixel(format_));
  if (mem == Memory::Video && (videoUsed_ + bytes > videoTotal_ || fault::Hit("dd.create_surface.video")))
    return kErrOutOfVideoMemory;
  if (mem == Memory::System && fault::Hit("dd.create_surface.system")) return kErrOutOfMemory;
  Surface* s = new Surface(this, mem, false);
  if (!s->pixels_.Allocate(w, h, format_)) {
    s->Release();
    return kErrOutOfMemory;
  }
  if (mem == Memory::Video) {
    s->videoBytes_ = bytes;
    videoUsed_ += bytes;
  }
  *out = s;
  return kOk;
}

int32_t Device::CreatePalette(const pix::PaletteEntry* entries256, Palette** out) {
  if (!out || !entries256) return kErrInvalidParams;
  *out = nullptr;
  if (fault::Hit("dd.create_palette")) return kErrGeneric;
  *out = new Palette(this, entries256);
  return kOk;
}

int32_t Device::CreateClipper(Clipper** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (fault::Hit("dd.create_clipper")) return kErrGeneric;
  *out = new Clipper(this);
  return kOk;
}

int32_t Device::WaitForVerticalBlank() {
  present::WaitForVerticalBlank();
  return kOk;
}

int32_t Device::FlipToGDISurface() { return fault::Hit("dd.flip_to_gdi") ? kErrGeneric : kOk; }

int32_t Device::GetMonitorFrequency(uint32_t* hz) const {
  if (!hz) return kErrInvalidParams;
  if (fault::Hit("dd.monitor_frequency")) {
    *hz = 0;
    return kErrGeneric;
  }
  *hz = uint32_t(ConfigValue("dd.monitor_hz", 60));
  return kOk;
}

int32_t Device::GetAvailableVidMem(uint64_t* total, uint64_t* free) const {
  if (total) *total = videoTotal_;
  // Cannot wrap below zero, because both creation paths check the budget before adding to
  // videoUsed_.
  if (free) *free = videoTotal_ - videoUsed_;
  return kOk;
}

// Only sets flags; the pixels stay until Restore overwrites them. The primary and its back buffer
// are created as video memory and so are lost too, while system memory surfaces survive.
void Device::LoseSurfaces() {
  for (Surface* s : surfaces_)
    if (s->memory_ == Memory::Video) s->lost_ = true;
}

int32_t CreateDevice(Device** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (fault::Hit("dd.create")) return kErrGeneric;
  *out = new Device();
  return kOk;
}

}  // namespace plat::dd
