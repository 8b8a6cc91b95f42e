// A DirectDraw-like device over the software pixel core: display mode, cooperative level,
// flip chain or primary with clipper, off-screen surfaces in video or system memory (video
// memory is a budget), source colour keys, BltFast/Blt with stretch, key and fill, locks,
// device contexts, a palette on the primary, surface loss and Restore, reference counts.
//
// Every object is reference counted (platform/refcounted.h). Children (surfaces, palettes,
// clippers) hold a reference on their device, so Device::Release returns the references
// still held when something leaked. Results are kOk or one of the error constants below.
//
// Configuration (read when the device or a surface is made; reset with the fault registry):
//   fault value "dd.video_memory"   video budget in bytes (default 256 MB)
//   fault value "dd.monitor_hz"     monitor frequency (default 60)
//   fault value "gdi.desktop_bpp"   desktop depth for windowed mode (default 32)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/message.h"
#include "platform/pixel/buffer.h"
#include "platform/refcounted.h"
#include "platform/types.h"

namespace plat::dd {

// Results.
constexpr int32_t kOk = 0;
constexpr int32_t kErrGeneric = int32_t(0x80004005);
constexpr int32_t kErrInvalidParams = int32_t(0x80070057);
constexpr int32_t kErrOutOfMemory = int32_t(0x8007000E);
constexpr int32_t kErrInvalidRect = int32_t(0x88760096);
constexpr int32_t kErrInvalidMode = int32_t(0x88760078);
constexpr int32_t kErrNoExclusiveMode = int32_t(0x887600E1);
constexpr int32_t kErrOutOfVideoMemory = int32_t(0x8876017C);
constexpr int32_t kErrSurfaceLost = int32_t(0x887601C2);
constexpr int32_t kErrNotLocked = int32_t(0x887601E6);
constexpr int32_t kErrLocked = int32_t(0x887600A0);
constexpr int32_t kErrNoColorKey = int32_t(0x887600D7);
constexpr int32_t kErrNotFlippable = int32_t(0x887601B8);

// BltFast flags (kFastSrcKey is the program's key flag value 1).
enum : uint32_t { kFastSrcKey = 0x1, kFastWait = 0x10 };
// Blt flags.
enum : uint32_t { kBltColorFill = 0x400, kBltKeySrc = 0x8000, kBltWait = 0x01000000 };

enum class CoopLevel { Normal, ExclusiveFullScreen };
enum class Memory { Video, System };

struct LockInfo {
  uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes
  int width = 0, height = 0;
  pix::Format format = pix::Format::X8R8G8B8;
};

// Pixel format of a surface as bit count and channel masks (masks 0 for 8-bit indexed).
struct PixelFormatInfo {
  uint32_t bitCount = 0, rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  bool palettized = false;
};

class Device;
class Palette;

class Clipper : public RefCounted {
 public:
  // Binds the clipper to a window (fault "dd.clipper.set_hwnd").
  int32_t SetWindow(Window* wnd);
  Window* GetWindow() const { return wnd_; }

 private:
  friend class Device;
  explicit Clipper(Device* dev);
  ~Clipper() override;
  Device* dev_;
  Window* wnd_ = nullptr;
};

// 256 entries; entries set on a palette attached to the primary show at once.
class Palette : public RefCounted {
 public:
  int32_t SetEntries(int first, int count, const pix::PaletteEntry* entries);
  int32_t GetEntries(int first, int count, pix::PaletteEntry* out) const;
  const pix::PaletteEntry* Entries() const { return entries_; }

 private:
  friend class Device;
  friend class Surface;
  Palette(Device* dev, const pix::PaletteEntry* entries);
  ~Palette() override;
  Device* dev_;
  pix::PaletteEntry entries_[256];
  class Surface* attachedPrimary_ = nullptr;
};

class Surface : public RefCounted {
 public:
  int Width() const { return pixels_.Width(); }
  int Height() const { return pixels_.Height(); }
  pix::Format Format() const { return pixels_.GetFormat(); }
  Memory GetMemory() const { return memory_; }
  bool IsPrimary() const { return primary_; }

  // Whole-surface lock (fault "dd.lock" -> kErrGeneric; lost -> kErrSurfaceLost; already
  // locked or a DC out -> kErrLocked). Unlock without a lock gives kErrNotLocked.
  int32_t Lock(LockInfo* out);
  int32_t Unlock();

  // kErrSurfaceLost while the surface's memory is gone, else kOk.
  int32_t IsLost() const;
  // Gives the memory back without the picture (its bytes are garbage, 0xA5). kOk also when not lost.
  int32_t Restore();

  // Source colour key, an exact pixel value (at 32 bits the RGB bits only). Fault "dd.set_color_key".
  int32_t SetColorKey(uint32_t key);
  int32_t ClearColorKey();
  bool HasColorKey() const { return hasKey_; }
  uint32_t ColorKey() const { return key_; }

  // Unscaled copy of srcRect (null: all of src) to (dx, dy). The rectangle must lie inside src
  // and, placed at (dx, dy), inside this surface (kErrInvalidRect otherwise; the caller clips).
  // kFastSrcKey skips src's key pixels (kErrNoColorKey when src has none).
  int32_t BltFast(int dx, int dy, Surface* src, const Rect* srcRect, uint32_t flags);
  // Stretch copy of srcRect (null: all of src) to dstRect (null: all of this), R3 sampling.
  // Negative or empty rectangles and rectangles outside their surface are rejected
  // (kErrInvalidRect, nothing drawn): the caller clips. Only the primary with a clipper takes
  // dstRect in screen coordinates and clips it to the window. kBltKeySrc skips src's key pixels.
  int32_t Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags);
  // Colour fill with a raw pixel value; dstRect null: whole surface. Rectangles as for Blt.
  int32_t ColorFill(const Rect* dstRect, uint32_t raw);

