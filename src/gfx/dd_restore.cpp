// Recovery after a lost Direct3D device or lost DirectDraw surfaces.
#include <cstring>
#include <vector>

#include "base/diagnostics.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"

namespace {

// Brings surfaces back after a loss. Under Direct3D the textures outside system memory are
// released, the device is reset and the listed textures are created again; under DirectDraw the
// lost surfaces are restored in place. Pictures with a file are loaded again, while those without
// one (an empty name or "E") have lost their pixels and are marked bLost. In both cases the fonts'
// restore hook runs last.
bool HasFile(const SurfaceDesc* sd) { return sd->szFileName[0] && std::strcmp(sd->szFileName, "E") != 0; }

// Every default-pool texture goes, so that the device can be reset.
void ReleaseDeviceTextures() {
  // The device must not keep pointing at what is released here.
  if (g_BackBuffer.lpDT && g_BackBuffer.lpDT->lpSurface) lpDevice->SetRenderTarget(0, g_BackBuffer.lpDT->lpSurface);
  lpDevice->SetTexture(0, nullptr);
  for (SurfaceDesc* sd : g_TextureList) {
    SurfaceTexture* dt = sd->lpDT;
    // System-memory textures survive a reset and are kept, and so is lpSystemSurface; re-creation
    // finds them and makes no second one.
    if (!dt || dt->memType == DTMEMORYTYPE_SYSTEM) continue;
    plat::SafeRelease(dt->lpSurface);
    plat::SafeRelease(dt->lpTexture);
  }
}

void RecreateSurfaces() {
  const std::vector<SurfaceDesc*> list = g_TextureList;  // re-creation may add and drop temporaries
  for (size_t i = 0; i < list.size(); ++i) {
    SurfaceDesc* sd = list[i];
    DebugLogf("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", int(i), sd->szSurfaceType,
              sd->szFileName, sd->nWidth, sd->nHeight);
    SurfaceTexture* dt = sd->lpDT;
    if (!dt) continue;
    bool ok;
    // The final argument 1 marks a restore: the record keeps its id, vertex buffer and names, and
    // is not listed a second time.
    if (HasFile(sd)) {
      ok = DDCreateSurfaceFromFile(sd, sd->szFileName, dt->bColorKey, g_Bpp, sd->bSystemMemory, dt->memType,
                                   sd->lpAlias != nullptr, nullptr, sd->nMirrorWidth, sd->nMirrorHeight, 1) == 0;
    } else {
      ok = DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bColorKey, sd->bSystemMemory, dt->memType,
                           sd->lpAlias != nullptr, 1);
      sd->bLost = 1;
    }
    if (!ok) DebugLog("Err");
  }
}

}  // namespace

int DDRestoreSurface() {
  DebugLog("Restore In");
  if (!lpDTCon || !lpDevice) {
    DebugLog("DDではDDRestoreSurfaceは未対応");
    return 1;
  }
  ReleaseDeviceTextures();
  if (g_DDFontHooks.onLostDevice) g_DDFontHooks.onLostDevice();
  // Reset fails while a reference to the old back buffer is held.
  plat::SafeRelease(g_BackBuffer.lpDT->lpSurface);
  DebugLog("a-");
  // Only the "not reset" state allows a reset. Otherwise 0 is returned with bDeviceLost still set,
  // and the caller has to try again later.
  if (lpDevice->TestCooperativeLevel() != plat::d3d::kErrDeviceNotReset) {
    DebugLog("復旧失敗…リセット可能な状態ではありません…");
    return 0;
  }
  DebugLog("a");
  if (lpDevice->Reset(&lpDTCon->d3dpp) != plat::d3d::kOk) return 0;
  lpDTCon->bInScene = 0;
  // Cleared before the surfaces are re-created, since that step draws (render target clears,
  // mirrored copies) and drawing is skipped while the flag is set.
  lpDTCon->bDeviceLost = 0;
  // A reset puts all render states back to their defaults.
  DDSetRenderStates();
  lpDevice->GetBackBuffer(0, 0, &g_BackBuffer.lpDT->lpSurface);
  // The fonts' device objects come back with the device; they were left lost, and text stopped
  // drawing after the first reset.
  if (g_DDFontHooks.onResetDevice) g_DDFontHooks.onResetDevice();
  RecreateSurfaces();
  if (g_VirBackBuffer.lpDT && g_VirBackBuffer.lpDT->lpSurface)
    lpDevice->SetRenderTarget(0, g_VirBackBuffer.lpDT->lpSurface);
  if (g_DDFontHooks.restore) g_DDFontHooks.restore();
  if (!g_bWindowed) plat::ShowWindow(g_hWndDD, true);
  DebugLog("Restore Out");
  return 1;
}

bool DDRestore() {
  if (lpDTCon) {
    DebugLog("D3DではDDRestoreは未対応");
    return true;
  }
  plat::dd::Surface* primary = DDSurfaceOf(&g_PrimarySD);
  // The primary stands for the whole set: unless it is lost, the other surfaces are not looked at.
  if (!primary || primary->IsLost() != plat::dd::kErrSurfaceLost) return true;
  primary->Restore();
  if (plat::dd::Surface* back = DDSurfaceOf(&g_BackBuffer); back && back->IsLost() == plat::dd::kErrSurfaceLost)
    back->Restore();
  for (int i = 0; i < g_nSurfaceCount; ++i) {
    SurfaceDesc* sd = &g_lpSurfaceTable[i];
    plat::dd::Surface* s = DDSurfaceOf(sd);
    if (!s || s->IsLost() != plat::dd::kErrSurfaceLost) continue;
    s->Restore();
    // System memory keeps its pixels through a loss, so there is nothing to load again.
    if (sd->bSystemMemory) continue;
    if (HasFile(sd)) DDReloadSurface(sd, g_Bpp);
    else sd->bLost = 1;
  }
  // The palette on show is set again, which need not equal the base palette.
  if (g_Bpp == 8 && lpDDPalette) lpDDPalette->SetEntries(0, 256, g_PalScreen);
  if (g_DDFontHooks.restore) g_DDFontHooks.restore();
  return true;
}
