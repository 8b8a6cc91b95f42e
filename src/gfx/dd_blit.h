// Blits, fills, the quad batch and the fill batch, scenes and render targets.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"

// What a test can record of the blits asked for (before clipping): off while g_pBlitLog is null.
struct BlitRecord {
  SurfaceDesc* dst;
  SurfaceDesc* src;
  int32_t dx, dy, dw, dh;
  int32_t sx, sy, sw, sh;
  int32_t flags;
};
extern std::vector<BlitRecord>* g_pBlitLog;

int DDBlt(SurfaceDesc* dst, int dx, int dy, int w, int h, SurfaceDesc* src, int sx, int sy, int flags);
int DDBltEx(SurfaceDesc* dst, int dx, int dy, int dw, int dh, SurfaceDesc* src, int sx, int sy,
            int sw, int sh, int flags);
bool DDClipBlt(SurfaceDesc* dst, int* dx, int* dy, int* dw, int* dh, SurfaceDesc* src, int* sx,
               int* sy, int* sw, int* sh);
void DDMirrorSource(SurfaceDesc* src, int* sx, int* sy, int* sw, int* sh);

void DDBeginSprite(int bSort);
int DDEndSprite();
void DDBeginFill();
void DDEndFill();

int DDFillRect(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t dwPalNum);
int DDFillSurface(SurfaceDesc* sd, uint32_t n);
int DDFillRectD3D(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t colour);

bool DDBeginScene();
void DDEndScene();
bool DDSetRenderTarget(SurfaceDesc* sd);

// Palette number -> ARGB of g_PalBase (Direct3D; number 0 is transparent).
uint32_t PalNumToRGB(uint32_t dwPalNum);
