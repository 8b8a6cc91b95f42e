#include "platform/pixel/buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/fault.h"

namespace plat::pix {

const char* FormatName(Format f) {
  switch (f) {
    case Format::Index8: return "P8";
    case Format::R5G6B5: return "R5G6B5";
    case Format::A1R5G5B5: return "A1R5G5B5";
    case Format::X8R8G8B8: return "X8R8G8B8";
    case Format::A8R8G8B8: return "A8R8G8B8";
  }
  return "?";
}

bool Buffer::Allocate(int w, int h, Format f) {
  Reset();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return false;
  if (fault::Hit("pix.alloc")) return false;
  // Rows start on 4-byte boundaries, as DIB rows and device surfaces do.
  const int pitch = (w * BytesPerPixel(f) + 3) & ~3;
  // Storage starts on a cache line: a row segment then touches as few lines as its bytes need
  // (the allocator's 16-byte boundaries cost every row copy a line more).
  const size_t bytes = size_t(pitch) * size_t(h);
  uint8_t* mem = static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t(kStorageAlign), std::nothrow));
  if (!mem) return false;
  std::memset(mem, 0, bytes);
  storage_.reset(mem, [](uint8_t* p) { ::operator delete[](p, std::align_val_t(kStorageAlign)); });
  width_ = w;
  height_ = h;
  pitch_ = pitch;
  format_ = f;
  return true;
}

void Buffer::Reset() {
  storage_.reset();
  width_ = height_ = pitch_ = 0;
}

uint32_t Buffer::Get(int x, int y) const {
  const uint8_t* p = Row(y);
  switch (BytesPerPixel(format_)) {
    case 1: return p[x];
    case 2: {
      uint16_t v;
      std::memcpy(&v, p + x * 2, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p + x * 4, 4);
      return v;
    }
  }
}

void Buffer::Set(int x, int y, uint32_t v) {
  uint8_t* p = Row(y);
  switch (BytesPerPixel(format_)) {
    case 1: p[x] = uint8_t(v); break;
    case 2: {
      const uint16_t s = uint16_t(v);
      std::memcpy(p + x * 2, &s, 2);
      break;
    }
    default: std::memcpy(p + x * 4, &v, 4); break;
  }
}

}  // namespace plat::pix
