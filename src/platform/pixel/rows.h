// Row loops of the pixel core, in forms with identical results: a portable scalar form
// (branch-free selects), an SSE2 form (four 32-bit pixels per instruction) and, on x86-64, an
// AVX2 form (eight). The build takes the SIMD forms wherever the compiler targets SSE2 (every
// x86-64 build) unless OSTRELLE_PORTABLE_PIXELS is defined; `rows::fast` runs the best of them:
// AVX2 where the processor has it (asked once at start-up), else SSE2. Every form is always built
// where SSE2 exists, so tests can hold them against each other.
//
// No loop here allows its source and destination rows to overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) && !defined(OSTRELLE_PORTABLE_PIXELS)
#define OSTRELLE_PIXEL_SSE2 1
#endif
// The AVX2 form is built for a target chosen per function, so the rest of the build stays SSE2.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OSTRELLE_PIXEL_AVX2_BUILT 1
#endif

namespace plat::pix::rows {

#define OSTRELLE_PIXEL_ROWS                                                                              \
  /* dst[i] = src[i] where src[i] is not the key (8 and 16 bits: the whole value; 32 bits: the RGB     \
     bits, R5); `rows` rows of n, the next row `pitch` bytes further (dst, src). */                     \
  void CopyKeyed8(uint8_t* dst, const uint8_t* src, int n, uint32_t key, int rows = 1, ptrdiff_t dstPitch = 0, \
                  ptrdiff_t srcPitch = 0);                                                             \
  void CopyKeyed16(uint16_t* dst, const uint16_t* src, int n, uint32_t key, int rows = 1,              \
                   ptrdiff_t dstPitch = 0, ptrdiff_t srcPitch = 0);                                    \
  void CopyKeyed32(uint32_t* dst, const uint32_t* src, int n, uint32_t key, int rows = 1,              \
                   ptrdiff_t dstPitch = 0, ptrdiff_t srcPitch = 0);                                    \
  void Fill16(uint16_t* dst, int n, uint16_t v);                                                       \
  void Fill32(uint32_t* dst, int n, uint32_t v);                                                       \
  /* Texels with an alpha byte: alpha 255 writes src & keep, alpha 0 leaves dst. True when some texel  \
     has another alpha (those are left for the caller to blend). Rows as for the keyed copies. */      \
  bool CopyOpaque32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows = 1,            \
                    ptrdiff_t dstPitch = 0, ptrdiff_t srcPitch = 0);                                   \
  /* CopyOpaque32 for texels known to have alpha 0 or 255 only: the alpha's top bit writes src & keep \
     (no partly transparent texels to report). Rows as for the keyed copies. */                        \
  void CopyPlain32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, int rows = 1,             \
                   ptrdiff_t dstPitch = 0, ptrdiff_t srcPitch = 0);                                    \
  /* One row of CopyOpaque32 from the texels src[cols[0]], src[cols[1]], ... of a row of srcWidth     \
     (0 <= cols[i] < srcWidth). */                                                                     \
  bool GatherOpaque32(uint32_t* dst, const uint32_t* src, const int* cols, int n, uint32_t keep,       \
                      int srcWidth);                                                                   \
  /* A1R5G5B5 texels onto the same format: the alpha bit set writes the texel. */                      \
  void CopyAlphaBit16(uint16_t* dst, const uint16_t* src, int n);                                      \
  /* The same onto R5G6B5, each texel converted by R1 then R2 (green: g * 255 / 31 >> 2). */           \
  void CopyAlphaBit16To565(uint16_t* dst, const uint16_t* src, int n);                                 \
  /* 16-bit pixels as opaque ARGB8888, fields expanded by R1 (f * 255 / max): R5G6B5 when sixGreen,  \
     else A1R5G5B5 (its alpha bit not read). */                                                        \
  void ToArgb16(uint32_t* dst, const uint16_t* src, int n, bool sixGreen);                             \
  /* dst[i] = (src[i] & keep) | set. */                                                                \
  void CopyMasked32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t set);

namespace portable {
OSTRELLE_PIXEL_ROWS
}
#if defined(__SSE2__)
namespace sse2 {
OSTRELLE_PIXEL_ROWS
}
#endif
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
// Runs only where Avx2Supported() holds.
namespace avx2 {
OSTRELLE_PIXEL_ROWS
}
#endif
// The loops in use: AVX2 or SSE2 (as the processor allows) or portable.
namespace fast {
OSTRELLE_PIXEL_ROWS
}
#undef OSTRELLE_PIXEL_ROWS

// Whether this processor runs the AVX2 form; the name of the form `fast` runs.
bool Avx2Supported();
const char* FastForm();

// The row `pitch` bytes after p.
template <class T>
inline T* NextRow(T* p, ptrdiff_t pitch) {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + pitch);
}

// Asks for the cache lines of `bytes` bytes from p ahead of their use (at most the first kPrefetchBytes:
// the hardware follows longer rows by itself). Rows of narrow pictures lie far apart in a target,
// where the hardware does not see them coming.
constexpr ptrdiff_t kPrefetchBytes = 512;
inline void PrefetchRow(const void* p, ptrdiff_t bytes) {
  const char* c = static_cast<const char*>(p);
  const ptrdiff_t n = bytes < kPrefetchBytes ? bytes : kPrefetchBytes;
  for (ptrdiff_t b = 0; b < n; b += 64) __builtin_prefetch(c + b, 1);
  if (n > 0) __builtin_prefetch(c + n - 1, 1);
}

// floor((2j + 1) * num / (2 * den)) for j = j0, j0 + 1, ... (den > 0): the sample offsets of a
// stretch (R3), stepped with integers.
class SampleSteps {
 public:
  SampleSteps(int64_t j0, int64_t num, int64_t den)
      : den2_(2 * den), q_(FloorDiv((2 * j0 + 1) * num, den2_)), r_((2 * j0 + 1) * num - q_ * den2_),
        dq_(FloorDiv(2 * num, den2_)), dr_(2 * num - dq_ * den2_) {}
  int64_t Value() const { return q_; }
  void Next() {
    r_ += dr_;
    const bool carry = r_ >= den2_;
    q_ += dq_ + carry;
    r_ -= carry ? den2_ : 0;
  }

 private:
  static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
  int64_t den2_, q_, r_, dq_, dr_;
};

}  // namespace plat::pix::rows
