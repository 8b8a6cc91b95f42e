/*
 * Copies, fills, blends by mask and converts runs of pixels for the software pixel core, in a
 * portable, an SSE2 and an AVX2 form that give the same pixels where source and destination do not
 * overlap. The wider forms work in whole registers and finish the rest of a row with a narrower
 * form or a plain loop. The functions in fast pick a form, at build time through macros and, where
 * the AVX2 loops are built, at run time through s_avx2. Loops over several rows step both pointers
 * by their own pitch. They trust n, rows and the column tables, so clipping has to be done before
 * the call.
 */
#include "platform/pixel/rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
#include <immintrin.h>
#endif

namespace plat::pix::rows {

// The SIMD loops over several rows ask for the target row kAhead rows on before its turn.
constexpr int kAhead = 4;

// ---- portable: one pixel per step, selects instead of branches ----
namespace portable {
namespace {

// All ones when c holds, else zero.
template <class T>
inline T Mask(bool c) {
  // Negating 1 in an unsigned type wraps to all ones: for uint8_t the int -1 is cut back to 0xFF.
  // A false c stays 0.
  return T(-T(c));
}

// Only the source pixel is masked before the compare, so key must arrive already masked; a key
// with bits outside mask would match nothing and each pixel would be copied. Skipped pixels are
// still written, with the value just read from dst.
template <class T>
inline void Keyed(T* dst, const T* src, int n, T mask, T key, int rows, ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    for (int i = 0; i < n; ++i) {
      // m marks the pixels to take: with key 5, a source 5 gives m = 0 and dst keeps its value,
      // while a source 6 gives all ones and replaces it.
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
  // The top byte takes no part in the compare, so 0xFF00FF00 and 0x0000FF00 both match key
  // 0x00FF00. Pixels that are copied keep their own top byte.
  Keyed<uint32_t>(dst, src, n, 0xFFFFFFu, key & 0xFFFFFFu, rows, dstPitch, srcPitch);
}

void Fill16(uint16_t* dst, int n, uint16_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}
void Fill32(uint32_t* dst, int n, uint32_t v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}

// Copies only texels of alpha 255, reduced to the bits in keep. Texels of alpha 1 to 254 are left
// out just like clear ones, and the result is true if the rectangle held any, so that the caller
// can tell the copy was not the full picture.
bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                  ptrdiff_t srcPitch) {
  uint32_t partial = 0;
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    for (int i = 0; i < n; ++i) {
      const uint32_t s = src[i], a = s >> 24, m = Mask<uint32_t>(a == 255);
      dst[i] = (s & keep & m) | (dst[i] & ~m);
      // One unsigned compare finds alpha 1 to 254: 0 wraps round to 0xFFFFFFFF and 255 becomes
      // 254, both outside the range, while 1 becomes 0 and 254 becomes 253.
      partial |= uint32_t(a - 1u < 254u);
    }
  }
  return partial != 0;
}

void CopyPlain32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    for (int i = 0; i < n; ++i) {
      // The top bit alone decides, so alpha 128 and above is copied in full and 127 and below is
      // skipped. Unlike CopyOpaque32, nothing is reported about values in between.
      const uint32_t s = src[i], m = Mask<uint32_t>((s >> 31) != 0);
      dst[i] = (s & keep & m) | (dst[i] & ~m);
    }
  }
}

// CopyOpaque32 for one row whose texels are picked through cols: destination pixel i takes
// src[cols[i]]. Columns may repeat or run backwards. The last parameter, the source width, matters
// only to the AVX2 form, which loads eight neighbours at once.
bool GatherOpaque32(uint32_t* dst, const uint32_t* src, const int* cols, int n, uint32_t keep, int) {
  uint32_t partial = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[cols[i]], a = s >> 24, m = Mask<uint32_t>(a == 255);
    dst[i] = (s & keep & m) | (dst[i] & ~m);
    partial |= uint32_t(a - 1u < 254u);
  }
  return partial != 0;
}

void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    // Bit 15 is the one-bit alpha. A copied pixel keeps that bit, since the whole of s is stored.
    const uint16_t s = src[i], m = Mask<uint16_t>((s & 0x8000) != 0);
    dst[i] = uint16_t((s & m) | (dst[i] & ~m));
  }
}

