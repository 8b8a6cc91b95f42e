/*
 * Fades the screen one frame per call and blends or rotates palettes. DDFadeOut and DDFadeIn share
 * FadeFrame, which draws at the stored angle of the active back end and then steps that angle, so
 * the caller repeats the call until it returns true. The sine of the angle sets how much of the
 * picture remains. Direct3D covers the back buffer with a translucent quad; DirectDraw blends the
 * palette at 8 bits and otherwise blends a snapshot taken when the fade starts.
 */
#include "gfx/dd_fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/diagnostics.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"

double g_FadeOutAngle[2] = {90.0, 90.0};
double g_FadeInAngle[2] = {0.0, 0.0};

namespace {

constexpr double kPi = 3.14159265358979323846;

// Keeps both ends within a 256-entry palette. The result can be an empty range, as 300 to 400
// becomes 300 to 255, so callers must cope with first above last.
void ClampRange(int* first, int* last) {
  *first = std::max(*first, 0);
  *last = std::min(*last, 255);
}

// The fade colour over the whole back buffer: a black quad whose alpha is the fade's.
// False when the scene or a render target cannot be set (the angle then stays).
bool DrawFadeQuad(int alpha) {
  SurfaceTexture* dt = g_BackBuffer.lpDT;
  // Having nothing to draw with counts as success: the angle still advances and a caller waiting
  // for the fade to finish is not held up.
  if (!dt || !dt->lpVB || !lpDevice) return true;
  void* bytes = nullptr;
  if (dt->lpVB->Lock(0, 0, &bytes) != plat::d3d::kOk || !bytes) return true;
  // Direct3D 9 puts pixel centres on whole coordinates, so a 640-wide quad runs from -0.5 to 639.5
  // to cover columns 0 to 639 exactly.
  const float w = static_cast<float>(g_BackBuffer.nWidth) - 0.5f;
  const float h = static_cast<float>(g_BackBuffer.nHeight) - 0.5f;
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24;
  const plat::d3d::Vertex quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, colour, 0.0f, 0.0f},
      {-0.5f, h, 0.0f, 1.0f, colour, 0.0f, 1.0f},
      {w, -0.5f, 0.0f, 1.0f, colour, 1.0f, 0.0f},
      {w, h, 0.0f, 1.0f, colour, 1.0f, 1.0f},
  };
  std::memcpy(bytes, quad, sizeof quad);
  dt->lpVB->Unlock();
  if (!DDBeginScene()) return false;
  if (!DDSetRenderTarget(&g_BackBuffer)) return false;
  using namespace plat::d3d;
  // Both operations select the vertex colour, so a bound texture has no influence. The quad's
  // alpha then acts through the blending that DDSetRenderStates turns on.
  lpDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  lpDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  lpDevice->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
  lpDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  lpDevice->SetStreamSource(0, dt->lpVB, 0, sizeof(Vertex));
  lpDevice->SetFVF(kFvfQuad);
  lpDevice->DrawPrimitive(kPrimTriangleStrip, 0, 2);
  // The default target goes back on the device after the draw; if that fails, the frame counts as
  // not drawn and the same angle is used again.
  return DDSetRenderTarget(lpDTCon->lpDefaultTarget);
}

// One DirectDraw fade frame at the angle: the palette at 8 bits, else the snapshot blended.
void DrawFadeDD(double angle, PALETTEENTRY* outPal, int first, int last, int R, int G, int B,
                const PALETTEENTRY* srcPal) {
  const int ratio = FadeRatio(angle);
  // At 8 bits no pixel changes: new palette entries alone fade the picture.
  if (g_Bpp == 8) {
    DDBlendPalette(outPal, first, last, ratio, R, G, B, srcPal);
    // DDBlendPalette limits only its own copies of the range. SetEntries needs the limited values
    // too: -5 to 300 becomes start 0 and count 256.
    ClampRange(&first, &last);
    if (lpDDPalette && first <= last) lpDDPalette->SetEntries(first, last - first + 1, outPal + first);
    return;
  }
  // Blending starts from the snapshot each time; reading the back buffer would fade an already
  // faded picture again.
  DDFade_UnPal(&g_BackBuffer, ratio, R, G, B, &g_DDWorkSD);
}

void TakeSnapshot() {
  if (g_Bpp != 8) DDBlt(&g_DDWorkSD, 0, 0, g_BackBuffer.nWidth, g_BackBuffer.nHeight, &g_BackBuffer, 0, 0, 0);
}

