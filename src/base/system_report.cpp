/*
 * Answers questions about the system and appends system and display lines to the report file. The
 * queries take their values from the platform layer, except the OS version, which is a constant,
 * and cap or scale them to the types the callers expect. ReportSystem and ReportDisplay each open
 * the report, write at its end and close it again, so neither depends on the other having run.
 */
#include "base/system_report.h"

#include <cstring>

#include "base/diagnostics.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/sysinfo.h"

namespace {

// A factor to multiply by: 1048576 bytes times kMB is 1.
constexpr double kMB = 1.0 / (1024.0 * 1024.0);

// "r+" does not create the file, so without an existing report the callers return false. It also
// starts at the beginning, hence the seek, without which old lines would be overwritten.
std::FILE* OpenReport() {
  std::FILE* f = plat::OpenFile(g_ReportPath, "r+");
  if (f) std::fseek(f, 0, SEEK_END);
  return f;
}

}  // namespace

// Each pointer may be null; without a name buffer the system is not queried at all.
void GetOsName(char* name, int* major, int* minor) {
  if (major) *major = kOsMajor;
  if (minor) *minor = kOsMinor;
  if (!name) return;
  plat::SystemInfo info = plat::QuerySystemInfo(false);
  std::snprintf(name, 256, "%s", info.osName.c_str());
}

bool IsOsVersionAtLeast(int major, int minor) {
  int maj = 0, min = 0;
  GetOsName(nullptr, &maj, &min);
  // The minor number matters only when the majors are equal: 6.1 satisfies 5.9 but not 6.2.
  return maj > major || (maj == major && min >= minor);
}

unsigned GetRemainMemory() {
  uint64_t avail = plat::AvailablePhysicalMemory();
  // Capped, because a plain cast would wrap: exactly 4 GB would read as 0.
  return avail > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(avail);
}

void GetCpuInfo(CpuInfo* info) {
  // The feature flags are not filled in below, so they stay 0.
  std::memset(info, 0, sizeof *info);
  plat::SystemInfo sys = plat::QuerySystemInfo(true);
  std::snprintf(info->szBrand, sizeof info->szBrand, "%s", sys.cpuBrand.c_str());
  std::snprintf(info->szVendor, sizeof info->szVendor, "%s", sys.cpuVendor.c_str());
  info->dClock = static_cast<double>(sys.cpuMhz) * 1e6;
}

double GetCpuClock() { return static_cast<double>(plat::QuerySystemInfo(true).cpuMhz) * 1e6; }

// The path is ignored; the answer is the platform's one free-space figure, capped to fit an int.
int GetFreeDiskSpace(const char*) {
  uint64_t free = plat::QuerySystemInfo(false).diskFree;
  return free > 2147483647u ? 2147483647 : static_cast<int>(free);
}

// No diagnostics provider here: the version counts as unknown (fault value "d3d.ddi_version" sets one).
int GetDdiVersion() {
  int64_t v = 0;
  return plat::fault::Value("d3d.ddi_version", &v) ? static_cast<int>(v) : 99999;
}

bool ReportSystem() {
  std::FILE* f = OpenReport();
  if (!f) return false;
  plat::SystemInfo sys = plat::QuerySystemInfo(true);
  std::fprintf(f, "OS : %s\n", sys.osName.c_str());
  std::fprintf(f, "CPU : %s %s %d\n", sys.cpuVendor.c_str(), sys.cpuBrand.c_str(), static_cast<int>(sys.cpuMhz));
  std::fprintf(f, "Mem Total : %.3fMB\n", static_cast<double>(sys.totalPhys) * kMB);
  std::fprintf(f, "Mem Free : %3.fMB\n", static_cast<double>(sys.availPhys) * kMB);
  std::fprintf(f, "Vir Total : %.3fMB\n", static_cast<double>(sys.totalVirtual) * kMB);
  std::fprintf(f, "Vir Free : %3.fMB\n", static_cast<double>(sys.availVirtual) * kMB);
  // The same cap as GetFreeDiskSpace, so the line never shows more than 2048 MB.
  uint64_t disk = sys.diskFree > 2147483647u ? 2147483647u : sys.diskFree;
  std::fprintf(f, "HD Free : %3.fMB\n", static_cast<double>(disk) * kMB);
  std::fclose(f);
  return true;
}

bool ReportD3D(std::FILE*, int) { return true; }

bool ReportDisplay(int detail, const DisplayState& d) {
  std::FILE* f = OpenReport();
  if (!f) return false;
  std::fprintf(f, d.windowed ? "Mode : Window\n" : "Mode : Fullscreen\n");
  std::fprintf(f, "Bpp : %d\n", d.bpp);
  // Without the DirectDraw object the memory and refresh lines are left out, not written as zeros.
  if (d.ddObject) {
    std::fprintf(f, "VRAM Total : %.3fMB\n", d.vramTotalMB);
    std::fprintf(f, "VRAM Free : %.3fMB\n", d.vramFreeMB);
    std::fprintf(f, "RR : %u\n", d.monitorHz);
  }
  if (d.d3dActive) ReportD3D(f, detail);
  std::fclose(f);
  return true;
}
