/*
 * Fills, copies, stretches, converts and compares pixels held in Buffers. The operations that take
 * a rectangle clip it first and then pick a loop by pixel width or format, so the inner loops
 * neither check the target's bounds nor switch on the format. Copy, Stretch and CopyChanged move
 * raw pixel values and need both buffers to have the same pixel width; Convert and the frame
 * functions go through ARGB8888. Two buffers may share storage, and the copying and stretching
 * paths then change their method or order, because a write can alter a pixel still to be read.
 */
#include "platform/pixel/ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixel/rows.h"

#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
#include <immintrin.h>
#endif

namespace plat::pix {
namespace {

// Storage type of a pixel of each width.
template <int B> struct PixelType;
template <> struct PixelType<1> { using T = uint8_t; };
template <> struct PixelType<2> { using T = uint16_t; };
template <> struct PixelType<4> { using T = uint32_t; };

// The cast relies on how Allocate lays out storage: the first pixel is on a 64-byte boundary and
// the pitch is a multiple of 4, so rows are aligned for 16-bit and 32-bit pixels alike.
template <class T>
T* RowAs(Buffer& b, int y) { return reinterpret_cast<T*>(b.Row(y)); }
template <class T>
const T* RowAs(const Buffer& b, int y) { return reinterpret_cast<const T*>(b.Row(y)); }

// ---- fill ----
void FillRows(Buffer& dst, const Rect& r, uint32_t raw) {
  // The rectangle must already lie inside dst, since nothing here checks it; Fill does the
  // clipping.
  const int n = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    switch (BytesPerPixel(dst.GetFormat())) {
      case 1: std::memset(dst.Row(y) + r.left, int(raw & 0xFF), size_t(n)); break;
      case 2: rows::fast::Fill16(RowAs<uint16_t>(dst, y) + r.left, n, uint16_t(raw)); break;
      default: rows::fast::Fill32(RowAs<uint32_t>(dst, y) + r.left, n, raw); break;
    }
  }
}

// ---- unscaled keyed copy ----
// Within one buffer the pixels go one by one in reading order, as overlapping copies expect.
template <class T, uint32_t Mask>
void CopyKeyedInPlace(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& s, uint32_t key) {
  const int w = s.right - s.left;
  // Key and pixel are both masked before they are compared, so at 32 bits a differing top byte
  // does not stop a match. The pixel itself is written unmasked.
  const uint32_t k = key & Mask;
  for (int y = s.top; y < s.bottom; ++y) {
    const T* in = RowAs<T>(src, y) + s.left;
    T* out = RowAs<T>(dst, dy + (y - s.top)) + dx;
    for (int x = 0; x < w; ++x) {
      const T p = in[x];
      // Because writes are seen by later reads, a copy one pixel to the right smears: A B C copied
      // from column 0 to column 1, two wide, with no pixel matching the key, ends as A A A.
      if ((uint32_t(p) & Mask) != k) out[x] = p;
    }
  }
}

template <class T, class Row>
void CopyKeyedRows(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& s, uint32_t key, Row row) {
  // One call covers the whole rectangle: the row function gets the height and both pitches and
  // steps from row to row itself.
  row(RowAs<T>(dst, dy) + dx, RowAs<T>(src, s.top) + s.left, s.right - s.left, key, s.bottom - s.top, dst.Pitch(),
      src.Pitch());
}

// Source index of destination sample j0, j0 + 1, ... of n samples over s0..s0+len (R3), -1
// outside [0, limit), into t (kept by the caller so that stretching allocates nothing).
void SampleTable(std::vector<int>& t, int j0, int j1, int n, int s0, int len, bool mirror, int limit) {
  // The size is set exactly, because StretchT searches the whole table for -1 and must not find
  // entries left by an earlier call.
  t.resize(size_t(j1 - j0));
  rows::SampleSteps off(j0, len, n);
  for (int j = j0; j < j1; ++j, off.Next()) {
    // Mirroring counts back from the last source column: with s0 = 10 and len = 4, offset 0 gives
    // 13 and offset 3 gives 10.
    const int s = int(mirror ? s0 + len - 1 - off.Value() : s0 + off.Value());
    t[size_t(j - j0)] = (s >= 0 && s < limit) ? s : -1;
  }
}

// The keyed row copy for pixels of type T.
inline void KeyedRow(uint8_t* d, const uint8_t* s, int n, uint32_t key) { rows::fast::CopyKeyed8(d, s, n, key); }
// These overloads let StretchT choose the routine by its pixel type alone.
inline void KeyedRow(uint16_t* d, const uint16_t* s, int n, uint32_t key) { rows::fast::CopyKeyed16(d, s, n, key); }
inline void KeyedRow(uint32_t* d, const uint32_t* s, int n, uint32_t key) { rows::fast::CopyKeyed32(d, s, n, key); }

template <class T, uint32_t Mask>
void StretchT(Buffer& dst, const Rect& clip, const Rect& to, const Buffer& src, const Rect& from, bool mirrorX,
              bool mirrorY, bool keyed, uint32_t key) {
  // The vectors keep their capacity from call to call, and being per thread they need no lock.
  thread_local std::vector<int> cols;
  thread_local std::vector<T> sampled;
  // Sampling starts at the clipped column's place within the full target. With to.left = -3 and
  // clip.left = 0 the first sample is number 3, so clipping cuts the picture without shifting or
  // rescaling it.
  SampleTable(cols, clip.left - to.left, clip.right - to.left, to.right - to.left, from.left, from.right - from.left,
              mirrorX, src.Width());
  // Samples are gathered into a row first and copied from there, unless a source sample lies
  // outside the source or the copy stays inside one buffer (then pixel by pixel, in order).
  const bool gather = std::find(cols.begin(), cols.end(), -1) == cols.end() && !dst.SharesStorageWith(src);
  const int sh = from.bottom - from.top, n = clip.right - clip.left;
  const uint32_t k = key & Mask;
  if (gather) sampled.resize(size_t(n));
  // Plain pointers: through the vectors every sample reloaded their storage (the stores might
  // have changed it).
  const int* col = cols.data();
  T* row = sampled.data();
  // -1 can never equal a row in use, as negative rows are skipped below, so the first visible row
  // is always gathered.
  int64_t gathered = -1;  // the source row in `sampled`
  rows::SampleSteps off(clip.top - to.top, sh, to.bottom - to.top);
  constexpr int kAhead = 4;  // rows of the target asked for ahead
  const ptrdiff_t rowBytes = ptrdiff_t(n) * ptrdiff_t(sizeof(T));
  for (int y = clip.top; y < clip.bottom; ++y, off.Next()) {
    // The test keeps the row asked for inside the clip, so the last four rows ask for nothing.
    if (y + kAhead < clip.bottom) rows::PrefetchRow(RowAs<T>(dst, y + kAhead) + clip.left, rowBytes);
    const int64_t sy = mirrorY ? from.top + sh - 1 - off.Value() : from.top + off.Value();
    // A target row whose source row does not exist keeps its old pixels, just as single columns do
    // where the table holds -1.
    if (sy < 0 || sy >= src.Height()) continue;
    const T* in = RowAs<T>(src, int(sy));
    T* out = RowAs<T>(dst, y) + clip.left;
    if (gather) {
      // Enlarged pictures repeat source rows: each is gathered once.
      if (sy != gathered) {
        // No check for -1 is needed here, because gather is set only when the table has none.
        for (int x = 0; x < n; ++x) row[x] = in[col[x]];
        gathered = sy;
      }
      // The key is applied while copying out, not while gathering, so one gathered row can serve
      // several target rows.
      if (keyed) KeyedRow(out, row, n, key);
      else std::memcpy(out, row, size_t(n) * sizeof(T));
      continue;
    }
    for (int x = 0; x < n; ++x) {
      const int sx = col[x];
      if (sx < 0) continue;
      // Reading straight from the source row lets a stretch within one buffer see the pixels it
      // has already written.
      const T p = in[sx];
      if (!keyed || (uint32_t(p) & Mask) != k) out[x] = p;
    }
  }
}

// ---- format traits for conversions ----
template <Format F> struct Px;
template <> struct Px<Format::Index8> {
  using T = uint8_t;
  static uint32_t Argb(T p, const PaletteEntry* pal) {
    // The palette's flags byte is ignored and the alpha is always 255. Without a palette every
    // index becomes opaque black.
    return pal ? 0xFF000000u | uint32_t(pal[p].r) << 16 | uint32_t(pal[p].g) << 8 | pal[p].b : 0xFF000000u;
  }
  static T From(uint32_t argb, const PaletteEntry* pal) { return pal ? NearestIndex(pal, argb & 0xFFFFFFu) : 0; }
};

// Nearest palette entries of the colours of one conversion, remembered (pictures repeat colours).
class NearestMemo {
 public:
  explicit NearestMemo(const PaletteEntry* pal) : pal_(pal) {}
  uint8_t operator()(uint32_t argb) {
    const uint32_t rgb = argb & 0xFFFFFFu;
    // ConvertT makes a memo for every conversion, including those that never look up an index, so
    // the table is allocated only when the first colour is asked for.
    if (slots_.empty()) slots_.resize(4096);
    // Each colour has exactly one slot, and a later colour with the same slot replaces it. For
    // example 0x000001 and 0x001000 both land in slot 1, which is why the full colour is stored
    // and compared.
    Slot& s = slots_[(rgb ^ (rgb >> 12)) & 4095];
    if (!s.used || s.rgb != rgb) s = Slot{rgb, pal_ ? NearestIndex(pal_, rgb) : uint8_t(0), true};
    return s.index;
  }