// Bits outside keep are cleared first and set is ORed in after, so set wins where the two overlap.
// With keep 0xFFFFFF and set 0xFF000000 each pixel becomes opaque.
void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set) {
  for (int i = 0; i < n; ++i) dst[i] = (src[i] & keep) | set;
}

// R1 for 5 and 6 bits without a division: f * 255 / 31 == 8f + 7f * 2115 >> 16 and
// f * 255 / 63 == 4f + f * 3121 >> 16 for every f of the field.
constexpr uint32_t kFiveTimes = 2115, kSixTimes = 3121;
// For f = 16 this is 128 + (236880 >> 16) = 131, the same as 16 * 255 / 31 rounded down; f = 31
// gives 248 + 7 = 255.
inline uint32_t Expand5(uint32_t f) { return 8 * f + ((7 * f * kFiveTimes) >> 16); }
// For f = 63 this is 252 + (196623 >> 16) = 255. The product is only 15 above 3 * 65536, so a
// smaller factor could lose the full white value.
inline uint32_t Expand6(uint32_t f) { return 4 * f + ((f * kSixTimes) >> 16); }

void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen) {
  for (int i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    // p holds 16 bits widened to 32, so the shift by 11 leaves just the five red bits. In the
    // 5-5-5 layout bit 15 lies above red and has to be masked away.
    const uint32_t r = sixGreen ? Expand5(p >> 11) : Expand5((p >> 10) & 31);
    const uint32_t g = sixGreen ? Expand6((p >> 5) & 63) : Expand5((p >> 5) & 31);
    dst[i] = 0xFF000000u | r << 16 | g << 8 | Expand5(p & 31);
  }
}

// 5-bit green g to 6 bits as R1 then R2 give it: (g * 255 / 31) >> 2 == g * 255 / 124, and
// g * 255 * 529 >> 16 is that quotient for every g of 5 bits.
constexpr uint32_t kGreenTimes = 529;

// Pixels without the alpha bit leave dst alone; the others are rewritten as 5-6-5, where no alpha
// bit remains.
void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    // Red moves up one bit to 11-15, over the place of the alpha bit, and blue stays where it is.
    // Green 31 becomes 31 * 255 * 529 >> 16 = 63 and green 16 becomes 32.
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

// The unaligned forms are needed because a row may start at any pixel of a buffer, not at a
// multiple of 16 bytes.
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
    // The test keeps the request inside the rectangle: with 10 rows, row 0 asks for row 4 and row
    // 5 for row 9, and rows 6 to 9 ask for nothing. Only the destination is asked for.
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * 4);
    int i = 0;
    // A row of 15 pixels takes one double step to 8, one single step to 12 and leaves 3 to tail. A
    // full register there would read and write past the end of the row.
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
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * ptrdiff_t(sizeof(T)));
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      const __m128i s = Load(src + i);
      // Here the mask marks keyed pixels, the reverse of the portable loop, so dst comes first in
      // Select and the source second.
      Store(dst + i, Select(equal(s, key), Load(dst + i), s));
    }
    // tail is called through a function pointer, which carries no default arguments, so the single
    // row and its unused pitches are spelled out.
    if (i < n) tail(dst + i, src + i, n - i, k, 1, 0, 0);
  }
}

}  // namespace

void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                ptrdiff_t srcPitch) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); };
  // The key is cut to the lane's width here just as the portable form cuts it, so both compare the
  // same value and the tail can be given the full key.
  Keyed(dst, src, n, _mm_set1_epi8(char(key)), equal, portable::CopyKeyed8, key, rows, dstPitch, srcPitch);
}

void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  auto equal = [](__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); };
  Keyed(dst, src, n, _mm_set1_epi16(short(key)), equal, portable::CopyKeyed16, key, rows, dstPitch, srcPitch);
}

void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  // The key and each source pixel lose their top byte before the compare. A stray top byte left in
  // k would keep any lane from matching.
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
  // From 0 to 7 pixels are left here. With none left, or with n zero or negative, the portable
  // loop does not run.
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

