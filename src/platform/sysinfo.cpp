/*
 * Gathers facts about the machine from uname, cpuid, /proc/meminfo and statvfs, and about the
 * display from the current host. A source that cannot be read leaves its fields at their defaults,
 * so a query still returns the rest. Injected facts, guarded by s_mutex, replace the whole answer
 * of QuerySystemInfo without any probing.
 */
#include "platform/sysinfo.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include "platform/fault.h"
#include "platform/file.h"
#include "platform/host/host_api.h"

namespace plat {
namespace {

std::mutex s_mutex;
std::optional<SystemInfo> s_injected;

struct MemInfo {
  uint64_t total = 0, avail = 0, swapTotal = 0, swapFree = 0;
};

MemInfo ReadMemInfo() {
  MemInfo m;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char key[64];
    unsigned long long kb = 0;
    // "MemTotal:  16384 kB" gives the key "MemTotal" and 16384, stored as 16777216 bytes. The
    // width 63 leaves room for the terminator, and lines of another shape are passed over.
    if (std::sscanf(line, "%63[^:]: %llu", key, &kb) != 2) continue;
    uint64_t bytes = static_cast<uint64_t>(kb) * 1024;
    if (!std::strcmp(key, "MemTotal")) m.total = bytes;
    else if (!std::strcmp(key, "MemAvailable")) m.avail = bytes;
    else if (!std::strcmp(key, "SwapTotal")) m.swapTotal = bytes;
    else if (!std::strcmp(key, "SwapFree")) m.swapFree = bytes;
  }
  std::fclose(f);
  return m;
}

void ReadCpuid(SystemInfo* info) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (__get_cpuid(0, &a, &b, &c, &d) && a >= 1) {
    char vendor[13];
    std::memcpy(vendor, &b, 4);
    // The vendor text lies in ebx, edx, ecx in that order, so d is copied before c.
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = '\0';
    info->cpuVendor = vendor;
  }
  // Leaf 0x80000000 reports the highest extended leaf. The brand text needs the three up to
  // 0x80000004, 16 bytes each, 48 in all plus the terminator.
  if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000004) {
    char brand[49];
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002 + leaf, &a, &b, &c, &d);
      unsigned regs[4] = {a, b, c, d};
      std::memcpy(brand + leaf * 16, regs, 16);
    }
    brand[48] = '\0';
    info->cpuBrand = brand;
  }
#else
  (void)info;
#endif
}

double MonotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The time-stamp counter's rate over one second of the monotonic clock.
uint32_t MeasureCpuMhz() {
#if defined(__x86_64__) || defined(__i386__)
  double t0 = MonotonicSeconds();
  unsigned long long s0 = __rdtsc();
  timespec second{1, 0};
  // When a signal interrupts the sleep, nanosleep stores the time left in second, so the next
  // round sleeps only the remainder.
  while (nanosleep(&second, &second) != 0) {
  }
  unsigned long long s1 = __rdtsc();
  double elapsed = MonotonicSeconds() - t0;
  if (elapsed <= 0.0) return 0;
  // Dividing by the measured time allows for a late wake-up: 3030000000 counts over 1.01 s give
  // 3000 MHz.
  return static_cast<uint32_t>(static_cast<double>(s1 - s0) / elapsed * 1e-6);
#else
  return 0;
#endif
}

}  // namespace

SystemInfo QuerySystemInfo(bool measureCpuClock) {
  {
    std::lock_guard lock(s_mutex);
    if (s_injected) return *s_injected;
  }
  SystemInfo info;
  utsname u;
  if (uname(&u) == 0) info.osName = std::string(u.sysname) + " " + u.release;
  ReadCpuid(&info);
  // Blocks the caller for about a second, and only when both the caller and the host ask for it.
  if (measureCpuClock && host::Current().system.measuresCpuClock) info.cpuMhz = MeasureCpuMhz();
  MemInfo m = ReadMemInfo();
  info.totalPhys = m.total;
  info.availPhys = m.avail;
  info.totalVirtual = m.total + m.swapTotal;
  info.availVirtual = m.avail + m.swapFree;
  struct statvfs fs;
  const std::string& dir = BaseDir();
  if (statvfs(dir.empty() ? "." : dir.c_str(), &fs) == 0) {
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; both are
    // widened first, as 2000000 x 4096 already exceeds 32 bits.
    info.diskFree = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
  }
  return info;
}

uint64_t AvailablePhysicalMemory() {
  int64_t value = 0;
  // The fault value comes before injected facts, and those before the live reading. A negative one
  // becomes 0 instead of wrapping to a huge size.
  if (fault::Value("mem.avail", &value)) return value < 0 ? 0 : static_cast<uint64_t>(value);
  {
    std::lock_guard lock(s_mutex);
    if (s_injected) return s_injected->availPhys;
  }
  return ReadMemInfo().avail;
}

DisplayInfo QueryDisplayInfo() {
  DisplayInfo info = host::Current().system.displayInfo();
  int64_t value = 0;
  // Each fault value replaces its own field only; the other keeps what the host reported.
  if (fault::Value("display.bpp", &value)) info.bitsPerPixel = static_cast<int>(value);
  if (fault::Value("display.hz", &value)) info.refreshHz = static_cast<int>(value);
  return info;
}

void InjectSystemInfo(const SystemInfo& info) {
  std::lock_guard lock(s_mutex);
  s_injected = info;
}

void ClearInjectedSystemInfo() {
  std::lock_guard lock(s_mutex);
  s_injected.reset();
}

}  // namespace plat
