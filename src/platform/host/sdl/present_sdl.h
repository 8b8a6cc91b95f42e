// The SDL side of the presenter: a streaming ARGB8888 texture on the host's renderer, scaled to
// the window with its aspect kept.
#pragma once

#include <cstdint>

namespace plat::sdl {

// Uploads the picture and shows it (also registers the backdrop painter for modal dialogs).
void ShowFrame(const uint32_t* argb, int w, int h);
// Full screen at the desktop's resolution (letterboxed), or back to the window.
void SetFullScreen(bool on);
// Waits for the start of the next vertical blank of a 60 Hz display.
void WaitForVerticalBlank();
// The window's size in the coordinates mouse events use (640 x 480 without a window).
void WindowSize(int* w, int* h);

}  // namespace plat::sdl