// The same copy and the same answer as the portable form. Each step ORs its alpha marks into
// partial, which is tested once after all rows, so the loop has no branch on pixel values.
bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                  ptrdiff_t srcPitch) {
  const __m128i k = _mm_set1_epi32(int(keep)), full = _mm_set1_epi32(255), one = _mm_set1_epi32(0x01000000);
  // Alpha + 1 has a top byte of 0 (opaque) or 1 (clear) unless the texel is partly transparent.
  __m128i partial = _mm_setzero_si128();
  bool partialTail = false;
  auto step = [&](uint32_t* d, const uint32_t* s4) {
    const __m128i s = Load(s4);
    const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), full);
    // The addition touches only the top byte and its carry falls off the lane, so the colour bits
    // cannot disturb the mark: alpha 255 gives 0, 0 gives 1 and 128 gives 129.
    partial = _mm_or_si128(partial, _mm_add_epi32(s, one));
    Store(d, Select(opaque, _mm_and_si128(s, k), Load(d)));
  };
  auto tail = [&](uint32_t* d, const uint32_t* s, int left) {
    partialTail |= portable::CopyOpaque32(d, s, left, keep);
  };
  Rows32(dst, src, n, rows, dstPitch, srcPitch, step, tail);
  // Clear texels can set only the lowest bit of the top byte, which 0xFE drops. Marks from alpha 1
  // to 254 are 2 to 255 and keep at least one bit, which no later OR removes.
  const __m128i marked = _mm_and_si128(partial, _mm_set1_epi32(int(0xFE000000u)));
  // The movemask is 0xFFFF only when all four lanes are zero, that is, when no partly transparent
  // texel was met.
  return partialTail || _mm_movemask_epi8(_mm_cmpeq_epi32(marked, _mm_setzero_si128())) != 0xFFFF;
}

void CopyPlain32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  const __m128i k = _mm_set1_epi32(int(keep));
  auto step = [&](uint32_t* d, const uint32_t* s4) {
    const __m128i s = Load(s4);
    // The arithmetic shift spreads the top bit over the whole lane, which makes the mask Select
    // needs.
    Store(d, Select(_mm_srai_epi32(s, 31), _mm_and_si128(s, k), Load(d)));
  };
  auto tail = [&](uint32_t* d, const uint32_t* s, int left) { portable::CopyPlain32(d, s, left, keep); };
  Rows32(dst, src, n, rows, dstPitch, srcPitch, step, tail);
}

bool GatherOpaque32(uint32_t* dst, const uint32_t* src, const int* cols, int n, uint32_t keep, int srcWidth) {
  const __m128i k = _mm_set1_epi32(int(keep)), full = _mm_set1_epi32(255), one = _mm_set1_epi32(0x01000000);
  __m128i partial = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // _mm_set_epi32 takes the highest lane first, so the columns are listed backwards to put
    // cols[i] in the lowest lane.
    const __m128i s = _mm_set_epi32(int(src[cols[i + 3]]), int(src[cols[i + 2]]), int(src[cols[i + 1]]),
                                    int(src[cols[i]]));
    const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), full);
    partial = _mm_or_si128(partial, _mm_add_epi32(s, one));
    Store(dst + i, Select(opaque, _mm_and_si128(s, k), Load(dst + i)));
  }
  // The tail writes pixels as well as reporting, so it is run as its own statement; placed behind
  // the || below it would be skipped once a mark was found.
  const bool partialTail = portable::GatherOpaque32(dst + i, src, cols + i, n - i, keep, srcWidth);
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
    // 31 * 255 = 7905 still fits a 16-bit lane, so the low product is exact. The high half of the
    // next product is the portable form's >> 16.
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
  // 7 * f is at most 217, so mullo loses nothing, and mulhi supplies the >> 16. The sum is at most
  // 255 and leaves the upper byte of its lane free for the neighbouring channel.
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
    // Interleaving puts each low lane under its high lane, giving 0xFFrrggbb in 32 bits. The low
    // unpack holds pixels 0 to 3 and the high one 4 to 7, so they are stored in that order.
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

