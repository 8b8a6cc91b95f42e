#include "platform/pixel/rows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel/format.h"

namespace plat::pix::rows {
namespace {

#if defined(__SSE2__)

// Pseudo-random pixels in which about every third pixel is one of the keys; with run > 1 they
// come in runs of that many, each run one key or other pixels (whole registers of one kind).
template <class T>
std::vector<T> Pixels(size_t count, uint32_t seed, const std::vector<uint32_t>& keys, int run = 1) {
  std::vector<T> v(count);
  uint32_t x = seed * 2654435761u + 1;
  bool keyed = false;
  size_t which = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    if (i % size_t(run) == 0) {
      keyed = (x >> 28) % 3 == 0;
      which = (x >> 8) % keys.size();
    }
    v[i] = keyed ? T(keys[run > 1 ? which : (x >> 8) % keys.size()]) : T(x >> 4);
  }
  return v;
}

// Both forms of one loop on the same rectangles: every width 1..67 (every tail length), one row
// and three, rows further apart in the source than in the destination, a guard pixel after
// every destination row that no loop may touch, and sources mixed pixel by pixel or in runs.
template <class T, class Portable, class Simd>
void Compare(const char* what, Portable portable, Simd simd, const std::vector<uint32_t>& keys) {
  for (int run : {1, 37}) {
    for (int rows : {1, 3}) {
      for (int n = 1; n <= 67; ++n) {
        for (uint32_t key : keys) {
          const ptrdiff_t dstPitch = ptrdiff_t(n + 1) * ptrdiff_t(sizeof(T)), srcPitch = dstPitch + 2 * sizeof(T);
          const std::vector<T> src = Pixels<T>(size_t(n + 3) * size_t(rows), uint32_t(n) * 7 + key, keys, run);
          std::vector<T> a = Pixels<T>(size_t(n + 1) * size_t(rows), uint32_t(n) * 13 + 5, keys), b = a;
          const bool ra = portable(a.data(), src.data(), n, key, rows, dstPitch, srcPitch);
          const bool rb = simd(b.data(), src.data(), n, key, rows, dstPitch, srcPitch);
          ASSERT_EQ(a, b) << what << " width " << n << " rows " << rows << " key " << key << " run " << run;
          ASSERT_EQ(ra, rb) << what << " width " << n << " rows " << rows << " key " << key << " run " << run;
        }
      }
    }
  }
}

// A loop of one row over each row of the rectangle, without a result, so that every loop
// compares alike.
template <class F>
auto EachRow(F f) {
  return [f](auto* d, auto* s, int n, uint32_t key, int rows, ptrdiff_t dstPitch, ptrdiff_t srcPitch) {
    for (int r = 0; r < rows; ++r) f(NextRow(d, r * dstPitch), NextRow(s, r * srcPitch), n, key);
    return false;
  };
}
template <class F>
auto NoResult(F f) {
  return [f](auto... args) {
    f(args...);
    return false;
  };
}

// One SIMD form of the loops: the SSE2 loops, the AVX2 loops (where this processor has them)
// and the loops the program runs.
struct Form {
  const char* name;
  bool runs;
  decltype(&portable::CopyKeyed8) keyed8;
  decltype(&portable::CopyKeyed16) keyed16;
  decltype(&portable::CopyKeyed32) keyed32;
  decltype(&portable::CopyOpaque32) opaque32;
  decltype(&portable::CopyPlain32) plain32;
  decltype(&portable::GatherOpaque32) gatherOpaque32;
  decltype(&portable::CopyAlphaBit16) alphaBit16;
  decltype(&portable::CopyAlphaBit16To565) alphaBit16To565;
  decltype(&portable::CopyMasked32) masked32;
  decltype(&portable::Fill16) fill16;
  decltype(&portable::Fill32) fill32;
};
#define OSTRELLE_FORM(ns, runs)                                                                              \
  Form {                                                                                                     \
    #ns, runs, ns::CopyKeyed8, ns::CopyKeyed16, ns::CopyKeyed32, ns::CopyOpaque32, ns::CopyPlain32,          \
        ns::GatherOpaque32, ns::CopyAlphaBit16, ns::CopyAlphaBit16To565, ns::CopyMasked32, ns::Fill16, ns::Fill32                \
  }
const Form kForms[] = {
    OSTRELLE_FORM(sse2, true),
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
    OSTRELLE_FORM(avx2, Avx2Supported()),
#endif
    OSTRELLE_FORM(fast, true),
};
#undef OSTRELLE_FORM

TEST(PixelRows, PortableAndSimdLoopsAgreeForEveryWidthAndTail) {
  for (const Form& f : kForms) {
    if (!f.runs) continue;
    SCOPED_TRACE(f.name);
    Compare<uint8_t>("keyed 8", NoResult(portable::CopyKeyed8), NoResult(f.keyed8), {0, 7, 255});
    Compare<uint16_t>("keyed 16", NoResult(portable::CopyKeyed16), NoResult(f.keyed16), {0, 0xF81F, 0x7C1F});
    // 32-bit keys compare the colour bits only: a key with a top byte matches pixels without one.
    Compare<uint32_t>("keyed 32", NoResult(portable::CopyKeyed32), NoResult(f.keyed32),
                      {0xFF00FF, 0xFFFF00FFu, 0x80FF00FFu, 0});
    // Texel alphas 0, 255 and partial ones; kept bits for X8R8G8B8 and A8R8G8B8 targets.
    for (uint32_t keep : {0xFFFFFFu, 0xFFFFFFFFu}) {
      auto opaque = [keep](auto copy) {
        return [copy, keep](uint32_t* d, const uint32_t* s, int n, uint32_t, int rows, ptrdiff_t dp, ptrdiff_t sp) {
          return copy(d, s, n, keep, rows, dp, sp);
        };
      };
      Compare<uint32_t>("opaque 32", opaque(portable::CopyOpaque32), opaque(f.opaque32),
                        {0x00FF00FFu, 0xFF123456u, 0xFFFFFFFFu, 0x80FFFFFFu, 0x01000000u});
      // The plain copy on any texels (its top-bit choice alike in every form).
      const auto plain32 = f.plain32;
      auto plain = [keep](auto copy) {
        return [copy, keep](uint32_t* d, const uint32_t* s, int n, uint32_t, int rows, ptrdiff_t dp, ptrdiff_t sp) {
          copy(d, s, n, keep, rows, dp, sp);
          return false;
        };
      };
      Compare<uint32_t>("plain 32", plain(portable::CopyPlain32), plain(plain32),
                        {0x00FF00FFu, 0xFF123456u, 0xFFFFFFFFu, 0x80FFFFFFu, 0x7F000000u});
      // The same texels through a table of columns over the source row (of n + 3 texels): the
      // first half enlarged (neighbouring texels, up to the row's end), the rest repeating,
      // skipping and running backwards.
      auto gather = [keep](auto copy) {
        return [copy, keep](uint32_t* d, const uint32_t* s, int n, uint32_t, int rows, ptrdiff_t dp, ptrdiff_t sp) {
          std::vector<int> cols(static_cast<size_t>(n));
          for (int i = 0; i < n; ++i)
            cols[size_t(i)] = i < n / 2 ? n + 2 - (n / 2 - 1 - i) / 2 : i % 5 == 4 ? n + 2 - i : (i * 7 / 5) % (n + 3);
          bool partial = false;
          for (int r = 0; r < rows; ++r)
            partial |= copy(NextRow(d, r * dp), NextRow(s, r * sp), cols.data(), n, keep, n + 3);
          return partial;
        };
      };
      Compare<uint32_t>("gather opaque 32", gather(portable::GatherOpaque32), gather(f.gatherOpaque32),
                        {0x00FF00FFu, 0xFF123456u, 0xFFFFFFFFu, 0x80FFFFFFu, 0x01000000u});
    }
    const auto alphaBit = f.alphaBit16, alphaBit565 = f.alphaBit16To565;
    Compare<uint16_t>(
        "alpha bit 16",
        EachRow([](uint16_t* d, const uint16_t* s, int n, uint32_t) { portable::CopyAlphaBit16(d, s, n); }),
        EachRow([alphaBit](uint16_t* d, const uint16_t* s, int n, uint32_t) { alphaBit(d, s, n); }),
        {0, 0x8000, 0x7FFF});
    Compare<uint16_t>(
        "alpha bit 16 to 565",
        EachRow([](uint16_t* d, const uint16_t* s, int n, uint32_t) { portable::CopyAlphaBit16To565(d, s, n); }),
        EachRow([alphaBit565](uint16_t* d, const uint16_t* s, int n, uint32_t) { alphaBit565(d, s, n); }),
        {0, 0x8000, 0xFFFF});
    const auto masked = f.masked32;
    Compare<uint32_t>("masked 32", EachRow([](uint32_t* d, const uint32_t* s, int n, uint32_t k) {
                        portable::CopyMasked32(d, s, n, k, 0xFF000000u);
                      }),
                      EachRow([masked](uint32_t* d, const uint32_t* s, int n, uint32_t k) {
                        masked(d, s, n, k, 0xFF000000u);
                      }),
                      {0xFFFFFFu, 0xFFFFFFFFu});
    const auto fill16 = f.fill16;
    const auto fill32 = f.fill32;
    Compare<uint16_t>(
        "fill 16", EachRow([](uint16_t* d, const uint16_t*, int n, uint32_t v) { portable::Fill16(d, n, uint16_t(v)); }),
        EachRow([fill16](uint16_t* d, const uint16_t*, int n, uint32_t v) { fill16(d, n, uint16_t(v)); }),
        {0, 0xF81F});
    Compare<uint32_t>(
        "fill 32", EachRow([](uint32_t* d, const uint32_t*, int n, uint32_t v) { portable::Fill32(d, n, v); }),
        EachRow([fill32](uint32_t* d, const uint32_t*, int n, uint32_t v) { fill32(d, n, v); }), {0, 0xFF00FF00u});
  }
}

#endif

// Texels of alpha 0 and 255 only: the plain copy writes what the opaque copy writes, in every
// form, and the opaque copy finds nothing partly transparent.
TEST(PixelRows, PlainCopyMatchesTheOpaqueCopyOnTexelsWithoutPartialAlpha) {
  for (uint32_t keep : {0xFFFFFFu, 0xFFFFFFFFu}) {
    for (int n = 1; n <= 67; ++n) {
      constexpr int kRows = 3;
      std::vector<uint32_t> src(size_t(n) * kRows), dst(size_t(n) * kRows);
      uint32_t x = uint32_t(n) * 2654435761u;
      for (size_t i = 0; i < src.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        src[i] = ((x >> 27) % 3 == 0 ? 0u : 0xFF000000u) | (x >> 8 & 0xFFFFFFu);
        dst[i] = x * 7u;
      }
      std::vector<uint32_t> want = dst;
      const ptrdiff_t pitch = ptrdiff_t(n) * 4;
      ASSERT_FALSE(portable::CopyOpaque32(want.data(), src.data(), n, keep, kRows, pitch, pitch));
      auto check = [&](const char* form, auto copy) {
        std::vector<uint32_t> got = dst;
        copy(got.data(), src.data(), n, keep, kRows, pitch, pitch);
        EXPECT_EQ(got, want) << form << " width " << n << " keep " << keep;
      };
      check("portable", portable::CopyPlain32);
#if defined(__SSE2__)
      check("sse2", sse2::CopyPlain32);
#endif
#if defined(OSTRELLE_PIXEL_AVX2_BUILT)
      if (Avx2Supported()) check("avx2", avx2::CopyPlain32);
#endif
      check("fast", fast::CopyPlain32);
    }
  }
}

// Every A1R5G5B5 value onto R5G6B5 as the colour rules convert it (opaque values) or not at all.
TEST(PixelRows, FiveFiveFiveOntoFiveSixFiveConvertsEveryValueByTheRules) {
  std::vector<uint16_t> src(65536), dst(65536, 0x1234);
  for (uint32_t p = 0; p < 65536; ++p) src[p] = uint16_t(p);
  fast::CopyAlphaBit16To565(dst.data(), src.data(), 65536);
  for (uint32_t p = 0; p < 65536; ++p) {
    const uint32_t want = (p & 0x8000) ? FromArgb(Format::R5G6B5, ToArgb(Format::A1R5G5B5, p)) : 0x1234u;
    ASSERT_EQ(dst[p], want) << p;
  }
}

// Every 16-bit value of both layouts as the colour rules expand it, by both forms of the loop.
TEST(PixelRows, SixteenBitPixelsExpandToArgbByTheRules) {
  std::vector<uint16_t> src(65536);
  for (uint32_t p = 0; p < 65536; ++p) src[p] = uint16_t(p);
  for (Format f : {Format::R5G6B5, Format::A1R5G5B5}) {
    std::vector<uint32_t> a(65536), b(65536);
    portable::ToArgb16(a.data(), src.data(), 65536, f == Format::R5G6B5);
    fast::ToArgb16(b.data(), src.data(), 65536, f == Format::R5G6B5);
    for (uint32_t p = 0; p < 65536; ++p) {
      ASSERT_EQ(a[p], ToArgb(f, p) | 0xFF000000u) << FormatName(f) << " " << p;
      ASSERT_EQ(b[p], a[p]) << FormatName(f) << " " << p;
    }
  }
}

// The stepped offsets equal floor((2j + 1) * num / (2 * den)) from any start, shrinking,
// growing and mirrored (negative num).
TEST(PixelRows, SampleStepsFollowTheFloorFormula) {
  for (int64_t num : {int64_t(1), int64_t(32), int64_t(-32), int64_t(7), int64_t(-640), int64_t(1000)}) {
    for (int64_t den : {int64_t(1), int64_t(3), int64_t(64), int64_t(640)}) {
      for (int64_t j0 : {int64_t(0), int64_t(5)}) {
        SampleSteps s(j0, num, den);
        for (int64_t j = j0; j < j0 + 200; ++j, s.Next()) {
          const int64_t a = (2 * j + 1) * num, b = 2 * den;
          const int64_t floor = a / b - ((a % b != 0) && (a < 0));
          ASSERT_EQ(s.Value(), floor) << num << "/" << den << " j " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace plat::pix::rows
