// Surfaces: creation blank or from BMP files on both back ends, release, the bitmap list and
// surface table, Direct3D aliases, the texture list the device restore walks, and CPU locks.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"

constexpr int kBitmapCount = 33;

extern BitmapListRow g_BitmapList[kBitmapCount];
extern SurfaceDesc g_SurfaceTable[kBitmapCount];
// Every Direct3D surface with a texture of its own, in creation order.
extern std::vector<SurfaceDesc*> g_TextureList;

// Fills g_BitmapList (done before the program's entry; again for tests).
void BuildBitmapList();
void LinkSurfaceAliases();

bool DDCreateSurface(SurfaceDesc* sd, int w, int h, int bColorKey, int bSystemMemory,
                     DTMEMORYTYPE memType, int bAlias, int bRestore);
// 0 success, else a DDERRCODE (1, 4, 8) or the back end's negative result.
int DDCreateSurfaceFromFile(SurfaceDesc* sd, const char* file, int bColorKey, int bpp,
                            int bSystemMemory, DTMEMORYTYPE memType, int bAlias,
                            const void* palMapFlag, int nMirrorWidth, int nMirrorHeight,
                            int bRestore);
bool DDReportSurfaceError(int result);
bool DDCreateSurfaceFromBitmapList(SurfaceDesc* table, const int* ids, int count);
void DDReleaseSurface(SurfaceDesc* sd);
bool CopyBitmap(SurfaceDesc* sd, const char* file, int bpp, const void* palMapFlag,
                int nMirrorWidth, int nMirrorHeight);
bool DDReloadSurface(SurfaceDesc* sd, int bpp);
void DDResolveAlias(SurfaceDesc** sd);
bool DDIsScreenBackBuffer(const SurfaceDesc* sd);
void DDAllocSurfaceRecord(SurfaceDesc* sd);

// A DirectDraw lock of the whole surface: pixels and pitch in bytes.
struct DDLockInfo {
  void* lpSurface = nullptr;
  int32_t lPitch = 0;
};
bool DDLock(SurfaceDesc* sd, DDLockInfo* desc, void** pixels, int bpp);
void DDUnlock(SurfaceDesc* sd);

// CPU access to a surface's pixels. Under Direct3D a render target other than the back buffer is
// read back into its system copy and written back by Unlock.
class SurfaceLock {
 public:
  explicit SurfaceLock(SurfaceDesc* sd);
  ~SurfaceLock() { Unlock(); }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool Locked() const { return m_lpSD != nullptr && m_pBits != nullptr; }
  void Unlock();

  SurfaceDesc* m_lpSD = nullptr;
  uint8_t* m_pBits = nullptr;
  int32_t m_nPitch = 0;  // in pixels
  int32_t m_nBpp = 0;
  int32_t m_nBytes = 0;

  uint8_t* Row(int y) const { return m_pBits + intptr_t(y) * m_nPitch * m_nBytes; }

 private:
  bool m_bSystemCopy = false;
};
