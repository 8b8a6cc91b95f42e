// Shared between the mixer, the music devices and the host's sound device.
#pragma once

#include <cstdint>
#include <mutex>

namespace plat::audio_internal {

// Guards the mixer and the music devices; the device callback holds it while it renders.
std::mutex& Mutex();
// Renders `frames` of the whole mix (takes the mutex).
void Mix(int16_t* out, int frames);
// Adds the music's next `frames` samples to acc (defined by the music devices; mutex held).
void MixMusic(float* acc, int frames);
// The device is going away: drop the synthesiser (mutex held).
void DropMusicSynth();

}  // namespace plat::audio_internal