#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
// ---- AVX2: 32 bytes per step; what is left of a row goes the SSE2 way ----
#define OSTRELLE_AVX2 __attribute__((target("avx2")))
namespace avx2 {
namespace {

// The target attribute lets these functions use AVX2 while the rest of the file is built without
// it. They may run only on a processor that has it, which the s_avx2 test sees to.
OSTRELLE_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
OSTRELLE_AVX2 inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// Where m is all ones b, else a (m's lanes are all ones or all zeros).
OSTRELLE_AVX2 inline __m256i Select(__m256i a, __m256i b, __m256i m) { return _mm256_blendv_epi8(a, b, m); }

OSTRELLE_AVX2 inline __m256i Equal8(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
OSTRELLE_AVX2 inline __m256i Equal16(__m256i a, __m256i b) { return _mm256_cmpeq_epi16(a, b); }

// Keyed copy of 8- or 16-bit pixels: key is the pixel in every lane, Equal compares lanes.
template <class T, __m256i (*Equal)(__m256i, __m256i), void (*Tail)(T*, const T*, int, uint32_t, int, ptrdiff_t, ptrdiff_t)>
OSTRELLE_AVX2 void Keyed(T* dst, const T* src, int n, uint32_t key, __m256i k, int rows, ptrdiff_t dstPitch,
                         ptrdiff_t srcPitch) {
  constexpr int kLanes = 32 / sizeof(T);
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * ptrdiff_t(sizeof(T)));
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      const __m256i v = Load(src + i);
      // This Select takes its mask last and picks the second value where it is set, unlike the
      // SSE2 one. Keyed lanes therefore get dst back.
      Store(dst + i, Select(v, Load(dst + i), Equal(v, k)));
    }
    // The SSE2 form splits what it gets once more: of 61 8-bit pixels, 32 go here, 16 in an SSE2
    // step and 13 the portable way.
    if (i < n) Tail(dst + i, src + i, n - i, key, 1, 0, 0);
  }
}

}  // namespace

OSTRELLE_AVX2 void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                              ptrdiff_t srcPitch) {
  Keyed<uint8_t, Equal8, sse2::CopyKeyed8>(dst, src, n, key, _mm256_set1_epi8(char(key)), rows, dstPitch, srcPitch);
}

OSTRELLE_AVX2 void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows,
                               ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  Keyed<uint16_t, Equal16, sse2::CopyKeyed16>(dst, src, n, key, _mm256_set1_epi16(short(key)), rows, dstPitch,
                                              srcPitch);
}

OSTRELLE_AVX2 void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows,
                               ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  const __m256i k = _mm256_set1_epi32(int(key & 0xFFFFFFu)), rgb = _mm256_set1_epi32(0xFFFFFF);
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * 4);
    int i = 0;
    // Every group the same way: branches on all-keyed / key-free groups were mispredicted wherever
    // keyed and other pixels mix.
    for (; i + 8 <= n; i += 8) {
      const __m256i v = Load(src + i), keyed = _mm256_cmpeq_epi32(_mm256_and_si256(v, rgb), k);
      Store(dst + i, Select(v, Load(dst + i), keyed));
    }
    if (i < n) sse2::CopyKeyed32(dst + i, src + i, n - i, key);
  }
}

OSTRELLE_AVX2 void Fill16(uint16_t* dst, int n, uint16_t v) {
  const __m256i c = _mm256_set1_epi16(short(v));
  int i = 0;
  for (; i + 16 <= n; i += 16) Store(dst + i, c);
  sse2::Fill16(dst + i, n - i, v);
}

OSTRELLE_AVX2 void Fill32(uint32_t* dst, int n, uint32_t v) {
  const __m256i c = _mm256_set1_epi32(int(v));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(dst + i, c);
  sse2::Fill32(dst + i, n - i, v);
}

OSTRELLE_AVX2 bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows,
                                ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  const __m256i k = _mm256_set1_epi32(int(keep)), full = _mm256_set1_epi32(255), one = _mm256_set1_epi32(0x01000000);
  // Alpha + 1 has a top byte of 0 (opaque) or 1 (clear) unless the texel is partly transparent.
  __m256i marks = _mm256_setzero_si256();
  bool partial = false;
  // n = 21 gives 16, leaving 5 for the plain loop. The test on n matters for negative counts: -3 &
  // ~7 is -8, and the tail loop would then run from -8 up to -3, outside the row.
  const int whole = n > 0 ? n & ~7 : 0;
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * 4);
    // Every group the same way: branches on the group's texels (all opaque, all clear) were
    // mispredicted wherever keyed and opaque texels mix.
    for (int i = 0; i < whole; i += 8) {
      const __m256i v = Load(src + i);
      marks = _mm256_or_si256(marks, _mm256_add_epi32(v, one));
      const __m256i opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(v, 24), full);
      Store(dst + i, Select(Load(dst + i), _mm256_and_si256(v, k), opaque));
    }
    // The tail in place: a call here cost the loop its constants on every row.
    for (int i = whole; i < n; ++i) {
      const uint32_t s = src[i], a = s >> 24;
      if (a == 255) dst[i] = s & keep;
      partial |= a - 1u < 254u;
    }
  }
  // testz is true when no mark has a bit under the mask, so its negation means a partly
  // transparent texel was seen in some full group.
  return partial || !_mm256_testz_si256(marks, _mm256_set1_epi32(int(0xFE000000u)));
}

