// Bitmap pixels into DirectDraw surfaces (with mirrored cells), reload, and the locks.
#include <cstdint>
#include <cstdio>

#include "base/diagnostics.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "platform/dd/dd.h"
#include "platform/gdi/dc.h"
#include "platform/image/bmp_read.h"
#include "platform/pixel/ops.h"

namespace {

// A column (or row) flipped inside its mirror cell of size n (n 0: unchanged).
inline int MirrorIndex(int x, int n) { return n ? (x / n + 1) * n - x % n - 1 : x; }

// The surface must exist, which CopyBitmap checks first. Equal sizes matter because the locked
// copy loops are bounded by the bitmap alone and would otherwise write outside a smaller surface.
bool SizeMatches(const SurfaceDesc* sd, const char* file, const plat::image::Bitmap& bmp) {
  const plat::dd::Surface* s = DDSurfaceOf(sd);
  if (s->Width() == bmp.width && s->Height() == bmp.height) return true;
  DebugLogf("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", file, s->Width(), s->Height(), bmp.width, bmp.height);
  return false;
}

// 8 bits: indices as they stand. Pictures of other depths (which have no indices of this
// palette) take the nearest base-palette entry; the raw bytes of their rows were read as
// indices before, past the end of 1- and 4-bit rows.
void Copy8(const SurfaceLock& lock, const plat::image::Bitmap& bmp, int mw, int mh) {
  for (int y = 0; y < bmp.height; ++y) {
    // Source rows are read in order and written to their mirrored place: with cells of 32, row 0
    // goes to 31 and row 33 to 62. In a partial last cell the place can lie past the edge, so such
    // rows are skipped.
    const int dy = MirrorIndex(y, mh);
    if (dy >= bmp.height) continue;
    uint8_t* row = lock.Row(dy);
    for (int x = 0; x < bmp.width; ++x) {
      const int dx = MirrorIndex(x, mw);
      // With a width of 100 and cells of 32, column 96 maps to 127 and ends the row, so surface
      // columns 96 to 99 keep what they held.
      if (dx >= bmp.width) break;
      row[dx] = bmp.bitCount == 8 ? bmp.indices[size_t(y) * bmp.width + x]
                                  : plat::pix::NearestIndex(g_PalBase, bmp.Rgb(x, y));
    }
  }
}

// 16 bits from a 24- or 32-bit picture: the transparent colour becomes the key, and a colour
// that packs to the key moves one step so that it stays visible.
void Copy16FromRgb(const SurfaceLock& lock, const plat::image::Bitmap& bmp, int mw, int mh) {
  const RGBFormat& f = g_RGBFormat;
  // Without a context the key colour is black.
  const RGBTRIPLE key = lpDDCon ? lpDDCon->rgbKey : RGBTRIPLE{};
  for (int y = 0; y < bmp.height; ++y) {
    const int dy = MirrorIndex(y, mh);
    if (dy >= bmp.height) continue;
    auto* row = reinterpret_cast<uint16_t*>(lock.Row(dy));
    for (int x = 0; x < bmp.width; ++x) {
      const int dx = MirrorIndex(x, mw);
      if (dx >= bmp.width) break;
      const uint32_t rgb = bmp.rgb[size_t(y) * bmp.width + x];
      const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      uint32_t p;
      if (r == key.rgbtRed && g == key.rgbtGreen && b == key.rgbtBlue) {
        p = g_TransmitKey;
      } else {
        // Scales each channel from 0..255 to the format's own maximum, rounding down: 128 with a
        // maximum of 31 gives 15.
        p = (r * f.nRMax / 255) << f.nRShift | (g * f.nGMax / 255) << f.nGShift | (b * f.nBMax / 255) << f.nBShift;
        // The step goes down when blue is full, since adding one would carry into the next
        // channel. With five blue bits at the bottom, a key of 0xF81F gives 0xF81E, while 0xF800
        // gives 0xF801.
        if (p == g_TransmitKey) p = ((p >> f.nBShift) & f.nBMax) == uint32_t(f.nBMax) ? p - 1 : p + 1;
      }
      row[dx] = uint16_t(p);
    }
  }
}

// Through the surface's device context, whole mirror cells flipped in place.
bool CopyThroughDc(plat::dd::Surface* s, const plat::image::Bitmap& bmp, int mw, int mh) {
  plat::gdi::Dc* dc = nullptr;
  if (s->GetDC(&dc) != plat::dd::kOk) return false;
  const int w = bmp.width, h = bmp.height;
  if (!mw && !mh) {
    dc->BitBlt(0, 0, w, h, bmp, 0, 0);
  } else if (mw && mh) {
    // A negative size draws backwards from the cell's last pixel, which flips it: for cells of 32
    // the first starts at 31 and runs down to 0. The division drops a partial cell at the edge, so
    // it is not drawn.
    for (int cy = 0; cy < h / mh; ++cy)
      for (int cx = 0; cx < w / mw; ++cx)
        dc->StretchBlt(cx * mw + mw - 1, cy * mh + mh - 1, -mw, -mh, bmp, cx * mw, cy * mh, mw, mh);
  } else if (mw) {
    for (int cx = 0; cx < w / mw; ++cx) dc->StretchBlt(cx * mw + mw - 1, 0, -mw, h, bmp, cx * mw, 0, mw, h);
  } else {
    for (int cy = 0; cy < h / mh; ++cy) dc->StretchBlt(0, cy * mh + mh - 1, w, -mh, bmp, 0, cy * mh, w, mh);
  }
  s->ReleaseDC(dc);
  return true;
}

}  // namespace

