// The Direct3D start-up, texture size rules, render states and the Direct3D release.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/diagnostics.h"
#include "base/system_report.h"
#include "gfx/dd_batch.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_surface.h"
#include "platform/d3d/d3dx.h"
#include "platform/fault.h"

namespace {

// The display driver's DDI version (99999 when unknown).
int QueryDdiVersion() { return GetDdiVersion(); }

// Windowed Direct3D with vsync asks for a 60 Hz display. The display is the host's: the change is
// tested and applied as a no-op that can be made to fail.
void SwitchDisplayTo60Hz() {
  // A failed test skips the apply step, and a failed apply is only reported; neither stops the
  // start-up.
  if (plat::fault::Hit("display.change_test")) return;
  if (plat::fault::Hit("display.change_apply")) Report("ChangeDisplaySettings Err = %x", -1);
}

// Textures need an alpha bit, so at 16 bits they are A1R5G5B5 even when the full-screen back
// buffer is R5G6B5. The two layouts then differ in green, which is why each has its own RGBFormat
// record. At 32 bits g_BackRGBFormat is left alone.
void SetFormats(int bpp, bool windowed) {
  using plat::pix::Format;
  if (bpp == 32) {
    lpDTCon->fmtBackBuffer = Format::X8R8G8B8;
    lpDTCon->fmtTexture = Format::A8R8G8B8;
  } else {
    lpDTCon->fmtBackBuffer = windowed ? Format::A1R5G5B5 : Format::R5G6B5;
    lpDTCon->fmtTexture = Format::A1R5G5B5;
    g_BackRGBFormat = DDFormatOf(lpDTCon->fmtBackBuffer);
  }
  g_RGBFormat = DDFormatOf(lpDTCon->fmtTexture);
}

// Wraps the device's own back buffer in a surface record so that drawing code can treat it like
// other surfaces. The device must already exist.
bool MakeBackBuffer(int width, int height) {
  SurfaceDesc* sd = &g_BackBuffer;
  DDAllocSurfaceRecord(sd);
  SurfaceTexture* dt = sd->lpDT;
  std::snprintf(sd->szSurfaceType, sizeof sd->szSurfaceType, "BackBuffer");
  // The texture size equals the picture size: this surface comes from the device and is not
  // rounded by DDRoundTextureSize.
  sd->nWidth = sd->nTexWidth = width;
  sd->nHeight = sd->nTexHeight = height;
  sd->bSystemMemory = 0;
  dt->memType = DTMEMORYTYPE_VIDEO_RT;
  dt->bColorKey = 0;
  dt->bRenderTarget = 1;
  dt->nId = 0;
  // Room for one quad, which the screen fade and immediate fills of the back buffer write into.
  const int32_t hr = lpDevice->CreateVertexBuffer(4 * sizeof(plat::d3d::Vertex), plat::d3d::kUsageWriteOnly,
                                                  plat::d3d::kFvfQuad, plat::d3d::Pool::Managed, &dt->lpVB);
  if (hr != plat::d3d::kOk) {
    Report("Back CreateVertexBuffer Err %x", unsigned(hr));
    return false;
  }
  lpDevice->GetBackBuffer(0, 0, &dt->lpSurface);
  if (dt->lpSurface) dt->desc = dt->lpSurface->GetDesc();
  // The back buffer has taken id 0, so numbering goes on from 1.
  lpDTCon->nNextSurfaceId = 1;
  lpDTCon->nNextFontId = 0;
  return true;
}

}  // namespace