 private:
  struct Slot {
    uint32_t rgb = 0;
    uint8_t index = 0;
    // Needed because an empty slot holds rgb 0 and would otherwise pass for a remembered black
    // with index 0.
    bool used = false;
  };
  // Remembered indices hold for this palette only, so a memo must not outlive a change to its
  // entries.
  const PaletteEntry* pal_;
  std::vector<Slot> slots_;  // made on first use
};
template <Format F> struct PxColour {
  using T = typename PixelType<BytesPerPixel(F)>::T;
  // The palette argument is there only so that ConvertT can call every format the same way.
  static uint32_t Argb(T p, const PaletteEntry*) { return ToArgb(F, p); }
  static T From(uint32_t argb, const PaletteEntry*) { return T(FromArgb(F, argb)); }
};
template <> struct Px<Format::R5G6B5> : PxColour<Format::R5G6B5> {};
template <> struct Px<Format::A1R5G5B5> : PxColour<Format::A1R5G5B5> {};
template <> struct Px<Format::X8R8G8B8> : PxColour<Format::X8R8G8B8> {};
template <> struct Px<Format::A8R8G8B8> : PxColour<Format::A8R8G8B8> {};

template <Format S, Format D>
void ConvertT(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& s, const PaletteEntry* pal) {
  using ST = typename Px<S>::T;
  using DT = typename Px<D>::T;
  const int w = s.right - s.left;
  [[maybe_unused]] NearestMemo nearest(D == Format::Index8 ? pal : nullptr);
  for (int y = s.top; y < s.bottom; ++y) {
    const ST* in = RowAs<ST>(src, y) + s.left;
    DT* out = RowAs<DT>(dst, dy + (y - s.top)) + dx;
    for (int x = 0; x < w; ++x) {
      if constexpr (S == Format::Index8 && D == Format::Index8) {
        // Indices are copied as they are: the palette is not consulted, so duplicate colours in it
        // keep their separate indices.
        out[x] = in[x];
      } else if constexpr (D == Format::Index8) {
        out[x] = nearest(Px<S>::Argb(in[x], pal));
      } else {
        // Going through ARGB8888 loses nothing when both formats are the same 16-bit one, since
        // reducing an expanded 5-bit or 6-bit field gives the field back. A target of X8R8G8B8
        // gets a zero top byte.
        out[x] = Px<D>::From(Px<S>::Argb(in[x], pal), pal);
      }
    }
  }
}

template <Format S>
void ConvertFrom(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& s, const PaletteEntry* pal) {
  // Together with the switch in Convert this picks one ConvertT per pair of formats, so the format
  // is settled before the pixel loop starts.
  switch (dst.GetFormat()) {
    case Format::Index8: ConvertT<S, Format::Index8>(dst, dx, dy, src, s, pal); break;
    case Format::R5G6B5: ConvertT<S, Format::R5G6B5>(dst, dx, dy, src, s, pal); break;
    case Format::A1R5G5B5: ConvertT<S, Format::A1R5G5B5>(dst, dx, dy, src, s, pal); break;
    case Format::X8R8G8B8: ConvertT<S, Format::X8R8G8B8>(dst, dx, dy, src, s, pal); break;
    case Format::A8R8G8B8: ConvertT<S, Format::A8R8G8B8>(dst, dx, dy, src, s, pal); break;
  }
}

template <Format D>
void BlendFillT(Buffer& dst, const Rect& r, uint32_t argb) {
  using T = typename Px<D>::T;
  for (int y = r.top; y < r.bottom; ++y) {
    T* out = RowAs<T>(dst, y);
    // Each pixel is expanded, blended at 8 bits and reduced again. Half-transparent white,
    // 0x80FFFFFF, over black in R5G6B5 blends to 128 per channel, which is stored as 16, 32 and
    // 16.
    for (int x = r.left; x < r.right; ++x) out[x] = Px<D>::From(BlendArgb(argb, Px<D>::Argb(out[x], nullptr)), nullptr);
  }
}

}  // namespace

