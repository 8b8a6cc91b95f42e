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
  uint64_t totalVirtual = 0; // bytes: memory and swap
  uint64_t availVirtual = 0; // bytes: available memory and free swap
  uint64_t diskFree = 0;     // bytes free in the game directory
};

// measureCpuClock: time the processor's counter over one second (never on the headless host).
SystemInfo QuerySystemInfo(bool measureCpuClock);
// Available physical memory in bytes (fault value "mem.avail" overrides it).
uint64_t AvailablePhysicalMemory();

// The desktop as the host sees it: depth as bytes per pixel x 8 (a 24-bit X screen with 4-byte pixels is 32)
// and the refresh rate (0 when unknown). Fault values "display.bpp" and "display.hz" override them.
struct DisplayInfo {
  int bitsPerPixel = 32;
  int refreshHz = 0;
};
DisplayInfo QueryDisplayInfo();

// Headless host: the facts QuerySystemInfo answers until cleared.
void InjectSystemInfo(const SystemInfo& info);
void ClearInjectedSystemInfo();

}  // namespace plat
