/*
 * Turns a byte buffer into channel messages stamped in microseconds. ParseSmf finds the chunks and
 * has ReadTrack append each track's events, with absolute ticks, to one shared list; it then sorts
 * that list and walks it through the tempo map. Tempo changes travel in the same list as the
 * messages, so a change read from one track also times the others. The result is built in a local
 * song and moved to the caller at the end, so a failure on the way leaves out untouched.
 */
#include "platform/smf.h"

#include <algorithm>
#include <cstring>

#include "platform/riff.h"

namespace plat {
namespace {

constexpr size_t kMaxEvents = 4u << 20;     // bounds memory on hostile files
// A tempo has at most 24 bits, so the largest product is 2^36 x 2^24 = 2^60.
constexpr uint64_t kMaxTick = 1ull << 36;  // keeps tick x tempo within 64 bits

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A read past the end gives 0 and clears ok, which is never set again, so callers can read several
// fields and test ok once.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;

  uint8_t Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  // Seven bits per byte, highest group first, with the top bit set on all but the last: 0x81 0x48
  // gives (1 << 7) | 0x48 = 200.
  uint32_t Var() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = Byte();
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    ok = false;  // more than four bytes
    return 0;
  }
  void Skip(uint32_t n) {
    if (uint64_t(end - p) < n) {
      ok = false;
      p = end;
    } else {
      p += n;
    }
  }
};

struct TickEvent {
  uint64_t tick;
  uint32_t order;  // file order, to keep equal ticks stable
  uint8_t status, d1, d2;
  bool tempo;
  uint32_t usPerQuarter;
};

bool ReadTrack(const uint8_t* b, const uint8_t* end, uint64_t* endTick, std::vector<TickEvent>* evs,
               uint32_t* order) {
  Reader r{b, end};
  uint64_t tick = 0;
  uint8_t running = 0;
  while (r.ok && r.p < r.end) {
    tick += r.Var();
    uint8_t st = r.Byte();
    // Checked after each delta, which is below 2^28, so the sum cannot wrap before it is refused.
    if (!r.ok || tick > kMaxTick) return false;
    if (st < 0x80) {
      if (!running) return false;
      --r.p;  // running status: this byte is data
      st = running;
    }
    if (st == 0xFF) {
      uint8_t type = r.Byte();
      uint32_t len = r.Var();
      if (!r.ok) return false;
      if (type == 0x2F) {
        *endTick = tick;
        return true;
      }
      // The three bytes are only peeked at, and Skip below moves past them: 07 A1 20 is 500000
      // microseconds per quarter. A tempo event of another length is skipped without effect.
      if (type == 0x51 && len == 3 && r.end - r.p >= 3) {
        uint32_t us = (r.p[0] << 16) | (r.p[1] << 8) | r.p[2];
        if (evs->size() >= kMaxEvents) return false;
        evs->push_back({tick, (*order)++, 0, 0, 0, true, us ? us : 1});
      }
      r.Skip(len);  // running status goes on after it, as the usual readers take it
    } else if (st == 0xF0 || st == 0xF7) {
      r.Skip(r.Var());
    } else if (st >= 0xF0) {
      return false;  // system common/real-time messages do not belong in a file
    } else {
      running = st;
      uint8_t d1 = r.Byte();
      // The mask matches 0xC0 to 0xDF, program change and channel pressure, which carry one data
      // byte.
      uint8_t d2 = (st & 0xE0) == 0xC0 ? 0 : r.Byte();
      if (!r.ok || (d1 | d2) & 0x80) return false;
      if (evs->size() >= kMaxEvents) return false;
      evs->push_back({tick, (*order)++, st, d1, d2, false, 0});
    }
    *endTick = tick;
  }
  return r.ok;
}

}  // namespace

