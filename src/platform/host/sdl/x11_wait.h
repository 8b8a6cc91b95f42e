// The main thread's wait on the X connection itself. SDL's own wait takes every event source in
// twice before it sleeps (the X queue, the joystick hot-plug watch...), which an idle window paid
// for on every frame.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace plat::sdl {

// Prepares the wait for a window of the X video driver; false (nothing to wait on: the caller
// waits through SDL) under any other driver or when Xlib's functions are not found.
bool StartX11Wait(SDL_Window* window);
void StopX11Wait();  // before the video driver goes
// Sleeps up to ms until the X connection has input or WakeX11Wait is called; at once when SDL or
// Xlib already hold events. False when not started (nothing waited).
bool X11Wait(uint32_t ms);
void WakeX11Wait();  // any thread

}  // namespace plat::sdl
