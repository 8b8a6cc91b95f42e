#include "platform/d3d/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/pixel/rows.h"

namespace plat::d3d::raster {
namespace {

using pix::Format;

template <Format F> struct Px;
template <> struct Px<Format::R5G6B5> { using T = uint16_t; };
template <> struct Px<Format::A1R5G5B5> { using T = uint16_t; };
template <> struct Px<Format::X8R8G8B8> { using T = uint32_t; };
template <> struct Px<Format::A8R8G8B8> { using T = uint32_t; };

template <Format F>
inline uint32_t Read(typename Px<F>::T p) {
  return pix::ToArgb(F, p);
}
template <Format F>
inline typename Px<F>::T Write(uint32_t argb) {
  return typename Px<F>::T(pix::FromArgb(F, argb));
}

// 5-5-5 fields to 5-6-5 as Write(Read()) gives them, looked up (the per-pixel divisions were the
// cost of every 16-bit full-screen draw).
struct Lut555To565 {
  uint16_t v[32768];
  Lut555To565() {
    for (uint32_t p = 0; p < 32768; ++p) v[p] = uint16_t(pix::FromArgb(Format::R5G6B5, pix::ToArgb(Format::A1R5G5B5, p | 0x8000)));
  }
};
// Built before main: a function-local table paid its initialisation guard on every texel.
const Lut555To565 s_to565;

// A texel as a target pixel, opaque: same formats copy (R2 undoes R1 exactly).
template <Format D, Format S>
inline typename Px<D>::T Convert(typename Px<S>::T p) {
  if constexpr (D == S) return p;
  else if constexpr (D == Format::X8R8G8B8 && S == Format::A8R8G8B8) return p & 0xFFFFFFu;
  else if constexpr (D == Format::R5G6B5 && S == Format::A1R5G5B5) return s_to565.v[p & 0x7FFF];
  else return Write<D>(Read<S>(p));
}

inline uint32_t Mod8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }
inline uint32_t Modulate(uint32_t a, uint32_t b) {
  return Mod8(a >> 24, b >> 24) << 24 | Mod8((a >> 16) & 255, (b >> 16) & 255) << 16 |
         Mod8((a >> 8) & 255, (b >> 8) & 255) << 8 | Mod8(a & 255, b & 255);
}

// One half (colour or alpha) of texture stage 0 for one quad: the vertex colour and the texture
// factor are the same for every texel, so each half is a constant, the texel, the texel
// modulated by a constant, or the texel modulated by itself.
enum class Term : uint8_t { Constant, Texel, TexelTimesConstant, TexelSquared };
struct Half {
  Term term = Term::Texel;
  uint32_t k = 0;
};

template <Term T>
inline uint32_t Apply(uint32_t tex, uint32_t k) {
  if constexpr (T == Term::Constant) return k;
  else if constexpr (T == Term::Texel) return tex;
  else if constexpr (T == Term::TexelTimesConstant) return Modulate(tex, k);
  else return Modulate(tex, tex);
}

// Stage 0 over a row of ARGB texels, in place: a function per pair of terms.
using CombineRow = void (*)(uint32_t* row, int n, uint32_t kColour, uint32_t kAlpha);
template <Term C, Term A>
void Combine(uint32_t* row, int n, uint32_t kColour, uint32_t kAlpha) {
  for (int i = 0; i < n; ++i)
    row[i] = (Apply<A>(row[i], kAlpha) & 0xFF000000u) | (Apply<C>(row[i], kColour) & 0xFFFFFFu);
}
template <Term C>
constexpr CombineRow kCombineFor[4] = {Combine<C, Term::Constant>, Combine<C, Term::Texel>,
                                       Combine<C, Term::TexelTimesConstant>, Combine<C, Term::TexelSquared>};
constexpr const CombineRow* kCombine[4] = {kCombineFor<Term::Constant>, kCombineFor<Term::Texel>,
                                           kCombineFor<Term::TexelTimesConstant>, kCombineFor<Term::TexelSquared>};

// Texture stage 0 of one quad, its operations chosen once.
struct Stage {
  Half colour, alpha;
  bool plain = false;  // the texel as it is
  CombineRow combine = nullptr;

