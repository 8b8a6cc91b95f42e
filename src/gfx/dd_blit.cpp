// Blits on both back ends: DirectDraw blits, the Direct3D quad path and the processor path,
// and the Direct3D scene and render-target bracketing every draw goes through.
#include "gfx/dd_blit.h"

#include "base/diagnostics.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_surface.h"

namespace {

using plat::d3d::Vertex;

// Processor copy of one pixel type. Every destination pixel (dx + j, dy + i) inside dst whose
// source pixel lies inside src is written.
template <class Pixel, class Convert, class Transparent>
void CpuCopy(const SurfaceLock& d, const SurfaceLock& s, const SurfaceDesc* dst, const SurfaceDesc* src,
             int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, bool keyed, Convert convert,
             Transparent transparent) {
  // Equal sizes copy pixel for pixel, without the float steps below. A mirrored source has a
  // negative size and never counts as equal, since BltProcessor lets only positive dw and dh
  // through; that also keeps the divisions from dividing by zero.
  const bool equal = sw == dw && sh == dh;
  const float rx = float(sw) / float(dw), ry = float(sh) / float(dh);
  for (int i = 0; i < dh; ++i) {
    const int ty = dy + i;
    if (ty < 0 || ty >= dst->nHeight) continue;
    int v = i;
    if (!equal) {
      v = int(float(i) * ry);
      // A mirrored source counts down from sy, which is one past the first row wanted. With sh =
      // -4 and dh = 4, i = 0 to 3 gives v = 0 to -3, and the decrement makes that -1 to -4, so sy
      // = 4 reads rows 3 down to 0.
      if (sh >= 0 ? (v < 0 || v >= sh) : (v <= sh || v > 0)) continue;
      if (sh < 0) --v;
    }
    const int ys = sy + v;
    if (ys < 0 || ys >= src->nHeight) continue;
    auto* out = reinterpret_cast<Pixel*>(d.Row(ty));
    const auto* in = reinterpret_cast<const Pixel*>(s.Row(ys));
    for (int j = 0; j < dw; ++j) {
      const int tx = dx + j;
      if (tx < 0 || tx >= dst->nWidth) continue;
      int u = j;
      if (!equal) {
        // Truncation picks the nearest source column to the left: sw = 32 and dw = 64 give rx =
        // 0.5, so j = 4 and j = 5 both read column 2.
        u = int(float(j) * rx);
        if (sw >= 0 ? (u < 0 || u >= sw) : (u <= sw || u > 0)) continue;
        if (sw < 0) --u;
      }
      const int xs = sx + u;
      if (xs < 0 || xs >= src->nWidth) continue;
      const Pixel p = in[xs];
      // A transparent source pixel leaves the destination pixel as it was.
      if (keyed && transparent(p)) continue;
      out[tx] = convert(p);
    }
  }
}

// Takes unclipped rectangles, since CpuCopy skips each pixel that falls outside either surface.
// Returns 0 when the destination is empty or a lock fails; a copy whose pixels are all skipped
// still returns 1.
int BltProcessor(SurfaceDesc* dst, int dx, int dy, int dw, int dh, SurfaceDesc* src, int sx, int sy,
                 int sw, int sh, int flags) {
  if (dw <= 0 || dh <= 0) return 0;
  SurfaceLock d(dst);
  if (!d.Locked()) return 0;
  SurfaceLock s(src);
  if (!s.Locked()) return 0;
  const bool keyed = flags == 1;
  if (g_Bpp == 32) {
    CpuCopy<uint32_t>(d, s, dst, src, dx, dy, dw, dh, sx, sy, sw, sh, keyed, [](uint32_t p) { return p; },
                      [](uint32_t p) { return (p >> 24) == 0; });
  } else if (g_Bpp == 16) {
    // Bit 15 (alpha) and bit 13 are tested together, as the program always did.
    auto transparent = [](uint16_t p) { return (p & 0xA000) == 0; };
    // Only the screen back buffer can differ in format from the textures, so its pixels are taken
    // apart and packed again field by field. Transparency is still tested on the source pixel,
    // before the conversion.
    if (DDIsScreenBackBuffer(dst) && lpDTCon->fmtBackBuffer != lpDTCon->fmtTexture) {
      const RGBFormat t = g_RGBFormat, b = g_BackRGBFormat;
      // One more bit for green when the back buffer has the wider field: with maxima of 31 and 63,
      // a full green of 31 becomes 62.
      const int gUp = b.nGMax > t.nGMax ? 1 : 0;
      auto convert = [t, b, gUp](uint16_t p) {
        return uint16_t(((p >> t.nRShift) & t.nRMax) << b.nRShift | (((p >> t.nGShift) & t.nGMax) << gUp) << b.nGShift |
                        ((p >> t.nBShift) & t.nBMax) << b.nBShift);
      };
      CpuCopy<uint16_t>(d, s, dst, src, dx, dy, dw, dh, sx, sy, sw, sh, keyed, convert, transparent);
    } else {
      CpuCopy<uint16_t>(d, s, dst, src, dx, dy, dw, dh, sx, sy, sw, sh, keyed, [](uint16_t p) { return p; },
                        transparent);
    }
  }
  return 1;
}

void SetTextureStage(uint32_t colorOp, uint32_t alphaOp, uint32_t arg2) {
  using namespace plat::d3d;
  lpDevice->SetTextureStageState(0, kTssColorOp, colorOp);
  lpDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
  lpDevice->SetTextureStageState(0, kTssColorArg2, arg2);
  lpDevice->SetTextureStageState(0, kTssAlphaOp, alphaOp);
  lpDevice->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  lpDevice->SetTextureStageState(0, kTssAlphaArg2, arg2);
}

// Picks the path for a Direct3D blit: the processor copy, the open sprite batch or an immediate
// quad. The mirror step comes before the aliases are resolved, because DDMirrorSource reads the
// cell sizes from the alias descriptor itself and does nothing without lpAlias.
int BltD3D(SurfaceDesc* dst, int dx, int dy, int dw, int dh, SurfaceDesc* src, int sx, int sy, int sw,
           int sh, int flags) {
  // Surfaces without an alias (most) take neither the mirror cells nor the alias.
  if (src && src->lpAlias) DDMirrorSource(src, &sx, &sy, &sw, &sh);
  if (!dst || !src || !dst->lpDT || !src->lpDT) return 0;
  if (dst->lpAlias) DDResolveAlias(&dst);
  if (src->lpAlias) DDResolveAlias(&src);
  // Tested again because resolving an alias can put another descriptor in place of dst or src.
  if (!dst->lpDT || !src->lpDT || DDDeviceLost()) return 0;
  // This copy is made at once even while a sprite batch is open, so it lands before the quads
  // already queued.
  if (!dst->lpDT->bRenderTarget || src->lpDT->memType == DTMEMORYTYPE_SYSTEM)
    return BltProcessor(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
  if (!DDClipBlt(dst, &dx, &dy, &dw, &dh, src, &sx, &sy, &sw, &sh)) return 0;
  if (!src->lpDT->lpTexture) return 0;
  if (g_SpriteBatch.active) {
    // The queue copies the rectangles and the current diffuse colour and operations, but keeps
    // only pointers to the surfaces: both must stay alive until the batch is flushed.
    DDQueueSprite(dst, src, dx, dy, dw, dh, sx, sy, sw, sh, flags);
    return 1;
  }
  void* mem = nullptr;
  // An immediate quad uses the source surface's own four-vertex buffer, rewritten for each blit.
  if (src->lpDT->lpVB->Lock(0, 4 * sizeof(Vertex), &mem) != plat::d3d::kOk) return 0;
  DDWriteSpriteQuad(static_cast<Vertex*>(mem), src, dx, dy, dw, dh, sx, sy, sw, sh, lpDTCon->dwDiffuse);
  src->lpDT->lpVB->Unlock();
  if (!DDBeginScene() || !DDSetRenderTarget(dst)) return 0;
  uint32_t clear;
  // An unkeyed blit of a colour-keyed texture first fills its rectangle, so that the transparent
  // texels show the key colour instead of the old picture. DDClipBlt has made dw and dh positive,
  // so the rectangle is in order.
  if (flags == 0 && src->lpDT->bColorKey && DDKeyClearColour(dst, &clear)) {
    const plat::Rect r{dx, dy, dx + dw, dy + dh};
    lpDevice->Clear(1, &r, plat::d3d::kClearTarget, clear, 1.0f, 0);
  }
  SetTextureStage(lpDTCon->dwColorOp, lpDTCon->dwAlphaOp, plat::d3d::kTaDiffuse);
  lpDevice->SetTexture(0, src->lpDT->lpTexture);
  lpDevice->SetStreamSource(0, src->lpDT->lpVB, 0, sizeof(Vertex));
  lpDevice->SetFVF(plat::d3d::kFvfQuad);
  lpDevice->DrawPrimitive(plat::d3d::kPrimTriangleStrip, 0, 2);
  // The default target is put back after each draw. If that fails the result is 0, although the
  // quad has been submitted.
  return DDSetRenderTarget(lpDTCon->lpDefaultTarget) ? 1 : 0;
}

}  // namespace

// Writes the corners in triangle strip order: top left, bottom left, top right, bottom right. The
// half pixel taken off puts the edges between pixel centres: x = 10 and w = 32 span 9.5 to 41.5,
// which covers the centres 10 to 41.
void DDWriteQuad(Vertex* v, float x, float y, float w, float h, uint32_t diffuse, float u0, float v0,
                 float u1, float v1) {
  const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
  v[0] = {l, t, 0.0f, 1.0f, diffuse, u0, v0};
  v[1] = {l, b, 0.0f, 1.0f, diffuse, u0, v1};
  v[2] = {r, t, 0.0f, 1.0f, diffuse, u1, v0};
  v[3] = {r, b, 0.0f, 1.0f, diffuse, u1, v1};
}

void DDWriteSpriteQuad(Vertex* v, const SurfaceDesc* src, int dx, int dy, int dw, int dh, int sx, int sy,
                       int sw, int sh, uint32_t diffuse) {
  // Texture coordinates are fractions of the texture's size, which can differ from the picture's
  // nWidth and nHeight. With a texture 128 wide, sx = 32 and sw = 32 give 0.25 to 0.5; a negative
  // sw makes u1 less than u0 and mirrors the picture.
  const float tw = float(src->nTexWidth), th = float(src->nTexHeight);
  DDWriteQuad(v, float(dx), float(dy), float(dw), float(dh), diffuse, float(sx) / tw, float(sy) / th,
              float(sx + sw) / tw, float(sy + sh) / th);
}

// At other depths it returns false and leaves *argb unset, so callers must test the result before
// they use the colour.
bool DDKeyClearColour(const SurfaceDesc* target, uint32_t* argb) {
  if (g_Bpp != 32 && g_Bpp != 16) return false;
  // The screen shows the transparent colour. At 16 bits the clear once took the 16-bit pixel
  // value where a colour is wanted, giving a near-black.
  *argb = target == &g_BackBuffer ? lpDTCon->dwKeyColor : lpDTCon->dwTransparentFill;
  return true;
}

std::vector<BlitRecord>* g_pBlitLog = nullptr;

int DDBlt(SurfaceDesc* dst, int dx, int dy, int w, int h, SurfaceDesc* src, int sx, int sy, int flags) {
  // Logged before any check, so blits that are later refused or clipped away are recorded too.
  if (g_pBlitLog) g_pBlitLog->push_back({dst, src, dx, dy, w, h, sx, sy, w, h, flags});
  if (lpDTCon) return BltD3D(dst, dx, dy, w, h, src, sx, sy, w, h, flags);
  plat::dd::Surface* d = DDSurfaceOf(dst);
  plat::dd::Surface* s = DDSurfaceOf(src);
  if (!d || !s) return 0;
  // DDClipBlt changes the source and destination sizes separately. They start equal and its
  // equal-size branch keeps them so, which BltFast needs: it takes a destination corner but no
  // destination size.
  int dw = w, dh = h;
  if (!DDClipBlt(dst, &dx, &dy, &dw, &dh, src, &sx, &sy, &w, &h)) return 0;
  const plat::Rect r{sx, sy, sx + w, sy + h};
  return d->BltFast(dx, dy, s, &r, (flags == 1 ? uint32_t(plat::dd::kFastSrcKey) : 0u) | plat::dd::kFastWait);
}

int DDBltEx(SurfaceDesc* dst, int dx, int dy, int dw, int dh, SurfaceDesc* src, int sx, int sy, int sw,
            int sh, int flags) {
  if (g_pBlitLog) g_pBlitLog->push_back({dst, src, dx, dy, dw, dh, sx, sy, sw, sh, flags});
  if (lpDTCon) return BltD3D(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
  plat::dd::Surface* d = DDSurfaceOf(dst);
  plat::dd::Surface* s = DDSurfaceOf(src);
  if (!d || !s) return 0;
  if (!DDClipBlt(dst, &dx, &dy, &dw, &dh, src, &sx, &sy, &sw, &sh)) return 0;
  const plat::Rect to{dx, dy, dx + dw, dy + dh};
  const plat::Rect from{sx, sy, sx + sw, sy + sh};
  return d->Blt(&to, s, &from, plat::dd::kBltWait | (flags == 1 ? uint32_t(plat::dd::kBltKeySrc) : 0u));
}

// Can be called before every draw: an open scene is kept, and it stays open until DDEndScene. The
// flag is set only after BeginScene succeeds, so a failed attempt is tried again by the next draw.
bool DDBeginScene() {
  if (!lpDevice || !lpDTCon || DDDeviceLost()) return false;
  if (lpDTCon->bInScene) return true;
  const int32_t hr = lpDevice->BeginScene();
  if (hr != plat::d3d::kOk) {
    ReportLog("BeginScene Err %x", unsigned(hr));
    return false;
  }
  lpDTCon->bInScene = 1;
  return true;
}

void DDEndScene() {
  if (!lpDTCon || !lpDevice) return;
  if (lpDTCon->bInScene) lpDevice->EndScene();
  // Cleared whatever EndScene returns, so the next draw opens a new scene.
  lpDTCon->bInScene = 0;
}

// Refuses a surface without a texture record or one not made as a render target, and then leaves
// the device's current target unchanged.
bool DDSetRenderTarget(SurfaceDesc* sd) {
  if (!lpDevice || !sd || !sd->lpDT || !sd->lpDT->bRenderTarget || DDDeviceLost()) return false;
  const int32_t hr = lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface);
  if (hr != plat::d3d::kOk) {
    ReportLog("SetRenderTarget Err %x (%s)", unsigned(hr), sd->szFileName);
    return false;
  }
  return true;
}
