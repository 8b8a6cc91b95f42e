// The quad batch and the fill batch of the Direct3D back end.
#include "gfx/dd_batch.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"

SpriteBatch g_SpriteBatch;
FillBatch g_FillBatch;
BatchStats g_BatchStats;

namespace {

using plat::d3d::Vertex;

bool SameRun(const SpriteRecord& a, const SpriteRecord& b) {
  return a.source == b.source && a.target == b.target && a.flags == b.flags && a.diffuse == b.diffuse &&
         a.colorOp == b.colorOp && a.alphaOp == b.alphaOp && a.reserved == b.reserved;
}

// The runs' vertex buffer, kept between runs and frames and made larger when a run needs more
// quads than it holds.
struct RunBuffers {
  plat::d3d::VertexBuffer* vb = nullptr;
  int vbQuads = 0;

  void Release() {
    plat::SafeRelease(vb);
    vbQuads = 0;
  }
  // Room for at least n quads (by powers of two, so that growing runs do not remake it each time).
  static int Room(int n) {
    int room = 64;
    while (room < n) room *= 2;
    return std::min(room, kMaxRunQuads);
  }
  bool Vertices(int n) {
    if (vb && vbQuads >= n) return true;
    plat::SafeRelease(vb);
    vbQuads = 0;
    const int room = Room(n);
    if (lpDevice->CreateVertexBuffer(uint32_t(room) * 4 * sizeof(Vertex), plat::d3d::kUsageWriteOnly,
                                     plat::d3d::kFvfQuad, plat::d3d::Pool::Managed, &vb) != plat::d3d::kOk)
      return false;
    vbQuads = room;
    return true;
  }
  // The run's quads in one call, with the states set once for all of them.
  void Draw(int n) {
    lpDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
    lpDevice->SetFVF(plat::d3d::kFvfQuad);
    lpDevice->DrawQuadList(0, uint32_t(n));
    lpDevice->SetStreamSource(0, nullptr, 0, 0);
  }
};
RunBuffers s_runBuffers;
// The texel rectangles of a run's unscaled quads, kept between runs.
std::vector<plat::d3d::TexelRect> s_texelRects;

bool Unscaled(const SpriteRecord& r) { return r.dw == r.sw && r.dh == r.sh; }

void SetStage(uint32_t colorOp, uint32_t alphaOp) {
  using namespace plat::d3d;
  lpDevice->SetTextureStageState(0, kTssColorOp, colorOp);
  lpDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
  lpDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  lpDevice->SetTextureStageState(0, kTssAlphaOp, alphaOp);
  lpDevice->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  lpDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
}

// Draws records as runs that `same` joins (at most kMaxRunQuads each): `write` fills a record's
// quad, `setUp` sets the states of a run on its target just before `draw` draws it.
// Returns 1 when every run was drawn.
template <class Record, class Same, class Write, class SetUp, class Draw>
int DrawRuns(const std::vector<Record>& recs, Same same, Write write, SetUp setUp, Draw draw) {
  int result = 1;
  size_t i = 0;
  while (i < recs.size()) {
    const Record& first = recs[i];
    size_t end = i + 1;
    while (end < recs.size() && end - i < size_t(kMaxRunQuads) && same(first, recs[end])) ++end;
    const int n = int(end - i);
    RunBuffers& buf = s_runBuffers;
    if (!buf.Vertices(n)) {
      ReportLog("CreateVertexBuffer Err");
      result = 0;
      ++i;  // the run's first record is dropped; the rest is tried again as a new run
      continue;
    }
    void* mem = nullptr;
    if (buf.vb->Lock(0, 0, &mem) != plat::d3d::kOk) {
      i = end;
      continue;
    }
    auto* v = static_cast<Vertex*>(mem);
    for (int k = 0; k < n; ++k) write(v + 4 * k, recs[i + k]);
    buf.vb->Unlock();
    if (!DDBeginScene() || !DDSetRenderTarget(first.target)) {
      result = 0;
      ++i;
      continue;
    }
    setUp(&first, n);
    draw(&first, n);
    if (DDSetRenderTarget(lpDTCon->lpDefaultTarget)) {
      i = end;
    } else {
      result = 0;
      ++i;
    }
  }
  return result;
}

// The sort flag needs no sort: keys are submission numbers, so the records are in key order already.
int FlushSprites() {
  // Unscaled quads go to the device as texel rectangles, without vertices.
  auto write = [](Vertex* v, const SpriteRecord& r) {
    if (!Unscaled(r)) DDWriteSpriteQuad(v, r.source, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, r.diffuse);
  };
  auto setUp = [](const SpriteRecord* run, int n) {
    const SpriteRecord& first = run[0];
    uint32_t clear;
    if (first.flags == 0 && first.source->lpDT->bColorKey && DDKeyClearColour(first.target, &clear)) {
      for (int k = 0; k < n; ++k) {
        const SpriteRecord& r = run[k];
        const plat::Rect rect{r.dx, r.dy, r.dx + r.dw, r.dy + r.dh};
        lpDevice->Clear(1, &rect, plat::d3d::kClearTarget, clear, 1.0f, 0);
      }
    }
    SetStage(uint32_t(first.colorOp), uint32_t(first.alphaOp));
    lpDevice->SetTexture(0, first.source->lpDT->lpTexture);
    ++g_BatchStats.spriteRuns;
    g_BatchStats.spriteQuads += n;
  };
  // In submission order: each stretch of unscaled quads as texel rectangles, each of others from
  // the vertices.
  auto draw = [](const SpriteRecord* run, int n) {
    const SurfaceDesc* src = run[0].source;
    lpDevice->SetStreamSource(0, s_runBuffers.vb, 0, sizeof(Vertex));
    lpDevice->SetFVF(plat::d3d::kFvfQuad);
    for (int k = 0; k < n;) {
      const bool rects = Unscaled(run[k]);
      int end = k + 1;
      while (end < n && Unscaled(run[end]) == rects) ++end;
      if (rects) {
        s_texelRects.clear();
        for (int i = k; i < end; ++i) {
          const SpriteRecord& r = run[i];
          s_texelRects.push_back({plat::Rect{r.dx, r.dy, r.dx + r.dw, r.dy + r.dh}, r.sx, r.sy});
        }
        lpDevice->DrawTexelRects(s_texelRects.data(), uint32_t(end - k), run[0].diffuse, src->nTexWidth,
                                 src->nTexHeight);
      } else {
        lpDevice->DrawQuadList(uint32_t(4 * k), uint32_t(end - k));
      }
      k = end;
    }
    lpDevice->SetStreamSource(0, nullptr, 0, 0);
  };
  return DrawRuns(g_SpriteBatch.records, SameRun, write, setUp, draw);
}

void FlushFills() {
  auto same = [](const FillRecord& a, const FillRecord& b) { return a.target == b.target; };
  auto write = [](Vertex* v, const FillRecord& r) {
    DDWriteQuad(v, float(r.x), float(r.y), float(r.w), float(r.h), r.colour, 0.0f, 0.0f, float(r.w), float(r.h));
  };
  auto setUp = [](const FillRecord*, int) {
    // Colour and alpha both from the vertex colour, so a batched fill blends like an immediate one.
    using namespace plat::d3d;
    lpDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    lpDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    lpDevice->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    lpDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    ++g_BatchStats.fillRuns;
  };
  DrawRuns(g_FillBatch.records, same, write, setUp, [](const FillRecord*, int n) { s_runBuffers.Draw(n); });
}

}  // namespace