// The value raw is in the buffer's own format, not ARGB, and is cut to the pixel's width.
void Fill(Buffer& dst, const Rect& r, uint32_t raw) {
  if (dst.Empty()) return;
  const Rect c = Intersect(r, dst.Bounds());
  if (IsEmpty(c)) return;
  FillRows(dst, c, raw);
}

// Clips a copy of `from` placed at (dx, dy) against both buffers; false when nothing is left.
static bool ClipCopy(const Buffer& dst, int* dx, int* dy, const Buffer& src, Rect* s) {
  // What is cut off the source's left or top moves the target by the same amount: from.left = -5
  // with dx = 10 starts at source column 0 and target column 15.
  Rect r = Intersect(*s, src.Bounds());
  *dx += r.left - s->left;
  *dy += r.top - s->top;
  // A negative target position skips that many source pixels instead: dx = -3 moves the source's
  // left edge 3 to the right and dx to 0.
  if (*dx < 0) { r.left -= *dx; *dx = 0; }
  if (*dy < 0) { r.top -= *dy; *dy = 0; }
  // A target position beyond the far edge makes right smaller than left, which the final IsEmpty
  // test catches.
  r.right = std::min(r.right, r.left + (dst.Width() - *dx));
  r.bottom = std::min(r.bottom, r.top + (dst.Height() - *dy));
  *s = r;
  return !IsEmpty(r);
}