  Stage(const StageOps& o, uint32_t diffuse, uint32_t tfactor) {
    // A disabled colour op disables the stage: the diffuse colour and alpha pass. A disabled
    // alpha op with colour on takes the vertex alpha.
    // Worked out in locals: read back from the members they stalled on the stores just made.
    const bool off = o.colorOp == kTopDisable;
    const Half c = off ? Half{Term::Constant, diffuse} : Make(o.colorOp, o.colorArg1, o.colorArg2, diffuse, tfactor);
    const Half a = off ? Half{Term::Constant, diffuse} : Make(o.alphaOp, o.alphaArg1, o.alphaArg2, diffuse, tfactor);
    // Modulating by 255 keeps the value: (v * 255 + 127) / 255 == v.
    const bool colourAsIs =
        c.term == Term::Texel || (c.term == Term::TexelTimesConstant && (c.k & 0xFFFFFFu) == 0xFFFFFFu);
    const bool alphaAsIs = a.term == Term::Texel || (a.term == Term::TexelTimesConstant && (a.k >> 24) == 255);
    colour = c;
    alpha = a;
    plain = colourAsIs && alphaAsIs;
    combine = kCombine[int(c.term)][int(a.term)];
  }
  // The stage for one texel (quads without a texture read opaque black).
  uint32_t operator()(uint32_t tex) const {
    uint32_t c = tex;
    combine(&c, 1, colour.k, alpha.k);
    return c;
  }

