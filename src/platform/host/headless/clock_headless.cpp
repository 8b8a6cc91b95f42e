// The headless host's virtual clock: it advances by one frame per present and by n ms per
// SleepMs(n), so pacing never waits.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace plat::headless {
namespace {

// Virtual time in ms plus the part of a millisecond owed by presents, in 1/fps ms units.
std::atomic<uint32_t> s_virtualMs{0};
std::atomic<uint32_t> s_presentRemainder{0};
std::atomic<unsigned> s_presentFps{60};
std::atomic<unsigned> s_realSleepUs{50};
std::atomic<int> s_waits{0};

}  // namespace

void SetTimeMs(uint32_t ms) {
  s_virtualMs.store(ms);
  s_presentRemainder.store(0);
}

void AdvanceMs(uint32_t ms) { s_virtualMs.fetch_add(ms); }

void OnPresent() {
  // Presents come from the main thread only, so the two counters need no common lock.
  unsigned fps = s_presentFps.load();
  uint32_t rem = s_presentRemainder.load() + 1000;
  s_virtualMs.fetch_add(rem / fps);
  s_presentRemainder.store(rem % fps);
}

void SetPresentRate(unsigned fps) {
  s_presentFps.store(fps ? fps : 60);
  s_presentRemainder.store(0);
}

void SetRealSleepMicros(unsigned us) { s_realSleepUs.store(us); }

int ClockWaits() { return s_waits.load(); }

namespace internal {

void ResetClock() {
  SetTimeMs(0);
  SetPresentRate(60);
  s_realSleepUs.store(50);
  s_waits.store(0);
}

uint32_t TimeMs() { return s_virtualMs.load(); }

void SleepMs(uint32_t ms) {
  s_waits.fetch_add(1);
  s_virtualMs.fetch_add(ms);
  std::this_thread::sleep_for(std::chrono::microseconds(s_realSleepUs.load()));
}

}  // namespace internal
}  // namespace plat::headless
