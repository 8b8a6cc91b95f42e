#include <fluidsynth.h>

#include <algorithm>

#include "platform/fault.h"
#include "platform/synth.h"

namespace plat {

struct Synth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  float left[512];
  float right[512];
};

namespace {
void Quiet(int, const char*, void*) {}

// FluidSynth's output gain: loud General MIDI tunes peak near full scale at it (0.5 took them up
// to 60% over); what they still pass is left to the mix's output limiter.
constexpr double kSynthGain = 0.4;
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
    fluid_synth_write_float(impl_->synth, n, impl_->left, 0, 1, impl_->right, 0, 1);
    for (int i = 0; i < n; ++i) acc[i] += (impl_->left[i] + impl_->right[i]) * 16383.5f;
    acc += n;
    frames -= n;
  }
}

}  // namespace plat
