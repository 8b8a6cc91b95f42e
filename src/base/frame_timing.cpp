#include "base/frame_timing.h"

#include "platform/clock.h"

int32_t g_TargetFps = 60;
int32_t g_Fps = 0;
int (*g_pfnIsDirect3D)() = nullptr;

namespace {

struct Limiter {
  bool started = false;
  uint32_t due = 0;
};
struct Pacer {
  bool started = false;
  uint32_t base = 0;
  uint32_t frames = 0;
};
struct FpsCounter {
  bool started = false;
  uint32_t windowStart = 0;
  int32_t counted = 0;
};

Limiter g_limiter;
Pacer g_pacer;
FpsCounter g_fpsCounter;
uint32_t g_every = 0;

}  // namespace

// Times are compared as wrap-safe differences: comparing absolute values hung for 49.7 days
// once the 32-bit clock wrapped past the due time.
bool IsFrameDue(unsigned fps) {
  if (!g_limiter.started) {
    g_limiter.started = true;
    g_limiter.due = plat::TimeMs();
  }
  uint32_t now = plat::TimeMs();
  if (fps == 0) return true;
  if (static_cast<int32_t>(now - g_limiter.due) < 0) return false;
  g_limiter.due = now + 1000 / fps;
  return true;
}

bool PaceFrameD3D(unsigned fps, int, SurfaceDesc*) {
  if ((g_pfnIsDirect3D && !g_pfnIsDirect3D()) || fps == 0) return true;
  if (!g_pacer.started) {
    g_pacer.started = true;
    g_pacer.base = plat::TimeMs();
  }
  uint32_t now = plat::TimeMs();
  uint32_t elapsed = now - g_pacer.base;
  double target = g_pacer.frames * (1000.0 / fps);
  if (target > elapsed) return false;
  if (++g_pacer.frames >= fps) {
    g_pacer.frames = 0;
    g_pacer.base = now;
  }
  return true;
}

int GetFps(int count) {
  if (!g_fpsCounter.started) {
    g_fpsCounter.started = true;
    g_fpsCounter.windowStart = plat::TimeMs();
  }
  if (count == 0) return g_Fps;
  uint32_t now = plat::TimeMs();
  if (now - g_fpsCounter.windowStart >= 1000) {
    g_Fps = g_fpsCounter.counted;
    g_fpsCounter.windowStart = now;
    g_fpsCounter.counted = 0;
    return g_Fps;
  }
  ++g_fpsCounter.counted;
  return g_Fps;
}

int CountEvery(int mode, unsigned n) {
  if (mode == 0) {
    g_every = 0;
    return 0;
  }
  if (mode == 2) return g_every == 0 ? 1 : 0;
  if (++g_every >= n) {
    g_every = 0;
    return 1;
  }
  return 0;
}

void ResetFrameTiming() {
  g_limiter = Limiter{};
  g_pacer = Pacer{};
  g_fpsCounter = FpsCounter{};
  g_every = 0;
  g_Fps = 0;
}
