#include <SDL.h>

#include "platform/host/sdl/sdl_host.h"
#include "platform/sysinfo.h"

namespace plat::sdl {

DisplayInfo QueryDisplay() {
  DisplayInfo info;
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    // Bytes per pixel, not SDL_BITSPERPIXEL: a 24-bit screen with 4-byte pixels is a 32-bit desktop.
    if (SDL_BYTESPERPIXEL(mode.format) > 0) info.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
    info.refreshHz = mode.refresh_rate;
  }
  return info;
}

}  // namespace plat::sdl
