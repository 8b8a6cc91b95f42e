// The real host on an X server for the tests that need one: the reason to skip, or empty once the
// host is up on the x11 video driver (the driver asked for before is kept).
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/host.h"

inline std::string StartX11Host() {
  if (!std::getenv("DISPLAY")) return "no X display";
  const char* before = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const bool up = plat::InitHost(plat::HostKind::Sdl);
  if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
  return up ? std::string() : std::string("no X server: ") + SDL_GetError();
}
