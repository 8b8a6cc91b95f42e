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

// The default palette "user_data\pltx\default.pltxk", nothing reserved.
void SetDefaultEditConfig(EditConfig* out);
// 1 read whole; 0 when missing (config unchanged) or short (the fields the file holds whole, the
// defaults for the rest).
int ReadEditConfig(EditConfig& config, const char* path);
// 1 written; 0 after an error box. A short file it replaces is kept as "<path>.bak".
int WriteEditConfig(const EditConfig& config, const char* path);
std::vector<uint8_t> SerializeEditConfig(const EditConfig& config);
// Reads the fields the bytes hold whole into *out (the others are left as they were); true when every
// field was there.
bool ParseEditConfig(const uint8_t* data, size_t size, EditConfig* out, char version[4]);