 private:
  static Half Make(uint32_t op, uint32_t a1, uint32_t a2, uint32_t diffuse, uint32_t tfactor) {
    auto value = [&](uint32_t arg) { return (arg & 0xF) == kTaTFactor ? tfactor : diffuse; };  // DIFFUSE, CURRENT
    const bool t1 = (a1 & 0xF) == kTaTexture, t2 = (a2 & 0xF) == kTaTexture;
    switch (op) {
      case kTopSelectArg1: return t1 ? Half{Term::Texel, 0} : Half{Term::Constant, value(a1)};
      case kTopSelectArg2: return t2 ? Half{Term::Texel, 0} : Half{Term::Constant, value(a2)};
      case kTopModulate:
        if (t1 && t2) return Half{Term::TexelSquared, 0};
        if (t1 || t2) return Half{Term::TexelTimesConstant, value(t1 ? a2 : a1)};
        return Half{Term::Constant, Modulate(value(a1), value(a2))};
      default: return Half{Term::Constant, diffuse};
    }
  }
};

// Texel index for each covered pixel p0 .. p1 - 1 along one axis (wrapped or clamped), in texel
// space, and whether they follow one another without a wrap.
struct Axis {
  bool run = false;    // the texels follow one another from `first` (no table)
  int first = 0;
  std::vector<int> t;  // else the texel of each pixel
  int At(int k) const { return run ? first + k : t[size_t(k)]; }
};

// Sample tables and rows kept between quads (one set per thread, looked up once per draw).
struct Tables {
  Axis cols, rows;
  std::vector<int64_t> raw;
  std::vector<uint16_t> gathered16;
  std::vector<uint32_t> gathered32, argb;
  template <class T>
  std::vector<T>& Gathered() {
    if constexpr (sizeof(T) == 2) return gathered16;
    else return gathered32;
  }
};

// floor, ceil and round to a nearest whole number without a library call: values of 2^52 and
// more are whole already.
constexpr double kWhole = 4503599627370496.0;
inline double Floor(double x) {
  if (!(std::fabs(x) < kWhole)) return x;
  const double t = double(int64_t(x));
  return t > x ? t - 1.0 : t;
}
inline double Ceil(double x) {
  if (!(std::fabs(x) < kWhole)) return x;
  const double t = double(int64_t(x));
  return t < x ? t + 1.0 : t;
}
inline double Round(double x) { return std::fabs(x) < kWhole ? Floor(x + 0.5) : x; }

inline int64_t WrapIndex(int64_t i, int size) {
  if (i >= 0 && i < size) return i;
  i %= size;
  return i < 0 ? i + size : i;
}

// The first texel of pixel p0 on an unscaled axis (s1 - s0 == hi - lo), wrapped when asked.
inline int64_t UnscaledStart(int p0, double lo, double s0, int size, bool wrap) {
  const int64_t first = int64_t(Floor(s0 + (double(p0) - lo)));
  return size <= 0 ? first : wrap ? WrapIndex(first, size) : first;
}
inline bool InOneRun(int64_t start, int n, int size) { return size <= 0 || (start >= 0 && start + n <= size); }

void Samples(Axis& a, std::vector<int64_t>& raw, int p0, int p1, double lo, double hi, double s0, double s1, int size,
             bool wrap) {
  const int n = p1 - p0;
  // Unscaled: s = s0 + (p - lo) exactly, so the texels follow one another from the first.
  if (s1 - s0 == hi - lo) {
    const int64_t first = int64_t(Floor(s0 + (double(p0) - lo)));
    const int64_t start = UnscaledStart(p0, lo, s0, size, wrap);
    a.run = InOneRun(start, n, size);
    a.first = int(start);
    if (a.run) return;
    a.t.resize(size_t(n));
    int* t = a.t.data();
    if (wrap) {
      int64_t i = start;
      for (int k = 0; k < n; ++k) {
        t[k] = int(i);
        if (++i == size) i = 0;
      }
    } else {
      for (int k = 0; k < n; ++k) t[k] = int(std::clamp<int64_t>(first + k, 0, size - 1));
    }
    return;
  }
  a.t.resize(size_t(n));
  int* t = a.t.data();
  a.run = false;
  // On the pixel grid (edges on half pixels, whole texel ends) the sample of pixel p is
  // s0 + floor((2m + 1) * (s1 - s0) / (2 * (hi - lo))) with m = p - (lo + 0.5), which the
  // floating-point formula gives exactly while the numbers stay this small; it is stepped with
  // integers. Other quads take the formula itself.
  constexpr double kGrid = 1 << 22;
  const bool grid = lo - Floor(lo) == 0.5 && hi - Floor(hi) == 0.5 && s0 == Floor(s0) && s1 == Floor(s1) &&
                    std::fabs(lo) < kGrid && std::fabs(hi) < kGrid && std::fabs(s0) < kGrid &&
                    std::fabs(s1) < kGrid;
  raw.resize(size_t(n));
  if (grid) {
    const int64_t base = int64_t(s0), first = int64_t(p0) - int64_t(lo + 0.5);
    pix::rows::SampleSteps off(first, int64_t(s1 - s0), int64_t(hi - lo));
    for (int k = 0; k < n; ++k, off.Next()) raw[size_t(k)] = base + off.Value();
  } else {
    for (int k = 0; k < n; ++k)
      raw[size_t(k)] = int64_t(Floor(s0 + ((double(p0 + k) - lo) * (s1 - s0)) / (hi - lo)));
  }
  if (size <= 0) {
    for (int k = 0; k < n; ++k) t[k] = int(raw[size_t(k)]);
  } else if (!wrap) {
    for (int k = 0; k < n; ++k) t[k] = int(std::clamp<int64_t>(raw[size_t(k)], 0, size - 1));
  } else {
    // Neighbouring samples lie less than a texture apart, so the wrap follows them by one
    // addition (a full division only for jumps of a texture or more).
    int64_t w = WrapIndex(raw[0], size);
    t[0] = int(w);
    for (int k = 1; k < n; ++k) {
      const int64_t d = raw[size_t(k)] - raw[size_t(k) - 1];
      if (d > -size && d < size) {
        w += d;
        w += w < 0 ? size : 0;
        w -= w >= size ? size : 0;
      } else {
        w = WrapIndex(raw[size_t(k)], size);
      }
      t[k] = int(w);
    }
  }
}

double Snap(double s) {
  const double r = Round(s);
  return std::fabs(s - r) < 1e-3 ? r : s;
}

struct Span {
  Rect px;  // covered pixels
  const Axis& cols;
  const Axis& rows;
};

// The second pass over partly transparent texels: blended onto the target.
template <Format D>
void BlendPartial(typename Px<D>::T* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i)
    if ((src[i] >> 24) - 1u < 254u) dst[i] = Write<D>(pix::BlendArgb(src[i], Read<D>(dst[i])));
}

