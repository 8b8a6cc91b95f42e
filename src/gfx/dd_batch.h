// The Direct3D quad batch and fill batch: records queued between begin and end, drawn at the end
// in submission order as runs of equal source, target and states.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"

struct SpriteRecord {
  int32_t key;  // submission number
  SurfaceDesc* target;
  SurfaceDesc* source;
  int32_t dx, dy, dw, dh;
  int32_t sx, sy, sw, sh;
  int32_t flags;
  uint32_t diffuse;
  int32_t colorOp;
  int32_t alphaOp;
  int32_t reserved;
};

struct SpriteBatch {
  int32_t active = 0;
  std::vector<SpriteRecord> records;
  int32_t nextKey = 0;
  int32_t sort = 0;
};

struct FillRecord {
  SurfaceDesc* target;
  int32_t x, y, w, h;
  uint32_t colour;
};

struct FillBatch {
  int32_t active = 0;
  std::vector<FillRecord> records;
};

extern SpriteBatch g_SpriteBatch;
extern FillBatch g_FillBatch;

// A run never holds more quads than 16-bit indices reach.
constexpr int kMaxRunQuads = 16384;

// Counts of runs drawn by the batches since the last reset (tests and benchmarks).
struct BatchStats {
  int spriteRuns = 0;
  int spriteQuads = 0;
  int fillRuns = 0;
};
extern BatchStats g_BatchStats;

// Releases the vertex and index buffers the batches keep between runs (before the device goes).
void DDReleaseBatchBuffers();

void DDQueueSprite(SurfaceDesc* dst, SurfaceDesc* src, int dx, int dy, int dw, int dh, int sx, int sy,
                   int sw, int sh, int flags);
void DDQueueFill(SurfaceDesc* dst, int x, int y, int w, int h, uint32_t colour);
void DDWriteSpriteQuad(plat::d3d::Vertex* v, const SurfaceDesc* src, int dx, int dy, int dw, int dh, int sx,
                       int sy, int sw, int sh, uint32_t diffuse);
