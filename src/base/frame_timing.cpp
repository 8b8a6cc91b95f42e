#include "base/frame_timing.h"

#include <cmath>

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
  uint32_t lastCall = 0;
  int32_t counted = 0;
};

Limiter s_limiter;
Pacer s_pacer;
FpsCounter s_fpsCounter;
uint32_t s_every = 0;

}  // namespace

// Times are compared as wrap-safe differences: comparing absolute values hung for 49.7 days
// once the 32-bit clock wrapped past the due time.
bool IsFrameDue(unsigned fps) {
  if (!s_limiter.started) {
    s_limiter.started = true;
    s_limiter.due = plat::TimeMs();
  }
  uint32_t now = plat::TimeMs();
  if (fps == 0) return true;
  if (static_cast<int32_t>(now - s_limiter.due) < 0) return false;
  s_limiter.due = now + 1000 / fps;
  return true;
}

bool PaceFrameD3D(unsigned fps, int, SurfaceDesc*) {
  if ((g_pfnIsDirect3D && !g_pfnIsDirect3D()) || fps == 0) return true;
  if (!s_pacer.started) {
    s_pacer.started = true;
    s_pacer.base = plat::TimeMs();
  }
  uint32_t now = plat::TimeMs();
  uint32_t elapsed = now - s_pacer.base;
  double target = s_pacer.frames * (1000.0 / fps);
  if (target > elapsed) return false;
  if (++s_pacer.frames >= fps) {
    s_pacer.frames = 0;
    s_pacer.base = now;
  }
  return true;
}

uint32_t MsUntilFrameDue(unsigned fps) {
  if (fps == 0 || !s_limiter.started) return 0;
  const int32_t left = static_cast<int32_t>(s_limiter.due - plat::TimeMs());
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint32_t MsUntilNextFrame(unsigned fps) {
  if (!g_pfnIsDirect3D || !g_pfnIsDirect3D()) return MsUntilFrameDue(fps);
  if (fps == 0 || !s_pacer.started) return 0;
  const uint32_t elapsed = plat::TimeMs() - s_pacer.base;
  const double target = s_pacer.frames * (1000.0 / fps);
  if (target <= elapsed) return 0;
  // Due once the whole milliseconds passed reach the target (under a second: fits).
  return static_cast<uint32_t>(std::ceil(target - elapsed));
}

int GetFps(int count) {
  if (!s_fpsCounter.started) {
    s_fpsCounter.started = true;
    s_fpsCounter.windowStart = s_fpsCounter.lastCall = plat::TimeMs();
  }
  if (count == 0) return g_Fps;
  uint32_t now = plat::TimeMs();
  // A stall (a dialog, a box, an inactive window) used to close the window with the few frames
  // counted before it: the count fell to 5 or less for a second and recording stopped.
  const bool stalled = now - s_fpsCounter.lastCall > 1000;
  s_fpsCounter.lastCall = now;
  if (stalled) {
    RestartFpsWindow();
    return g_Fps;
  }
  if (now - s_fpsCounter.windowStart >= 1000) {
    g_Fps = s_fpsCounter.counted;
    s_fpsCounter.windowStart = now;
    s_fpsCounter.counted = 0;
    return g_Fps;
  }
  ++s_fpsCounter.counted;
  return g_Fps;
}

int CountEvery(int mode, unsigned n) {
  if (mode == 0) {
    s_every = 0;
    return 0;
  }
  if (mode == 2) return s_every == 0 ? 1 : 0;
  if (++s_every >= n) {
    s_every = 0;
    return 1;
  }
  return 0;
}

void RestartFpsWindow() {
  if (!s_fpsCounter.started) return;
  s_fpsCounter.windowStart = s_fpsCounter.lastCall = plat::TimeMs();
  s_fpsCounter.counted = 0;
}

void ResetFrameTiming() {
  s_limiter = Limiter{};
  s_pacer = Pacer{};
  s_fpsCounter = FpsCounter{};
  s_every = 0;
  g_Fps = 0;
}
