// The base palette and the transparent colour from the palette picture, palette-index maps.
#include "gfx/dd_palette.h"

#include <bit>
#include <cstring>

#include "base/diagnostics.h"
#include "gfx/dd_device.h"
#include "gfx/dd_internal.h"
#include "gfx/dd_surface.h"
#include "platform/image/bmp_read.h"

// Loads the 256-entry palette from a picture, sets the transparent colour in the forms the two
// back ends compare against, and maps surface pixels back to palette indices. The loader takes the
// colour table first; at depths other than 8 bits the pixel block of a temporary surface may then
// replace entries. Pixels are read through a SurfaceLock and 16-bit ones are split with
// g_RGBFormat, so the pixel format has to be set beforehand. Index maps are matched against
// g_PalBase, so that palette has to be filled before a map is built.
PALETTEENTRY g_PalBase[256];
PALETTEENTRY g_PalScreen[256];

namespace {

// The maximum of a field is a run of one bits, so counting them gives its width: 31 gives 5, 63
// gives 6.
int FieldBits(int32_t max) { return std::popcount(uint32_t(max)); }

// The caller keeps x and y inside the surface; nothing is checked here. Pixel sizes other than 1,
// 2 and 4 bytes read as 0.
uint32_t ReadPixel(const SurfaceLock& lock, int x, int y) {
  const uint8_t* row = lock.Row(y);
  switch (lock.m_nBytes) {
    case 1: return row[x];
    case 2: return reinterpret_cast<const uint16_t*>(row)[x];
    case 4: return reinterpret_cast<const uint32_t*>(row)[x];
    default: return 0;
  }
}

// A surface of the picture in system memory, without key.
int MakeTemporary(SurfaceDesc* tmp, const char* file) {
  return DDCreateSurfaceFromFile(tmp, file, 0, g_Bpp, 1, DTMEMORYTYPE_SYSTEM, 0, nullptr, 0, 0, 0);
}

}  // namespace

// False means the picture could not be read, and out is then untouched. If only the temporary
// surface fails, the result is still true and out keeps what the colour table, or the caller, put
// there.
bool DDLoadPaletteFromFile(PALETTEENTRY* out, const char* file, int) {
  plat::image::Bitmap bmp;
  if (!plat::image::LoadBmp(file, &bmp)) return false;
  // Entries a short colour table lacks are black (they were read past the table's end).
  const std::vector<PALETTEENTRY> table = bmp.Palette256();
  bool fromTable = false;
  // Under Direct3D the table is only a first layer: fromTable stays false, so the opaque pixels of
  // the block are laid over it below.
  if (lpDTCon && bmp.bitCount == 8) {
    for (int i = 0; i < 256; ++i) out[i] = {table[i].r, table[i].g, table[i].b, 255};
  } else if (bmp.bitCount == 8 && (bmp.height < 24 || g_Bpp == 8)) {
    // A picture too low for the whole block (rows 8-23) gives its colour table.
    for (int i = 0; i < 256; ++i) {
      // The first and last ten entries are the ones Windows keeps for its static colours, so they
      // are flagged differently from the 236 between them.
      const uint8_t flags = (i < 10 || i > 245) ? PC_EXPLICIT : PC_RESERVED;
      out[i] = {table[i].r, table[i].g, table[i].b, flags};
    }
    fromTable = true;
  }
  if (g_Bpp == 8 && lpDD && lpDDPalette) lpDDPalette->SetEntries(0, 256, out);
  if (g_Bpp != 8 && !fromTable) {
    SurfaceDesc tmp;
    if (MakeTemporary(&tmp, file) == 0) DDSetPalette_UnPal(out, &tmp);
    // Released even when creation failed, because the record may have been allocated before the
    // failure.
    DDReleaseSurface(&tmp);
  }
  return true;
}

void DDResetPaletteFromBase(int first, int count) {
  // A range that does not fit is dropped whole, not clamped: first 250 with count 10 changes
  // nothing, while 250 with 6 is accepted.
  if (first < 0 || count <= 0 || first + count > 256) return;
  if (g_Bpp == 8 && lpDD && lpDDPalette) lpDDPalette->SetEntries(first, count, &g_PalBase[first]);
}

