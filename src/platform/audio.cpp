/*
 * Mixes up to 512 sound effects and the music into one mono stream. Creating a sound converts its
 * samples once and stores them in a slot whose index plus one is the id; playing it marks the
 * slot, and Mix adds the marked slots in when samples are asked for. One mutex guards the slots
 * between the callers and the device callback, so Find, Store and Log run with it held. The first
 * OpenAudio opens the device; the last CloseAudio closes it and empties the slots.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "platform/audio_internal.h"
#include "platform/fault.h"
#include "platform/host/host_api.h"
#include "platform/output_limiter.h"
#include "platform/sound_convert.h"

namespace plat {
namespace {

using Samples = std::vector<int16_t>;
constexpr int kMaxBuffers = 512;
constexpr int kChunk = 1024;

struct Buffer {
  std::shared_ptr<const Samples> data;  // shared with duplicates
  size_t pos = 0;
  bool used = false;
  bool playing = false;
  bool loop = false;
  int volume = 0;
  float gain = 1.0f;
};

struct Mixer {
  int refs = 0;
  const host::AudioApi* device = nullptr;  // while open
  Buffer buffers[kMaxBuffers];
  OutputLimiter limiter;
  std::vector<headless::AudioOp> log;
};

Mixer& M() {
  static Mixer* m = new Mixer;  // outlives static destructors that might still close sounds
  return *m;
}

// Turns an id into its slot. 0, a number past the table or a released slot gives null, which the
// public calls treat as nothing to do.
Buffer* Find(SoundBuffer id) {
  if (id <= 0 || id > kMaxBuffers) return nullptr;
  Buffer* b = &M().buffers[id - 1];
  return b->used ? b : nullptr;
}

void Log(headless::AudioOp::Kind k, SoundBuffer id, int value) {
  if (M().device && M().device->keepsLog) M().log.push_back({k, id, value});
}

// Takes the lowest free slot and resets it, so nothing of a former sound remains; 0 means the
// table is full.
SoundBuffer Store(std::shared_ptr<const Samples> data) {
  for (int i = 0; i < kMaxBuffers; ++i) {
    Buffer& b = M().buffers[i];
    if (b.used) continue;
    b = Buffer{};
    b.used = true;
    b.data = std::move(data);
    return i + 1;
  }
  return 0;
}

}  // namespace

namespace audio_internal {

std::mutex& Mutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

void Mix(int16_t* out, int frames) {
  std::lock_guard<std::mutex> lock(Mutex());
  float acc[kChunk];
  while (frames > 0) {
    int n = std::min(frames, kChunk);
    std::fill(acc, acc + n, 0.0f);
    for (Buffer& b : M().buffers) {
      if (!b.used || !b.playing || !b.data) continue;
      const Samples& s = *b.data;
      for (int i = 0; i < n; ++i) {
        // Tested before the read, so a sound ending exactly at a chunk's edge counts as playing
        // until the next chunk. A 1024-sample sound fills one chunk and stops at the start of the
        // following one.
        if (b.pos >= s.size()) {
          if (!b.loop || s.empty()) {
            b.playing = false;
            b.pos = s.size();
            break;
          }
          b.pos = 0;
        }
        acc[i] += float(s[b.pos++]) * b.gain;
      }
    }
    MixMusic(acc, n);
    for (int i = 0; i < n; ++i) out[i] = M().limiter.Next(acc[i]);
    out += n;
    frames -= n;
  }
}

}  // namespace audio_internal

bool OpenAudio() {
  Mixer& m = M();
  if (m.refs > 0) {
    ++m.refs;
    return true;
  }
  if (fault::Hit("audio.open")) return false;
  const host::AudioApi& device = host::Current().audio;
  if (!device.open()) return false;
  m.device = &device;
  m.refs = 1;
  return true;
}

void CloseAudio() {
  Mixer& m = M();
  if (m.refs == 0 || --m.refs > 0) return;
  // Closed before the mutex is taken: Mix needs the same mutex, so waiting for a running callback
  // while holding it would deadlock.
  m.device->close();
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  audio_internal::DropMusicSynth();
  for (Buffer& b : m.buffers) b = Buffer{};
  m.limiter.Reset();
  m.log.clear();
}

bool AudioIsOpen() { return M().refs > 0; }

SoundBuffer CreateSoundBuffer(const WaveData& wave) {
  if (!AudioIsOpen() || fault::Hit("audio.buffer")) return 0;
  // A wave too long or too big to convert is a failed load, never an exception out of here.
  std::shared_ptr<const Samples> data;
  // Conversion runs before the lock is taken, so a long wave doesn't hold up the mixing callback.
  try {
    Samples mixed;
    if (!ConvertToMix(wave, &mixed)) return 0;
    data = std::make_shared<const Samples>(std::move(mixed));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  SoundBuffer id = Store(std::move(data));
  if (id) Log(headless::AudioOp::Create, id, 0);
  return id;
}

SoundBuffer DuplicateSoundBuffer(SoundBuffer source) {
  if (fault::Hit("audio.duplicate")) return 0;
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* src = Find(source);
  if (!src) return 0;
  std::shared_ptr<const Samples> data = src->data;
  int volume = src->volume;
  SoundBuffer id = Store(std::move(data));
  if (!id) return 0;
  // A duplicate starts stopped at the beginning, with the source's volume.
  Buffer& b = M().buffers[id - 1];
  b.volume = volume;
  // Mix uses gain and GetSoundVolume uses volume, so both are copied. src is still valid because
  // Store changes a free slot, not this one.
  b.gain = src->gain;
  Log(headless::AudioOp::Duplicate, id, source);
  return id;
}

void ReleaseSoundBuffer(SoundBuffer id) {
  // Locals are destroyed in reverse order, so declaring this before the lock releases the mutex
  // first, then the samples if no duplicate still shares them.
  std::shared_ptr<const Samples> drop;  // freed outside the lock
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  if (!b) return;
  drop = std::move(b->data);
  *b = Buffer{};
  Log(headless::AudioOp::Release, id, 0);
}

void PlaySound(SoundBuffer id, bool loop) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  if (!b) return;
  if (b->pos >= b->data->size()) b->pos = 0;  // a buffer that played out starts again
  b->playing = true;
  b->loop = loop;
  Log(headless::AudioOp::Play, id, loop ? 1 : 0);
}

void StopSound(SoundBuffer id) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  if (!b) return;
  b->playing = false;
  Log(headless::AudioOp::Stop, id, 0);
}

void RewindSound(SoundBuffer id) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  if (!b) return;
  // The playing flag is left alone, so a running sound carries on from its start.
  b->pos = 0;
  Log(headless::AudioOp::Rewind, id, 0);
}

bool SoundIsPlaying(SoundBuffer id) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  return b && b->playing;
}

void SetSoundVolume(SoundBuffer id, int volume) {
  volume = std::clamp(volume, -10000, 0);
  // For example, -2000 gives 0.1 and -10000 gives 0.00001, so the lowest volume is very quiet
  // rather than zero.
  float gain = static_cast<float>(std::pow(10.0, volume / 2000.0));
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  if (!b) return;
  b->volume = volume;
  b->gain = gain;
  Log(headless::AudioOp::Volume, id, volume);
}

int GetSoundVolume(SoundBuffer id) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  Buffer* b = Find(id);
  return b ? b->volume : 0;
}

namespace headless {

const std::vector<AudioOp>& AudioLog() { return M().log; }
void ClearAudioLog() { M().log.clear(); }
void RenderAudio(int16_t* out, int frames) {
  if (!AudioIsOpen()) {
    std::fill(out, out + frames, int16_t(0));
    return;
  }
  audio_internal::Mix(out, frames);
}

}  // namespace headless
}  // namespace plat