OSTRELLE_AVX2 void CopyPlain32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows,
                               ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
  const __m256i k = _mm256_set1_epi32(int(keep));
  const int whole = n > 0 ? n & ~7 : 0;
  for (int r = 0; r < rows; ++r, dst = NextRow(dst, dstPitch), src = NextRow(src, srcPitch)) {
    if (r + kAhead < rows) PrefetchRow(NextRow(dst, kAhead * dstPitch), ptrdiff_t(n) * 4);
    // The texel's own top bit picks it (blendv on 32-bit lanes reads each lane's sign).
    for (int i = 0; i < whole; i += 8) {
      const __m256i v = Load(src + i);
      // The choice is made by v itself and not by the masked value, because keep may have cleared
      // the top bit that decides.
      const __m256 picked = _mm256_blendv_ps(_mm256_castsi256_ps(Load(dst + i)),
                                             _mm256_castsi256_ps(_mm256_and_si256(v, k)), _mm256_castsi256_ps(v));
      Store(dst + i, _mm256_castps_si256(picked));
    }
    for (int i = whole; i < n; ++i) {
      const uint32_t s = src[i];
      if (s >> 31) dst[i] = s & keep;
    }
  }
}

OSTRELLE_AVX2 bool GatherOpaque32(uint32_t* dst, const uint32_t* src, const int* cols, int n, uint32_t keep,
                                  int srcWidth) {
  // far tests for offsets outside 0 to 7: 8 and above have a bit in ~7, and so do negative ones
  // through their sign bits.
  const __m256i k = _mm256_set1_epi32(int(keep)), full = _mm256_set1_epi32(255), one = _mm256_set1_epi32(0x01000000),
                far = _mm256_set1_epi32(~7);
  __m256i marks = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const int first = cols[i];
    const __m256i rel = _mm256_sub_epi32(Load(cols + i), _mm256_set1_epi32(first));
    __m256i v;
    // A group whose texels lie among the eight from its first one on (every enlarged row) takes
    // them in one load and a permute; others one by one.
    if (first <= srcWidth - 8 && _mm256_testz_si256(rel, far)) {
      // Columns 10, 10, 11, 11, 12, 12, 13, 13 give rel 0, 0, 1, 1, 2, 2, 3, 3, which picks from
      // texels 10 to 17. The width test keeps that load inside the source row. Mirrored columns
      // fall, so their offsets turn negative and they go the other way.
      v = _mm256_permutevar8x32_epi32(Load(src + first), rel);
    } else {
      v = _mm256_setr_epi32(int(src[cols[i]]), int(src[cols[i + 1]]), int(src[cols[i + 2]]), int(src[cols[i + 3]]),
                            int(src[cols[i + 4]]), int(src[cols[i + 5]]), int(src[cols[i + 6]]),
                            int(src[cols[i + 7]]));
    }
    marks = _mm256_or_si256(marks, _mm256_add_epi32(v, one));
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(v, 24), full);
    Store(dst + i, Select(Load(dst + i), _mm256_and_si256(v, k), opaque));
  }
  // Up to seven pixels remain. As in the SSE2 form, the call stands before the || so that its
  // writes always happen.
  const bool partial = portable::GatherOpaque32(dst + i, src, cols + i, n - i, keep, srcWidth);
  return partial || !_mm256_testz_si256(marks, _mm256_set1_epi32(int(0xFE000000u)));
}

OSTRELLE_AVX2 void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i v = Load(src + i);
    Store(dst + i, Select(Load(dst + i), v, _mm256_srai_epi16(v, 15)));
  }
  sse2::CopyAlphaBit16(dst + i, src + i, n - i);
}