void Copy(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from, CopyKey key) {
  if (dst.Empty() || src.Empty()) return;
  Rect s = from;
  if (!ClipCopy(dst, &dx, &dy, src, &s)) return;
  const int bpp = BytesPerPixel(dst.GetFormat());
  if (!key.enabled) {
    const size_t bytes = size_t(s.right - s.left) * size_t(bpp);
    // Only shared storage makes the row order matter; memmove deals with overlap inside a single
    // row. Moving rows 0 to 2 down by one must start with row 2, or row 1 would be overwritten
    // before it is read.
    const bool same = dst.SharesStorageWith(src);
    for (int i = 0; i < s.bottom - s.top; ++i) {
      // Overlapping copies inside one buffer go bottom-up when moving down.
      const int y = (same && dy > s.top) ? s.bottom - 1 - i : s.top + i;
      std::memmove(dst.Row(dy + (y - s.top)) + size_t(dx) * bpp, src.Row(y) + size_t(s.left) * bpp, bytes);
    }
    return;
  }
  // The keyed row routines are kept for separate storage; within one buffer the pixel-by-pixel
  // loop fixes the order of reads and writes.
  if (dst.SharesStorageWith(src)) {
    switch (bpp) {
      case 1: CopyKeyedInPlace<uint8_t, 0xFFu>(dst, dx, dy, src, s, key.value); break;
      case 2: CopyKeyedInPlace<uint16_t, 0xFFFFu>(dst, dx, dy, src, s, key.value); break;
      default: CopyKeyedInPlace<uint32_t, 0xFFFFFFu>(dst, dx, dy, src, s, key.value); break;
    }
    return;
  }
  switch (bpp) {
    case 1: CopyKeyedRows<uint8_t>(dst, dx, dy, src, s, key.value, rows::fast::CopyKeyed8); break;
    case 2: CopyKeyedRows<uint16_t>(dst, dx, dy, src, s, key.value, rows::fast::CopyKeyed16); break;
    default: CopyKeyedRows<uint32_t>(dst, dx, dy, src, s, key.value, rows::fast::CopyKeyed32); break;
  }
}

