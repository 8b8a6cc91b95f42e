// A rectangle of pixels in one format with a pitch. Storage is shared between copies of a
// Buffer (a render target and its system copy may look at the same pixels); Allocate makes
// fresh storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/pixel/format.h"
#include "platform/types.h"

namespace plat::pix {

// Largest side and pixel count a buffer may have (outside files can ask for anything).
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t(1) << 28;
// Byte boundary of every buffer's first pixel.
constexpr size_t kStorageAlign = 64;

class Buffer {
 public:
  Buffer() = default;

  // Zero-filled w x h pixels; false (buffer left empty) for sizes <= 0 or beyond the limits,
  // or when memory is short (fault "pix.alloc").
  bool Allocate(int w, int h, Format f);
  void Reset();  // back to empty

  bool Empty() const { return !storage_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }  // bytes per row
  Format GetFormat() const { return format_; }
  size_t SizeBytes() const { return size_t(pitch_) * size_t(height_); }

  uint8_t* Data() { return storage_.get(); }
  const uint8_t* Data() const { return storage_.get(); }
  uint8_t* Row(int y) { return storage_.get() + ptrdiff_t(y) * pitch_; }
  const uint8_t* Row(int y) const { return storage_.get() + ptrdiff_t(y) * pitch_; }
  bool SharesStorageWith(const Buffer& o) const { return storage_ && storage_ == o.storage_; }
  // Whether another buffer looks at the same pixels.
  bool StorageShared() const { return storage_.use_count() > 1; }

  // Raw pixel value (no bounds check beyond an assert-free clamp: callers stay inside).
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t v);

  Rect Bounds() const { return Rect{0, 0, width_, height_}; }

 private:
  std::shared_ptr<uint8_t[]> storage_;
  int width_ = 0, height_ = 0, pitch_ = 0;
  Format format_ = Format::X8R8G8B8;
};

// Intersection of two rectangles (empty results have right <= left or bottom <= top).
// Inline: it is asked once for every quad and blit.
inline Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
              a.bottom < b.bottom ? a.bottom : b.bottom};
}
inline bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace plat::pix
