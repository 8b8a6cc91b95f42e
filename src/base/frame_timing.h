// Target frame rate, frame limiter, Direct3D pacer, FPS counter, every-N counter.
#pragma once

#include <cstdint>

#include "base/base_hooks.h"

struct SurfaceDesc;

extern int32_t g_TargetFps;
extern int32_t g_Fps;

bool IsFrameDue(unsigned fps);
bool PaceFrameD3D(unsigned fps, int debug, SurfaceDesc* debugSurface);
// Milliseconds until IsFrameDue answers true; 0 when due now or before its first call.
uint32_t MsUntilFrameDue(unsigned fps);
// The same for the frame that comes next: the Direct3D pacer's when it paces (see
// g_pfnIsDirect3D), else the frame limiter's.
uint32_t MsUntilNextFrame(unsigned fps);
int GetFps(int count);
int CountEvery(int mode, unsigned n);
// Forgets the first-call state of the timers (tests).
void ResetFrameTiming();
