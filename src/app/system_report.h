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

bool ReportSystem();
bool ReportDisplay(int detail);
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
