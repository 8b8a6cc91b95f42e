// The Direct3D-like device's rasteriser: one axis-aligned pre-transformed quad, point sampled,
// through texture stage 0 and the SRCALPHA/INVSRCALPHA blend.
//
// Coverage: pixel (x, y) is drawn when its centre (x, y) lies in [left, right) x [top, bottom)
// of the quad, so a quad at dx - 0.5 .. dx + dw - 0.5 covers columns dx .. dx + dw - 1.
// Sampling: texel column floor(s0 + (x - left) * (s1 - s0) / (right - left)) with s = u * width,
// wrapped; for the library's quads this is R3: s0 + floor((j + 0.5) * sw / dw). Texture
// coordinates within 1/1000 texel of a whole number are taken as that number, so u = sx / width
// computed in single precision lands on texel sx.
#pragma once

#include <cstdint>

#include "platform/d3d/d3d.h"
#include "platform/pixel/buffer.h"

namespace plat::d3d::raster {

struct StageOps {
  uint32_t colorOp = kTopModulate, colorArg1 = kTaTexture, colorArg2 = kTaCurrent;
  uint32_t alphaOp = kTopSelectArg1, alphaArg1 = kTaTexture, alphaArg2 = kTaCurrent;
};

struct QuadJob {
  pix::Buffer* target = nullptr;
  Rect viewport;
  const pix::Buffer* texture = nullptr;  // null: texture arguments read opaque black
  TexelAlphas alphas = TexelAlphas::Unknown;  // what the texture's alphas are known to be
  bool wrapU = true, wrapV = true;       // else clamp
  StageOps ops;
  uint32_t tfactor = 0xFFFFFFFFu;
  bool blend = false;  // SRCALPHA / INVSRCALPHA (R4); else the result is written
};

// Draws the quad of vertices TL, BL, TR, BR. False (nothing drawn) when they do not describe
// an axis-aligned rectangle with axis-aligned texture coordinates.
bool DrawQuad(const QuadJob& job, const Vertex v[4]);
// Draws `count` quads of four vertices each (TL, BL, TR, BR) one after another, each as DrawQuad
// would; the job's checks and choices are made once for all of them. Returns how many were drawn.
int DrawQuads(const QuadJob& job, const Vertex* v, int count);
// Draws `count` texel rectangles of vertex colour `diffuse` with texture coordinates over texW x
// texH one after another, each as DrawQuad draws its quad (see Device::DrawTexelRects). Returns how
// many were drawn.
int DrawTexelRects(const QuadJob& job, const TexelRect* r, int count, uint32_t diffuse, int texW, int texH);
// The quad of the texel rectangle r.
void TexelRectQuad(Vertex v[4], const TexelRect& r, uint32_t diffuse, int texW, int texH);

}  // namespace plat::d3d::raster
