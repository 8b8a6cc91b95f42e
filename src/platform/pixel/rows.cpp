#include "platform/pixel/rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::pix::rows {

// ---- portable: one pixel per step, selects instead of branches ----
namespace portable {
namespace {

// All ones when c holds, else zero.
template <class T>
inline T Mask(bool c) {
  return T(-T(c));
}

template <class T>
inline void Keyed(T* dst, const T* src, int n, T mask, T key, int rows, ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    for (int i = 0; i < n; ++i) {
      const T s = src[i], m = Mask<T>((s & mask) != key);
      dst[i] = T((s & m) | (dst[i] & T(~m)));
    }
  }
}

}  // namespace

void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                ptrdiff_t srcPitch) {
  Keyed<uint8_t>(dst, src, n, 0xFF, uint8_t(key), rows, dstPitch, srcPitch);
}
void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  Keyed<uint16_t>(dst, src, n, 0xFFFF, uint16_t(key), rows, dstPitch, srcPitch);
}
void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  Keyed<uint32_t>(dst, src, n, 0xFFFFFFu, key & 0xFFFFFFu, rows, dstPitch, srcPitch);
}

void Fill16(uint16_t* dst, int n, uint16_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}
void Fill32(uint32_t* dst, int n, uint32_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}

bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                  ptrdiff_t srcPitch) {
  uint32_t partial = 0;
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    for (int i = 0; i < n; ++i) {
      const uint32_t s = src[i], a = s >> 24, m = Mask<uint32_t>(a == 255);
      dst[i] = (s & keep & m) | (dst[i] & ~m);
      partial |= uint32_t(a - 1u < 254u);
    }
  }
  return partial != 0;
}

void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t s = src[i], m = Mask<uint16_t>((s & 0x8000) != 0);
    dst[i] = uint16_t((s & m) | (dst[i] & ~m));
  }
}

void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set) {
  for (int i = 0; i < n; ++i) dst[i] = (src[i] & keep) | set;
}

// R1 for 5 and 6 bits without a division: f * 255 / 31 == 8f + 7f * 2115 >> 16 and
// f * 255 / 63 == 4f + f * 3121 >> 16 for every f of the field.
constexpr uint32_t kFiveTimes = 2115, kSixTimes = 3121;
inline uint32_t Expand5(uint32_t f) { return 8 * f + ((7 * f * kFiveTimes) >> 16); }
inline uint32_t Expand6(uint32_t f) { return 4 * f + ((f * kSixTimes) >> 16); }

void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen) {
  for (int i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    const uint32_t r = sixGreen ? Expand5(p >> 11) : Expand5((p >> 10) & 31);
    const uint32_t g = sixGreen ? Expand6((p >> 5) & 63) : Expand5((p >> 5) & 31);
    dst[i] = 0xFF000000u | r << 16 | g << 8 | Expand5(p & 31);
  }
}

// 5-bit green g to 6 bits as R1 then R2 give it: (g * 255 / 31) >> 2 == g * 255 / 124, and
// g * 255 * 529 >> 16 is that quotient for every g of 5 bits.
constexpr uint32_t kGreenTimes = 529;

void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    const uint32_t c = (s & 0x7C00u) << 1 | ((((s >> 5) & 31u) * 255u * kGreenTimes) >> 16) << 5 | (s & 31u);
    const uint16_t m = Mask<uint16_t>((s & 0x8000u) != 0);
    dst[i] = uint16_t((c & m) | (dst[i] & ~m));
  }
}

}  // namespace portable

#if defined(__SSE2__)
// ---- SSE2: 16 bytes per step; the tail that does not fill a register goes the portable way ----
namespace sse2 {
namespace {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// Where m is all ones a, else b.
inline __m128i Select(__m128i m, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}

// The rows of a rectangle of 32-bit pixels, four a step (two steps at a time); the rest of each
// row, fewer than four, goes to tail.
template <class Step, class Tail>
void Rows32(uint32_t* dst, const uint32_t* src, int n, int rows, ptrdiff_t dstPitch, ptrdiff_t srcPitch, Step step,
            Tail tail) {
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      step(dst + i, src + i);
      step(dst + i + 4, src + i + 4);
    }
    for (; i + 4 <= n; i += 4) step(dst + i, src + i);
    if (i < n) tail(dst + i, src + i, n - i);
  }
}

// Keyed copy of 8- or 16-bit pixels: key is the pixel in every lane, equal compares lanes.
template <class T, class Equal, class Tail>
void Keyed(T* dst, const T* src, int n, __m128i key, Equal equal, Tail tail, uint32_t k, int rows, ptrdiff_t dstPitch,
           ptrdiff_t srcPitch) {
  constexpr int kLanes = 16 / sizeof(T);
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      const __m128i s = Load(src + i);
      Store(dst + i, Select(equal(s, key), Load(dst + i), s));
    }
    if (i < n) tail(dst + i, src + i, n - i, k, 1, 0, 0);
  }
}

}  // namespace

void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                ptrdiff_t srcPitch) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); };
  Keyed(dst, src, n, _mm_set1_epi8(char(key)), equal, portable::CopyKeyed8, key, rows, dstPitch, srcPitch);
}

void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); };
  Keyed(dst, src, n, _mm_set1_epi16(short(key)), equal, portable::CopyKeyed16, key, rows, dstPitch, srcPitch);
}