// (c * (256 - r) + s * r) >> 8 on one 8-bit channel.
inline uint32_t BlendChannel(uint32_t c, uint32_t s, uint32_t r) { return (c * (256 - r) + s * r) >> 8; }

}  // namespace

// The two run in opposite directions. At 90 degrees the ratio is 256 and the alpha 0 (picture
// untouched), at 45 they are 181 and 75, and at 0 they are 0 and 255 (colour only).
int FadeRatio(double angle) { return static_cast<int>(std::sin(angle * kPi / 180.0) * 256.0); }
int FadeAlpha(double angle) { return 255 - static_cast<int>(std::sin(angle * kPi / 180.0) * 255.0); }

// Reaching 0 does not yet finish the fade, because the frame at 0 has still to be drawn. The call
// after that frame returns true and sets the angle back to 90 for the next fade.
bool StepFadeOut(double* angle, double stepDeg) {
  if (*angle > 0.0) {
    *angle = std::max(*angle - stepDeg, 0.0);
    return false;
  }
  *angle = 90.0;
  return true;
}

// Mirror of StepFadeOut: the frame at 90 is drawn before true is returned, and the angle goes back
// to 0.
bool StepFadeIn(double* angle, double stepDeg) {
  if (*angle < 90.0) {
    *angle = std::min(*angle + stepDeg, 90.0);
    return false;
  }
  *angle = 0.0;
  return true;
}

void DDBlendPalette(PALETTEENTRY* out, int first, int last, int ratio, int R, int G, int B, const PALETTEENTRY* src) {
  ClampRange(&first, &last);
  // A ratio above 256 would make the unsigned 256 - r in BlendChannel wrap. With a black colour, a
  // source value of 200 at ratio 128 gives 100.
  const uint32_t r = static_cast<uint32_t>(std::clamp(ratio, 0, 256));
  const auto cr = static_cast<uint8_t>(R), cg = static_cast<uint8_t>(G), cb = static_cast<uint8_t>(B);
  for (int i = first; i <= last; ++i) {
    // The entry is copied before it is written, so out and src may be the same array.
    const PALETTEENTRY s = src[i];
    out[i].r = static_cast<uint8_t>(BlendChannel(cr, s.r, r));
    out[i].g = static_cast<uint8_t>(BlendChannel(cg, s.g, r));
    out[i].b = static_cast<uint8_t>(BlendChannel(cb, s.b, r));
    out[i].flags = 1;
  }
}

void DDRotatePalette(PALETTEENTRY* out, int first, int last, int n, int dir, const PALETTEENTRY* src) {
  if (g_Bpp != 8 && g_Bpp != 16 && g_Bpp != 32) return;
  PALETTEENTRY copy[256];
  // The local copy lets out and src be the same array. Both must hold 256 entries whatever the
  // range, since entries outside it are copied as well.
  std::memcpy(copy, src, sizeof copy);
  std::memcpy(out, copy, sizeof copy);
  ClampRange(&first, &last);
  const int len = last - first + 1;
  if (len <= 0 || (dir != 0 && dir != 1)) return;
  // The second modulo lifts negative remainders into 0 to len - 1. With len 10 and n 3, dir 0
  // moves the first entry 3 places up, while dir 1 gives -3, then 7.
  const int places = ((dir == 0 ? n : -n) % len + len) % len;
  for (int k = 0; k < len; ++k) out[first + (k + places) % len] = copy[first + k];
}

