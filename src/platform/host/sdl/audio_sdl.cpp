/*
 * Opens the default output device, for which SDL's audio thread pulls mono 16-bit samples from the
 * mixer until it is closed.
 */
#include <SDL.h>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/host/sdl/sdl_host.h"

namespace plat::sdl {
namespace {

SDL_AudioDeviceID s_device = 0;

void Callback(void*, Uint8* stream, int len) {
  // len is in bytes: 512 mono samples come as 1024, and 1024 / 2 = 512.
  audio_internal::Mix(reinterpret_cast<int16_t*>(stream), len / int(sizeof(int16_t)));
}

}  // namespace

bool OpenAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = Callback;
  // SDL converts to whatever the device really takes.
  s_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens devices paused, so no callback runs before this.
  SDL_PauseAudioDevice(s_device, 0);
  return true;
}

void CloseAudioDevice() {
  if (s_device == 0) return;
  SDL_CloseAudioDevice(s_device);  // waits for the callback to return
  // A repeated close now returns early, keeping subsystem init and quit paired.
  s_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::sdl
