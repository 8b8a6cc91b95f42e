#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fault.h"
#include "platform/synth.h"

namespace plat {

struct Synth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  double rate = 0;
  bool endTails = true;
  uint64_t frames = 0;  // rendered so far
  uint64_t lookedAt = 0;
  // The released voices and the frame at which each was first seen released.
  struct Released {
    fluid_voice_t* voice;
    unsigned int id;
    uint64_t since;
  };
  std::vector<Released> released, seen;
  std::vector<fluid_voice_t*> voices;
  float left[512];
  float right[512];
};

namespace {
void Quiet(int, const char*, void*) {}

// FluidSynth's output gain: loud General MIDI tunes peak near full scale at it (0.5 took them up
// to 60% over); what they still pass is left to the mix's output limiter.
constexpr double kSynthGain = 0.4;

// A released voice's level falls 96 dB over its release time, and FluidSynth renders it to
// nearly the end: a string note's last two seconds, far under everything still playing. Once a
// voice is 60 dB under its own level (where a sound counts as died away) its release is cut to
// the shortest, a fade of a few milliseconds. The release starts at or under the voice's full
// level, and the time is counted from the first look that found it released, so the voice is
// at least that far down when cut.
constexpr double kTailDb = 60.0;
constexpr double kReleaseSpanDb = 96.0;

// Looks at the voices every 256 frames or more (the sequencer renders up to each event).
constexpr uint64_t kLookEvery = 256;

void CutFadedTails(Synth::Impl& s) {
  if (s.frames != 0 && s.frames - s.lookedAt < kLookEvery) return;
  s.lookedAt = s.frames;
  const int n = fluid_synth_get_polyphony(s.synth);
  if (n <= 0) return;
  s.voices.assign(size_t(n) + 1, nullptr);
  fluid_synth_get_voicelist(s.synth, s.voices.data(), n + 1, -1);
  s.seen.clear();
  for (fluid_voice_t* v : s.voices) {
    if (!v) break;
    if (fluid_voice_is_on(v) || fluid_voice_is_sustained(v) || fluid_voice_is_sostenuto(v)) continue;
    const unsigned int id = fluid_voice_get_id(v);
    uint64_t since = s.frames;
    for (const Synth::Impl::Released& r : s.released)
      if (r.voice == v && r.id == id) {
        since = r.since;
        break;
      }
    // FluidSynth's own bounds of the release time, in timecents.
    const double tc = std::clamp(double(fluid_voice_gen_get(v, GEN_VOLENVRELEASE)), -7200.0, 8000.0);
    const double releaseFrames = s.rate * std::exp2(tc / 1200.0);
    if (double(s.frames - since) >= releaseFrames * (kTailDb / kReleaseSpanDb)) {
      fluid_voice_gen_set(v, GEN_VOLENVRELEASE, -7200.0f);
      fluid_voice_update_param(v, GEN_VOLENVRELEASE);
    } else {
      s.seen.push_back({v, id, since});
    }
  }
  s.released.swap(s.seen);
}
}  // namespace

std::unique_ptr<Synth> Synth::Create(const std::string& soundFontPath, int rate) {
  if (fault::Hit("synth.create")) return nullptr;
  // FluidSynth's own chatter (warnings about the soundfont, drivers) stays off the terminal.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
  auto* impl = new Impl;
  impl->settings = new_fluid_settings();
  if (impl->settings) {
    fluid_settings_setnum(impl->settings, "synth.sample-rate", rate);
    fluid_settings_setnum(impl->settings, "synth.gain", kSynthGain);
    fluid_settings_setint(impl->settings, "synth.threadsafe-api", 0);  // our audio mutex guards it
    impl->synth = new_fluid_synth(impl->settings);
  }
  impl->rate = rate;
  impl->released.reserve(256);
  impl->seen.reserve(256);
  if (!impl->synth || fluid_synth_sfload(impl->synth, soundFontPath.c_str(), 1) == FLUID_FAILED) {
    if (impl->synth) delete_fluid_synth(impl->synth);
    if (impl->settings) delete_fluid_settings(impl->settings);
    delete impl;
    return nullptr;
  }
  return std::unique_ptr<Synth>(new Synth(impl));
}

Synth::Synth(Impl* impl) : impl_(impl) {}

Synth::~Synth() {
  delete_fluid_synth(impl_->synth);
  delete_fluid_settings(impl_->settings);
  delete impl_;
}

void Synth::Event(const MidiEvent& e) {
  fluid_synth_t* s = impl_->synth;
  int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, e.data1); break;
    case 0x90: fluid_synth_noteon(s, ch, e.data1, e.data2); break;
    case 0xA0: fluid_synth_key_pressure(s, ch, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(s, ch, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(s, ch, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(s, ch, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(s, ch, e.data1 | (e.data2 << 7)); break;
    default: break;
  }
}

void Synth::AllNotesOff() {
  for (int ch = 0; ch < 16; ++ch) fluid_synth_cc(impl_->synth, ch, 64, 0);
  fluid_synth_all_notes_off(impl_->synth, -1);
}

void Synth::AddTo(float* acc, int frames) {
  while (frames > 0) {
    int n = std::min(frames, 512);
    if (impl_->endTails) CutFadedTails(*impl_);
    fluid_synth_write_float(impl_->synth, n, impl_->left, 0, 1, impl_->right, 0, 1);
    for (int i = 0; i < n; ++i) acc[i] += (impl_->left[i] + impl_->right[i]) * 16383.5f;
    acc += n;
    frames -= n;
    impl_->frames += uint64_t(n);
  }
}

void Synth::EndFadedTails(bool on) { impl_->endTails = on; }

int Synth::ActiveVoices() const { return fluid_synth_get_active_voice_count(impl_->synth); }

}  // namespace plat
