// Helpers of the content checks: files of the generated game directory.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace content_test {

inline std::string GamePath(const std::string& rel) { return std::string(OSTRELLE_GAME_DIR) + "/" + rel; }

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// False only when the file cannot be opened; an empty file gives true and an empty vector. Old
// contents of out are replaced.
inline bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Little-endian: 22 56 gives 0x5622 = 22050. The caller makes sure that at + 1 is inside b.
inline uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast first, as shifting 0x80 or more by 24 does not fit an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

}  // namespace content_test
