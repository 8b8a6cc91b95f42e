// The sound device: one output (22,050 Hz, mono, 16-bit) shared by the effects and the music,
// and the static sound buffers our mixer plays on it; the sum goes through a limiter that keeps
// it under full scale (output_limiter.h). Real host: the window system's audio device; headless
// host: a null device that logs what the program asked for and renders blocks when a test pulls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wave.h"

namespace plat {

constexpr int kMixRate = 22050;

// Reference counted: each successful OpenAudio needs one CloseAudio. Fault "audio.open".
bool OpenAudio();
void CloseAudio();
bool AudioIsOpen();

// A static buffer: the samples are converted to the mix format once, when it is created.
// Ids are non-zero; 0 means none. Playing and stopping never allocate.
using SoundBuffer = int;
// 0 on failure: fault "audio.buffer", or a wave the conversion refuses (sound_convert.h).
SoundBuffer CreateSoundBuffer(const WaveData& wave);
SoundBuffer DuplicateSoundBuffer(SoundBuffer source);  // shares the samples (fault "audio.duplicate")
void ReleaseSoundBuffer(SoundBuffer buffer);
void PlaySound(SoundBuffer buffer, bool loop);  // from the current position
void StopSound(SoundBuffer buffer);             // keeps the position
void RewindSound(SoundBuffer buffer);
bool SoundIsPlaying(SoundBuffer buffer);
// Hundredths of a decibel, clamped to -10000..0; the gain is 10^(volume / 2000).
void SetSoundVolume(SoundBuffer buffer, int volume);
int GetSoundVolume(SoundBuffer buffer);

namespace headless {

struct AudioOp {
  enum Kind { Create, Duplicate, Play, Stop, Rewind, Volume, Release } kind;
  SoundBuffer buffer;
  int value;  // Volume: the volume set; Play: 1 when looping; Duplicate: the source
  bool operator==(const AudioOp&) const = default;
};
// What the program asked of the null device since the last clear.
const std::vector<AudioOp>& AudioLog();
void ClearAudioLog();
// Mixes the next `frames` samples of the open device into out (the headless host has no synthesiser:
// music advances with the virtual clock and is silent).
void RenderAudio(int16_t* out, int frames);

}  // namespace headless
}  // namespace plat
