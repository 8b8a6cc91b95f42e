// The system and display report in "Report.txt", and the system queries other parts use.
#pragma once

#include <cstdint>
#include <cstdio>

struct CpuInfo {
  char szBrand[256];
  char szVendor[256];
  int32_t bMMX, bSSE, bSSE2, b3DNow, b3DNowExt;
  double dClock;  // hertz
};

// The display part of the report, as the graphics library knows it.
struct DisplayState {
  bool windowed = false;
  int bpp = 0;
  bool ddObject = false;      // the DirectDraw object exists
  bool d3dActive = false;     // the Direct3D back end runs
  double vramTotalMB = 0.0;   // unknown on this platform: 0
  double vramFreeMB = 0.0;
  unsigned monitorHz = 0;
};

bool ReportSystem();
bool ReportDisplay(int detail, const DisplayState& display);
bool ReportD3D(std::FILE* file, int detail);  // the diagnostics provider is not available here: no lines
void GetOsName(char* name, int* major, int* minor);  // name: 256 bytes or null
bool IsOsVersionAtLeast(int major, int minor);
unsigned GetRemainMemory();                  // available physical bytes, at most 0xFFFFFFFF
void GetCpuInfo(CpuInfo* info);
double GetCpuClock();
int GetFreeDiskSpace(const char* path);      // free bytes, at most 2147483647
int GetDdiVersion();

inline constexpr int kOsMajor = 6;  // answered as a modern system
inline constexpr int kOsMinor = 1;