void Stretch(Buffer& dst, const Rect& to, const Buffer& src, const Rect& from, CopyKey key, bool mirrorX,
             bool mirrorY) {
  if (dst.Empty() || src.Empty()) return;
  const int dw = to.right - to.left, dh = to.bottom - to.top;
  const int sw = from.right - from.left, sh = from.bottom - from.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Only the target is clipped. Both full rectangles are passed on, since they set the scale, and
  // samples that fall outside the source are dropped one by one.
  const Rect clip = Intersect(to, dst.Bounds());
  if (IsEmpty(clip)) return;
  switch (BytesPerPixel(dst.GetFormat())) {
    case 1: StretchT<uint8_t, 0xFFu>(dst, clip, to, src, from, mirrorX, mirrorY, key.enabled, key.value); break;
    case 2: StretchT<uint16_t, 0xFFFFu>(dst, clip, to, src, from, mirrorX, mirrorY, key.enabled, key.value); break;
    default: StretchT<uint32_t, 0xFFFFFFu>(dst, clip, to, src, from, mirrorX, mirrorY, key.enabled, key.value); break;
  }
}

// The palette matters only when exactly one side is Index8: it gives the source's colours or the
// entries to match against. If it is null, an Index8 source reads as black and an Index8 target
// gets index 0.
void Convert(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from, const PaletteEntry* palette) {
  if (dst.Empty() || src.Empty()) return;
  Rect s = from;
  if (!ClipCopy(dst, &dx, &dy, src, &s)) return;
  switch (src.GetFormat()) {
    case Format::Index8: ConvertFrom<Format::Index8>(dst, dx, dy, src, s, palette); break;
    case Format::R5G6B5: ConvertFrom<Format::R5G6B5>(dst, dx, dy, src, s, palette); break;
    case Format::A1R5G5B5: ConvertFrom<Format::A1R5G5B5>(dst, dx, dy, src, s, palette); break;
    case Format::X8R8G8B8: ConvertFrom<Format::X8R8G8B8>(dst, dx, dy, src, s, palette); break;
    case Format::A8R8G8B8: ConvertFrom<Format::A8R8G8B8>(dst, dx, dy, src, s, palette); break;
  }
}

void BlendFill(Buffer& dst, const Rect& r, uint32_t argb) {
  if (dst.Empty()) return;
  const Rect c = Intersect(r, dst.Bounds());
  if (IsEmpty(c)) return;
  switch (dst.GetFormat()) {
    // Indices have no colour to blend, so such a buffer is left untouched.
    case Format::Index8: break;
    case Format::R5G6B5: BlendFillT<Format::R5G6B5>(dst, c, argb); break;
    case Format::A1R5G5B5: BlendFillT<Format::A1R5G5B5>(dst, c, argb); break;
    case Format::X8R8G8B8: BlendFillT<Format::X8R8G8B8>(dst, c, argb); break;
    case Format::A8R8G8B8: BlendFillT<Format::A8R8G8B8>(dst, c, argb); break;
  }
}

