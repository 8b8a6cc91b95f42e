/*
 * Mixes a wave down to mono on the 16-bit scale, then either keeps it as it is or resamples it as
 * floats with libsamplerate. Both paths check the length in frames before they allocate, and write
 * to out only when the result is complete. ConvertToMix turns an allocation failure, real or
 * injected, into false.
 */
#include "platform/sound_convert.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/audio.h"
#include "platform/fault.h"

namespace plat {
namespace {

constexpr uint64_t kMaxFrames = uint64_t(kMaxEffectSeconds) * kMixRate;

// One frame's channels averaged, on the 16-bit scale.
int MonoAt(const WaveData& w, size_t frame) {
  const uint8_t* p = w.samples.data() + frame * size_t(w.blockAlign);
  int sum = 0;
  for (int c = 0; c < w.channels; ++c) {
    // 8-bit samples are unsigned around 128, so 255 becomes 127 << 8 = 32512; other widths are
    // read as signed little-endian 16-bit.
    if (w.bits == 8) {
      sum += (int(*p++) - 128) << 8;
    } else {
      sum += int16_t(p[0] | (p[1] << 8));
      p += 2;
    }
  }
  return sum / w.channels;
}

bool Convert(const WaveData& w, std::vector<int16_t>* out) {
  if (fault::Hit("audio.convert")) throw std::bad_alloc();
  // The division drops an incomplete last frame. A wave without channels or block size counts as
  // empty and converts to an empty result.
  const size_t frames = w.blockAlign > 0 && w.channels > 0 ? w.samples.size() / size_t(w.blockAlign) : 0;
  if (w.rate == kMixRate || frames == 0) {
    if (frames > kMaxFrames) return false;
    std::vector<int16_t> mono(frames);
    for (size_t i = 0; i < frames; ++i) mono[i] = static_cast<int16_t>(MonoAt(w, i));
    *out = std::move(mono);
    return true;
  }
  if (w.rate <= 0) return false;
  // The length the effect has at the mix rate, checked before anything is allocated for it.
  const uint64_t outFrames = (uint64_t(frames) * kMixRate + uint64_t(w.rate) - 1) / uint64_t(w.rate);
  if (outFrames > kMaxFrames) return false;

  std::vector<float> in(frames);
  for (size_t i = 0; i < frames; ++i) in[i] = float(MonoAt(w, i)) / 32768.0f;
  std::vector<float> res(outFrames);
  SRC_DATA d{};
  d.data_in = in.data();
  d.input_frames = long(frames);
  d.data_out = res.data();
  d.output_frames = long(outFrames);
  d.src_ratio = double(kMixRate) / double(w.rate);
  d.end_of_input = 1;
  if (src_simple(&d, SRC_SINC_FASTEST, 1) != 0) return false;
  // The converter may give a frame or two fewer than the rounded length: those stay silent.
  std::fill(res.begin() + std::min<long>(d.output_frames_gen, long(outFrames)), res.end(), 0.0f);
  std::vector<int16_t> mixed(outFrames);
  for (size_t i = 0; i < outFrames; ++i)
    mixed[i] = static_cast<int16_t>(std::clamp(std::lround(res[i] * 32768.0f), -32768L, 32767L));
  *out = std::move(mixed);
  return true;
}

}  // namespace

bool ConvertToMix(const WaveData& wave, std::vector<int16_t>* out) {
  try {
    return Convert(wave, out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace plat