void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  const __m128i k = _mm_set1_epi32(int(key & 0xFFFFFFu)), rgb = _mm_set1_epi32(0xFFFFFF);
  auto step = [&](uint32_t* d, const uint32_t* s4) {
    const __m128i s = Load(s4);
    Store(d, Select(_mm_cmpeq_epi32(_mm_and_si128(s, rgb), k), Load(d), s));
  };
  auto tail = [&](uint32_t* d, const uint32_t* s, int left) { portable::CopyKeyed32(d, s, left, key); };
  Rows32(dst, src, n, rows, dstPitch, srcPitch, step, tail);
}

void Fill16(uint16_t* dst, int n, uint16_t v) {
  const __m128i c = _mm_set1_epi16(short(v));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(dst + i, c);
  portable::Fill16(dst + i, n - i, v);
}

void Fill32(uint32_t* dst, int n, uint32_t v) {
  const __m128i c = _mm_set1_epi32(int(v));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Store(dst + i, c);
    Store(dst + i + 4, c);
  }
  for (; i + 4 <= n; i += 4) Store(dst + i, c);
  portable::Fill32(dst + i, n - i, v);
}

bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                  ptrdiff_t srcPitch) {
  const __m128i k = _mm_set1_epi32(int(keep)), full = _mm_set1_epi32(255), one = _mm_set1_epi32(0x01000000);
  // Alpha + 1 has a top byte of 0 (opaque) or 1 (clear) unless the texel is partly transparent.
  __m128i partial = _mm_setzero_si128();
  bool partialTail = false;
  auto step = [&](uint32_t* d, const uint32_t* s4) {
    const __m128i s = Load(s4);
    const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), full);
    partial = _mm_or_si128(partial, _mm_add_epi32(s, one));
    Store(d, Select(opaque, _mm_and_si128(s, k), Load(d)));
  };
  auto tail = [&](uint32_t* d, const uint32_t* s, int left) {
    partialTail |= portable::CopyOpaque32(d, s, left, keep);
  };
  Rows32(dst, src, n, rows, dstPitch, srcPitch, step, tail);
  const __m128i marked = _mm_and_si128(partial, _mm_set1_epi32(int(0xFE000000u)));
  return partialTail || _mm_movemask_epi8(_mm_cmpeq_epi32(marked, _mm_setzero_si128())) != 0xFFFF;
}

void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s = Load(src + i);
    Store(dst + i, Select(_mm_srai_epi16(s, 15), s, Load(dst + i)));
  }
  portable::CopyAlphaBit16(dst + i, src + i, n - i);
}

void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n) {
  const __m128i red = _mm_set1_epi16(0x7C00), five = _mm_set1_epi16(31), times255 = _mm_set1_epi16(255),
                green = _mm_set1_epi16(short(portable::kGreenTimes));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s = Load(src + i);
    const __m128i g = _mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(s, 5), five), times255), green);
    const __m128i c = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(s, red), 1), _mm_slli_epi16(g, 5)),
                                   _mm_and_si128(s, five));
    Store(dst + i, Select(_mm_srai_epi16(s, 15), c, Load(dst + i)));
  }
  portable::CopyAlphaBit16To565(dst + i, src + i, n - i);
}

void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen) {
  const __m128i five = _mm_set1_epi16(31), six = _mm_set1_epi16(63), seven = _mm_set1_epi16(7),
                fiveTimes = _mm_set1_epi16(short(portable::kFiveTimes)),
                sixTimes = _mm_set1_epi16(short(portable::kSixTimes)), alpha = _mm_set1_epi16(short(0xFF00));
  auto expand5 = [&](__m128i f) {
    return _mm_add_epi16(_mm_slli_epi16(f, 3), _mm_mulhi_epu16(_mm_mullo_epi16(f, seven), fiveTimes));
  };
  auto expand6 = [&](__m128i f) { return _mm_add_epi16(_mm_slli_epi16(f, 2), _mm_mulhi_epu16(f, sixTimes)); };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(src + i);
    const __m128i r = expand5(sixGreen ? _mm_srli_epi16(p, 11) : _mm_and_si128(_mm_srli_epi16(p, 10), five));
    const __m128i g = sixGreen ? expand6(_mm_and_si128(_mm_srli_epi16(p, 5), six))
                               : expand5(_mm_and_si128(_mm_srli_epi16(p, 5), five));
    // Low halves green and blue, high halves opaque alpha and red.
    const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), expand5(_mm_and_si128(p, five)));
    const __m128i high = _mm_or_si128(r, alpha);
    Store(dst + i, _mm_unpacklo_epi16(low, high));
    Store(dst + i + 4, _mm_unpackhi_epi16(low, high));
  }
  portable::ToArgb16(dst + i, src + i, n - i, sixGreen);
}

void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set) {
  const __m128i k = _mm_set1_epi32(int(keep)), o = _mm_set1_epi32(int(set));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Store(dst + i, _mm_or_si128(_mm_and_si128(Load(src + i), k), o));
    Store(dst + i + 4, _mm_or_si128(_mm_and_si128(Load(src + i + 4), k), o));
  }
  for (; i + 4 <= n; i += 4) Store(dst + i, _mm_or_si128(_mm_and_si128(Load(src + i), k), o));
  portable::CopyMasked32(dst + i, src + i, n - i, keep, set);
}

}  // namespace sse2
#endif

}  // namespace plat::pix::rows
