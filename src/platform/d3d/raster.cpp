#include "platform/d3d/raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// Texture stage 0 on ARGB values; the op selection is fixed per quad.
struct Combiner {
  StageOps ops;
  uint32_t diffuse, tfactor;
  uint32_t Arg(uint32_t arg, uint32_t tex) const {
    switch (arg & 0xF) {
      case kTaTexture: return tex;
      case kTaTFactor: return tfactor;
      default: return diffuse;  // DIFFUSE, and CURRENT at stage 0
    }
  }
  static uint32_t Op(uint32_t op, uint32_t a1, uint32_t a2, uint32_t fallback) {
    switch (op) {
      case kTopSelectArg1: return a1;
      case kTopSelectArg2: return a2;
      case kTopModulate: return Modulate(a1, a2);
      default: return fallback;
    }
  }
  uint32_t operator()(uint32_t tex) const {
    // A disabled colour op disables the stage: the diffuse colour and alpha pass. A disabled
    // alpha op with colour on takes the vertex alpha.
    if (ops.colorOp == kTopDisable) return diffuse;
    const uint32_t rgb = Op(ops.colorOp, Arg(ops.colorArg1, tex), Arg(ops.colorArg2, tex), diffuse) & 0xFFFFFFu;
    const uint32_t a = Op(ops.alphaOp, Arg(ops.alphaArg1, tex), Arg(ops.alphaArg2, tex), diffuse) & 0xFF000000u;
    return a | rgb;
  }
};

// Texel index for each covered pixel along one axis (wrapped or clamped), in texel space.
void Samples(std::vector<int>& t, int p0, int p1, double lo, double hi, double s0, double s1, int size, bool wrap) {
  t.resize(size_t(p1 - p0));
  // Unscaled: s = s0 + (p - lo) exactly, so the texels follow one another from the first.
  const bool unscaled = s1 - s0 == hi - lo;
  const int64_t first = unscaled ? int64_t(std::floor(s0 + (double(p0) - lo))) : 0;
  for (int p = p0; p < p1; ++p) {
    int64_t i = unscaled ? first + (p - p0) : int64_t(std::floor(s0 + ((double(p) - lo) * (s1 - s0)) / (hi - lo)));
    if (size > 0) {
      if (wrap) {
        i %= size;
        if (i < 0) i += size;
      } else {
        i = std::clamp<int64_t>(i, 0, size - 1);
      }
    }
    t[size_t(p - p0)] = int(i);
  }
}

double Snap(double s) {
  const double r = std::nearbyint(s);
  return std::fabs(s - r) < 1e-3 ? r : s;
}

struct Span {
  Rect px;  // covered pixels
  std::vector<int>& cols;
  std::vector<int>& rows;
};

