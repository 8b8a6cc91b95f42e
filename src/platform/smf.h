// Standard MIDI file reader: formats 0 and 1, bare or in a RIFF "RMID" form, tempo map, times in
// microseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct MidiEvent {
  uint64_t timeUs = 0;
  uint8_t status = 0;  // channel message status (0x80..0xEF)
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // channel messages of all tracks, in time order
  uint64_t endUs = 0;             // the latest End-of-Track
};

// False (out unchanged) on anything but a well-formed format 0 or 1 file. Sysex and meta events
// other than tempo are skipped, and running status carries on over them; a missing End-of-Track
// ends the track at its last event.
bool ParseSmf(const uint8_t* bytes, size_t size, MidiSong* out);

}  // namespace plat