// Returns 1 on success and 0 on failure. A failure part way leaves lpD3D and lpDTCon set, and
// DDReleaseD3D can clear up that state even without a device.
int DDInitD3D(plat::Window* window, int width, int height, int bpp, int nBackBuffers) {
  (void)nBackBuffers;
  const int ddi = QueryDdiVersion();
  // An unknown driver version is reported as 99999 and so passes this test.
  if (ddi < 9) {
    Report("ビデオカードのドライバがDirectX9をサポートしていません！ %d", ddi);
    return 0;
  }
  lpD3D = plat::d3d::Create();
  if (!lpD3D) {
    Report("ビデオカードがDirectX9をサポートしていません！");
    return 0;
  }
  // From here on the library counts as running on Direct3D, and the helpers called below rely on
  // this record.
  lpDTCon = new DTControl;
  lpDTCon->nAdapter = 0;

  plat::d3d::PresentParams pp;
  if (g_bWindowed) {
    // Zero sizes let Direct3D take the window's client area as the back buffer size.
    pp.backBufferWidth = pp.backBufferHeight = 0;
    pp.refreshHz = 0;
    pp.windowed = true;
    if (g_bVsync) SwitchDisplayTo60Hz();
  } else {
    pp.backBufferWidth = g_ScreenWidth;
    pp.backBufferHeight = g_ScreenHeight;
    pp.refreshHz = 60;
    pp.windowed = false;
  }
  pp.vsync = g_bVsync != 0;

  if (lpD3D->GetDeviceCaps(&lpDTCon->d3dCaps) != plat::d3d::kOk) {
    // Without capabilities the start continues with all of them off, so texture sizes are not
    // rounded.
    lpDTCon->d3dCaps = plat::d3d::Caps{false, false, 0, 0, false, false};
    DebugLog("GetDeviceCaps Err");
  }
  pp.swapDiscard = lpDTCon->d3dCaps.alphaFullscreenFlipOrDiscard;
  lpDTCon->bPow2 = lpDTCon->d3dCaps.pow2;
  lpDTCon->bSquareOnly = lpDTCon->d3dCaps.squareOnly;

  // SetFormats treats whatever is not 32 as 16 bits, so other depths must be turned away first.
  if (bpp != 16 && bpp != 32) return 0;
  SetFormats(bpp, g_bWindowed != 0);

  pp.backBufferFormat = lpDTCon->fmtBackBuffer;
  pp.backBufferCount = 1;
  pp.lockableBackBuffer = true;

  // Hardware vertex processing is tried first and software processing is the fallback; only when
  // both fail does the start-up fail.
  int32_t hr = lpD3D->CreateDevice(window, plat::d3d::VertexProcessing::Hardware, &pp, &lpDevice);
  if (hr == plat::d3d::kOk) {
    Report("Device HAL-HARD");
  } else {
    hr = lpD3D->CreateDevice(window, plat::d3d::VertexProcessing::Software, &pp, &lpDevice);
    if (hr != plat::d3d::kOk) {
      DebugLog("CreateDevice Err");
      return 0;
    }
    Report("Device HAL-SOFT");
  }
  Report("%s", plat::pix::FormatName(lpDTCon->fmtBackBuffer));
  // Kept after creation because CreateDevice receives pp by address and may change it.
  lpDTCon->d3dpp = pp;

  DDSetRenderStates();
  lpDTCon->dwDiffuse = 0xFFFFFFFF;
  lpDTCon->dwColorOp = plat::d3d::kTopModulate;
  lpDTCon->dwAlphaOp = plat::d3d::kTopSelectArg1;

  // Comes before the other surfaces are created, since it sets the id counters to their starting
  // values.
  if (!MakeBackBuffer(width, height)) return 0;

  lpDTCon->lpDefaultTarget = &g_VirBackBuffer;
  DDCreateSurface(&g_VirBackBuffer, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  // Written after DDCreateSurface so that the name given here is the one that stays.
  std::snprintf(g_VirBackBuffer.szSurfaceType, sizeof g_VirBackBuffer.szSurfaceType, "VirBackBuffer");
  DDCreateSurface(&g_WorkSD, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  std::snprintf(g_WorkSD.szSurfaceType, sizeof g_WorkSD.szSurfaceType, "WorkSD");
  // The default target is parked on the device from the start.
  lpDevice->SetRenderTarget(0, g_VirBackBuffer.lpDT ? g_VirBackBuffer.lpDT->lpSurface : nullptr);

  if (!g_bWindowed) {
    // The cursor is governed by a counter, so one call may not hide it: from 2 it takes three
    // calls to reach -1.
    while (DDShowCursor(false) >= 0) {}
  }
  return 1;
}

// Sets up flat 2D drawing: no culling or depth test, so winding does not matter and later draws
// cover earlier ones. Source alpha blending makes alpha 255 replace the target and 0 leave it,
// which the fades depend on. Point filtering keeps texels sharp.
void DDSetRenderStates() {
  using namespace plat::d3d;
  if (!lpDevice) return;
  lpDevice->SetRenderState(kRsCullMode, kCullNone);
  lpDevice->SetRenderState(kRsZEnable, 0);
  lpDevice->SetRenderState(kRsAlphaBlendEnable, 1);
  lpDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  lpDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  lpDevice->SetRenderState(kRsDiffuseMaterialSource, kMcsColor1);
  lpDevice->SetRenderState(kRsColorVertex, 1);
  for (int s = 0; s < 2; ++s) {
    lpDevice->SetSamplerState(s, kSampAddressU, kTAddressWrap);
    lpDevice->SetSamplerState(s, kSampAddressV, kTAddressWrap);
    lpDevice->SetSamplerState(s, kSampMinFilter, kTexfPoint);
    lpDevice->SetSamplerState(s, kSampMagFilter, kTexfPoint);
  }
}

namespace {
int RoundUpPow2(int v) {
  // A power of two has a single bit set, so v & (v - 1) is 0 and v is returned as it is, like zero
  // and negative values. Otherwise 640 gives 1024.
  if (v <= 0 || (v & (v - 1)) == 0) return v;
  int p = 1;
  while (p <= v && p < (1 << 30)) p <<= 1;
  return p;
}
}  // namespace

void DDRoundTextureSize(int* w, int* h) {
  if (!lpDTCon) return;
  if (lpDTCon->bPow2) {
    *w = RoundUpPow2(*w);
    *h = RoundUpPow2(*h);
  }
  // Squaring comes second so that the side is already a power of two: 640 by 480 becomes 1024 by
  // 512, then 1024 by 1024.
  if (lpDTCon->bSquareOnly) *w = *h = std::max(*w, *h);
}

int DDCheckTextureSize(int w, int h) {
  if (!lpDTCon) return 1;
  int ok = 1;
  // Width and height are tested separately so that a picture too large both ways gets both
  // messages.
  if (w > lpDTCon->d3dCaps.maxTextureWidth) {
    Report("このビデオカードでは横幅%dを超える画像はサポートされていません！", lpDTCon->d3dCaps.maxTextureWidth);
    ok = 0;
  }
  if (h > lpDTCon->d3dCaps.maxTextureHeight) {
    Report("このビデオカードでは縦幅%dを超える画像はサポートされていません！", lpDTCon->d3dCaps.maxTextureHeight);
    ok = 0;
  }
  return ok;
}

// Releases in order of dependence: surfaces first, then the batch buffers, the device and the
// Direct3D object. It also works after a start-up that stopped early.
void DDReleaseD3D() {
  if (lpD3D) {
    for (int i = 0; i < g_nSurfaceCount; ++i) DDReleaseSurface(&g_lpSurfaceTable[i]);
    DDReleaseSurface(&g_WorkSD);
    DDReleaseSurface(&g_VirBackBuffer);
    DDReleaseSurface(&g_BackBuffer);
    // Whatever else still holds a texture (a surface its owner never released) goes too, so
    // the device is not kept alive into a following start.
    const std::vector<SurfaceDesc*> rest = g_TextureList;
    // Walks a copy because releasing a surface may change g_TextureList during the loop.
    for (SurfaceDesc* sd : rest) DDReleaseSurface(sd);
    g_TextureList.clear();
    if (lpDevice) lpDevice->SetRenderTarget(0, nullptr);
    DDReleaseBatchBuffers();
    plat::SafeRelease(lpDevice);
    plat::SafeRelease(lpD3D);
  }
  // Deleted last, since the release functions above may still consult it. Clearing the pointer
  // marks the back end as inactive.
  delete lpDTCon;
  lpDTCon = nullptr;
}
