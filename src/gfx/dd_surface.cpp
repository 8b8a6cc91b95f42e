// Creation and release of surfaces on both back ends, the texture list and the bitmap-list load.
#include "gfx/dd_surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/diagnostics.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_palette.h"
#include "platform/d3d/d3dx.h"
#include "platform/image/bmp_read.h"

// Creates, loads and releases surfaces for both back ends; the public functions pick the back end
// by lpDTCon or lpDD. A descriptor first gets its record, which then receives the texture or
// DirectDraw surface and the sizes. Direct3D surfaces that are not aliases are entered in
// g_TextureList, which recovery after a lost device walks. Creation with bRestore set reuses the
// record and its list entry, and release removes the entry before the record is freed.
std::vector<SurfaceDesc*> g_TextureList;

namespace {

using plat::d3d::kOk;

// The array is taken by reference so that sizeof gives 260: longer text is cut to 259 characters
// and always terminated.
void SetText(char (&out)[260], const char* text) { std::snprintf(out, sizeof out, "%s", text); }

// A texture creation failed where no fallback exists: report, tell the user, close.
void FatalTextureError() {
  if (lpDTCon && !lpDTCon->strErrorText.empty()) ShowErrorf("%s", lpDTCon->strErrorText.c_str());
  PostFatalClose(g_hWndDD);
}

// Room for the four vertices of one quad. The managed pool survives a device reset, so a restore
// keeps this buffer.
bool CreateOwnVertexBuffer(SurfaceTexture* dt, int32_t* hr) {
  *hr = lpDevice->CreateVertexBuffer(4 * sizeof(plat::d3d::Vertex), plat::d3d::kUsageWriteOnly,
                                     plat::d3d::kFvfQuad, plat::d3d::Pool::Managed, &dt->lpVB);
  return *hr == kOk;
}

// Level 0 of the texture. A kept texture (system memory across a restore) still held its old
// level reference: it is given back first, or every restore leaked one.
bool TakeLevel(SurfaceTexture* dt, int32_t* hr) {
  plat::SafeRelease(dt->lpSurface);
  *hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
  if (*hr != kOk) return false;
  dt->desc = dt->lpSurface->GetDesc();
  return true;
}

// A new target has undefined contents, so it is filled with the key colour. The default target is
// set again afterwards, or later drawing would land in this surface.
void ClearRenderTarget(SurfaceDesc* sd) {
  if (!DDSetRenderTarget(sd)) return;
  lpDevice->Clear(0, nullptr, plat::d3d::kClearTarget, lpDTCon->dwKeyColor, 1.0f, 0);
  DDSetRenderTarget(lpDTCon->lpDefaultTarget);
}

bool CreateSurfaceD3D(SurfaceDesc* sd, int w, int h, int bColorKey, int bSystemMemory,
                      DTMEMORYTYPE memType, int bAlias, int bRestore) {
  if (!lpDevice) return false;
  DDAllocSurfaceRecord(sd);
  SurfaceTexture* dt = sd->lpDT;
  // Only a first creation writes names, memory type, key flag and id. A restore relies on the
  // record's values and ignores the memType and bColorKey passed in.
  if (!bRestore) {
    SetText(sd->szSurfaceType, "OffScreen");
    SetText(sd->szFileName, "E");
    // A descriptor may be created twice without a release between; its old textures would leak
    // here otherwise.
    DDReleaseTextureObjects(dt);
    dt->memType = memType;
    dt->bColorKey = bColorKey == 1;
    if (!bAlias) {
      dt->nId = lpDTCon->nNextSurfaceId++;
      int32_t hr;
      if (!dt->lpVB && !CreateOwnVertexBuffer(dt, &hr)) {
        Report("CreateVertexBuffer Err");
        return false;
      }
    }
  }
  // An alias has no texture of its own: it receives sizes only and never enters g_TextureList.
  if (bAlias) {
    sd->nWidth = sd->nTexWidth = w;
    sd->nHeight = sd->nTexHeight = h;
    sd->bSystemMemory = bSystemMemory;
    return true;
  }
  int tw = w, th = h;
  DDRoundTextureSize(&tw, &th);
  if (!DDCheckTextureSize(tw, th)) Report("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
  if (dt->memType == DTMEMORYTYPE_VIDEO_NORT) dt->memType = DTMEMORYTYPE_VIDEO_RT;

  int32_t hr = kOk;
  if (dt->memType == DTMEMORYTYPE_VIDEO_RT) {
    dt->bRenderTarget = 1;
    hr = plat::d3dx::CreateTexture(lpDevice, tw, th, plat::d3d::kUsageRenderTarget, lpDTCon->fmtTexture,
                                   plat::d3d::Pool::Default, &dt->lpTexture);
    // Changing memType leads into the system-memory branch below. The change stays in the record,
    // so later restores go straight to system memory.
    if (hr == plat::d3d::kErrOutOfVideoMemory) {
      Report("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
      dt->memType = DTMEMORYTYPE_SYSTEM;
    } else if (hr != kOk) {
      return false;
    }
  }
  // After a restore the system-memory texture is still there and is used again with its pixels.
  if (dt->memType == DTMEMORYTYPE_SYSTEM && !dt->lpTexture) {
    dt->bRenderTarget = 0;
    hr = plat::d3dx::CreateTexture(lpDevice, tw, th, plat::d3d::kUsageDynamic, lpDTCon->fmtTexture,
                                   plat::d3d::Pool::SystemMem, &dt->lpTexture);
    if (hr != kOk) {
      Report("D3DXCreateTexture Err hr = %x", unsigned(hr));
      FatalTextureError();
      return false;
    }
  }
  if (!TakeLevel(dt, &hr)) {
    Report("GetSurfaceLevel Err hr = %x", unsigned(hr));
    return false;
  }
  // The system-memory copy is made in the texture's actual size and format, and only once: it
  // outlives a device reset.
  if (dt->memType == DTMEMORYTYPE_VIDEO_RT && !dt->lpSystemSurface) {
    hr = lpDevice->CreateOffscreenPlainSurface(dt->desc.width, dt->desc.height, dt->desc.format,
                                               plat::d3d::Pool::SystemMem, &dt->lpSystemSurface);
    if (hr != kOk) {
      Report("CreateOffscreenPlainSurface Err hr = %x", unsigned(hr));
      FatalTextureError();
      return false;
    }
  }
  // The requested size and the texture's real size are kept apart, since rounding may enlarge the
  // texture: a picture 100 wide may sit in a texture 128 wide.
  sd->nWidth = w;
  sd->nHeight = h;
  sd->nTexWidth = dt->desc.width;
  sd->nTexHeight = dt->desc.height;
  if (dt->bRenderTarget) ClearRenderTarget(sd);
  // A restored surface is already in the list; a second entry would have it re-created twice next
  // time.
  if (!bRestore) g_TextureList.push_back(sd);
  return true;
}

bool CreateSurfaceDD(SurfaceDesc* sd, int w, int h, int bColorKey, int bSystemMemory) {
  if (!lpDD) return false;
  DDAllocSurfaceRecord(sd);
  // The record may come from an earlier creation, whose surface is given back before its pointer
  // is overwritten.
  plat::SafeRelease(sd->lpDDS->lpSurface);
  using plat::dd::Memory;
  // Video memory is tried first unless system memory was asked for, and a failure there falls back
  // to system memory. A request for system memory has no second try.
  Memory mem = bSystemMemory == 1 ? Memory::System : Memory::Video;
  if (lpDD->CreateSurface(w, h, mem, &sd->lpDDS->lpSurface) != plat::dd::kOk) {
    if (mem == Memory::System) {
      Report("CreateSurface System Err");
      return false;
    }
    mem = Memory::System;
    if (lpDD->CreateSurface(w, h, mem, &sd->lpDDS->lpSurface) != plat::dd::kOk) {
      Report("CreateSurface Video -> System Err");
      return false;
    }
  }
  // A failed key is only reported: the surface stays usable, drawn without transparency.
  if (bColorKey == 1 && sd->lpDDS->lpSurface->SetColorKey(g_TransmitKey) != plat::dd::kOk)
    Report("SetColorKey Err");
  sd->nWidth = sd->nTexWidth = w;
  sd->nHeight = sd->nTexHeight = h;
  DDFillRect(sd, 0, 0, w, h, 0);
  // Records where the surface really ended up, so a fallback from video memory stores 1 here.
  sd->bSystemMemory = mem == Memory::System ? 1 : 0;
  return true;
}

// Draws each whole mirror cell of tmp flipped into sd (a mirrored copy under Direct3D).
void DDMirrorTexture(SurfaceDesc* sd, SurfaceDesc* tmp, int mw, int mh) {
  // Only horizontal mirroring is done; a cell height other than 0 leaves the picture unmirrored.
  if (mw == 0 || mh != 0) return;
  // The source starts at the cell's right edge and runs left through the negative width: with mw
  // 32, cell 1 is read from 64 back to 32 and written from 32 on. The division drops a partial
  // cell, so in a picture 100 wide the last 4 columns stay unflipped.
  for (int k = 0; k < tmp->nWidth / mw; ++k)
    DDBltEx(sd, k * mw, 0, mw, tmp->nHeight, tmp, (k + 1) * mw, 0, -mw, tmp->nHeight, 0);
}

int CreateSurfaceFromFileD3D(SurfaceDesc* sd, const char* file, int bColorKey, int bpp,
                             int bSystemMemory, DTMEMORYTYPE memType, int bAlias,
                             const void* palMapFlag, int nMirrorWidth, int nMirrorHeight,
                             int bRestore) {
  if (!lpDevice) return CREATESURFACE_ERR;
  DDAllocSurfaceRecord(sd);
  SurfaceTexture* dt = sd->lpDT;
  int32_t hr;
  if (!bRestore) {
    SetText(sd->szSurfaceType, "OffScreenFromFile");
    SetText(sd->szFileName, file);
    DDReleaseTextureObjects(dt);
    dt->memType = memType;
    dt->bColorKey = bColorKey == 1;
    if (!bAlias) {
      dt->nId = lpDTCon->nNextSurfaceId++;
      if (!dt->lpVB && !CreateOwnVertexBuffer(dt, &hr)) {
        Report("CreateVertexBuffer Err %x", unsigned(hr));
        return CREATESURFACE_ERR;
      }
    }
  }
  plat::image::Bitmap bmp;
  // The picture is decoded here for its size, and D3DX reads the file again for the pixels. An
  // empty name fails without a report.
  if (!plat::image::LoadBmp(file, &bmp)) {
    if (file[0]) Report("LoadImage Err %s", file);
    return LOADIMAGE_ERR;
  }
  if (bAlias) {
    sd->nWidth = sd->nTexWidth = bmp.width;
    sd->nHeight = sd->nTexHeight = bmp.height;
  } else {
    int tw = bmp.width, th = bmp.height;
    DDRoundTextureSize(&tw, &th);
    if (!DDCheckTextureSize(tw, th))
      Report("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", file);
    // At 16 bits the key is the exact colour from the file, because D3DX compares before reducing
    // the depth. Its alpha must be 255 to match the opaque pixels of a picture without alpha;
    // matches become transparent black, the zero pixel that DDBuildPalIndexMap tests for.
    const RGBTRIPLE& k = bpp == 16 ? lpDTCon->rgbKey16 : lpDTCon->rgbTransmit;
    const uint32_t key = 0xFF000000u | uint32_t(k.rgbtRed) << 16 | uint32_t(k.rgbtGreen) << 8 | k.rgbtBlue;
    if (dt->memType == DTMEMORYTYPE_VIDEO_NORT) {
      DebugLog("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
      dt->memType = DTMEMORYTYPE_VIDEO_RT;
    }
    if (dt->memType == DTMEMORYTYPE_VIDEO_RT) {
      // A picture from a file goes to the managed pool and is no render target, even though its
      // memType says VIDEO_RT.
      dt->bRenderTarget = 0;
      plat::SafeRelease(dt->lpTexture);
      hr = plat::d3dx::CreateTextureFromFile(lpDevice, file, tw, th, 0, lpDTCon->fmtTexture,
                                             plat::d3d::Pool::Managed, key, &dt->lpTexture);
      if (hr == plat::d3d::kErrOutOfVideoMemory) {
        Report("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", file);
        dt->memType = DTMEMORYTYPE_SYSTEM;
      } else if (hr != kOk) {
        Report("テクスチャの作成に失敗。(%s)", file);
        return hr;
      }
    }
    if (dt->memType == DTMEMORYTYPE_SYSTEM && !dt->lpTexture) {
      hr = plat::d3dx::CreateTextureFromFile(lpDevice, file, tw, th, plat::d3d::kUsageDynamic,
                                             lpDTCon->fmtTexture, plat::d3d::Pool::SystemMem, key,
                                             &dt->lpTexture);
      if (hr != kOk) {
        Report("D3DXCreateTextureFromFileEx Err %x %s", unsigned(hr), file);
        FatalTextureError();
        return hr;
      }
    }
    if (!TakeLevel(dt, &hr)) {
      Report("GetSurfaceLevel Err hr = %x", unsigned(hr));
      return CREATESURFACE_ERR;
    }
    sd->nWidth = bmp.width;
    sd->nHeight = bmp.height;
    sd->nTexWidth = dt->desc.width;
    sd->nTexHeight = dt->desc.height;
    // The flip needs an unflipped source, so the file is loaded a second time into a temporary.
    // That call passes mirror sizes of 0, which ends the recursion after one level. The temporary
    // enters g_TextureList and leaves it on release, so the list can change during a restore.
    if (nMirrorWidth || nMirrorHeight) {
      SurfaceDesc tmp;
      if (DDCreateSurfaceFromFile(&tmp, file, bColorKey, bpp, bSystemMemory, dt->memType, 0, nullptr,
                                  0, 0, 0) == 0)
        DDMirrorTexture(sd, &tmp, nMirrorWidth, nMirrorHeight);
      DDReleaseSurface(&tmp);
    }
    if (!bRestore) g_TextureList.push_back(sd);
  }
  // Kept so that a restore can repeat the mirroring.
  sd->nMirrorWidth = nMirrorWidth;
  sd->nMirrorHeight = nMirrorHeight;
  sd->bSystemMemory = bSystemMemory;
  // The old map belongs to the earlier picture and may have another size, so it goes even when no
  // new one is wanted.
  delete[] dt->lpPalMap;
  dt->lpPalMap = nullptr;
  if (palMapFlag && g_Bpp != 8) DDBuildPalIndexMap(&dt->lpPalMap, sd);
  return 0;
}

int CreateSurfaceFromFileDD(SurfaceDesc* sd, const char* file, int bColorKey, int bpp,
                            int bSystemMemory, const void* palMapFlag, int nMirrorWidth,
                            int nMirrorHeight) {
  plat::image::Bitmap bmp;
  if (!plat::image::LoadBmp(file, &bmp)) {
    DebugLog(file);
    return LOADIMAGE_ERR;
  }
  // DirectDraw creation ignores the memory type, alias and restore arguments, so fixed values are
  // passed.
  if (!DDCreateSurface(sd, bmp.width, bmp.height, bColorKey, bSystemMemory, DTMEMORYTYPE_VIDEO_RT, 0, 0))
    return CREATESURFACE_ERR;
  if (!CopyBitmap(sd, file, bpp, palMapFlag, nMirrorWidth, nMirrorHeight)) return LOADIMAGE_ERR;
  sd->nMirrorWidth = nMirrorWidth;
  sd->nMirrorHeight = nMirrorHeight;
  sd->nWidth = sd->nTexWidth = bmp.width;
  sd->nHeight = sd->nTexHeight = bmp.height;
  // The name is stored only once the pixels are in. DDRestore uses it to decide between loading
  // again and marking the surface bLost.
  SetText(sd->szFileName, file);
  sd->bSystemMemory = bSystemMemory;
  return 0;
}

}  // namespace

// The choice goes by g_bUseD3D, while creation goes by lpDTCon, so the two must agree before the
// first surface is made. An existing record is kept, along with its vertex buffer.
void DDAllocSurfaceRecord(SurfaceDesc* sd) {
  if (g_bUseD3D) {
    if (!sd->lpDT) sd->lpDT = new SurfaceTexture;
  } else {
    if (!sd->lpDDS) sd->lpDDS = new SurfaceDD;
  }
}

void DDReleaseTextureObjects(SurfaceTexture* dt) {
  plat::SafeRelease(dt->lpSurface);
  plat::SafeRelease(dt->lpSystemSurface);
  plat::SafeRelease(dt->lpTexture);
}

bool DDCreateSurface(SurfaceDesc* sd, int w, int h, int bColorKey, int bSystemMemory,
                     DTMEMORYTYPE memType, int bAlias, int bRestore) {
  if (!sd) return false;
  if (lpDTCon) return CreateSurfaceD3D(sd, w, h, bColorKey, bSystemMemory, memType, bAlias, bRestore);
  return CreateSurfaceDD(sd, w, h, bColorKey, bSystemMemory);
}

// Returns 0 on success, otherwise one of the named codes or, under Direct3D, the raw error of the
// texture creation.
int DDCreateSurfaceFromFile(SurfaceDesc* sd, const char* file, int bColorKey, int bpp,
                            int bSystemMemory, DTMEMORYTYPE memType, int bAlias,
                            const void* palMapFlag, int nMirrorWidth, int nMirrorHeight,
                            int bRestore) {
  if (!sd || !file) return LOADIMAGE_ERR;
  if (lpDTCon)
    return CreateSurfaceFromFileD3D(sd, file, bColorKey, bpp, bSystemMemory, memType, bAlias,
                                    palMapFlag, nMirrorWidth, nMirrorHeight, bRestore);
  if (lpDD)
    return CreateSurfaceFromFileDD(sd, file, bColorKey, bpp, bSystemMemory, palMapFlag, nMirrorWidth,
                                   nMirrorHeight);
  return CREATESURFACE_ERR;
}

bool DDReportSurfaceError(int result) {
  switch (result) {
    case 0: return true;
    case CREATESURFACE_ERR: DebugLog("CREATESURFACE_ERR"); return false;
    case LOADIMAGE_ERR: DebugLog("LOADIMAGE_ERR"); return false;
    case SETCOLORKEY_ERR: DebugLog("SETCOLORKEY_ERR"); return false;
    // Raw Direct3D errors end up here and are not logged again, as the creation has already
    // reported them.
    default: return false;
  }
}

// An id indexes both table and g_lpBitmapList; ids out of range are skipped. The first failure of
// a row that is not optional stops the load and leaves the surfaces already made in place.
bool DDCreateSurfaceFromBitmapList(SurfaceDesc* table, const int* ids, int count) {
  for (int i = 0; i < count; ++i) {
    const int id = ids[i];
    if (id < 0 || id >= g_nSurfaceCount) continue;
    SurfaceDesc* sd = &table[id];
    DDReleaseSurface(sd);
    const BitmapListRow& row = g_lpBitmapList[id];
    if (std::strcmp(row.szFileName, "E") == 0) {
      if (!DDCreateSurface(sd, row.nWidth, row.nHeight, row.bColorKey, row.bSystemMemory, row.memType,
                           row.bAlias, 0) &&
          !row.bOptional) {
        ShowOutOfMemory();
        return false;
      }
    } else {
      const int r = DDCreateSurfaceFromFile(sd, row.szFileName, row.bColorKey, g_Bpp, row.bSystemMemory,
                                            row.memType, row.bAlias, row.palMapFlag, row.nMirrorWidth,
                                            row.nMirrorHeight, 0);
      if (!DDReportSurfaceError(r) && !row.bOptional) {
        ShowErrorf("%s の読み込みに失敗！", row.szFileName);
        return false;
      }
    }
  }
  return true;
}

void DDReleaseSurface(SurfaceDesc* sd) {
  if (!sd) return;
  if (SurfaceTexture* dt = sd->lpDT) {
    // An alias frees only its record. The textures, vertex buffer and index map belong to the
    // surface it points to.
    if (!sd->lpAlias) {
      DDReleaseTextureObjects(dt);
      plat::SafeRelease(dt->lpVB);
      const int32_t id = dt->nId;
      // Entries sharing the id go as well, with 0 counting as no id. This has to come before the
      // record is deleted, because the test reads lpDT of the listed descriptors, this one
      // included.
      std::erase_if(g_TextureList, [&](SurfaceDesc* e) {
        return e == sd || (id != 0 && e->lpDT && e->lpDT->nId == id);
      });
      delete[] dt->lpPalMap;
    }
    delete dt;
    sd->lpDT = nullptr;
  }
  if (SurfaceDD* dds = sd->lpDDS) {
    plat::SafeRelease(dds->lpSurface);
    delete[] dds->lpPalMap;
    delete dds;
    sd->lpDDS = nullptr;
  }
}

// Follows one step only, and only under Direct3D, as DirectDraw creation gives each descriptor its
// own surface. A null descriptor is left as it is.
void DDResolveAlias(SurfaceDesc** sd) {
  if (lpDTCon && *sd && (*sd)->lpAlias) *sd = (*sd)->lpAlias;
}

bool DDIsScreenBackBuffer(const SurfaceDesc* sd) { return sd == &g_BackBuffer && !g_bWindowed; }