void DDReleaseBatchBuffers() { s_runBuffers.Release(); }

void DDQueueSprite(SurfaceDesc* dst, SurfaceDesc* src, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                   int sh, int flags) {
  g_SpriteBatch.records.push_back(SpriteRecord{g_SpriteBatch.nextKey++, dst, src, dx, dy, dw, dh, sx, sy, sw, sh,
                                               flags, lpDTCon->dwDiffuse, int32_t(lpDTCon->dwColorOp),
                                               int32_t(lpDTCon->dwAlphaOp), 0});
}

void DDQueueFill(SurfaceDesc* dst, int x, int y, int w, int h, uint32_t colour) {
  g_FillBatch.records.push_back(FillRecord{dst, x, y, w, h, colour});
}

void DDBeginSprite(int bSort) {
  if (!lpDTCon) return;
  // A nested begin used to drop what the open batch had queued: it is drawn first now.
  if (g_SpriteBatch.active && !g_SpriteBatch.records.empty()) FlushSprites();
  g_SpriteBatch.active = 1;
  g_SpriteBatch.sort = bSort;
  g_SpriteBatch.records.clear();
  g_SpriteBatch.nextKey = 0;
}

int DDEndSprite() {
  int result = 0;
  if (lpDTCon && !g_SpriteBatch.records.empty()) result = FlushSprites();
  g_SpriteBatch.records.clear();
  g_SpriteBatch.nextKey = 0;
  g_SpriteBatch.active = 0;
  return result;
}

void DDBeginFill() {
  if (!lpDTCon) return;
  if (g_FillBatch.active && !g_FillBatch.records.empty()) FlushFills();
  g_FillBatch.active = 1;
  g_FillBatch.records.clear();
}

void DDEndFill() {
  if (!lpDTCon) return;
  if (!g_FillBatch.records.empty()) FlushFills();
  g_FillBatch.records.clear();
  g_FillBatch.active = 0;
}
