// The editor configuration: which palette is the default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct EditConfig {
  char szDefaultPalette[260] = {};  // relative to the game directory
  uint8_t byReserved[32] = {};
  bool operator==(const EditConfig& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
extern EditConfig g_EditConfig;

constexpr const char* kEditConfigPath = "user_data\\EditConfig.edtxk";
constexpr const char* kDefaultPalettePath = "user_data\\pltx\\default.pltxk";
constexpr size_t kEditConfigFileSize = 4 + 260 + 32;

// 1 read; 0 when missing or short (config unchanged).
int ReadEditConfig(EditConfig& config, const char* path);
// 1 written; 0 after an error box.
int WriteEditConfig(const EditConfig& config, const char* path);
std::vector<uint8_t> SerializeEditConfig(const EditConfig& config);
bool ParseEditConfig(const uint8_t* data, size_t size, EditConfig* out, char version[4]);