// Texels as they are onto the target, alpha blended (the common keyed copy): transparent texels
// are left out, opaque ones converted directly, partly transparent ones (rare) blended after.
template <Format D, Format S>
void DirectRow(typename Px<D>::T* __restrict dst, const typename Px<S>::T* __restrict src, int n) {
  if constexpr (S == Format::A8R8G8B8 && (D == Format::X8R8G8B8 || D == Format::A8R8G8B8)) {
    if (pix::rows::fast::CopyOpaque32(dst, src, n, D == Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu))
      BlendPartial<D>(dst, src, n);
  } else if constexpr (S == Format::A1R5G5B5 && D == Format::A1R5G5B5) {
    pix::rows::fast::CopyAlphaBit16(dst, src, n);
  } else if constexpr (S == Format::A1R5G5B5 && D == Format::R5G6B5) {
    pix::rows::fast::CopyAlphaBit16To565(dst, src, n);
  } else if constexpr (S == Format::A1R5G5B5) {
    for (int i = 0; i < n; ++i) dst[i] = (src[i] & 0x8000) ? Convert<D, S>(src[i]) : dst[i];
  } else if constexpr (S == Format::A8R8G8B8) {
    for (int i = 0; i < n; ++i) dst[i] = (src[i] >> 24) == 255 ? Convert<D, S>(src[i]) : dst[i];
    for (int i = 0; i < n; ++i)
      if ((src[i] >> 24) - 1u < 254u) dst[i] = Write<D>(pix::BlendArgb(src[i], Read<D>(dst[i])));
  } else if constexpr (S == Format::X8R8G8B8 && D == Format::X8R8G8B8) {
    pix::rows::fast::CopyMasked32(dst, src, n, 0xFFFFFFu, 0);
  } else {
    // Formats without alpha read as opaque.
    for (int i = 0; i < n; ++i) dst[i] = Write<D>(Read<S>(src[i]));
  }
}

// The texels of an unscaled, unwrapped quad as they are onto a 32-bit target, alpha blended: one
// rectangle of the texture from texel (col, row), copied in one go. A texture known to hold alphas
// 0 and 255 only is copied by each texel's top bit, one known to be opaque row by row.
template <Format D, TexelAlphas A = TexelAlphas::Unknown>
void CopyRect(const QuadJob& job, const Rect& px, int col, int row) {
  using DT = typename Px<D>::T;
  using ST = typename Px<Format::A8R8G8B8>::T;
  constexpr uint32_t kKeep = D == Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu;
  const pix::Buffer& tex = *job.texture;
  const int n = px.right - px.left, rows = px.bottom - px.top;
  const ST* in = reinterpret_cast<const ST*>(tex.Row(row)) + col;
  DT* out = reinterpret_cast<DT*>(job.target->Row(px.top)) + px.left;
  if constexpr (A == TexelAlphas::Opaque) {
    const ptrdiff_t pitch = job.target->Pitch();
    for (int r = 0; r < rows; ++r, out = pix::rows::NextRow(out, pitch), in = pix::rows::NextRow(in, tex.Pitch())) {
      // Target rows lie far apart: each is asked for a few rows before its turn.
      constexpr int kAhead = 4;
      if (r + kAhead < rows) pix::rows::PrefetchRow(pix::rows::NextRow(out, kAhead * pitch), ptrdiff_t(n) * 4);
      if constexpr (kKeep == 0xFFFFFFFFu) std::memcpy(out, in, size_t(n) * sizeof(DT));
      else pix::rows::fast::CopyMasked32(out, in, n, kKeep, 0);
    }
    return;
  }
  if constexpr (A == TexelAlphas::Plain) {
    pix::rows::fast::CopyPlain32(out, in, n, kKeep, rows, job.target->Pitch(), tex.Pitch());
    return;
  }
  if (pix::rows::fast::CopyOpaque32(out, in, n, kKeep, rows, job.target->Pitch(), tex.Pitch())) {
    for (int r = 0; r < rows; ++r)
      BlendPartial<D>(pix::rows::NextRow(out, ptrdiff_t(r) * job.target->Pitch()),
                      pix::rows::NextRow(in, ptrdiff_t(r) * tex.Pitch()), n);
  }
}

