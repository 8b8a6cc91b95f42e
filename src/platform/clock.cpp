#include "platform/clock.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace plat {
namespace {

// Virtual time in ms plus the part of a millisecond owed by presents, in 1/fps ms units.
std::atomic<uint32_t> g_virtualMs{0};
std::atomic<uint32_t> g_presentRemainder{0};
std::atomic<unsigned> g_presentFps{60};
std::atomic<unsigned> g_realSleepUs{50};

}  // namespace

uint32_t TimeMs() {
  if (IsHeadless()) return g_virtualMs.load();
  return SDL_GetTicks();
}

void SleepMs(uint32_t ms) {
  if (IsHeadless()) {
    g_virtualMs.fetch_add(ms);
    std::this_thread::sleep_for(std::chrono::microseconds(g_realSleepUs.load()));
    return;
  }
  SDL_Delay(ms);
}

namespace headless {

void SetTimeMs(uint32_t ms) {
  g_virtualMs.store(ms);
  g_presentRemainder.store(0);
}

void AdvanceMs(uint32_t ms) { g_virtualMs.fetch_add(ms); }

void OnPresent() {
  // Presents come from the main thread only, so the two counters need no common lock.
  unsigned fps = g_presentFps.load();
  uint32_t rem = g_presentRemainder.load() + 1000;
  g_virtualMs.fetch_add(rem / fps);
  g_presentRemainder.store(rem % fps);
}

void SetPresentRate(unsigned fps) {
  g_presentFps.store(fps ? fps : 60);
  g_presentRemainder.store(0);
}

void SetRealSleepMicros(unsigned us) { g_realSleepUs.store(us); }

void internal::ResetClock() {
  SetTimeMs(0);
  SetPresentRate(60);
  g_realSleepUs.store(50);
}

}  // namespace headless
}  // namespace plat