// The conversions of whole frames stay with the SSE2 loops.
void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n) { sse2::CopyAlphaBit16To565(dst, src, n); }
void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen) { sse2::ToArgb16(dst, src, n, sixGreen); }

OSTRELLE_AVX2 void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set) {
  const __m256i k = _mm256_set1_epi32(int(keep)), o = _mm256_set1_epi32(int(set));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(dst + i, _mm256_or_si256(_mm256_and_si256(Load(src + i), k), o));
  // The tail in place: handed on, it ran the SSE2 form with the upper halves of the registers in
  // use (the call became a jump with no vzeroupper), which stalled every row.
  for (; i < n; ++i) dst[i] = (src[i] & keep) | set;
}

}  // namespace avx2
#undef OSTRELLE_AVX2
#endif

namespace {
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
// This runs while static objects are being set up, possibly before the compiler's own start-up
// code has read the processor's features, so __builtin_cpu_init has to come before the question.
bool AskAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
// Asked before main; a loop run earlier than that takes the SSE2 form, with the same results.
const bool s_avx2 = AskAvx2();
#else
constexpr bool s_avx2 = false;
#endif
}  // namespace

// False also when the AVX2 loops were not built, whatever the processor can do. It does not tell
// which form fast uses; FastForm does.
bool Avx2Supported() { return s_avx2; }

#if defined(OSTRELLE_PIXEL_SSE2) && defined(OSTRELLE_PIXEL_AVX2_BUILT)
// The argument is a whole call, pasted behind each namespace name, so a function used here needs
// the same name and parameters in both. Only the chosen side is evaluated. The return also serves
// the void functions, as both sides are then void.
#define OSTRELLE_FAST(call) return s_avx2 ? avx2::call : sse2::call
const char* FastForm() { return s_avx2 ? "AVX2" : "SSE2"; }
#elif defined(OSTRELLE_PIXEL_SSE2)
#define OSTRELLE_FAST(call) return sse2::call
const char* FastForm() { return "SSE2"; }
#else
#define OSTRELLE_FAST(call) return portable::call
const char* FastForm() { return "portable"; }
#endif

namespace fast {
// The macro qualifies the name with the form's namespace; a bare CopyKeyed8 in this body would
// find this function and call itself without end.
void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                ptrdiff_t srcPitch) {
  OSTRELLE_FAST(CopyKeyed8(dst, src, n, key, rows, dstPitch, srcPitch));
}
void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  OSTRELLE_FAST(CopyKeyed16(dst, src, n, key, rows, dstPitch, srcPitch));
}
void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  OSTRELLE_FAST(CopyKeyed32(dst, src, n, key, rows, dstPitch, srcPitch));
}
void Fill16(uint16_t* dst, int n, uint16_t v) { OSTRELLE_FAST(Fill16(dst, n, v)); }
void Fill32(uint32_t* dst, int n, uint32_t v) { OSTRELLE_FAST(Fill32(dst, n, v)); }
bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                  ptrdiff_t srcPitch) {
  OSTRELLE_FAST(CopyOpaque32(dst, src, n, keep, rows, dstPitch, srcPitch));
}
void CopyPlain32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows, ptrdiff_t dstPitch,
                 ptrdiff_t srcPitch) {
  OSTRELLE_FAST(CopyPlain32(dst, src, n, keep, rows, dstPitch, srcPitch));
}
// srcWidth has to be the true number of texels readable from src, since the AVX2 form relies on it
// to load eight at once.
bool GatherOpaque32(uint32_t* dst, const uint32_t* src, const int* cols, int n, uint32_t keep, int srcWidth) {
  OSTRELLE_FAST(GatherOpaque32(dst, src, cols, n, keep, srcWidth));
}
void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n) { OSTRELLE_FAST(CopyAlphaBit16(dst, src, n)); }
void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n) {
  OSTRELLE_FAST(CopyAlphaBit16To565(dst, src, n));
}
void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen) {
  OSTRELLE_FAST(ToArgb16(dst, src, n, sixGreen));
}
void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set) {
  OSTRELLE_FAST(CopyMasked32(dst, src, n, keep, set));
}
}  // namespace fast
#undef OSTRELLE_FAST

}  // namespace plat::pix::rows