// True also covers the cases with nothing to do: Direct3D in use, or no file name. After a copy
// the descriptor keeps the name and mirror sizes, which is what lets DDReloadSurface repeat the
// call.
bool CopyBitmap(SurfaceDesc* sd, const char* file, int bpp, const void* palMapFlag, int nMirrorWidth,
                int nMirrorHeight) {
  if (lpDTCon || !file || !file[0]) return true;
  plat::dd::Surface* s = DDSurfaceOf(sd);
  if (!s) return false;
  plat::image::Bitmap bmp;
  if (!plat::image::LoadBmp(file, &bmp)) return false;
  const bool rgbSource = bmp.bitCount == 24 || bmp.bitCount == 32;
  // An 8-bit surface takes any picture through the lock, a 16-bit one only 24- or 32-bit pictures.
  // The remaining combinations leave the colour conversion to the device context.
  if (bpp == 8 || (bpp == 16 && rgbSource)) {
    SurfaceLock lock(sd);
    if (!lock.Locked()) return false;
    if (SizeMatches(sd, file, bmp)) {
      if (bpp == 8) Copy8(lock, bmp, nMirrorWidth, nMirrorHeight);
      else Copy16FromRgb(lock, bmp, nMirrorWidth, nMirrorHeight);
    }
  } else if (!CopyThroughDc(s, bmp, nMirrorWidth, nMirrorHeight)) {
    return false;
  }
  sd->nWidth = bmp.width;
  sd->nHeight = bmp.height;
  sd->nMirrorWidth = nMirrorWidth;
  sd->nMirrorHeight = nMirrorHeight;
  // A reload passes szFileName itself, and snprintf must not read and write the same buffer.
  if (sd->szFileName != file) std::snprintf(sd->szFileName, sizeof sd->szFileName, "%s", file);
  delete[] sd->lpDDS->lpPalMap;
  sd->lpDDS->lpPalMap = nullptr;
  // palMapFlag is only tested for null and must not be followed: on a reload it is the old map,
  // just freed above.
  if (palMapFlag && bpp != 8 && !DDBuildPalIndexMap(&sd->lpDDS->lpPalMap, sd)) return false;
  return true;
}

bool DDReloadSurface(SurfaceDesc* sd, int bpp) {
  if (lpDTCon || !sd || !sd->lpDDS) return true;
  return CopyBitmap(sd, sd->szFileName, bpp, sd->lpDDS->lpPalMap, sd->nMirrorWidth, sd->nMirrorHeight);
}