template <Format D, Format S>
void Textured(const QuadJob& job, const Span& sp, const Stage& stage, Tables& tables) {
  using DT = typename Px<D>::T;
  using ST = typename Px<S>::T;
  const pix::Buffer& tex = *job.texture;
  const int n = sp.px.right - sp.px.left;
  std::vector<ST>& gathered = tables.Gathered<ST>();
  std::vector<uint32_t>& argb = tables.argb;
  if (!sp.cols.run) gathered.resize(size_t(n));
  const bool direct = stage.plain && job.blend;
  if (!direct) argb.resize(size_t(n));
  // Target rows lie far apart: each is asked for a few rows before its turn.
  constexpr int kAhead = 4;
  if constexpr (S == Format::A8R8G8B8 && (D == Format::X8R8G8B8 || D == Format::A8R8G8B8)) {
    // Unscaled and unwrapped: the quad's texels are one rectangle of the texture, copied in one go.
    if (direct && sp.cols.run && sp.rows.run) {
      CopyRect<D>(job, sp.px, sp.cols.first, sp.rows.first);
      return;
    }
    // Sampled columns: each row's texels taken by the table straight into the copy (gathered
    // first only where the texture is the target, whose texels the row may overwrite).
    if (direct && !sp.cols.run && !tex.SharesStorageWith(*job.target)) {
      const int* col = sp.cols.t.data();
      for (int y = sp.px.top; y < sp.px.bottom; ++y) {
        const ST* in = reinterpret_cast<const ST*>(tex.Row(sp.rows.At(y - sp.px.top)));
        DT* out = reinterpret_cast<DT*>(job.target->Row(y)) + sp.px.left;
        if (y + kAhead < sp.px.bottom)
          pix::rows::PrefetchRow(reinterpret_cast<DT*>(job.target->Row(y + kAhead)) + sp.px.left,
                                 ptrdiff_t(n) * ptrdiff_t(sizeof(DT)));
        if (pix::rows::fast::GatherOpaque32(out, in, col, n, D == Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu,
                                            tex.Width())) {
          for (int i = 0; i < n; ++i) {
            const uint32_t t = in[col[i]];
            if ((t >> 24) - 1u < 254u) out[i] = Write<D>(pix::BlendArgb(t, Read<D>(out[i])));
          }
        }
      }
      return;
    }
  }
  // Plain pointers: through the vectors every texel reloaded their storage.
  const int* col = sp.cols.t.data();
  ST* row = gathered.data();
  int gatheredRow = -1;  // the texture row in `gathered`
  for (int y = sp.px.top; y < sp.px.bottom; ++y) {
    const int ty = sp.rows.At(y - sp.px.top);
    const ST* in = reinterpret_cast<const ST*>(tex.Row(ty));
    DT* out = reinterpret_cast<DT*>(job.target->Row(y)) + sp.px.left;
    if (y + kAhead < sp.px.bottom)
      pix::rows::PrefetchRow(reinterpret_cast<DT*>(job.target->Row(y + kAhead)) + sp.px.left,
                             ptrdiff_t(n) * ptrdiff_t(sizeof(DT)));
    // The row's texels side by side: in place when unscaled and unwrapped, else gathered (once
    // for the rows of an enlarged quad that sample the same texture row).
    const ST* texels = in + sp.cols.first;
    if (!sp.cols.run) {
      if (ty != gatheredRow || tex.SharesStorageWith(*job.target)) {
        for (int i = 0; i < n; ++i) row[i] = in[col[i]];
        gatheredRow = ty;
      }
      texels = row;
    }
    if (direct) {
      DirectRow<D, S>(out, texels, n);
      continue;
    }
    uint32_t* c = argb.data();
    for (int i = 0; i < n; ++i) c[i] = Read<S>(texels[i]);
    if (!stage.plain) stage.combine(c, n, stage.colour.k, stage.alpha.k);
    for (int i = 0; i < n; ++i) {
      if (job.blend) {
        const uint32_t a = c[i] >> 24;
        if (a == 0) continue;
        out[i] = Write<D>(a == 255 ? c[i] : pix::BlendArgb(c[i], Read<D>(out[i])));
      } else {
        out[i] = Write<D>(c[i]);
      }
    }
  }
}

