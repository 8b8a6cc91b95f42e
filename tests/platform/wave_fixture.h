// Builds RIFF/WAVE bytes chunk by chunk, so tests can make good and broken files.
#pragma once

#include <cstdint>
#include <string>

namespace wavefix {

inline void Put16(std::string* s, uint32_t v) {
  s->push_back(char(v & 0xFF));
  s->push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// A chunk with the RIFF pad byte after an odd body.
inline std::string Chunk(const char* id, const std::string& body) {
  std::string s(id, 4);
  Put32(&s, uint32_t(body.size()));
  s += body;
  if (body.size() & 1) s.push_back('\0');
  return s;
}
inline std::string Fmt(int tag, int channels, int rate, int bits, int align = -1, int size = 16) {
  std::string b;
  Put16(&b, uint32_t(tag));
  Put16(&b, uint32_t(channels));
  Put32(&b, uint32_t(rate));
  if (align < 0) align = channels * bits / 8;
  Put32(&b, uint32_t(rate * align));
  Put16(&b, uint32_t(align));
  Put16(&b, uint32_t(bits));
  b.resize(size_t(size), '\0');
  return Chunk("fmt ", b);
}
inline std::string Riff(const std::string& chunks, const char* form = "WAVE") {
  std::string body = std::string(form, 4) + chunks;
  return Chunk("RIFF", body);
}
// 8-bit mono at 22,050 Hz with the given sample bytes.
inline std::string Mono8(const std::string& samples) {
  return Riff(Fmt(1, 1, 22050, 8) + Chunk("data", samples));
}
// 16-bit mono at 22,050 Hz holding a constant value for n samples.
inline std::string Mono16Constant(int16_t value, int n) {
  std::string data;
  for (int i = 0; i < n; ++i) Put16(&data, uint16_t(value));
  return Riff(Fmt(1, 1, 22050, 16) + Chunk("data", data));
}

}  // namespace wavefix