bool ParseSmf(const uint8_t* b, size_t size, MidiSong* out) {
  // RIFF MIDI ("RMID"): the standard file is the body of its "data" chunk.
  if (size >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "RMID", 4) == 0) {
    size_t end = size;
    if (uint64_t(riff::Le32(b + 4)) + 8 < end) end = size_t(riff::Le32(b + 4)) + 8;
    riff::Chunk data;
    if (!riff::FindChunk(b, 12, end, "data", &data) || data.size > size - data.body) return false;
    b += data.body;
    size = data.size;
  }
  if (size < 14 || std::memcmp(b, "MThd", 4) != 0) return false;
  uint32_t hlen = Be32(b + 4);
  // Size is at least 14 here, so size - 8 cannot wrap. A header longer than 6 is accepted, and pos
  // starts after its extra bytes.
  if (hlen < 6 || hlen > size - 8) return false;
  uint16_t format = Be16(b + 8), ntracks = Be16(b + 10), division = Be16(b + 12);
  if (format > 1 || ntracks == 0 || (format == 0 && ntracks != 1) || division == 0) return false;

  std::vector<TickEvent> evs;
  uint32_t order = 0;
  uint64_t endTick = 0;
  size_t pos = 8 + size_t(hlen);
  for (int t = 0; t < ntracks; ++t) {
    // Chunks other than "MTrk" are skipped.
    for (;;) {
      // pos never passes size, because each chunk length is checked before pos moves over it; the
      // unsigned subtraction relies on that.
      if (size - pos < 8) return false;
      uint32_t len = Be32(b + pos + 4);
      if (len > size - pos - 8) return false;
      if (std::memcmp(b + pos, "MTrk", 4) == 0) break;
      pos += 8 + size_t(len);
    }
    uint32_t len = Be32(b + pos + 4);
    uint64_t trackEnd = 0;
    if (!ReadTrack(b + pos + 8, b + pos + 8 + len, &trackEnd, &evs, &order)) return false;
    endTick = std::max(endTick, trackEnd);
    pos += 8 + size_t(len);
  }
  std::stable_sort(evs.begin(), evs.end(), [](const TickEvent& a, const TickEvent& c) {
    return a.tick != c.tick ? a.tick < c.tick : a.order < c.order;
  });

  // Ticks to microseconds through the tempo map (or SMPTE frames).
  bool smpte = division & 0x8000;
  uint64_t ticksPerSecond = 0;
  if (smpte) {
    // The high byte is the negated frame rate: 0xE728 gives 256 - 231 = 25 frames of 40 ticks, so
    // 1000 ticks per second.
    int fps = 256 - (division >> 8);
    int sub = division & 0xFF;
    if (fps <= 0 || sub == 0) return false;
    ticksPerSecond = uint64_t(fps == 29 ? 30 : fps) * sub;  // 29.97 drop-frame counted as 30
  }
  uint64_t ppq = division & 0x7FFF;
  uint64_t tempo = 500000, baseTick = 0, baseUs = 0;
  // Counts from the last tempo change, so ticks must come in ascending order. With ppq 480, tick
  // 960 is at 1000000; if the tempo becomes 250000 there, tick 1440 is at 1000000 + 480 x 250000 /
  // 480 = 1250000.
  auto toUs = [&](uint64_t tick) -> uint64_t {
    if (smpte) return tick * 1000000 / ticksPerSecond;
    return baseUs + (tick - baseTick) * tempo / ppq;
  };
  MidiSong song;
  song.events.reserve(evs.size());
  for (const TickEvent& e : evs) {
    uint64_t us = toUs(e.tick);
    if (e.tempo) {
      baseUs = us;
      baseTick = e.tick;
      tempo = e.usPerQuarter;
      continue;
    }
    song.events.push_back({us, e.status, e.d1, e.d2});
  }
  // Must follow the loop, so that the last tempo is in force; no event lies after endTick.
  song.endUs = std::max(toUs(endTick), song.events.empty() ? 0 : song.events.back().timeUs);
  *out = std::move(song);
  return true;
}

}  // namespace plat
