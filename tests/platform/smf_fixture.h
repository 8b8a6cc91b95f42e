// Builds standard MIDI files track by track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smffix {

inline std::string Var(uint32_t v) {
  std::string out(1, char(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
  return out;
}
inline std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
  return s;
}
// Track body helpers: each event is its delta time then its bytes.
inline std::string Ev(uint32_t delta, std::initializer_list<int> bytes) {
  std::string s = Var(delta);
  for (int b : bytes) s.push_back(char(b));
  return s;
}
inline std::string Tempo(uint32_t delta, uint32_t usPerQuarter) {
  return Var(delta) + std::string("\xFF\x51\x03", 3) + Be(usPerQuarter, 3);
}
inline std::string Eot(uint32_t delta) { return Var(delta) + std::string("\xFF\x2F\x00", 3); }
inline std::string Track(const std::string& body) { return "MTrk" + Be(uint32_t(body.size()), 4) + body; }
inline std::string File(int format, int division, const std::vector<std::string>& tracks) {
  std::string s = "MThd" + Be(6, 4) + Be(uint32_t(format), 2) + Be(uint32_t(tracks.size()), 2) + Be(uint32_t(division), 2);
  for (const std::string& t : tracks) s += Track(t);
  return s;
}
// A standard MIDI file wrapped in a RIFF "RMID" form, with an INFO list after its "data" chunk.
inline std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  return s;
}
inline std::string Rmid(const std::string& smf) {
  std::string body = "RMIDdata" + Le32(uint32_t(smf.size())) + smf;
  if (smf.size() & 1) body.push_back('\0');
  body += "LIST" + Le32(8) + "INFOISFT";
  return "RIFF" + Le32(uint32_t(body.size())) + body;
}
// A one-track song of `beats` quarter notes at 120 bpm (division 480): a note on each beat.
inline std::string Beats(int beats) {
  std::string body;
  for (int i = 0; i < beats; ++i) body += Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0});
  return File(0, 480, {body + Eot(0)});
}

}  // namespace smffix
