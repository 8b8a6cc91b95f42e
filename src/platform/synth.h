// The General MIDI synthesiser (FluidSynth with a soundfont), and the sequencer that plays a
// song's events on it with exact timing. Both work at any rate; the music devices use kMixRate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/smf.h"

namespace plat {

class MidiSink {
 public:
  virtual ~MidiSink() = default;
  virtual void Event(const MidiEvent& e) = 0;
  virtual void AllNotesOff() = 0;
};

class Synth : public MidiSink {
 public:
  // Null when the soundfont cannot be loaded (fault "synth.create").
  static std::unique_ptr<Synth> Create(const std::string& soundFontPath, int rate);
  ~Synth() override;
  void Event(const MidiEvent& e) override;
  void AllNotesOff() override;  // also lifts the sustain pedal
  // Adds `frames` mono samples (16-bit scale) to acc.
  void AddTo(float* acc, int frames);
  // Released voices end once 60 dB down (on by default); off renders every tail to its end.
  void EndFadedTails(bool on);
  int ActiveVoices() const;

  struct Impl;

 private:
  explicit Synth(Impl* impl);
  Impl* impl_;
};

// A song's position, in microseconds, and the events still to fire.
class Sequencer {
 public:
  void SetSong(std::shared_ptr<const MidiSong> song);
  const MidiSong* Song() const { return song_.get(); }
  void Seek(uint64_t us);  // clamped to the end; events at or after us fire from here on
  uint64_t Position() const { return pos_; }
  uint64_t End() const { return song_ ? song_->endUs : 0; }
  bool AtEnd() const { return pos_ >= End(); }
  void FireDue(MidiSink* sink);  // every event whose time the position has reached
  uint64_t UntilNext() const;    // to the next event or the end, whichever is first
  void Move(uint64_t us);        // not past the end

 private:
  std::shared_ptr<const MidiSong> song_;
  uint64_t pos_ = 0;
  size_t next_ = 0;
};

// Turns rendered frames into microseconds without drift.
class FrameClock {
 public:
  explicit FrameClock(int rate = 0) : rate_(rate) {}
  // Frames to render so that at least `us` microseconds pass (1 or more when us > 0).
  uint64_t FramesFor(uint64_t us) const;
  uint64_t Advance(uint64_t frames);  // the microseconds those frames cover

 private:
  uint64_t rate_;
  uint64_t carry_ = 0;  // in units of 1 / rate microseconds
};

}  // namespace plat
