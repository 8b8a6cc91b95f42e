/*
 * Forwards time and sleep to the current host's clock.
 */
#include "platform/clock.h"

#include "platform/host/host_api.h"

namespace plat {

uint32_t TimeMs() { return host::Current().clock.timeMs(); }
void SleepMs(uint32_t ms) { host::Current().clock.sleepMs(ms); }

}  // namespace plat