template <Format D>
void Untextured(const QuadJob& job, const Rect& px, uint32_t c) {
  using DT = typename Px<D>::T;
  const uint32_t a = c >> 24;
  if (job.blend && a == 0) return;
  const DT solid = Write<D>(c);
  const int n = px.right - px.left;
  for (int y = px.top; y < px.bottom; ++y) {
    DT* out = reinterpret_cast<DT*>(job.target->Row(y)) + px.left;
    if (!job.blend || a == 255) {
      if constexpr (sizeof(DT) == 2) pix::rows::fast::Fill16(out, n, solid);
      else pix::rows::fast::Fill32(out, n, solid);
    } else {
      for (int x = 0; x < n; ++x) out[x] = Write<D>(pix::BlendArgb(c, Read<D>(out[x])));
    }
  }
}

// The pixel work of one quad, chosen once per draw for the target's and the texture's formats.
using DrawFn = void (*)(const QuadJob& job, const Span& sp, const Stage& stage, Tables& tables);

template <Format D>
void UntexturedQuad(const QuadJob& job, const Span& sp, const Stage& stage, Tables&) {
  Untextured<D>(job, sp.px, stage(0xFF000000u));
}
void NothingQuad(const QuadJob&, const Span&, const Stage&, Tables&) {}

template <Format D>
DrawFn DrawFor(bool usesTexture, Format texture) {
  if (!usesTexture) return UntexturedQuad<D>;
  switch (texture) {
    case Format::A8R8G8B8: return Textured<D, Format::A8R8G8B8>;
    case Format::X8R8G8B8: return Textured<D, Format::X8R8G8B8>;
    case Format::A1R5G5B5: return Textured<D, Format::A1R5G5B5>;
    case Format::R5G6B5: return Textured<D, Format::R5G6B5>;
    default: return NothingQuad;
  }
}

bool UsesTexture(const StageOps& o) {
  if (o.colorOp == kTopDisable) return false;
  auto uses = [](uint32_t op, uint32_t a1, uint32_t a2) {
    return (op == kTopSelectArg1 && a1 == kTaTexture) || (op == kTopSelectArg2 && a2 == kTaTexture) ||
           (op == kTopModulate && (a1 == kTaTexture || a2 == kTaTexture));
  };
  return uses(o.colorOp, o.colorArg1, o.colorArg2) || uses(o.alphaOp, o.alphaArg1, o.alphaArg2);
}

using CopyRectFn = void (*)(const QuadJob& job, const Rect& px, int col, int row);
template <Format D>
CopyRectFn CopyRectFor(TexelAlphas alphas) {
  switch (alphas) {
    case TexelAlphas::Opaque: return CopyRect<D, TexelAlphas::Opaque>;
    case TexelAlphas::Plain: return CopyRect<D, TexelAlphas::Plain>;
    default: return CopyRect<D>;
  }
}

inline int Edge(double e) { return int(std::clamp(Ceil(e), -1.0e9, 1.0e9)); }

