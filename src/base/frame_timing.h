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
// Frames counted in the last second (count 1 counts this frame). A call more than a second after
// the one before starts a new window and keeps the last count.
int GetFps(int count);
// Where a stall ends (a dialog or box closed, the window active again): a new one-second window,
// the last count kept, so that the frames before the stall do not make the count.
void RestartFpsWindow();
int CountEvery(int mode, unsigned n);
// Forgets the first-call state of the timers (tests).
void ResetFrameTiming();
