// System facts for the report and the memory checks. The headless host injects them.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct SystemInfo {
  std::string osName;        // "Linux 6.1.0-..."
  std::string cpuVendor;     // cpuid vendor text, empty when unknown
  std::string cpuBrand;      // cpuid brand text, empty when unknown
  uint32_t cpuMhz = 0;       // measured clock
  uint64_t totalPhys = 0;    // bytes
  uint64_t availPhys = 0;    // bytes
  uint64_t diskFree = 0;     // bytes free in the game directory
};

SystemInfo QuerySystemInfo(bool measureCpuClock);
// Available physical memory in bytes (fault value "mem.avail" overrides it).
uint64_t AvailablePhysicalMemory();

}  // namespace plat
