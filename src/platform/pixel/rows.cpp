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
inline void Keyed(T* dst, const T* src, int n, T mask, T key) {
  for (int i = 0; i < n; ++i) {
    const T s = src[i], m = Mask<T>((s & mask) != key);
    dst[i] = T((s & m) | (dst[i] & T(~m)));
  }
}

}  // namespace

void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key) {
  Keyed<uint8_t>(dst, src, n, 0xFF, uint8_t(key));
}
void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key) {
  Keyed<uint16_t>(dst, src, n, 0xFFFF, uint16_t(key));
}
void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key) {
  Keyed<uint32_t>(dst, src, n, 0xFFFFFFu, key & 0xFFFFFFu);
}

void Fill16(uint16_t* dst, int n, uint16_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}
void Fill32(uint32_t* dst, int n, uint32_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}

bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep) {
  uint32_t partial = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i], a = s >> 24, m = Mask<uint32_t>(a == 255);
    dst[i] = (s & keep & m) | (dst[i] & ~m);
    partial |= uint32_t(a - 1u < 254u);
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

// Keyed copy of 8- or 16-bit pixels: key is the pixel in every lane, equal compares lanes.
template <class T, class Equal, class Tail>
void Keyed(T* dst, const T* src, int n, __m128i key, Equal equal, Tail tail, uint32_t k) {
  constexpr int kLanes = 16 / sizeof(T);
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const __m128i s = Load(src + i);
    Store(dst + i, Select(equal(s, key), Load(dst + i), s));
  }
  tail(dst + i, src + i, n - i, k);
}

}  // namespace

void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); };
  Keyed(dst, src, n, _mm_set1_epi8(char(key)), equal, portable::CopyKeyed8, key);
}

void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); };
  Keyed(dst, src, n, _mm_set1_epi16(short(key)), equal, portable::CopyKeyed16, key);
}

void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key) {
  const __m128i k = _mm_set1_epi32(int(key & 0xFFFFFFu)), rgb = _mm_set1_epi32(0xFFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s0 = Load(src + i), s1 = Load(src + i + 4);
    const __m128i k0 = _mm_cmpeq_epi32(_mm_and_si128(s0, rgb), k), k1 = _mm_cmpeq_epi32(_mm_and_si128(s1, rgb), k);
    Store(dst + i, Select(k0, Load(dst + i), s0));
    Store(dst + i + 4, Select(k1, Load(dst + i + 4), s1));
  }
  for (; i + 4 <= n; i += 4) {
    const __m128i s = Load(src + i);
    Store(dst + i, Select(_mm_cmpeq_epi32(_mm_and_si128(s, rgb), k), Load(dst + i), s));
  }
  portable::CopyKeyed32(dst + i, src + i, n - i, key);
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

bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep) {
  const __m128i k = _mm_set1_epi32(int(keep)), full = _mm_set1_epi32(255), zero = _mm_setzero_si128();
  __m128i partial = zero;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = Load(src + i), a = _mm_srli_epi32(s, 24);
    const __m128i opaque = _mm_cmpeq_epi32(a, full), clear = _mm_cmpeq_epi32(a, zero);
    partial = _mm_or_si128(partial, _mm_andnot_si128(_mm_or_si128(opaque, clear), _mm_set1_epi32(-1)));
    Store(dst + i, Select(opaque, _mm_and_si128(s, k), Load(dst + i)));
  }
  const bool tail = portable::CopyOpaque32(dst + i, src + i, n - i, keep);
  return tail || _mm_movemask_epi8(partial) != 0;
}

void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s = Load(src + i);
    Store(dst + i, Select(_mm_srai_epi16(s, 15), s, Load(dst + i)));
  }
  portable::CopyAlphaBit16(dst + i, src + i, n - i);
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