template <Format D, Format S>
void Textured(const QuadJob& job, const Span& sp, const Combiner& comb, bool plain) {
  using DT = typename Px<D>::T;
  using ST = typename Px<S>::T;
  const pix::Buffer& tex = *job.texture;
  if (plain && job.blend && (S == Format::A1R5G5B5 || S == Format::A8R8G8B8)) {
    // The common keyed copy: transparent texels are left out, opaque ones converted directly.
    bool contiguous = true;
    for (size_t i = 1; i < sp.cols.size() && contiguous; ++i) contiguous = sp.cols[i] == sp.cols[0] + int(i);
    for (int y = sp.px.top; y < sp.px.bottom; ++y) {
      const ST* in = reinterpret_cast<const ST*>(tex.Row(sp.rows[size_t(y - sp.px.top)]));
      DT* out = reinterpret_cast<DT*>(job.target->Row(y));
      const int* col = sp.cols.data() - sp.px.left;
      // Unscaled and unwrapped: the texels of the row lie side by side.
      const int n = sp.px.right - sp.px.left, c0 = sp.cols[0];
      if (contiguous) {
        const ST* __restrict src = in + c0;
        DT* __restrict dst = out + sp.px.left;
        // Selects rather than branches: keyed pictures alternate opaque and transparent texels
        // too irregularly for a branch to be predicted. Partly transparent texels (rare) are
        // blended in a second pass.
        if constexpr (S == Format::A1R5G5B5) {
          for (int i = 0; i < n; ++i) dst[i] = (src[i] & 0x8000) ? Convert<D, S>(src[i]) : dst[i];
        } else {
          for (int i = 0; i < n; ++i) dst[i] = (uint32_t(src[i]) >> 24) == 255 ? Convert<D, S>(src[i]) : dst[i];
          uint32_t partial = 0;
          for (int i = 0; i < n; ++i) partial |= uint32_t((uint32_t(src[i]) >> 24) - 1u < 254u);
          if (partial) {
            for (int i = 0; i < n; ++i)
              if ((uint32_t(src[i]) >> 24) - 1u < 254u) dst[i] = Write<D>(pix::BlendArgb(src[i], Read<D>(dst[i])));
          }
        }
        continue;
      }
      for (int x = sp.px.left; x < sp.px.right; ++x) {
        const ST t = in[col[x]];
        if constexpr (S == Format::A1R5G5B5) {
          if (t & 0x8000) out[x] = Convert<D, S>(t);
        } else {
          const uint32_t a = uint32_t(t) >> 24;
          if (a == 255) out[x] = Convert<D, S>(t);
          else if (a != 0) out[x] = Write<D>(pix::BlendArgb(t, Read<D>(out[x])));
        }
      }
    }
    return;
  }
  for (int y = sp.px.top; y < sp.px.bottom; ++y) {
    const ST* in = reinterpret_cast<const ST*>(tex.Row(sp.rows[size_t(y - sp.px.top)]));
    DT* out = reinterpret_cast<DT*>(job.target->Row(y));
    for (int x = sp.px.left; x < sp.px.right; ++x) {
      const uint32_t t = Read<S>(in[sp.cols[size_t(x - sp.px.left)]]);
      const uint32_t c = plain ? t : comb(t);
      if (job.blend) {
        const uint32_t a = c >> 24;
        if (a == 0) continue;
        out[x] = Write<D>(a == 255 ? c : pix::BlendArgb(c, Read<D>(out[x])));
      } else {
        out[x] = Write<D>(c);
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
  for (int y = px.top; y < px.bottom; ++y) {
    DT* out = reinterpret_cast<DT*>(job.target->Row(y));
    if (!job.blend || a == 255) {
      std::fill(out + px.left, out + px.right, solid);
    } else {
      for (int x = px.left; x < px.right; ++x) out[x] = Write<D>(pix::BlendArgb(c, Read<D>(out[x])));
    }
  }
}

template <Format D>
void DrawTo(const QuadJob& job, const Span& sp, const Combiner& comb, bool usesTexture, bool plain) {
  if (!usesTexture) {
    Untextured<D>(job, sp.px, comb(0xFF000000u));
    return;
  }
  switch (job.texture->GetFormat()) {
    case Format::A8R8G8B8: Textured<D, Format::A8R8G8B8>(job, sp, comb, plain); break;
    case Format::X8R8G8B8: Textured<D, Format::X8R8G8B8>(job, sp, comb, plain); break;
    case Format::A1R5G5B5: Textured<D, Format::A1R5G5B5>(job, sp, comb, plain); break;
    case Format::R5G6B5: Textured<D, Format::R5G6B5>(job, sp, comb, plain); break;
    default: break;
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

}  // namespace

bool DrawQuad(const QuadJob& job, const Vertex v[4]) {
  if (!job.target || job.target->Empty()) return false;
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
  const Rect clip = pix::Intersect(job.viewport, job.target->Bounds());
  auto edge = [](double e) { return int(std::clamp(std::ceil(e), -1.0e9, 1.0e9)); };
  // Sample tables are kept between quads (the device is used from the main thread only).
  static std::vector<int> cols, rows;
  Span sp{pix::Intersect(Rect{edge(xl), edge(yt), edge(xr), edge(yb)}, clip), cols, rows};
  if (pix::IsEmpty(sp.px)) return true;

  const Combiner comb{job.ops, v[0].diffuse, job.tfactor};
  const bool usesTexture = job.texture && !job.texture->Empty() && UsesTexture(job.ops);
  if (usesTexture) {
    const int tw = job.texture->Width(), th = job.texture->Height();
    Samples(cols, sp.px.left, sp.px.right, xl, xr, Snap(u0 * tw), Snap(u1 * tw), tw, job.wrapU);
    Samples(rows, sp.px.top, sp.px.bottom, yt, yb, Snap(v0 * th), Snap(v1 * th), th, job.wrapV);
  }
  // The common textured quad: texture colour and alpha as they are (white diffuse).
  const StageOps& o = job.ops;
  const bool plain = v[0].diffuse == 0xFFFFFFFFu && o.colorOp == kTopModulate &&
                     ((o.colorArg1 == kTaTexture && (o.colorArg2 == kTaDiffuse || o.colorArg2 == kTaCurrent)) ||
                      (o.colorArg2 == kTaTexture && (o.colorArg1 == kTaDiffuse || o.colorArg1 == kTaCurrent))) &&
                     o.alphaOp == kTopSelectArg1 && o.alphaArg1 == kTaTexture;
  const bool plainOrSelect =
      plain || (o.colorOp == kTopSelectArg1 && o.colorArg1 == kTaTexture && o.alphaOp == kTopSelectArg1 &&
                o.alphaArg1 == kTaTexture);
  switch (job.target->GetFormat()) {
    case Format::A8R8G8B8: DrawTo<Format::A8R8G8B8>(job, sp, comb, usesTexture, plainOrSelect); break;
    case Format::X8R8G8B8: DrawTo<Format::X8R8G8B8>(job, sp, comb, usesTexture, plainOrSelect); break;
    case Format::A1R5G5B5: DrawTo<Format::A1R5G5B5>(job, sp, comb, usesTexture, plainOrSelect); break;
    case Format::R5G6B5: DrawTo<Format::R5G6B5>(job, sp, comb, usesTexture, plainOrSelect); break;
    default: return false;
  }
  return true;
}

}  // namespace plat::d3d::raster