// What every quad of one job shares, worked out once for all of them.
class Rasteriser {
 public:
  explicit Rasteriser(const QuadJob& job)
      : job_(job), tables_(ThreadTables()), clip_(pix::Intersect(job.viewport, job.target->Bounds())),
        usesTexture_(job.texture && !job.texture->Empty() && UsesTexture(job.ops)),
        tw_(usesTexture_ ? job.texture->Width() : 0), th_(usesTexture_ ? job.texture->Height() : 0) {
    const Format texture = usesTexture_ ? job.texture->GetFormat() : Format::Index8;
    // Texels as they are onto a 32-bit target, blended: unscaled quads are copied as rectangles.
    if (usesTexture_ && job.blend && texture == Format::A8R8G8B8) {
      if (job.target->GetFormat() == Format::X8R8G8B8) copyRect_ = CopyRectFor<Format::X8R8G8B8>(job.alphas);
      if (job.target->GetFormat() == Format::A8R8G8B8) copyRect_ = CopyRectFor<Format::A8R8G8B8>(job.alphas);
    }
    switch (job.target->GetFormat()) {
      case Format::A8R8G8B8: draw_ = DrawFor<Format::A8R8G8B8>(usesTexture_, texture); break;
      case Format::X8R8G8B8: draw_ = DrawFor<Format::X8R8G8B8>(usesTexture_, texture); break;
      case Format::A1R5G5B5: draw_ = DrawFor<Format::A1R5G5B5>(usesTexture_, texture); break;
      case Format::R5G6B5: draw_ = DrawFor<Format::R5G6B5>(usesTexture_, texture); break;
      default: draw_ = nullptr; break;
    }
  }

  bool Quad(const Vertex v[4]) {
    if (v[0].x != v[1].x || v[2].x != v[3].x || v[0].y != v[2].y || v[1].y != v[3].y) return false;
    if (v[0].u != v[1].u || v[2].u != v[3].u || v[0].v != v[2].v || v[1].v != v[3].v) return false;
    double xl = v[0].x, xr = v[2].x, yt = v[0].y, yb = v[1].y;
    double u0 = v[0].u, u1 = v[2].u, v0 = v[0].v, v1 = v[1].v;
    if (!std::isfinite(xl + xr + yt + yb + u0 + u1 + v0 + v1)) return false;
    if (xl > xr) {
      std::swap(xl, xr);
      std::swap(u0, u1);
    }
    if (yt > yb) {
      std::swap(yt, yb);
      std::swap(v0, v1);
    }
    Span sp{pix::Intersect(Rect{Edge(xl), Edge(yt), Edge(xr), Edge(yb)}, clip_), tables_.cols, tables_.rows};
    if (pix::IsEmpty(sp.px)) return true;
    if (!draw_) return false;
    // The stage depends on the vertex colour only: quads of one colour share it.
    if (!stage_ || diffuse_ != v[0].diffuse) {
      stage_.emplace(job_.ops, v[0].diffuse, job_.tfactor);
      diffuse_ = v[0].diffuse;
    }
    if (usesTexture_) {
      const double s0 = Snap(u0 * tw_), s1 = Snap(u1 * tw_), t0 = Snap(v0 * th_), t1 = Snap(v1 * th_);
      // The common quad (unscaled, inside the texture, texels as they are) goes straight to the
      // rectangle copy the general path ends in, without its sample tables.
      if (copyRect_ && stage_->plain && s1 - s0 == xr - xl && t1 - t0 == yb - yt) {
        const int64_t col = UnscaledStart(sp.px.left, xl, s0, tw_, job_.wrapU);
        const int64_t row = UnscaledStart(sp.px.top, yt, t0, th_, job_.wrapV);
        if (InOneRun(col, sp.px.right - sp.px.left, tw_) && InOneRun(row, sp.px.bottom - sp.px.top, th_)) {
          copyRect_(job_, sp.px, int(col), int(row));
          return true;
        }
      }
      Samples(tables_.cols, tables_.raw, sp.px.left, sp.px.right, xl, xr, s0, s1, tw_, job_.wrapU);
      Samples(tables_.rows, tables_.raw, sp.px.top, sp.px.bottom, yt, yb, t0, t1, th_, job_.wrapV);
    }
    draw_(job_, sp, *stage_, tables_);
    return true;
  }

