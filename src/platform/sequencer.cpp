/*
 * Plays a song by position in microseconds: Move only advances it, FireDue then sends what has
 * come due, and FrameClock converts between frames and microseconds.
 */
#include <algorithm>

#include "platform/synth.h"

namespace plat {

void Sequencer::SetSong(std::shared_ptr<const MidiSong> song) {
  song_ = std::move(song);
  Seek(0);
}

void Sequencer::Seek(uint64_t us) {
  pos_ = std::min(us, End());
  next_ = 0;
  if (!song_) return;
  const auto& ev = song_->events;
  // Needs events sorted by time; those exactly at the new position still fire, earlier ones are
  // skipped unsent.
  next_ = size_t(std::lower_bound(ev.begin(), ev.end(), pos_,
                                  [](const MidiEvent& e, uint64_t t) { return e.timeUs < t; }) -
                 ev.begin());
}

void Sequencer::FireDue(MidiSink* sink) {
  if (!song_) return;
  const auto& ev = song_->events;
  while (next_ < ev.size() && ev[next_].timeUs <= pos_) {
    if (sink) sink->Event(ev[next_]);
    ++next_;
  }
}

uint64_t Sequencer::UntilNext() const {
  uint64_t at = End();
  if (song_ && next_ < song_->events.size()) at = std::min(at, song_->events[next_].timeUs);
  return at > pos_ ? at - pos_ : 0;
}

void Sequencer::Move(uint64_t us) { pos_ = std::min(End(), pos_ + us); }

uint64_t FrameClock::FramesFor(uint64_t us) const {
  if (us == 0 || rate_ == 0) return 0;
  uint64_t need = us * rate_;
  if (need <= carry_) return 1;
  // Rounds up so that Advance of the result covers us: at rate 44100 with carry 0, 23 us needs 2
  // frames.
  return (need - carry_ + 999999) / 1000000;
}

uint64_t FrameClock::Advance(uint64_t frames) {
  if (rate_ == 0) return 0;
  uint64_t total = frames * 1000000 + carry_;
  // The remainder, in 1/rate_ us, goes into the next call, so rounding does not build up.
  carry_ = total % rate_;
  return total / rate_;
}

}  // namespace plat
