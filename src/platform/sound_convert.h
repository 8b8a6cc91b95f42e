// Turns a PCM wave into the mixer's samples: mono, 16-bit, kMixRate. Waves at the mix rate are
// only mixed down; others go through a band-limited (windowed-sinc) converter, so that what lies
// above half the mix rate is filtered out rather than folded back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wave.h"

namespace plat {

// The longest effect the mixer holds, in seconds at the mix rate.
constexpr int kMaxEffectSeconds = 60;

// False (out unchanged) when the effect would be longer than kMaxEffectSeconds at the mix rate,
// or memory or the converter fails (fault "audio.convert" fails it as an allocation would).
bool ConvertToMix(const WaveData& wave, std::vector<int16_t>* out);

}  // namespace plat