namespace {

// Pixels x0 .. x0 + n of row y as ARGB8888 (lut: the Index8 palette as ARGB).
void ArgbSpan(const Buffer& src, int y, int x0, int n, const uint32_t* lut, uint32_t* out) {
  switch (src.GetFormat()) {
    case Format::Index8: {
      const uint8_t* in = src.Row(y) + x0;
      for (int x = 0; x < n; ++x) out[x] = lut[in[x]];
      break;
    }
    case Format::R5G6B5:
    case Format::A1R5G5B5:
      // Both 16-bit formats share one routine; the last argument tells it which layout to read.
      rows::fast::ToArgb16(out, RowAs<uint16_t>(src, y) + x0, n, src.GetFormat() == Format::R5G6B5);
      break;
    case Format::X8R8G8B8:
    case Format::A8R8G8B8:
      // The colour bits as they are, with an opaque top byte.
      rows::fast::CopyMasked32(out, RowAs<uint32_t>(src, y) + x0, n,
                               src.GetFormat() == Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu, 0xFF000000u);
      break;
  }
}

void PaletteLut(const Buffer& src, const PaletteEntry* palette, uint32_t* lut) {
  // For other formats the table stays unset, which is fine because ArgbSpan reads it only for
  // Index8.
  if (src.GetFormat() != Format::Index8) return;
  for (uint32_t i = 0; i < 256; ++i) lut[i] = Px<Format::Index8>::Argb(uint8_t(i), palette);
}

uint32_t* OutRow(uint32_t* out, int y, int outPitchBytes) {
  // The pitch counts bytes, so the step is taken on a byte pointer; adding it to a uint32_t
  // pointer would go four times too far.
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitchBytes);
}

// True when (src & keep) | set of every pixel equals the frame's (a reduction the compiler
// vectorises, read-only).
bool SameMasked32Any(const uint32_t* src, const uint32_t* frame, int n, uint32_t keep, uint32_t set) {
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    uint32_t diff = 0;
    // Differences are collected without branching and tested once per 64 pixels, so a changed row
    // is still left early.
    for (int k = 0; k < 64; ++k) diff |= ((src[i + k] & keep) | set) ^ frame[i + k];
    if (diff) return false;
  }
  uint32_t diff = 0;
  for (; i < n; ++i) diff |= ((src[i] & keep) | set) ^ frame[i];
  return diff == 0;
}

#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
// The same eight pixels a step (what is left goes the portable way).
__attribute__((target("avx2"))) bool SameMasked32Avx2(const uint32_t* src, const uint32_t* frame, int n,
                                                       uint32_t keep, uint32_t set) {
  const __m256i k = _mm256_set1_epi32(int(keep)), o = _mm256_set1_epi32(int(set));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i diff = _mm256_setzero_si256();
    for (int j = 0; j < 32; j += 8) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + j));
      // Unaligned loads are needed because a span may start at any pixel and the frame's alignment
      // is up to the caller.
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i + j));
      diff = _mm256_or_si256(diff, _mm256_xor_si256(_mm256_or_si256(_mm256_and_si256(a, k), o), b));
    }
    // The test yields 1 only when all bits of diff are zero, so any differing pixel among the 32
    // ends the comparison.
    if (!_mm256_testz_si256(diff, diff)) return false;
  }
  return SameMasked32Any(src + i, frame + i, n - i, keep, set);
}
#endif

bool SameMasked32(const uint32_t* src, const uint32_t* frame, int n, uint32_t keep, uint32_t set) {
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
  // The processor is asked once and the answer kept. The AVX2 version must not be called without
  // this check, as its instructions would fault on a processor lacking them.
  static const bool avx2 = rows::Avx2Supported();
  if (avx2) return SameMasked32Avx2(src, frame, n, keep, set);
#endif
  return SameMasked32Any(src, frame, n, keep, set);
}

}  // namespace