int DDSetPalette_UnPal(PALETTEENTRY* out, SurfaceDesc* sd) {
  // The size test and the lock must both refer to the surface that owns the pixels, so an alias is
  // followed first.
  DDResolveAlias(&sd);
  SurfaceLock lock(sd);
  if (!lock.Locked()) {
    DebugLog("DDSetPalette_UnPal Lock Err");
    return 1;
  }
  const RGBFormat& f = g_RGBFormat;
  for (int i = 0; i < 256; ++i) {
    // Entry 37 lies at x = 5, y = 10: 37 % 16 is 5, and 37 / 16 is 2 rows below row 8.
    const int x = i % 16, y = 8 + i / 16;
    // Only pixels the picture has (a small one was read past its end).
    if (x >= sd->nWidth || y >= sd->nHeight) continue;
    const uint32_t p = ReadPixel(lock, x, y);
    PALETTEENTRY& e = out[i];
    if (lpDTCon && lock.m_nBytes == 2) {
      // A pixel with its alpha bit clear is transparent and carries no colour; the entry keeps its
      // earlier value.
      if (!(p >> f.nAShift & 1)) continue;
      e.r = uint8_t(plat::pix::Expand(p >> f.nRShift & f.nRMax, f.nRMax));
      e.g = uint8_t(plat::pix::Expand(p >> f.nGShift & f.nGMax, f.nGMax));
      e.b = uint8_t(plat::pix::Expand(p >> f.nBShift & f.nBMax, f.nBMax));
    } else if (lpDTCon && lock.m_nBytes == 4) {
      if ((p >> 24) == 0) continue;
      e = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
    } else if (lock.m_nBytes == 2) {
      // DirectDraw entries hold the raw field values, unscaled, because DDPalToRGB16 packs them
      // back without scaling. A red field of 20 stays 20.
      e.r = uint8_t(p >> f.nRShift & f.nRMax);
      e.g = uint8_t(p >> f.nGShift & f.nGMax);
      e.b = uint8_t(p >> f.nBShift & f.nBMax);
    } else if (lock.m_nBytes == 4) {
      e = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
    }
  }
  return 1;
}

