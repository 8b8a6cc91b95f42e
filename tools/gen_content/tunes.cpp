// The tunes: standard MIDI files (format 1, 480 ticks a quarter) composed from a chord plan per tune.
// Melody, harmony, bass and drums on general-MIDI instruments; every tune is a whole number of 4/4
// bars and ends (End-of-Track) on the bar line where it loops back to its start.
#include <algorithm>
#include <cmath>
#include <map>

#include "gen.h"

namespace gen {
namespace {

// Ticks per quarter note. It divides evenly into the eighths (240) and sixteenths (120) used
// below, and Render writes it into the file header.
constexpr int kPpq = 480;
constexpr int kBar = 4 * kPpq;

struct Event {
  int tick;
  // Controls, programs and metas also use 0, so at tick 0 they precede the first note.
  int order;  // note-offs before note-ons at the same tick
  // The complete message with its status byte. The delta time is added only in TrackChunk, once
  // the events are in order.
  std::vector<uint8_t> bytes;
};

struct Track {
  std::vector<Event> events;
  // Queues the note-on and its matching note-off together. A key outside 0..127 or a length of
  // zero or less drops the note silently. Velocity is held at 1 or more because a note-on with
  // velocity 0 means note-off in MIDI.
  void Note(int channel, int tick, int length, int key, int velocity) {
    if (key < 0 || key > 127 || length <= 0) return;
    events.push_back({tick, 1, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(std::clamp(velocity, 1, 127))}});
    events.push_back({tick + length, 0, {uint8_t(0x80 | channel), uint8_t(key), 0}});
  }
  void Control(int channel, int tick, int cc, int value) {
    events.push_back({tick, 0, {uint8_t(0xB0 | channel), uint8_t(cc), uint8_t(value)}});
  }
  void Program(int channel, int tick, int program) {
    events.push_back({tick, 0, {uint8_t(0xC0 | channel), uint8_t(program)}});
  }
  // The length goes out as a single byte, so data must stay under 128 bytes.
  void Meta(int tick, int type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {0xFF, uint8_t(type), uint8_t(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    events.push_back({tick, 0, b});
  }
};

// Writes a MIDI variable-length number: 7-bit groups, high group first, with the top bit set on
// all but the last byte. The groups are collected low end first and then emitted backwards, so 480
// becomes 0x83 0x60. Zero still gives one byte.
void PutVar(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) out.push_back(tmp[--n]);
}

void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Takes the track by value, so sorting leaves the caller's copy alone. The sort is stable: events
// with equal tick and order keep the sequence in which they were queued.
std::vector<uint8_t> TrackChunk(Track t, int endTick) {
  std::stable_sort(t.events.begin(), t.events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> body;
  int last = 0;
  for (const Event& e : t.events) {
    // An event past the end is pulled back to endTick. Clamping sorted ticks keeps them sorted, so
    // the delta never goes negative.
    const int tick = std::min(e.tick, endTick);
    PutVar(body, uint32_t(tick - last));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    last = tick;
  }
  // The final delta pads the track out to endTick, which gives the tracks of a tune the same
  // length even where their last notes stop early.
  PutVar(body, uint32_t(endTick - last));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  // The chunk length counts the body only, not the tag or the length field itself.
  PutBE(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// ------------------------------------------------------------------ composition
struct Chord {
  int degree;  // 0..6 in the scale
};

enum class Comp { Pad, Arpeggio, Stabs, Power };
enum class Groove { None, Light, Rock, March, Drive };

// The plan for one tune. bars must be a multiple of 8 and each section must hold 8 degrees,
// because Compose indexes the joined chord list by bar number.
struct TuneDef {
  const char* file;
  int bpm;
  int root;    // MIDI key of the tonic
  bool minor;
  int bars;
  std::vector<int> sectionA, sectionB;  // chord degrees, one per bar (8 bars each)
  int lead, pad, bass;                  // GM programs
  Comp comp;
  Groove groove;
  int density;  // melody notes per bar, roughly (2..8)
  uint32_t seed;
};

int ScaleNote(const TuneDef& s, int degree) {  // degree may run over octaves
  static const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
  // Floor rather than truncation keeps d in 0..6 for negative degrees: with root 60 in major,
  // degree -1 gives octave -1 and d 6, which is key 59.
  const int oct = int(std::floor(degree / 7.0));
  const int d = degree - oct * 7;
  return s.root + 12 * oct + (s.minor ? minor[d] : major[d]);
}

// Chord tones as scale degrees (root, third, fifth) of chord degree c; in minor the V chord is major.
std::vector<int> ChordKeys(const TuneDef& s, int c, int octave) {
  std::vector<int> keys;
  for (int k : {0, 2, 4}) keys.push_back(ScaleNote(s, c + k) + 12 * octave);
  // Only the third is raised. With root 57 in minor, degree 4 gives 64, 67, 71, and the 67 becomes
  // 68.
  if (s.minor && c % 7 == 4) keys[1] += 1;  // raised leading note
  return keys;
}

// Searches the chord's tones over five octaves. The strict comparison keeps the first one found on
// a tie: for keys 60, 64, 67 and a key of 62, the answer is 60.
int NearestChordKey(const TuneDef& s, int c, int key) {
  int best = key, dist = 99;
  for (int oct = -1; oct <= 3; ++oct)
    for (int k : ChordKeys(s, c, oct))
      if (std::abs(k - key) < dist) dist = std::abs(k - key), best = k;
  return best;
}

// Rhythm templates: onsets in eighths within a bar, with lengths in eighths.
struct Rhythm {
  std::vector<std::pair<int, int>> notes;
};
// In each template the lengths add up to 8 eighths without gaps, so a new one must do the same to
// fill its bar. The tables are static, so the returned reference stays valid.
const std::vector<Rhythm>& Rhythms(int density) {
  static const std::vector<Rhythm> sparse = {
      {{{0, 3}, {3, 1}, {4, 4}}}, {{{0, 2}, {2, 2}, {4, 4}}}, {{{0, 4}, {4, 2}, {6, 2}}}, {{{0, 6}, {6, 2}}}};
  static const std::vector<Rhythm> medium = {
      {{{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}}, {{{0, 1}, {1, 1}, {2, 2}, {4, 3}, {7, 1}}},
      {{{0, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}}, {{{0, 2}, {2, 2}, {4, 1}, {5, 1}, {6, 2}}}};
  static const std::vector<Rhythm> busy = {
      {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 1}, {7, 1}}}, {{{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {{{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}}};
  return density <= 3 ? sparse : (density <= 5 ? medium : busy);
}

// Fills tracks 1 to 4 bar by bar; Render must have created them. The channel numbers here have to
// match those Render sets up. melodyKey is the one value carried from bar to bar.
void Compose(const TuneDef& s, std::vector<Track>& tracks) {
  Track& lead = tracks[1];
  Track& pad = tracks[2];
  Track& bass = tracks[3];
  Track& drums = tracks[4];
  const int sections = s.bars / 8;
  // Section plan: A A' B A'' ..., B every third section.
  std::vector<int> chords;
  for (int sec = 0; sec < sections; ++sec) {
    // B takes the third place in each group of four sections: 24 bars play A A B, and 40 bars play
    // A A B A A.
    const std::vector<int>& p = (sec % 4 == 2) ? s.sectionB : s.sectionA;
    chords.insert(chords.end(), p.begin(), p.end());
  }
  const int eighth = kPpq / 2;
  // Two-bar motifs (rhythm choices and a contour of scale steps): one for the A sections, one for B.
  const auto& rh = Rhythms(s.density);
  int motifRhythm[2][2];
  std::vector<int> contours[2];
  for (int m = 0; m < 2; ++m) {
    // The offset of 100 per motif keeps the hash inputs of the two motifs apart.
    motifRhythm[m][0] = int(Hash(s.seed, 1 + 100 * m) % rh.size());
    motifRhythm[m][1] = int(Hash(s.seed, 2 + 100 * m) % rh.size());
    // A remainder of 0 becomes a step of -2 and a remainder of 4 becomes +2.
    for (int i = 0; i < 16; ++i) contours[m].push_back(int(Hash(s.seed, 10 + i + 100 * m) % 5) - 2);
  }
  int melodyKey = ScaleNote(s, 4);  // start on the fifth above the tonic
  for (int bar = 0; bar < s.bars; ++bar) {
    const int c = chords[bar];
    const int t0 = bar * kBar;
    const bool sectionEnd = bar % 8 == 7;
    // Every second section repeats its motif with the steps turned upside down and a different
    // rhythm in its fourth bar.
    const bool variation = (bar / 8) % 2 == 1;
    // Melody.
    if (sectionEnd) {
      // The last bar aims for the fifth, the same key melodyKey starts from, so the melody joins
      // up when the tune loops.
      const int target = bar == s.bars - 1 ? NearestChordKey(s, c, ScaleNote(s, 4)) : NearestChordKey(s, c, melodyKey);
      lead.Note(0, t0, kBar / 2 + kPpq, target, 96);
      lead.Note(0, t0 + kBar / 2 + kPpq, kPpq - 40, NearestChordKey(s, c, target + 2), 80);
      melodyKey = target;
    } else {
      const int m = (bar / 8) % 4 == 2 ? 1 : 0;
      const std::vector<int>& contour = contours[m];
      const Rhythm& r = rh[(motifRhythm[m][bar % 2] + (variation && bar % 4 == 3 ? 1 : 0)) % rh.size()];
      // Even bars read the contour from 0 and odd bars from 8. No template has more than 7 notes,
      // so the two bars use separate steps.
      int idx = (bar % 2) * 8;
      for (const auto& [on, len] : r.notes) {
        int step = contour[idx++ % contour.size()];
        if (variation) step = -step;
        int key = ScaleNote(s, 0);
        // Walk in the scale, then snap notes on strong beats to the chord.
        int deg = 0;
        // Finds the first scale degree at or above the previous key. A key outside the scale, such
        // as the raised leading note, rounds up: with root 57 in minor, 68 gives degree 7 (69).
        for (int d = -14; d < 28; ++d)
          if (ScaleNote(s, d) >= melodyKey) { deg = d; break; }
        key = ScaleNote(s, deg + step);
        if (on % 4 == 0) key = NearestChordKey(s, c, key);
        // Folding by a whole octave keeps the melody near its register without turning a chord
        // tone into something else.
        if (key > s.root + 19) key -= 12;
        if (key < s.root - 3) key += 12;
        // Stopping 30 ticks early separates repeated notes.
        lead.Note(0, t0 + on * eighth, len * eighth - 30, key, on % 4 == 0 ? 100 : 84);
        melodyKey = key;
      }
    }
    // Harmony.
    std::vector<int> keys = ChordKeys(s, c, 0);
    for (int& k : keys) while (k < s.root - 5) k += 12;
    switch (s.comp) {
      case Comp::Pad:
        for (int k : keys) pad.Note(1, t0, kBar - 20, k, 62);
        break;
      case Comp::Arpeggio:
        for (int i = 0; i < 8; ++i) {
          // The chord tone indices run 0, 1, 2, 1, 1, 2, 0, 1, with the sixth note an octave up.
          // Keys 60, 64, 67 give 60, 64, 67, 64, 64, 79, 60, 64.
          const int k = keys[(i % 4 == 3) ? 1 : i % 3] + (i >= 4 && i % 4 == 1 ? 12 : 0);
          pad.Note(1, t0 + i * eighth, eighth - 10, k, i % 2 ? 58 : 68);
        }
        break;
      case Comp::Stabs:
        for (int i = 0; i < 4; ++i)
          for (int k : keys) pad.Note(1, t0 + i * kPpq + eighth, eighth - 40, k, 64);
        break;
      case Comp::Power:
        for (int i = 0; i < 8; ++i) {
          // Root and fifth only; with no third, the same shape fits major and minor chords.
          const int rootKey = ScaleNote(s, c) - 12;
          pad.Note(1, t0 + i * eighth, eighth - 20, rootKey, 76);
          pad.Note(1, t0 + i * eighth, eighth - 20, rootKey + 7, 72);
        }
        break;
    }
    // Bass: roots and fifths; busier for fast grooves.
    const int bk = ScaleNote(s, c) - 24 + (ScaleNote(s, c) - 24 < s.root - 30 ? 12 : 0);
    if (s.groove == Groove::Drive || s.groove == Groove::Rock) {
      for (int i = 0; i < 8; ++i) bass.Note(2, t0 + i * eighth, eighth - 30, (i == 3 || i == 7) ? bk + 7 : bk, i % 2 ? 84 : 100);
    } else {
      bass.Note(2, t0, 2 * kPpq - 40, bk, 100);
      bass.Note(2, t0 + 2 * kPpq, kPpq - 40, bk + 7, 88);
      // At a section end the last note is a fourth above the chord root. On degree 4 that is the
      // tonic: with root 60, bk is 43 and the note is 48.
      bass.Note(2, t0 + 3 * kPpq, kPpq - 40, sectionEnd ? bk + 5 : bk + 12, 86);
    }
    // Drums (channel 10).
    auto hit = [&](int tick, int key, int vel) { drums.Note(9, tick, eighth / 2, key, vel); };
    const bool fill = sectionEnd;
    switch (s.groove) {
      case Groove::None: break;
      case Groove::Light:
        hit(t0, 36, 80), hit(t0 + 2 * kPpq, 36, 70);
        for (int i = 0; i < 4; ++i) hit(t0 + i * kPpq + eighth, 42, 52);
        hit(t0 + kPpq, 37, 60), hit(t0 + 3 * kPpq, 37, 60);
        break;
      case Groove::March:
        hit(t0, 36, 96), hit(t0 + 2 * kPpq, 36, 90);
        for (int i = 0; i < 8; ++i) hit(t0 + i * eighth, 38, i % 2 ? 50 : 70);
        if (bar % 2 == 1) hit(t0 + 3 * kPpq + eighth, 38, 90);
        break;
      case Groove::Rock:
      case Groove::Drive:
        // Rock delays the second hit by an eighth; Drive keeps it on the beat and adds the two
        // remaining beats.
        hit(t0, 36, 104), hit(t0 + 2 * kPpq + (s.groove == Groove::Rock ? eighth : 0), 36, 96);
        if (s.groove == Groove::Drive) hit(t0 + kPpq, 36, 90), hit(t0 + 3 * kPpq, 36, 90);
        hit(t0 + kPpq, 38, 100);
        // Left out in a fill bar, where the fill takes over beat 4.
        if (!fill) hit(t0 + 3 * kPpq, 38, 100);
        for (int i = 0; i < 8; ++i) hit(t0 + i * eighth, 42, i % 2 ? 56 : 76);
        break;
    }
    if (s.groove != Groove::None) {
      if (bar % 8 == 0) hit(t0, 49, 100);
      // Four sixteenths, 120 ticks apart. Each hit also lasts 120 ticks, so a repeated key ends on
      // the tick where it starts again, which works because note-offs sort first.
      if (fill) for (int i = 0; i < 4; ++i) hit(t0 + 3 * kPpq + i * eighth / 2, i < 2 ? 48 : 45, 90);
    }
  }
}

// Builds the whole file in memory: track 0 holds tempo and meter, tracks 1 to 3 use channels 0 to
// 2, and track 4 uses the drum channel.
std::vector<uint8_t> Render(const TuneDef& s) {
  std::vector<Track> tracks(5);
  const int endTick = s.bars * kBar;
  // Microseconds per quarter note, stored in three bytes: 120 bpm gives 500000. bpm must be at
  // least 4 for the value to fit.
  const uint32_t tempo = uint32_t(60000000 / s.bpm);
  tracks[0].Meta(0, 0x51, {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
  // The meter's denominator is stored as a power of two, so 4, 2 means 4/4.
  tracks[0].Meta(0, 0x58, {4, 2, 24, 8});
  const int programs[4] = {s.lead, s.pad, s.bass, 0};
  const int volumes[4] = {100, 76, 96, 90};
  const int pans[4] = {64, 44, 64, 70};
  for (int t = 1; t <= 4; ++t) {
    const int ch = t == 4 ? 9 : t - 1;
    if (t != 4) tracks[t].Program(ch, 0, programs[t - 1]);
    tracks[t].Control(ch, 0, 7, volumes[t - 1]);
    tracks[t].Control(ch, 0, 10, pans[t - 1]);
    tracks[t].Control(ch, 0, 91, 40);
  }
  Compose(s, tracks);
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  // The header body is always 6 bytes: format, track count and ticks per quarter, two bytes each.
  PutBE(out, 6, 4);
  PutBE(out, 1, 2);  // format 1
  PutBE(out, uint32_t(tracks.size()), 2);
  PutBE(out, kPpq, 2);
  for (const Track& t : tracks) {
    const auto chunk = TrackChunk(t, endTick);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace

bool WriteTunes(const std::string& midiDir) {
  // GM programs: 0 piano, 4 e-piano, 6 harpsichord, 10 music box, 11 vibraphone, 19 organ, 24 nylon guitar,
  // 29/30 overdriven/distortion guitar, 32-39 basses, 46 harp, 48 strings, 56 trumpet, 61 brass, 73 flute,
  // 79 ocarina, 80/81 square/saw lead, 88-91 pads.
  const std::vector<TuneDef> tunes = {
      {"Title.mid", 112, 60, false, 24, {0, 4, 5, 3, 0, 3, 4, 4}, {5, 3, 0, 4, 5, 3, 1, 4}, 56, 48, 33, Comp::Pad, Groove::March, 4, 11},
      {"Edit.mid", 100, 65, false, 24, {0, 5, 1, 4, 0, 5, 1, 4}, {3, 4, 2, 5, 3, 4, 1, 4}, 11, 4, 32, Comp::Stabs, Groove::Light, 4, 12},
      {"Stage01.mid", 150, 62, false, 32, {0, 3, 4, 0, 5, 3, 1, 4}, {3, 4, 5, 5, 3, 4, 1, 4}, 80, 24, 38, Comp::Arpeggio, Groove::Rock, 6, 13},
      {"Stage02.mid", 126, 67, false, 24, {0, 5, 3, 4, 0, 5, 3, 4}, {1, 4, 0, 5, 1, 4, 3, 4}, 73, 46, 33, Comp::Arpeggio, Groove::Light, 5, 14},
      {"Stage03.mid", 96, 57, true, 16, {0, 5, 3, 4, 0, 5, 2, 4}, {3, 0, 5, 4, 3, 0, 5, 4}, 79, 89, 35, Comp::Pad, Groove::Light, 3, 15},
      {"Stage04.mid", 132, 62, true, 32, {0, 6, 5, 4, 0, 3, 5, 4}, {5, 6, 0, 0, 3, 4, 0, 4}, 6, 48, 34, Comp::Arpeggio, Groove::March, 6, 16},
      {"Stage05.mid", 120, 64, true, 24, {0, 5, 2, 6, 0, 5, 3, 4}, {5, 3, 0, 6, 5, 3, 6, 4}, 81, 91, 39, Comp::Pad, Groove::Drive, 5, 17},
      {"Stage06.mid", 168, 64, true, 40, {0, 0, 5, 6, 0, 0, 3, 4}, {5, 6, 0, 0, 5, 6, 3, 4}, 30, 29, 34, Comp::Power, Groove::Drive, 7, 18},
      {"Stage07.mid", 116, 69, false, 24, {0, 3, 0, 4, 5, 3, 1, 4}, {3, 4, 2, 5, 1, 4, 0, 4}, 10, 8, 32, Comp::Arpeggio, Groove::Light, 4, 19},
  };
  // Stops at the first failed save; files saved before it stay in place.
  for (const TuneDef& t : tunes)
    if (!SaveBytes(midiDir + "/" + t.file, Render(t))) return false;
  return true;
}

}  // namespace gen