// Writes every pixel of the frame with no comparison. The output needs src.Height() rows, each
// with room for src.Width() 32-bit pixels.
void ToArgbFrame(const Buffer& src, const PaletteEntry* palette, uint32_t* out, int outPitchBytes) {
  if (src.Empty()) return;
  uint32_t lut[256];
  PaletteLut(src, palette, lut);
  for (int y = 0; y < src.Height(); ++y) ArgbSpan(src, y, 0, src.Width(), lut, OutRow(out, y, outPitchBytes));
}

// The frame must still hold the result of the previous call, as it is both the reference and the
// output. Returns true when at least one span was rewritten.
bool ToArgbFrameChanged(const Buffer& src, const PaletteEntry* palette, uint32_t* frame, int framePitchBytes) {
  if (src.Empty()) return false;
  // Compared in short spans (converted first where the format needs more than a mask, into a
  // span that stays in the cache), so a still frame is read once and written never.
  constexpr int kSpan = 512;
  const bool wide = BytesPerPixel(src.GetFormat()) == 4;
  const uint32_t keep = src.GetFormat() == Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu;
  uint32_t lut[256];
  PaletteLut(src, palette, lut);
  uint32_t span[kSpan];
  bool changed = false;
  for (int y = 0; y < src.Height(); ++y) {
    uint32_t* row = OutRow(frame, y, framePitchBytes);
    for (int x = 0; x < src.Width(); x += kSpan) {
      // The last span takes what is left: a row of 1280 pixels is handled as 512, 512 and 256.
      const int n = std::min(kSpan, src.Width() - x);
      if (wide) {
        const uint32_t* in = RowAs<uint32_t>(src, y) + x;
        // Comparison and copy must use the same mask and top byte; if they differed, an unchanged
        // picture could be reported as changed on every call.
        if (SameMasked32(in, row + x, n, keep, 0xFF000000u)) continue;
        rows::fast::CopyMasked32(row + x, in, n, keep, 0xFF000000u);
      } else {
        ArgbSpan(src, y, x, n, lut, span);
        if (std::memcmp(row + x, span, size_t(n) * 4) == 0) continue;
        std::memcpy(row + x, span, size_t(n) * 4);
      }
      changed = true;
    }
  }
  return changed;
}

bool CopyChanged(Buffer& dst, int dx, int dy, const Buffer& src, const Rect& from) {
  if (dst.Empty() || src.Empty()) return false;
  // Within one buffer the copy may overlap itself, so comparing row by row would not be reliable;
  // the result is then true even if no pixel changed.
  if (dst.SharesStorageWith(src)) {
    Copy(dst, dx, dy, src, from);
    return true;
  }
  Rect s = from;
  if (!ClipCopy(dst, &dx, &dy, src, &s)) return false;
  const size_t bpp = size_t(BytesPerPixel(dst.GetFormat()));
  const size_t bytes = size_t(s.right - s.left) * bpp, offD = size_t(dx) * bpp, offS = size_t(s.left) * bpp;
  bool changed = false;
  for (int y = s.top; y < s.bottom; ++y) {
    uint8_t* out = dst.Row(dy + (y - s.top)) + offD;
    const uint8_t* in = src.Row(y) + offS;
    // Whole pixels are compared as bytes, so at 32 bits a difference in the top byte alone counts
    // as a change.
    if (std::memcmp(out, in, bytes) == 0) continue;
    std::memcpy(out, in, bytes);
    changed = true;
  }
  return changed;
}

// Picks the entry with the smallest squared distance in red, green and blue. It reads 256 entries,
// so pal must not be null.
uint8_t NearestIndex(const PaletteEntry* pal, uint32_t rgb) {
  const int r = int((rgb >> 16) & 255), g = int((rgb >> 8) & 255), b = int(rgb & 255);
  int best = 0;
  // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so entry 0 is
  // always taken first.
  int bestD = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int d = (pal[i].r - r) * (pal[i].r - r) + (pal[i].g - g) * (pal[i].g - g) + (pal[i].b - b) * (pal[i].b - b);
    // The strict comparison gives ties to the lowest index, so duplicate palette colours always
    // map to the first of them.
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return uint8_t(best);
}

}  // namespace plat::pix