// With Direct3D this returns true but leaves desc and pixels untouched; SurfaceLock locks textures
// itself in that case.
bool DDLock(SurfaceDesc* sd, DDLockInfo* desc, void** pixels, int bpp) {
  if (lpDTCon) {
    DebugLog("D3DではDDLockは未対応");
    return true;
  }
  plat::dd::Surface* s = DDSurfaceOf(sd);
  if (!s) return false;
  plat::dd::LockInfo info;
  if (s->Lock(&info) != plat::dd::kOk) return false;
  desc->lpSurface = info.pixels;
  desc->lPitch = info.pitch;
  if (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) *pixels = info.pixels;
  return true;
}

void DDUnlock(SurfaceDesc* sd) {
  if (plat::dd::Surface* s = DDSurfaceOf(sd)) s->Unlock();
}

SurfaceLock::SurfaceLock(SurfaceDesc* sd) {
  if (!sd) return;
  m_nBpp = g_Bpp;
  m_nBytes = g_Bpp / 8;
  // A depth below 8 gives 0 bytes, which the pitch divisions below could not take.
  if (m_nBytes <= 0) return;
  if (lpDTCon) {
    // Alias entries share another entry's texture. The resolved entry is the one kept in m_lpSD,
    // so Unlock releases the same texture that was locked.
    DDResolveAlias(&sd);
    SurfaceTexture* dt = sd->lpDT;
    if (!dt || DDDeviceLost()) return;
    plat::d3d::LockedRect lock;
    // A render target's pixels are read back into a system memory surface, and that copy is locked
    // instead. m_bSystemCopy tells Unlock to send it back. The back buffer is locked directly.
    if (dt->bRenderTarget && sd != &g_BackBuffer) {
      if (!dt->lpSurface || !dt->lpSystemSurface) return;
      if (lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface) != plat::d3d::kOk)
        DebugLog("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
      if (dt->lpSystemSurface->LockRect(&lock) != plat::d3d::kOk) {
        DebugLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
        return;
      }
      m_bSystemCopy = true;
    } else {
      if (!dt->lpSurface) return;
      if (dt->lpSurface->LockRect(&lock) != plat::d3d::kOk) {
        ShowDebugErrorf("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
        return;
      }
    }
    m_pBits = lock.bits;
    // The pitch is kept in pixels, not bytes: 2048 bytes at 16 bits gives 1024.
    m_nPitch = lock.pitch / m_nBytes;
  } else {
    DDLockInfo desc;
    void* bits = nullptr;
    if (!DDLock(sd, &desc, &bits, g_Bpp)) return;
    m_pBits = static_cast<uint8_t*>(bits);
    m_nPitch = desc.lPitch / m_nBytes;
  }
  // Set last, so after an early return above Unlock has no surface recorded here to release.
  m_lpSD = sd;
}

void SurfaceLock::Unlock() {
  SurfaceDesc* sd = m_lpSD;
  if (!sd) return;
  // Cleared first, so a second Unlock does nothing.
  m_lpSD = nullptr;
  m_pBits = nullptr;
  if (sd->lpDT && lpDevice) {
    SurfaceTexture* dt = sd->lpDT;
    if (m_bSystemCopy) {
      if (dt->lpSystemSurface->UnlockRect() != plat::d3d::kOk)
        DebugLog("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
      // The system copy has to be unlocked before this, as Direct3D does not update from a locked
      // surface.
      if (lpDevice->UpdateSurface(dt->lpSystemSurface, dt->lpSurface) != plat::d3d::kOk)
        ShowDebugErrorf("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
    } else if (dt->lpSurface && dt->lpSurface->UnlockRect() != plat::d3d::kOk) {
      DebugLog(sd == &g_BackBuffer ? "Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();"
                                   : "D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
    }
  } else {
    DDUnlock(sd);
  }
  m_bSystemCopy = false;
}
