// Millisecond clock and sleep. Real on a real host; virtual on the headless host (it advances
// by one frame per present and by n ms per SleepMs(n), so pacing never waits).
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds, unsigned 32-bit, wrapping (compare differences, never absolute values).
uint32_t TimeMs();
void SleepMs(uint32_t ms);

}  // namespace plat
