// Target frame rate, frame limiter, Direct3D pacer, FPS counter, every-N counter.
#pragma once

#include <cstdint>

struct SurfaceDesc;

extern int32_t g_TargetFps;
extern int32_t g_Fps;
// Set by the graphics library: nonzero while Direct3D is the back end. When it is set and
// answers 0, PaceFrameD3D does not pace; when unset, the caller (the Direct3D present) is trusted.
extern int (*g_pfnIsDirect3D)();

bool IsFrameDue(unsigned fps);
bool PaceFrameD3D(unsigned fps, int debug, SurfaceDesc* debugSurface);
int GetFps(int count);
int CountEvery(int mode, unsigned n);
// Forgets the first-call state of the timers (tests).
void ResetFrameTiming();
