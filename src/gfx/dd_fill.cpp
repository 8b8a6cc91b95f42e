// Rectangle fills by palette number on both back ends.
#include <algorithm>

#include "base/diagnostics.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"

namespace {

// DirectDraw: the palette number as a pixel value of the surface format.
uint32_t PalNumToPixelDD(uint32_t n) {
  // Numbers past the palette fall back to entry 0, which keeps the lookup in range.
  if (n > 255) n = 0;
  const PALETTEENTRY& e = g_PalBase[n];
  const RGBFormat& f = g_RGBFormat;
  switch (g_Bpp) {
    // An 8-bit pixel is itself a palette number, so no colour lookup is needed.
    case 8: return n;
    case 16:
      // The base palette holds the fields of the 16-bit format here.
      return (uint32_t(e.r) & f.nRMax) << f.nRShift | (uint32_t(e.g) & f.nGMax) << f.nGShift |
             (uint32_t(e.b) & f.nBMax) << f.nBShift;
    case 24:
    case 32: return uint32_t(e.r) << 16 | uint32_t(e.g) << 8 | e.b;
    default: return 0;
  }
}

int FillRectDD(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t n) {
  plat::dd::Surface* s = DDSurfaceOf(sd);
  if (!s) return 0;
  // Clipping works on edges, not sizes: x -5 with w 20 becomes columns 0 to 14. A rectangle wholly
  // outside ends up empty and returns 0 without a fill.
  const plat::Rect r{std::max(x, 0), std::max(y, 0), std::min(x + w, sd->nWidth), std::min(y + h, sd->nHeight)};
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  return s->ColorFill(&r, PalNumToPixelDD(n));
}

// Processor fill of a texture that is not a render target.
int FillCpu(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t colour) {
  SurfaceLock lock(sd);
  if (!lock.Locked()) return 0;
  const int l = std::max(x, 0), t = std::max(y, 0);
  const int r = std::min(x + w, sd->nWidth), b = std::min(y + h, sd->nHeight);
  if (lock.m_nBytes == 4) {
    // The count is held at 0 when the rectangle lies beside the surface, as with x 700 on a width
    // of 640. Such a fill writes nothing yet still returns 1, unlike the render target path.
    for (int yy = t; yy < b; ++yy) std::fill_n(reinterpret_cast<uint32_t*>(lock.Row(yy)) + l, std::max(r - l, 0), colour);
  } else if (lock.m_nBytes == 2) {
    // Fields reduced as the device reduces colours (they were one step darker than the same
    // palette number drawn by the device).
    const auto p = uint16_t(plat::pix::FromArgb(lpDTCon->fmtTexture, colour));
    for (int yy = t; yy < b; ++yy) std::fill_n(reinterpret_cast<uint16_t*>(lock.Row(yy)) + l, std::max(r - l, 0), p);
  }
  return 1;
}

}  // namespace

uint32_t PalNumToRGB(uint32_t n) {
  if (n > 255) {
    DebugLogf("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", int(n));
    n = 0;
  }
  // Number 0 stands for transparency on Direct3D, so it gets the library's transparent fill value
  // rather than its palette colour. The other numbers are made opaque by the 0xFF alpha. A number
  // above 255 is logged and then treated as 0.
  if (n == 0) return lpDTCon ? lpDTCon->dwTransparentFill : 0;
  const PALETTEENTRY& e = g_PalBase[n];
  return 0xFF000000u | uint32_t(e.r) << 16 | uint32_t(e.g) << 8 | e.b;
}

int DDFillRect(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t dwPalNum) {
  if (lpDTCon) return DDFillRectD3D(sd, x, y, w, h, PalNumToRGB(dwPalNum));
  return FillRectDD(sd, x, y, w, h, dwPalNum);
}

int DDFillSurface(SurfaceDesc* sd, uint32_t n) {
  // The test is needed here because the size is read from sd before the fill functions check it.
  if (!sd) return 0;
  return DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, n);
}

// Chooses among four ways to fill: by processor when the surface is no render target, by Clear for
// the transparent colour on a colour-keyed one, by queueing while a fill batch is open, and
// otherwise by an immediate quad.
int DDFillRectD3D(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t colour) {
  if (!sd || !lpDTCon) return 0;
  DDResolveAlias(&sd);
  SurfaceTexture* dt = sd->lpDT;
  if (!dt || DDDeviceLost()) return 0;
  if (!dt->bRenderTarget) return FillCpu(sd, x, y, w, h, colour);

  // The left and top edges are limited on both sides, so x -10 with w 30 leaves columns 0 to 19.
  // The clipped values replace the arguments because the later paths all use them.
  const int l = std::min(std::max(x, 0), sd->nWidth), r = std::min(x + w, sd->nWidth);
  const int t = std::min(std::max(y, 0), sd->nHeight), b = std::min(y + h, sd->nHeight);
  x = l;
  y = t;
  w = r - l;
  h = b - t;
  if (w <= 0 || h <= 0) return 0;

  // Clear writes pixel value 0 straight into the target. A quad would pass through alpha blending,
  // where a colour with alpha 0 leaves the old pixels standing. This test precedes the batch test,
  // so these fills are not queued.
  if (dt->bColorKey && colour == lpDTCon->dwTransparentFill) {
    if (!DDBeginScene() || !DDSetRenderTarget(sd)) return 0;
    const plat::Rect rect{x, y, x + w, y + h};
    lpDevice->Clear(1, &rect, plat::d3d::kClearTarget, 0, 1.0f, 0);
    return DDSetRenderTarget(lpDTCon->lpDefaultTarget) ? 1 : 0;
  }
  // Here 1 means that the fill was queued, not that it has been drawn.
  if (g_FillBatch.active) {
    DDQueueFill(sd, x, y, w, h, colour);
    return 1;
  }
  void* mem = nullptr;
  // The quad goes into the surface's own vertex buffer, which must be unlocked again before the
  // draw call reads it.
  if (!dt->lpVB || dt->lpVB->Lock(0, 4 * sizeof(plat::d3d::Vertex), &mem) != plat::d3d::kOk) return 0;
  DDWriteQuad(static_cast<plat::d3d::Vertex*>(mem), float(x), float(y), float(w), float(h), colour, 0.0f, 0.0f,
              float(w), float(h));
  dt->lpVB->Unlock();
  if (!DDBeginScene() || !DDSetRenderTarget(sd)) return 0;
  using namespace plat::d3d;
  // Colour and alpha both come from the texture factor, so the area gets one flat colour whatever
  // texture is bound.
  lpDevice->SetRenderState(kRsTextureFactor, colour);
  lpDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  lpDevice->SetTextureStageState(0, kTssColorArg2, kTaTFactor);
  lpDevice->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
  lpDevice->SetTextureStageState(0, kTssAlphaArg2, kTaTFactor);
  lpDevice->SetStreamSource(0, dt->lpVB, 0, sizeof(Vertex));
  lpDevice->SetFVF(kFvfQuad);
  lpDevice->DrawPrimitive(kPrimTriangleStrip, 0, 2);
  // The default target is put back before returning, and the fill reports success only if that
  // works.
  return DDSetRenderTarget(lpDTCon->lpDefaultTarget) ? 1 : 0;
}