int DDFade_UnPal(SurfaceDesc* dst, int ratio, int R, int G, int B, SurfaceDesc* srcSD) {
  // On Direct3D the call leaves dst alone and still reports 1.
  if (lpDTCon) {
    DebugLog("D3DではDDFade_UnPalは未対応");
    return 1;
  }
  DDLockInfo dstInfo, srcInfo;
  void* dstBits = nullptr;
  void* srcBits = nullptr;
  if (!DDLock(dst, &dstInfo, &dstBits, g_Bpp) || !dstBits) return 0;
  // The destination is already locked here, so a failed source lock has to release it before
  // returning.
  if (!DDLock(srcSD, &srcInfo, &srcBits, g_Bpp) || !srcBits) {
    DDUnlock(dst);
    return 0;
  }
  const uint32_t r = static_cast<uint32_t>(std::clamp(ratio, 0, 256));
  // Only the area common to both surfaces is blended; the rest of a larger dst keeps its pixels.
  const int w = std::min(dst->nWidth, srcSD->nWidth);
  const int h = std::min(dst->nHeight, srcSD->nHeight);
  const uint32_t cr = static_cast<uint8_t>(R), cg = static_cast<uint8_t>(G), cb = static_cast<uint8_t>(B);
  if (g_Bpp == 32) {
    for (int y = 0; y < h; ++y) {
      // Rows are found by each surface's own pitch in bytes, which can be larger than the visible
      // width.
      auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dstBits) + ptrdiff_t(y) * dstInfo.lPitch);
      const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(srcBits) + ptrdiff_t(y) * srcInfo.lPitch);
      for (int x = 0; x < w; ++x) {
        const uint32_t p = s[x];
        // The top byte stays as it was in dst; only the three colour channels come from the blend.
        d[x] = (d[x] & 0xFF000000u) | BlendChannel(cr, (p >> 16) & 255, r) << 16 |
               BlendChannel(cg, (p >> 8) & 255, r) << 8 | BlendChannel(cb, p & 255, r);
      }
    }
  } else if (g_Bpp == 16) {
    const RGBFormat& f = g_RGBFormat;
    // Fields go to 8 bits and back with rounding: scaling back by truncation made an unfaded
    // picture (ratio 256) one step darker in most fields.
    auto channel = [r](uint32_t p, int shift, int max, uint32_t c) -> uint32_t {
      // A format without this field would otherwise divide by zero.
      if (max <= 0) return 0;
      // Example for a 5-bit field at ratio 256: 16 widens to 131, and 131 * 31 + 127 over 255
      // gives 16 again. Without the 127 it would come back as 15.
      const uint32_t v8 = ((p >> shift) & static_cast<uint32_t>(max)) * 255u / static_cast<uint32_t>(max);
      const uint32_t blended = BlendChannel(c, v8, r);
      return (blended * static_cast<uint32_t>(max) + 127u) / 255u << shift;
    };
    for (int y = 0; y < h; ++y) {
      auto* d = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(dstBits) + ptrdiff_t(y) * dstInfo.lPitch);
      const auto* s = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(srcBits) + ptrdiff_t(y) * srcInfo.lPitch);
      for (int x = 0; x < w; ++x) {
        const uint32_t p = s[x];
        d[x] = static_cast<uint16_t>(channel(p, f.nRShift, f.nRMax, cr) | channel(p, f.nGShift, f.nGMax, cg) |
                                     channel(p, f.nBShift, f.nBMax, cb));
      }
    }
  }
  DDUnlock(srcSD);
  DDUnlock(dst);
  return 1;
}

namespace {

// One frame of either fade. The fade-out runs its angle from 90 down to 0, the fade-in from 0 up to 90.
bool FadeFrame(bool out, PALETTEENTRY* outPal, int first, int last, int R, int G, int B, double stepDeg,
               const PALETTEENTRY* srcPal, bool bReset) {
  const double start = out ? 90.0 : 0.0;
  const int backEnd = lpDTCon ? 0 : 1;
  // A reference, so the step at the end is kept for the next call. Each back end has its own
  // angle.
  double& angle = out ? g_FadeOutAngle[backEnd] : g_FadeInAngle[backEnd];
  if (lpDTCon) {
    // A reset jumps to the far end, 0 for out and 90 for in. That final frame is drawn and the
    // step function then reports completion and restores the starting angle.
    if (bReset) angle = 90.0 - start;
    if (!DrawFadeQuad(FadeAlpha(angle))) return false;
  } else {
    // Must precede the reset, which overwrites the angle: a fade both begun and finished in this
    // call still needs a fresh snapshot to blend from.
    if (angle == start) TakeSnapshot();
    if (bReset) angle = 90.0 - start;
    DrawFadeDD(angle, outPal, first, last, R, G, B, srcPal);
  }
  return out ? StepFadeOut(&angle, stepDeg) : StepFadeIn(&angle, stepDeg);
}

}  // namespace

bool DDFadeOut(PALETTEENTRY* outPal, int first, int last, int R, int G, int B, double stepDeg,
               const PALETTEENTRY* srcPal, bool bReset) {
  return FadeFrame(true, outPal, first, last, R, G, B, stepDeg, srcPal, bReset);
}

bool DDFadeIn(PALETTEENTRY* outPal, int first, int last, int R, int G, int B, double stepDeg,
              const PALETTEENTRY* srcPal, bool bReset) {
  return FadeFrame(false, outPal, first, last, R, G, B, stepDeg, srcPal, bReset);
}
