// RIFF chunks: a four-character id, a 32-bit little-endian size, the body, and a pad byte after
// an odd size. Used by the wave reader and by the RIFF form of MIDI files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat::riff {

inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Chunk {
  size_t body = 0;  // offset of the chunk's data
  uint32_t size = 0;
};

// Finds chunk `id` among the chunks in [pos, end) of b, stepping over odd sizes' pad byte.
// The size found is not checked against `end` here; callers decide.
inline bool FindChunk(const uint8_t* b, size_t pos, size_t end, const char* id, Chunk* out) {
  while (pos <= end && end - pos >= 8) {
    uint32_t size = Le32(b + pos + 4);
    if (std::memcmp(b + pos, id, 4) == 0) {
      out->body = pos + 8;
      out->size = size;
      return true;
    }
    uint64_t next = uint64_t(pos) + 8 + size + (size & 1);
    if (next > end) return false;
    pos = static_cast<size_t>(next);
  }
  return false;
}

}  // namespace plat::riff