uint16_t DDPalToRGB16(const PALETTEENTRY* e) {
  if (lpDTCon) {
    DebugLog("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  const RGBFormat& f = g_RGBFormat;
  return uint16_t((uint32_t(e->r) & f.nRMax) << f.nRShift | (uint32_t(e->g) & f.nGMax) << f.nGShift |
                  (uint32_t(e->b) & f.nBMax) << f.nBShift);
}

// Takes the top-left pixel twice: from the surface, as the display format stores it, and from the
// file, as exact 8-bit channels. Each exit releases the temporary surface.
bool DDSetTransmit(const char* file) {
  SurfaceDesc tmp;
  if (!DDReportSurfaceError(MakeTemporary(&tmp, file))) {
    DebugLogf("%s 作成失敗！", file);
    DDReleaseSurface(&tmp);
    return false;
  }
  SurfaceLock lock(&tmp);
  if (!lock.Locked()) {
    DebugLog("Lock 失敗！");
    DDReleaseSurface(&tmp);
    return false;
  }
  // The colour of the picture's own top-left pixel, for keys compared with 8-bit colours.
  plat::image::Bitmap bmp;
  if (!plat::image::LoadBmp(file, &bmp) || bmp.width < 1 || bmp.height < 1) {
    lock.Unlock();
    DDReleaseSurface(&tmp);
    return false;
  }
  const uint32_t rgb0 = bmp.Rgb(0, 0);
  // RGBTRIPLE starts with blue, so the lowest byte goes first: 0xFF8000 becomes blue 0, green 128,
  // red 255.
  const RGBTRIPLE fileKey{uint8_t(rgb0), uint8_t(rgb0 >> 8), uint8_t(rgb0 >> 16)};
  const uint32_t p = ReadPixel(lock, 0, 0);
  if (lpDTCon) {
    if (g_Bpp == 32) {
      DDSetTransmit(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
    } else if (g_Bpp == 16) {
      // The three-channel overload called below leaves g_TransmitKey alone at 16 bits, so the raw
      // pixel stays in force.
      g_TransmitKey = p;
      // The loader's key was taken from colour-table entry 0 of 8-bit pictures only; other
      // pictures left it black, so black turned transparent everywhere.
      lpDTCon->rgbKey16 = fileKey;
      // The channels are scaled to 8 bits: as raw fields they made dwKeyColor a near-black.
      const RGBFormat& f = g_RGBFormat;
      DDSetTransmit(uint8_t(plat::pix::Expand(p >> f.nRShift & f.nRMax, f.nRMax)),
                    uint8_t(plat::pix::Expand(p >> f.nGShift & f.nGMax, f.nGMax)),
                    uint8_t(plat::pix::Expand(p >> f.nBShift & f.nBMax, f.nBMax)));
      DebugLogf("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
    }
  } else {
    // CreateSurfaceDD hands this value to SetColorKey when a surface is made, so the key has to be
    // set before keyed surfaces are created.
    g_TransmitKey = p;
    // Kept at every depth: 24- and 32-bit pictures at 16 bits are keyed against it.
    if (lpDDCon) lpDDCon->rgbKey = fileKey;
  }
  // Unlocked by hand because the lock object lives until the function returns, which is after the
  // surface is released.
  lock.Unlock();
  DDReleaseSurface(&tmp);
  return true;
}

void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue) {
  if (!lpDTCon) return;
  lpDTCon->rgbTransmit = RGBTRIPLE{cbBlue, cbGreen, cbRed};
  DebugLogf("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
            cbRed, cbGreen, cbBlue);
  lpDTCon->dwTransparentFill = 0;
  // The key is stored opaque: red 255, green 0, blue 255 gives 0xFFFF00FF.
  lpDTCon->dwKeyColor = 0xFF000000u | uint32_t(cbRed) << 16 | uint32_t(cbGreen) << 8 | cbBlue;
  if (g_Bpp == 32) {
    lpDTCon->wTransparentFill_16 = 0;
    lpDTCon->wTransmit_16 = 0;
    g_TransmitKey = 0;
  } else if (g_Bpp == 16) {
    const RGBFormat& f = g_RGBFormat;
    lpDTCon->wTransparentFill_16 = 0;
    // Each channel is cut to its field width and the alpha bit is set, giving an opaque pixel.
    // With 5-bit fields at shifts 10, 5 and 0 and alpha at 15, full red and blue give 0xFC1F.
    lpDTCon->wTransmit_16 =
        uint16_t(plat::pix::Reduce(cbRed, FieldBits(f.nRMax)) << f.nRShift |
                 plat::pix::Reduce(cbGreen, FieldBits(f.nGMax)) << f.nGShift |
                 plat::pix::Reduce(cbBlue, FieldBits(f.nBMax)) << f.nBShift | 1u << f.nAShift);
  }
}

// On success *map is a new array the caller owns and frees with delete[]. It must come in null or
// holding an earlier map, which is freed here; a failed lock leaves it as it was.
bool DDBuildPalIndexMap(uint8_t** map, SurfaceDesc* sd) {
  SurfaceLock lock(sd);
  if (!lock.Locked()) {
    ShowOutOfMemory();
    return false;
  }
  // The map uses the surface's byte pitch as its row length, though each pixel takes one byte:
  // with a pitch of 64, pixel (3, 2) is at index 131.
  delete[] *map;
  *map = new uint8_t[size_t(lock.m_nPitch) * size_t(sd->nHeight)]();
  const RGBFormat& f = g_RGBFormat;
  const bool keyed = sd->lpDT && sd->lpDT->bColorKey;
  for (int y = 0; y < sd->nHeight; ++y) {
    for (int x = 0; x < sd->nWidth; ++x) {
      const uint32_t p = ReadPixel(lock, x, y);
      int found = 0;  // a colour the base palette lacks maps to entry 0
      // Zero is the transparent pixel of a keyed texture. A search would match it to the first
      // black entry, wherever that stands.
      if (lpDTCon && lock.m_nBytes == 2 && keyed && p == 0) {
        found = 0;
      } else {
        for (int i = 0; i < 256; ++i) {
          const PALETTEENTRY& e = g_PalBase[i];
          bool same;
          if (lpDTCon && lock.m_nBytes == 2) {
            same = plat::pix::Expand(p >> f.nRShift & f.nRMax, f.nRMax) == e.r &&
                   plat::pix::Expand(p >> f.nGShift & f.nGMax, f.nGMax) == e.g &&
                   plat::pix::Expand(p >> f.nBShift & f.nBMax, f.nBMax) == e.b;
          } else if (lock.m_nBytes == 2) {
            same = p == DDPalToRGB16(&e);
          } else {
            same = ((p >> 16) & 255) == e.r && ((p >> 8) & 255) == e.g && (p & 255) == e.b;
          }
          // The first match wins, so a colour that occurs twice in the palette maps to its lower
          // index.
          if (same) {
            found = i;
            break;
          }
        }
      }
      (*map)[size_t(y) * lock.m_nPitch + x] = uint8_t(found);
    }
  }
  return true;
}