  // An unscaled texel rectangle inside the texture, onto whole pixels with texels as they are, is
  // the rectangle copy Quad comes to for its quad, found here with integers; others take the quad.
  int Copies(const TexelRect* rects, int count, uint32_t diffuse, int texW, int texH) {
    // In these bounds the quads' corners are exact in single precision and their texture
    // coordinates snap back to the texels they were made from.
    constexpr int kExact = 1 << 22, kSnapped = 1 << 14;
    bool copies = copyRect_ && texW == tw_ && texH == th_ && tw_ <= kSnapped && th_ <= kSnapped;
    if (copies) {
      if (!stage_ || diffuse_ != diffuse) {
        stage_.emplace(job_.ops, diffuse, job_.tfactor);
        diffuse_ = diffuse;
      }
      copies = stage_->plain;
    }
    int drawn = 0;
    for (int k = 0; k < count; ++k) {
      const TexelRect& r = rects[k];
      const int w = r.dst.right - r.dst.left, h = r.dst.bottom - r.dst.top;
      if (copies && w > 0 && h > 0 && w < kExact && h < kExact && std::abs(r.dst.left) < kExact &&
          std::abs(r.dst.top) < kExact && r.sx >= 0 && r.sy >= 0 && r.sx <= tw_ - w && r.sy <= th_ - h) {
        const Rect px = pix::Intersect(r.dst, clip_);
        if (!pix::IsEmpty(px)) copyRect_(job_, px, r.sx + (px.left - r.dst.left), r.sy + (px.top - r.dst.top));
        ++drawn;
        continue;
      }
      Vertex v[4];
      TexelRectQuad(v, r, diffuse, texW, texH);
      drawn += Quad(v) ? 1 : 0;
    }
    return drawn;
  }

 private:
  static Tables& ThreadTables() {
    thread_local Tables t;
    return t;
  }
  const QuadJob& job_;
  Tables& tables_;
  const Rect clip_;
  const bool usesTexture_;
  const int tw_, th_;
  DrawFn draw_ = nullptr;
  CopyRectFn copyRect_ = nullptr;
  std::optional<Stage> stage_;
  uint32_t diffuse_ = 0;
};

}  // namespace

bool DrawQuad(const QuadJob& job, const Vertex v[4]) { return DrawQuads(job, v, 1) == 1; }

void TexelRectQuad(Vertex v[4], const TexelRect& r, uint32_t diffuse, int texW, int texH) {
  const float tw = float(texW), th = float(texH);
  const float x = float(r.dst.left), y = float(r.dst.top), w = float(r.dst.right - r.dst.left),
              h = float(r.dst.bottom - r.dst.top);
  const float l = x - 0.5f, t = y - 0.5f, rt = x + w - 0.5f, b = y + h - 0.5f;
  const float u0 = float(r.sx) / tw, v0 = float(r.sy) / th;
  const float u1 = float(r.sx + (r.dst.right - r.dst.left)) / tw, v1 = float(r.sy + (r.dst.bottom - r.dst.top)) / th;
  v[0] = {l, t, 0.0f, 1.0f, diffuse, u0, v0};
  v[1] = {l, b, 0.0f, 1.0f, diffuse, u0, v1};
  v[2] = {rt, t, 0.0f, 1.0f, diffuse, u1, v0};
  v[3] = {rt, b, 0.0f, 1.0f, diffuse, u1, v1};
}

int DrawTexelRects(const QuadJob& job, const TexelRect* r, int count, uint32_t diffuse, int texW, int texH) {
  if (!job.target || job.target->Empty() || count <= 0) return 0;
  Rasteriser ras(job);
  return ras.Copies(r, count, diffuse, texW, texH);
}

int DrawQuads(const QuadJob& job, const Vertex* v, int count) {
  if (!job.target || job.target->Empty() || count <= 0) return 0;
  Rasteriser r(job);
  int drawn = 0;
  for (int k = 0; k < count; ++k) drawn += r.Quad(v + 4 * k) ? 1 : 0;
  return drawn;
}

}  // namespace plat::d3d::raster
