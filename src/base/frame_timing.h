// Target frame rate, frame limiter, Direct3D pacer, FPS counter, every-N counter.
#pragma once

#include <cstdint>

#include "base/base_hooks.h"

struct SurfaceDesc;

extern int32_t g_TargetFps;
extern int32_t g_Fps;

bool IsFrameDue(unsigned fps);
bool PaceFrameD3D(unsigned fps, int debug, SurfaceDesc* debugSurface);
int GetFps(int count);
int CountEvery(int mode, unsigned n);
// Forgets the first-call state of the timers (tests).
void ResetFrameTiming();