  // Flip chain: the back buffer (AddRef'd). Fault "dd.get_attached".
  int32_t GetAttachedBackBuffer(Surface** out);
  // Primary of a flip chain: at the next vertical blank, swaps the pictures of primary and back
  // buffer and presents.
  int32_t Flip();

  // Palette of the primary (fault "dd.set_palette"; null detaches).
  int32_t SetPalette(Palette* pal);
  Palette* GetPalette() const { return palette_; }
  // Clipper of a windowed primary (fault "dd.set_clipper").
  int32_t SetClipper(Clipper* clip);

  int32_t GetPixelFormat(PixelFormatInfo* out) const;

  // A DC on the pixels until ReleaseDC (fault "dd.get_dc"; lost -> kErrSurfaceLost).
  int32_t GetDC(gdi::Dc** out);
  int32_t ReleaseDC(gdi::Dc* dc);

  // Test hooks: take the surface's memory away; read the pixels.
  void MarkLost();
  const pix::Buffer& Pixels() const { return pixels_; }
  pix::Buffer& Pixels() {
    shownAsIs_ = false;
    return pixels_;
  }

 private:
  friend class Device;
  Surface(Device* dev, Memory mem, bool primary);
  uint64_t videoBytes_ = 0;  // taken from the device's budget
  ~Surface() override;
  void PresentIfPrimary();
  bool Busy() const { return locked_ || dc_; }  // locked or a DC out: no blits
  bool OffsetForWindow(Rect* r) const;

  Device* dev_;
  pix::Buffer pixels_;
  Memory memory_;
  bool primary_;
  bool lost_ = false;
  bool locked_ = false;
  bool hasKey_ = false;
  uint32_t key_ = 0;
  Surface* backBuffer_ = nullptr;  // flip chain (owned reference)
  Surface* frontOwner_ = nullptr;  // the primary that owns this back buffer
  Palette* palette_ = nullptr;
  Clipper* clipper_ = nullptr;
  gdi::Dc* dc_ = nullptr;
  bool shownAsIs_ = false;  // primary: the pixels are those of its last present
};

class Device : public RefCounted {
 public:
  // Fault "dd.set_coop". Exclusive mode puts the presenter in full screen until the device goes.
  int32_t SetCooperativeLevel(Window* wnd, CoopLevel level);
  // 640 x 480 at 8, 16 or 32 bits in exclusive mode (kErrInvalidMode otherwise). Fault
  // "dd.set_display_mode" fails every call; "dd.set_display_mode.refresh" refuses a nonzero rate.
  int32_t SetDisplayMode(int w, int h, int bpp, int refreshHz);
  int32_t RestoreDisplayMode();

  // The primary surface. Exclusive mode: display-mode size and format, with a flip chain of
  // backBuffers (0: none) back buffers, the back buffer counted in video memory. Normal mode:
  // 640 x 480 in the desktop's depth, no flip chain. Fault "dd.create_surface.primary".
  int32_t CreatePrimary(int backBuffers, Surface** out);
  // An off-screen plain surface in the display's format (zeroed). Video memory comes out of the
  // budget: kErrOutOfVideoMemory when it is exhausted (also fault "dd.create_surface.video");
  // system memory: fault "dd.create_surface.system" -> kErrOutOfMemory.
  int32_t CreateSurface(int w, int h, Memory mem, Surface** out);
  // Fault "dd.create_palette".
  int32_t CreatePalette(const pix::PaletteEntry* entries256, Palette** out);
  // Fault "dd.create_clipper".
  int32_t CreateClipper(Clipper** out);

  // Fault "dd.flip_to_gdi".
  int32_t FlipToGDISurface();
  int32_t WaitForVerticalBlank();
  // Fault "dd.monitor_frequency" -> kErrGeneric (the caller then takes 0).
  int32_t GetMonitorFrequency(uint32_t* hz) const;
  int32_t GetAvailableVidMem(uint64_t* total, uint64_t* free) const;

  pix::Format DisplayFormat() const { return format_; }
  int DisplayBpp() const { return pix::BitsPerPixel(format_); }
  int RefreshRate() const { return refresh_; }
  CoopLevel Level() const { return level_; }
  Window* CoopWindow() const { return wnd_; }

  // Test hook: every video-memory surface (the primary and its chain included) loses its memory.
  void LoseSurfaces();

 private:
  friend int32_t CreateDevice(Device** out);
  friend class Surface;
  friend class Palette;
  friend class Clipper;
  Device();
  ~Device() override;
  void Link(Surface* s);
  void Unlink(Surface* s);

  CoopLevel level_ = CoopLevel::Normal;
  Window* wnd_ = nullptr;
  bool modeSet_ = false;
  pix::Format format_ = pix::Format::X8R8G8B8;
  int refresh_ = 0;
  uint64_t videoTotal_ = 0, videoUsed_ = 0;
  Surface* primary_ = nullptr;      // not owned
  std::vector<Surface*> surfaces_;  // every live surface (not owned)
};

// The DirectDraw object (fault "dd.create" -> kErrGeneric, *out null).
int32_t CreateDevice(Device** out);

}  // namespace plat::dd
